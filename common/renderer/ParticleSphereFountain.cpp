/*
 * Emits particles on a dome above mCentre, to the left and right of the horizontal line from
 * mAwayPoint through the centre. Setup stores the geometry before calling Init, so whatever Init
 * triggers already sees it.
 */
#include "common/renderer/ParticleSphereFountain.h"

#include "foundation/Random.h"

#include <cmath>
#include <numbers>

namespace {

constexpr float kPi = std::numbers::pi_v<float>;

} // namespace

bool ParticleSphere::Setup(std::uint32_t flags, std::int32_t count, std::int32_t rate,
                           const Matrix43& transform, const Vector3& centre,
                           const Vector3& awayPoint, float radius) {
    mCentre = centre;
    mAwayPoint = awayPoint;
    mRadius = radius;
    return Init(flags, count, rate, transform);
}

void ParticleSphere::EmitParticle(int index) {
    // Only x and y set the facing, so a height difference between the two points does not turn the
    // bands.
    const Vector3 away = Normalized(mCentre - mAwayPoint);
    const float facing = std::atan2(away.y, away.x);
    const float elevation = gPresentationRandom.Range(0.0f, kPi / 2);
    const float side = gPresentationRandom.Bool() ? -0.5f : 0.5f;
    const float azimuth = gPresentationRandom.Around(kPi * side, kPi * 0.1f) + facing;
    // With radius 2 and elevation 60 degrees, the point lies 1 out from the vertical axis and
    // about 1.73 up.
    const float across = mRadius * std::cos(elevation);
    const Vector3 position =
        mCentre + Vector3(across * std::cos(azimuth), across * std::sin(azimuth),
                          mRadius * std::sin(elevation));
    FinishEmission(index, position, ZeroVector);
}

void ParticleSphere::Update(float elapsedSeconds) {
    if (!mActive)
        return;
    AgeParticles(elapsedSeconds, ZeroVector);
    EmitForElapsedTime(elapsedSeconds);
    CheckBurnOut();
}
