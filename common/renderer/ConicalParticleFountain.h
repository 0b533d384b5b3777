#pragma once
// A fountain that sprays from one point into a cone about a direction.

#include "common/renderer/ParticleFountain.h"

// Cone angles are given in degrees and kept in radians, at this factor.
inline constexpr float kDegreesToRadians = 0.017452f;

// Two unit vectors across a unit axis, and across each other: (0, 0, 1) for a level axis, else
// (0, 1, -axis.y / axis.z) made unit length; then their cross product.
void PerpendicularBasis(const Vector3& axis, Vector3& first, Vector3& second);
// A random unit direction tilted from the axis by up to the half-angle (radians), spun at random
// about it. A zero axis counts as the z axis.
Vector3 RandomConeDirection(float halfAngle, const Vector3& axis);

class ConicalParticleFountain : public ParticleFountain {
public:
    bool Setup(std::uint32_t flags, std::int32_t count, std::int32_t rate,
               const Matrix43& transform, const Vector3& origin, const Vector3& direction,
               float angleDegrees);

    Vector3 mOrigin{0.0f, 0.0f, 0.0f};
    Vector3 mDirection{0.0f, 0.0f, 1.0f};
    float mHalfAngle = 0.0f; // radians

protected:
    // From the origin along a direction inside the cone; the transform is not applied.
    void EmitParticle(int index) override;
};
