#pragma once
// The glowing ball that leaves a trail of growing blast rings, and the path that makes a ball
// rise along its launch direction to a set height and then home on its target.

#include "common/renderer/AnimatedSprite.h"
#include "common/renderer/SpriteFountain.h"
#include "units/ScaleController.h"
#include "units/ShotKind.h"

#include <vector>

class CircleOfDeath : public MovementFunction {
public:
    static constexpr float kFallAcceleration = 196.2f; // twenty times gravity
    static constexpr float kFallSeconds = 2.0f;

    CircleOfDeath(const Vector3& direction, float releaseHeight)
        : mDirection(direction), mReleaseHeight(releaseHeight) {}
    void Step(Projectile& shot, float seconds) override;

    Vector3 mDirection;   // unit length
    float mReleaseHeight; // absolute: homing starts above it
    bool mHoming = false;
};

class EnergyBall : public ShotKind {
public:
    static constexpr float kRingSpacing = 30.0f;
    static constexpr float kRingSeconds = 0.25f;
    static constexpr float kRiseSpeedShare = 0.25f;
    static constexpr float kSpiralRise = 40.0f;

    struct Ring {
        float age = 0.0f;
        float lifetime = kRingSeconds;
        Vector3 facing;
        Vector3 position;
        Vector3 size;
        AnimatedSprite sprite;
    };

    EnergyBall();
    EnergyBall(const EnergyBall& other);
    GameThing* Clone() const override { return new EnergyBall(*this); }
    int HandleMessage(int id, intptr_t arg1, intptr_t arg2) override;

    // Rises along the direction at a quarter of its top speed until `rise` above where it is
    // now, then homes: the energy spiral's launch.
    void StartCircleOfDeath(const Vector3& direction, float rise);
    const CircleOfDeath* GetCircleOfDeath() const { return mCircle; }

    AnimatedSprite mBall, mParticle, mBlip;
    SpriteFountain mParticleFountain, mBlipFountain;
    Vector3 mLastDrop;
    std::vector<Ring> mRings;
    ScaleController mScale;

protected:
    void Build() override;
    uint16_t LaunchSound() const override;
    void Step(float seconds) override;
    void Draw(const Vector3& viewer) override;

private:
    void Track();
    void WritePath(Buffer& buffer) const;
    bool ReadPath(Buffer& buffer, bool& has, Vector3& direction, float& rise, uint8_t& homing);

    CircleOfDeath* mCircle = nullptr; // the shot's movement function when it flies one
};
