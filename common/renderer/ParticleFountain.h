#pragma once
// A particle fountain owns a fixed pool of particles, emits them from a shape, moves and ages
// them every tick and (in its sprite variants) draws each live one. All particles are made once
// by Init and reused: emission re-initialises a dead slot, so updating and drawing allocate
// nothing. Liveness is one bit per slot, so scans skip dead slots a word at a time.
//
// Owners set a fountain up once (Setup of its shape, SetSpeed, SetLifetime, optionally the
// acceleration and continuous = 1), start it with EmitAll, then call Update every tick and
// Draw in the scene pass. A one-shot fountain goes inactive when its last particle dies; a
// continuous one keeps refilling dead slots.

#include "common/math/Matrix43.h"
#include "common/math/Vector3.h"
#include "foundation/DynamicArray.h"

#include <bit>
#include <cstdint>

// The largest pool a fountain can have.
inline constexpr std::int32_t kMaxParticles = 2048;

class Particle {
public:
    virtual ~Particle();

    virtual void Set(const Vector3& position, const Vector3& velocity, float life);
    // Ages the particle; while it lives it moves under the acceleration (times its own
    // factor), which changes the velocity by a * dt^2 / 2 in each update.
    virtual void Update(float elapsedSeconds, const Vector3& acceleration);

    bool IsAlive() const { return mLifeLeft > 0.0f; }
    float GetAge() const { return mLifeTotal - mLifeLeft; }

    Vector3 mPosition{0.0f, 0.0f, 0.0f};
    Vector3 mPreviousPosition{0.0f, 0.0f, 0.0f}; // before the last move
    Vector3 mVelocity{0.0f, 0.0f, 0.0f};
    float mAccelerationFactor = 1.0f;
    float mLifeLeft = 0.0f; // seconds; dead at 0
    float mLifeTotal = 0.0f;
};

// One bit per particle slot.
class ParticleAliveSet {
public:
    static constexpr int kWords = kMaxParticles / 64;

    bool Test(int index) const { return (mWords[index >> 6] >> (index & 63)) & 1u; }
    void Set(int index) { mWords[index >> 6] |= Bit(index); }
    void Reset(int index) { mWords[index >> 6] &= ~Bit(index); }
    void ResetAll() {
        for (std::uint64_t& word : mWords)
            word = 0;
    }

    // Calls visit(index) for every set bit in ascending order. The visitor may clear the bit
    // it is given.
    template <typename Visit>
    void ForEachSet(Visit&& visit) const {
        for (int w = 0; w < kWords; ++w) {
            for (std::uint64_t word = mWords[w]; word != 0; word &= word - 1)
                visit(w * 64 + std::countr_zero(word));
        }
    }

    // Calls visit(index) for clear bits below `limit` in ascending order while it returns true.
    template <typename Visit>
    void ForEachClearBelow(int limit, Visit&& visit) const {
        for (int w = 0; w * 64 < limit; ++w) {
            for (std::uint64_t word = ~mWords[w]; word != 0; word &= word - 1) {
                const int index = w * 64 + std::countr_zero(word);
                if (index >= limit || !visit(index))
                    return;
            }
        }
    }

private:
    static std::uint64_t Bit(int index) { return std::uint64_t{1} << (index & 63); }

    std::uint64_t mWords[kWords] = {};
};

class ParticleFountain {
public:
    ParticleFountain();
    // Deletes every particle.
    virtual ~ParticleFountain();
    ParticleFountain(const ParticleFountain&) = delete;
    ParticleFountain& operator=(const ParticleFountain&) = delete;

    // Flag bit 0 makes the fountain continuous. The count is limited to kMaxParticles and the
    // rate to the count. A second Init replaces the pool. Always true.
    virtual bool Init(std::uint32_t flags, std::int32_t count, std::int32_t rate,
                      const Matrix43& transform);
    virtual Particle* CreateParticle();
    virtual void Update(float elapsedSeconds);
    virtual void Draw() {}

    void SetSpeed(float speed, float spread) {
        mSpeed = speed;
        mSpeedSpread = spread;
    }
    void SetSpeedRange(float speed, float spread) { SetSpeed(speed, spread); }
    void SetLifetime(float seconds) { mLifetime = seconds; }
    // Emits the first burst (slots 0 .. rate - 1) and starts the fountain; also restarts it,
    // re-emitting those slots whether or not they are alive.
    void EmitAll();
    // Re-emits every dead slot while the fountain is active and continuous.
    void RefillDeadParticles();

    bool IsActive() const { return mActive != 0; }
    bool IsAlive(int index) const { return mAlive.Test(index); }
    std::int32_t GetAliveCount() const { return mAliveCount; }
    std::int32_t GetParticleCount() const { return mParticleCount; }
    Particle* GetParticle(int index) { return mParticles.GetData()[index]; }
    const Particle* GetParticle(int index) const { return mParticles.GetData()[index]; }

    // Calls visit(index, particle) for every live particle, in slot order.
    template <typename Visit>
    void ForEachAlive(Visit&& visit) const {
        Particle* const* particles = mParticles.GetData();
        mAlive.ForEachSet([&](int index) { visit(index, *particles[index]); });
    }

    std::uint32_t mFlags = 0;
    std::int32_t mParticleCount = 0;
    std::int32_t mAliveCount = 0;
    float mSpeed = 0.0f;
    float mSpeedSpread = 0.0f;
    float mLifetime = 0.0f;
    std::int32_t mRate = 0; // the first burst, and the refill of each update
    std::uint8_t mContinuous = 0;
    std::uint8_t mActive = 0;
    std::uint8_t mPaused = 0; // no refill while set
    Vector3 mScale{1.0f, 1.0f, 1.0f};
    DynamicArray<Particle*> mParticles; // owned, one a slot
    ParticleAliveSet mAlive;
    Matrix43 mTransform;
    Vector3 mAcceleration{0.0f, 0.0f, 0.0f};

protected:
    // Emits the particle of a slot below the particle count from the fountain's shape and marks
    // it alive.
    virtual void EmitParticle(int index) = 0;
    // The speed of one emitted particle.
    float DrawSpeed() const;
    // The common end of every emission: sets the particle and marks its slot alive (counted
    // once however often a live slot is re-emitted).
    void FinishEmission(int index, const Vector3& position, const Vector3& velocity);
    // Ages and moves every live particle, freeing the slots of those that die.
    void AgeParticles(float elapsedSeconds, const Vector3& acceleration);
    void MarkDead(int index);
    // Refills up to ceil(min(rate, free slots) x dt) dead slots from the lowest, while
    // continuous. Nothing at dt = 0.
    void EmitForElapsedTime(float elapsedSeconds);
    // A one-shot fountain with nothing alive has burnt out.
    void CheckBurnOut();

private:
    void DeleteParticles();
};
