#pragma once
// A single-frame camera-facing quad that stands on its base point: a visible game object that
// shows as a sprite instead of a model draws one. Drawn colour-keyed.

#include "common/math/Vector3.h"
#include "common/renderer/AnimatedSprite.h"
#include "foundation/String.h"

#include <cstdint>

class Material;

class WorldSprite {
public:
    // A quad width wide and height tall standing on its position. False, and the sprite draws
    // nothing, when its texture is missing. `unused` is not consulted.
    bool Load(const String& name, float width, float height, bool readList, std::int32_t unused = 0,
              std::uint8_t tilt = 0);
    // The size's x and y are the width and height.
    bool Load(const String& name, const Vector3& size, bool readList, std::int32_t unused = 0,
              std::uint8_t tilt = 0);
    // Leaves the colour-key state and the world matrix as they were.
    void Draw(const Vector3& viewDirection, const Vector3& position);

    bool IsLoaded() const { return mMaterial != nullptr; }

    SpriteQuad mQuad;
    Material* mMaterial = nullptr; // not owned
    std::uint8_t mTilt = 0;        // non-zero: pitches toward the viewer as well
};
