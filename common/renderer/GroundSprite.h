#pragma once
// A textured square laid flat on the terrain under a point: the blood and scorch marks of
// effects. Its centre and corners follow the ground height, slightly above it, and never sink
// below the terrain's floor level.

#include "common/math/Quat.h"
#include "common/math/Vector3.h"
#include "common/renderer/Direct3DLitVertex.h"
#include "foundation/String.h"

#include <cstdint>

class Material;

class GroundSprite {
public:
    GroundSprite();
    virtual ~GroundSprite();
    GroundSprite(const GroundSprite&) = default;
    GroundSprite& operator=(const GroundSprite&) = default;

    // A square of half-extents width x height at scale 1. False, and the sprite draws nothing,
    // when its texture is missing. `unused` is not consulted.
    virtual bool Load(const String& name, float width, float height, bool readList,
                      std::int32_t unused = 0);
    // Lays the square, turned by the orientation and scaled per axis, on the ground at the
    // position; drawn in world coordinates under the world matrix in force.
    void Draw(const Vector3& position, const Quat& orientation, float scaleX, float scaleY);

    bool IsLoaded() const { return mMaterial != nullptr; }

    // A fan: the centre, then the corners A, B, C, D and A again.
    Direct3DLitVertex mVertices[6];
    Material* mMaterial = nullptr; // not owned
    float mWidth = 0.0f;           // half-extents at scale 1
    float mHeight = 0.0f;
};
