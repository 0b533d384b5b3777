#include "common/renderer/ConicalParticleFountain.h"

#include "foundation/Random.h"

#include <cmath>
#include <numbers>

void PerpendicularBasis(const Vector3& axis, Vector3& first, Vector3& second) {
    first = axis.z == 0.0f ? UnitZ : Normalized(Vector3(0.0f, 1.0f, -axis.y / axis.z));
    second = CrossProduct(first, axis);
}

// The z axis tilted about x and spun about z, then turned onto the axis: written in a basis
// across the axis, so that an untilted direction is the axis itself, exactly.
Vector3 RandomConeDirection(float halfAngle, const Vector3& axis) {
    const float tilt = gPresentationRandom.Around(0.0f, halfAngle);
    const float spin = gPresentationRandom.Around(0.0f, 2.0f * std::numbers::pi_v<float>);
    const Vector3 along = axis.LengthSquared() > 0.0f ? Normalized(axis) : UnitZ;
    Vector3 first, second;
    PerpendicularBasis(along, first, second);
    const float sinTilt = std::sin(tilt);
    return std::cos(tilt) * along + sinTilt * (std::cos(spin) * first + std::sin(spin) * second);
}

bool ConicalParticleFountain::Setup(std::uint32_t flags, std::int32_t count, std::int32_t rate,
                                    const Matrix43& transform, const Vector3& origin,
                                    const Vector3& direction, float angleDegrees) {
    mOrigin = origin;
    mDirection = direction;
    mHalfAngle = angleDegrees * kDegreesToRadians;
    return Init(flags, count, rate, transform);
}

void ConicalParticleFountain::EmitParticle(int index) {
    const float speed = DrawSpeed();
    FinishEmission(index, mOrigin, speed * RandomConeDirection(mHalfAngle, mDirection));
}
