/*
 * Each particle starts at a random point around the axis between two ends and leaves inside a cone
 * about that axis. Setup derives the unit axis and stores the shape before passing the shared
 * settings to Init.
 */
#include "common/renderer/CylindricalParticleFountain.h"

#include "common/renderer/ConicalParticleFountain.h"
#include "foundation/Random.h"

#include <cmath>
#include <numbers>

bool CylindricalParticleFountain::Setup(std::uint32_t flags, std::int32_t count, std::int32_t rate,
                                        const Matrix43& transform, const Vector3& firstEnd,
                                        const Vector3& secondEnd, float radius,
                                        float angleDegrees) {
    mFirstEnd = firstEnd;
    mSecondEnd = secondEnd;
    mAxis = Normalized(secondEnd - firstEnd);
    mRadius = radius;
    mHalfAngle = angleDegrees * kDegreesToRadians;
    return Init(flags, count, rate, transform);
}

void CylindricalParticleFountain::EmitParticle(int index) {
    const float along = gPresentationRandom.Around(0.0f, Distance(mSecondEnd, mFirstEnd));
    const float across = gPresentationRandom.Around(0.0f, mRadius);
    const float spin = gPresentationRandom.Around(0.0f, 2.0f * std::numbers::pi_v<float>);
    Vector3 e, f;
    // The basis needs a unit axis, which Setup provides.
    PerpendicularBasis(mAxis, e, f);
    const Vector3 position =
        mFirstEnd + along * mAxis + across * (std::cos(spin) * e + std::sin(spin) * f);
    const float speed = DrawSpeed();
    FinishEmission(index, position, speed * RandomConeDirection(mHalfAngle, mAxis));
}
