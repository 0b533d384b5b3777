#pragma once
// A fountain that emits from a column about the axis through two points, each particle sprayed
// into a cone about that axis. The column reaches one end-to-end length either side of the first
// end, so an owner that wants particles above a point puts the first end there.

#include "common/renderer/ParticleFountain.h"

class CylindricalParticleFountain : public ParticleFountain {
public:
    bool Setup(std::uint32_t flags, std::int32_t count, std::int32_t rate,
               const Matrix43& transform, const Vector3& firstEnd, const Vector3& secondEnd,
               float radius, float angleDegrees);

    Vector3 mAxis{0.0f, 0.0f, 1.0f}; // unit, first end to second
    Vector3 mFirstEnd{0.0f, 0.0f, 0.0f};
    Vector3 mSecondEnd{0.0f, 0.0f, 0.0f};
    float mHalfAngle = 0.0f; // radians
    float mRadius = 0.0f;

protected:
    // Up to the length along the axis either way from the first end and up to the radius off
    // it; the transform is not applied.
    void EmitParticle(int index) override;
};
