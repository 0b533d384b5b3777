/*
 * Places new particles on a stretched sphere or a flat ring and sends them outward from the
 * centre. Each setup method stores the shape and then hands over to Init, the radial one by way of
 * the spherical Setup. Each EmitParticle draws random angles, builds an offset from the centre,
 * takes the direction of flight from it, and passes the transformed position and velocity to
 * FinishEmission.
 */
#include "common/renderer/SphericalParticleFountain.h"

#include "foundation/Random.h"

#include <cmath>
#include <numbers>

namespace {

constexpr float kPi = std::numbers::pi_v<float>;
constexpr float kSmallestRadius = 0.001f;

// Truncation means only a component of at least a full unit flattens its axis: 1 and -1 give 0,
// while 0.7 gives 1.
float ScaleForAxis(float axisComponent) {
    return 1.0f - std::fabs(std::trunc(axisComponent));
}

} // namespace

bool SphericalParticleFountain::Setup(std::uint32_t flags, std::int32_t count, std::int32_t rate,
                                      const Matrix43& transform, const Vector3& centre,
                                      float radius) {
    mCentre = centre;
    // The minimum keeps the radius above zero, so the offset in EmitParticle has a length from
    // which to take a direction.
    mRadius = radius > 0.0f ? radius : kSmallestRadius;
    return Init(flags, count, rate, transform);
}

void SphericalParticleFountain::EmitParticle(int index) {
    const float latitude = gPresentationRandom.Around(0.0f, kPi / 2);
    const float longitude = gPresentationRandom.Around(0.0f, kPi);
    // Distance from the vertical axis at this latitude: the full radius at latitude 0, shrinking
    // to nothing at the poles.
    const float across = mRadius * std::cos(latitude);
    const Vector3 offset(mScale.x * across * std::cos(longitude),
                         mScale.y * across * std::sin(longitude),
                         mScale.z * mRadius * std::sin(latitude));
    // The direction comes from the offset after scaling, so a stretched sphere also bends the
    // directions of flight.
    const Vector3 velocity = DrawSpeed() * Normalized(offset);
    Vector3 position, turnedVelocity;
    mTransform.TransformVector(mCentre + offset, position);
    mTransform.TransformVector(velocity, turnedVelocity);
    FinishEmission(index, position, turnedVelocity);
}

bool RadialParticleFountain::SetupRadial(std::uint32_t flags, std::int32_t count, std::int32_t rate,
                                         const Matrix43& transform, const Vector3& centre,
                                         float radius, const Vector3& axis,
                                         const Vector3& baseVelocity) {
    mRingCentre = centre;
    mRingRadius = radius;
    mAxis = axis;
    mBaseVelocity = baseVelocity;
    mScale = Vector3(ScaleForAxis(axis.x), ScaleForAxis(axis.y), ScaleForAxis(axis.z));
    return Setup(flags, count, rate, transform, centre, radius);
}

void RadialParticleFountain::EmitParticle(int index) {
    const float angle = gPresentationRandom.Around(0.0f, kPi);
    const Vector3 offset(mScale.x * mRingRadius * std::cos(angle),
                         mScale.y * mRingRadius * std::sin(angle), 0.0f);
    // The base velocity is added before the transform, so it is given in the fountain's own space
    // and turns with it. It is not multiplied by the drawn speed.
    const Vector3 velocity = mBaseVelocity + DrawSpeed() * Normalized(offset);
    Vector3 position, turnedVelocity;
    mTransform.TransformPoint(mRingCentre + offset, position);
    mTransform.TransformVector(velocity, turnedVelocity);
    FinishEmission(index, position, turnedVelocity);
}
