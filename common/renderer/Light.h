#pragma once
// Software lights for lit vertices: each light adds (or, for the ambient light, takes away) its
// share of a surface colour, scaled by the renderer's gamma so that the brightness setting
// brightens lighting as well as the ramp. Models call Illuminate once per vertex and light.

#include "common/math/Quat.h"
#include "common/math/Vector3.h"
#include "foundation/Color.h"
#include "foundation/String.h"

#include <cstdint>

class Light {
public:
    virtual ~Light();

    // Adds the light's share of `surface` at a point with a unit normal to `color`; the point
    // is not read by the kinds we have. With `add` clear an ambient light removes its share.
    virtual void Illuminate(const Vector3& point, const Vector3& normal, Color& color,
                            Color surface, std::uint8_t add) = 0;
    // The models' name for Illuminate.
    void Shade(const Vector3& point, const Vector3& normal, Color& color, Color surface,
               std::uint8_t add) {
        Illuminate(point, normal, color, surface, add);
    }

    // Around the lighting of one object: moves the light into the object's frame so that its
    // normals need not be transformed. Only the rotation is read.
    virtual void EnterLocalFrame(const Vector3& position, const Quat& rotation, float scale);
    virtual void LeaveLocalFrame();

    String mName;
    Color mColor;
    std::uint8_t mEnabled = 1;
    std::int32_t mKind = 0; // 4 for an ambient light; nothing here reads it
};

class DirectionalLight : public Light {
public:
    // A zero direction stays zero and lights nothing; any other is made unit length.
    DirectionalLight(const Vector3& direction, int red, int green, int blue);
    DirectionalLight(const Vector3& direction, Color color);

    // Light falls along the direction: a normal facing against it gets the full colour.
    // With `add` clear nothing changes.
    void Illuminate(const Vector3& point, const Vector3& normal, Color& color, Color surface,
                    std::uint8_t add) override;
    void EnterLocalFrame(const Vector3& position, const Quat& rotation, float scale) override;
    void LeaveLocalFrame() override;

    Vector3 mDirection;
    Vector3 mSavedDirection; // the direction before EnterLocalFrame
};

class AmbientLight : public Light {
public:
    static constexpr std::int32_t kKind = 4;

    explicit AmbientLight(Color color);

    void Illuminate(const Vector3& point, const Vector3& normal, Color& color, Color surface,
                    std::uint8_t add) override;
};

// The colour arithmetic of the lights.
// Red, green and blue times the factor, rounded to nearest and clamped; alpha kept.
Color ScaleColor(Color color, float factor);
// Every channel, alpha included, multiplied and divided by 256.
Color ModulateColors(Color a, Color b);
// Red, green and blue of `add` added to `color`, each clamped to 255; the alpha of `color` kept.
Color AccumulateColor(Color color, Color add);
// Red, green and blue of `remove` taken from `color`, each stopping at 0; its alpha kept.
Color SubtractColor(Color color, Color remove);
