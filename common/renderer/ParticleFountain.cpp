/*
 * Runs a fixed pool of reusable particles. Init builds the pool, EmitAll starts it, and each
 * Update ages the live particles, refills free slots and then checks for burn-out. The alive bits
 * and mAliveCount describe the same state, so they are changed together, in FinishEmission,
 * MarkDead and DeleteParticles.
 */
#include "common/renderer/ParticleFountain.h"

#include "foundation/Random.h"

#include <algorithm>
#include <cmath>

Particle::~Particle() = default;

void Particle::Set(const Vector3& position, const Vector3& velocity, float life) {
    // Setting both positions keeps a reused slot from carrying over where its former particle was.
    mPosition = mPreviousPosition = position;
    mVelocity = velocity;
    mLifeLeft = mLifeTotal = life;
}

void Particle::Update(float elapsedSeconds, const Vector3& acceleration) {
    mLifeLeft -= elapsedSeconds;
    // A particle that expires in this step does not move again; it stays at its last position.
    if (mLifeLeft <= 0.0f) {
        mLifeLeft = 0.0f;
        return;
    }
    const float dt = elapsedSeconds;
    // The velocity changes first and the move uses the new value. With acceleration 10, factor 1
    // and dt 0.1, the velocity gains 0.05.
    mVelocity += (0.5f * mAccelerationFactor * dt * dt) * acceleration;
    mPreviousPosition = mPosition;
    mPosition += dt * mVelocity;
}

ParticleFountain::ParticleFountain() = default;

ParticleFountain::~ParticleFountain() {
    DeleteParticles();
}

void ParticleFountain::DeleteParticles() {
    Particle** particles = mParticles.GetData();
    for (int i = 0; i < mParticles.GetCount(); ++i)
        delete particles[i];
    mParticles.SetSize(0);
    mParticleCount = 0;
    mAliveCount = 0;
    mAlive.ResetAll();
}

bool ParticleFountain::Init(std::uint32_t flags, std::int32_t count, std::int32_t rate,
                            const Matrix43& transform) {
    DeleteParticles();
    mFlags = flags;
    // Overwrites mContinuous, so an owner that sets the field directly must do so after Init.
    mContinuous = flags & 1u;
    mParticleCount = std::clamp(count, 0, kMaxParticles);
    // Limited by the already clamped count: a count of 100 with a rate of 500 gives a rate of 100.
    mRate = std::clamp(rate, 0, mParticleCount);
    mTransform = transform;
    mParticles.SetSize(mParticleCount);
    Particle** particles = mParticles.GetData();
    for (int i = 0; i < mParticleCount; ++i)
        particles[i] = CreateParticle();
    return true;
}

// Derived fountains can override this to fill the pool with their own particle type; Init calls it
// once per slot.
Particle* ParticleFountain::CreateParticle() {
    return new Particle();
}

void ParticleFountain::EmitAll() {
    // The rate may have been changed since Init; the burst stays inside the pool.
    const int burst = std::clamp(mRate, 0, mParticleCount);
    for (int index = 0; index < burst; ++index)
        EmitParticle(index);
    mActive = 1;
    mPaused = 0;
}

void ParticleFountain::RefillDeadParticles() {
    if (!mActive || !mContinuous)
        return;
    // The scan works on a copy of each word of bits, so marking slots alive during the visit does
    // not disturb it. mPaused is not consulted here.
    mAlive.ForEachClearBelow(mParticleCount, [this](int index) {
        EmitParticle(index);
        return true;
    });
}

void ParticleFountain::Update(float elapsedSeconds) {
    if (!mActive)
        return;
    // Ageing comes first so that slots freed in this tick can be refilled in the same tick.
    // Pausing stops the refill, not the ageing.
    AgeParticles(elapsedSeconds, mAcceleration);
    if (!mPaused)
        EmitForElapsedTime(elapsedSeconds);
    CheckBurnOut();
}

float ParticleFountain::DrawSpeed() const {
    return gPresentationRandom.Around(mSpeed, mSpeedSpread);
}

void ParticleFountain::FinishEmission(int index, const Vector3& position, const Vector3& velocity) {
    mParticles.GetData()[index]->Set(position, velocity, mLifetime);
    // EmitAll may re-emit a live slot; without this test it would be counted twice.
    if (!mAlive.Test(index)) {
        mAlive.Set(index);
        ++mAliveCount;
    }
}

void ParticleFountain::AgeParticles(float elapsedSeconds, const Vector3& acceleration) {
    ForEachAlive([&](int index, Particle& particle) {
        const Vector3 step = acceleration; // each particle gets its own copy
        particle.Update(elapsedSeconds, step);
        if (particle.mLifeLeft <= 0.0f)
            MarkDead(index);
    });
}

void ParticleFountain::MarkDead(int index) {
    // The slot must be alive, because the count drops without a check.
    mAlive.Reset(index);
    --mAliveCount;
}

void ParticleFountain::EmitForElapsedTime(float elapsedSeconds) {
    if (!mContinuous || !(elapsedSeconds > 0.0f))
        return;
    const int freeSlots = mParticleCount - mAliveCount;
    // With a rate of 100, 80 free slots and dt 0.03, n is 80 and 80 * 0.03 = 2.4 rounds up to 3
    // particles. Rounding up means that even a tiny dt emits one if the rate and the free slots
    // are above 0.
    const int n = std::min(mRate, freeSlots);
    // More than the free slots could never be emitted; limiting first keeps the conversion
    // in range for any dt.
    const float wanted = std::ceil(static_cast<float>(n) * elapsedSeconds);
    int k = wanted < static_cast<float>(freeSlots) ? static_cast<int>(wanted) : freeSlots;
    if (k < 1)
        return;
    mAlive.ForEachClearBelow(mParticleCount, [&](int index) {
        EmitParticle(index);
        // Ends the scan once k particles have been emitted.
        return --k >= 1;
    });
}

void ParticleFountain::CheckBurnOut() {
    // Runs after ageing, so a one-shot fountain goes inactive in the same update in which its last
    // particle dies.
    if (!mContinuous && mAliveCount == 0)
        mActive = 0;
}
