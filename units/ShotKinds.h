#pragma once
// The flying shot kinds: each adds its look and launch sound to the shot; flight, hits and
// damage stay the base's. The two spirals differ only in how they launch.

#include "common/renderer/AnimatedSprite.h"
#include "common/renderer/SpriteFountain.h"
#include "units/ShotKind.h"

#include <array>

class Fireball : public ShotKind {
public:
    Fireball();
    Fireball(const Fireball& other);
    GameThing* Clone() const override { return new Fireball(*this); }

    AnimatedSprite mHead, mTrail, mSpark;
    SpriteFountain mTrailFountain, mSparkFountain;

protected:
    void Build() override;
    uint16_t LaunchSound() const override;
    void Step(float seconds) override;
    void Draw(const Vector3& viewer) override;

private:
    void Track();
};

class AcidBlob : public ShotKind {
public:
    AcidBlob();
    AcidBlob(const AcidBlob& other);
    GameThing* Clone() const override { return new AcidBlob(*this); }

    AnimatedSprite mHead, mDrop;
    SpriteFountain mDrops;

protected:
    void Build() override;
    void Step(float seconds) override;
    void Draw(const Vector3& viewer) override;

private:
    void Track();
};

class PlasmaBall : public ShotKind {
public:
    static constexpr int32_t kRingSlots = 6;
    static constexpr float kRingSpacing = 30.0f;
    static constexpr float kRingSeconds = 0.5f;

    struct Ring {
        Vector3 position;
        float age = 0.0f;
        bool active = false;
    };

    PlasmaBall();
    PlasmaBall(const PlasmaBall& other);
    GameThing* Clone() const override { return new PlasmaBall(*this); }

    int32_t ActiveRings() const;

    AnimatedSprite mHead, mRing, mWhite, mBlip;
    SpriteFountain mWhiteFountain, mBlipFountain;
    std::array<Ring, kRingSlots> mRings{};
    Vector3 mLastRingPoint;

protected:
    void Build() override;
    uint16_t LaunchSound() const override;
    void Step(float seconds) override;
    void Draw(const Vector3& viewer) override;

private:
    void Track();
};

class Lightning2 : public ShotKind {
public:
    Lightning2();
    Lightning2(const Lightning2& other);
    GameThing* Clone() const override { return new Lightning2(*this); }

    AnimatedSprite mBall;

protected:
    void Build() override;
    uint16_t LaunchSound() const override;
    void Draw(const Vector3& viewer) override;
};

class Missile : public ShotKind {
public:
    Missile();
    Missile(const Missile& other);
    GameThing* Clone() const override { return new Missile(*this); }

    AnimatedSprite mFlame, mSmoke, mSpark;
    ConicalSpriteFountain mSmokeFountain, mSparkFountain;
    Model* mModel = nullptr; // the model manager's

protected:
    void Build() override;
    uint16_t LaunchSound() const override;
    void Step(float seconds) override;
    void Draw(const Vector3& viewer) override;

private:
    void Track();
};

class LaserBolt : public ShotKind {
public:
    LaserBolt();
    LaserBolt(const LaserBolt& other);
    GameThing* Clone() const override { return new LaserBolt(*this); }

    AnimatedSprite mGlow, mSpark;
    ConicalSpriteFountain mSparkFountain;
    Model* mModel = nullptr; // the model manager's

protected:
    void Build() override;
    uint16_t LaunchSound() const override;
    void Draw(const Vector3& viewer) override;

private:
    void Track();
};

// A bolt from the shooter to its target: its animated model plays the motion "lightning" once
// through, and the bolt lasts that long; it goes when either end is gone.
class Lightning : public ShotKind {
public:
    static constexpr float kDefaultSeconds = 0.5f; // without the motion to time it

    Lightning();
    Lightning(const Lightning& other);
    GameThing* Clone() const override { return new Lightning(*this); }
    int HandleMessage(int id, intptr_t arg1, intptr_t arg2) override;

    AnimatedSprite mBase;
    float mShowSeconds = kDefaultSeconds;
    Vector3 mFrom, mTo;

protected:
    void Build() override;
    void Step(float seconds) override;
    void Draw(const Vector3& viewer) override;
};

// Launches six energy balls that rise in a ring and then home on the target, and goes.
class EnergySpiral : public ShotKind {
public:
    EnergySpiral();
    EnergySpiral(const EnergySpiral& other);
    GameThing* Clone() const override { return new EnergySpiral(*this); }
    void LaunchAtObject(GameThing& object, int32_t ownerId) override;

protected:
    void Draw(const Vector3&) override {}
};

// Launched like a plain shot, so that it reaches its target and ends there.
class PlasmaSpiral : public ShotKind {
public:
    PlasmaSpiral();
    PlasmaSpiral(const PlasmaSpiral& other);
    GameThing* Clone() const override { return new PlasmaSpiral(*this); }

protected:
    void Draw(const Vector3&) override {}
};
