#pragma once
// ParticleSphere: particles that appear on the upper half of a sphere in two bands standing at
// right angles to the line from an away point (the viewer), and stay where they appear until
// they die: a halo round an object.

#include "common/renderer/ParticleFountain.h"

class ParticleSphere : public ParticleFountain {
public:
    bool Setup(std::uint32_t flags, std::int32_t count, std::int32_t rate,
               const Matrix43& transform, const Vector3& centre, const Vector3& awayPoint,
               float radius);
    // Ages the particles without moving them; refills without regard to paused.
    void Update(float elapsedSeconds) override;

    Vector3 mCentre{0.0f, 0.0f, 0.0f};
    Vector3 mAwayPoint{0.0f, 0.0f, 0.0f};
    float mRadius = 0.0f;

protected:
    void EmitParticle(int index) override;
};
