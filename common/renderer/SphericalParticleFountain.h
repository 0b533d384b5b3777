#pragma once
// Fountains that emit from a sphere round a centre (stretched per axis by the fountain's scale)
// straight outward, and from a flat ring with a base velocity added.

#include "common/renderer/ParticleFountain.h"

class SphericalParticleFountain : public ParticleFountain {
public:
    // A radius of 0 or less becomes 0.001.
    bool Setup(std::uint32_t flags, std::int32_t count, std::int32_t rate,
               const Matrix43& transform, const Vector3& centre, float radius);

    Vector3 mCentre{0.0f, 0.0f, 0.0f};
    float mRadius = 0.0f;

protected:
    // On the sphere, moving outward; position and velocity then turned by the transform's
    // rotation (its translation is not applied).
    void EmitParticle(int index) override;
};

class RadialParticleFountain : public SphericalParticleFountain {
public:
    // The ring lies across the axis: each scale component is 1 - |trunc(axis component)|, so an
    // axis (0, 0, 1) gives the flat ring (1, 1, 0) about the centre.
    bool SetupRadial(std::uint32_t flags, std::int32_t count, std::int32_t rate,
                     const Matrix43& transform, const Vector3& centre, float radius,
                     const Vector3& axis, const Vector3& baseVelocity);

    Vector3 mRingCentre{0.0f, 0.0f, 0.0f};
    float mRingRadius = 0.0f;
    Vector3 mAxis{0.0f, 0.0f, 1.0f};
    Vector3 mBaseVelocity{0.0f, 0.0f, 0.0f};

protected:
    // On the ring, moving outward plus the base velocity; the position goes through the whole
    // transform, the velocity through its rotation.
    void EmitParticle(int index) override;
};
