#pragma once
// The beam weapons. A Vulcan (tracer gun) and a suck ray do not fly: each tick they cast a ray
// from the shooter's muzzle toward the target and sit where it stops, so that the shot's own
// collision strikes whatever the ray met. An energy beam flies like any shot and draws a stream
// of particles behind its head.

#include "common/renderer/AnimatedSprite.h"
#include "common/renderer/LineList.h"
#include "common/renderer/SpriteFountain.h"
#include "units/ShotKind.h"

#include <array>

// Where a ray beam stops: the nearest object the ray from the muzzle toward the point meets,
// the ground, or the end of its reach. The shooter and shots never stop it.
Vector3 CastBeam(const Vector3& muzzle, const Vector3& toward, int32_t shooterId);
// Draws line pairs given relative to `origin` with the plain white material.
void DrawLinesAt(LineList& lines, const Vector3& origin);

// The muzzle, the hit point and the aim they share.
class RayBeam : public ShotKind {
public:
    static constexpr float kReach = 1024.0f;

    RayBeam() = default;
    RayBeam(const RayBeam& other) : ShotKind(other) {}

    Vector3 mMuzzle;
    Vector3 mHitPoint;

protected:
    // Casts from the muzzle at the target and moves the shot to where the ray stops; false (and
    // nothing moves) while the target's position cannot be had.
    bool Aim();
    // The muzzle follows the shooter; false when the shooter is gone.
    bool FollowShooter() { return GetOwnerMuzzle(mMuzzle); }
};

class Vulcan : public RayBeam {
public:
    static constexpr float kFlashSeconds = 0.1f;

    Vulcan();
    Vulcan(const Vulcan& other);
    GameThing* Clone() const override { return new Vulcan(*this); }
    int HandleMessage(int id, intptr_t arg1, intptr_t arg2) override;

    AnimatedSprite mFlash, mImpact, mSpark;
    SpriteFountain mSparks;
    LineList mTracer;
    bool mFlashOn = false;
    float mFlashTimer = 0.0f;

protected:
    void Build() override;
    void Step(float seconds) override;
    void Draw(const Vector3& viewer) override;
};

class SuckRay : public RayBeam {
public:
    static constexpr int32_t kRings = 3;
    static constexpr int32_t kStrands = 5;
    static constexpr float kStrandRadius = 10.0f;
    static constexpr float kTwistPerSecond = 3.0f;

    SuckRay();
    SuckRay(const SuckRay& other);
    GameThing* Clone() const override { return new SuckRay(*this); }

    AnimatedSprite mRing, mSpark;
    SpriteFountain mSparks;
    LineList mStrands;
    float mRingTimer = 0.0f;
    std::array<float, kRings> mRingParameters{};
    std::array<Vector3, kRings> mRingPositions{};

protected:
    void Build() override;
    uint16_t LaunchSound() const override;
    void Step(float seconds) override;
    void Draw(const Vector3& viewer) override;
};

class EnergyBeam : public ShotKind {
public:
    EnergyBeam();
    EnergyBeam(const EnergyBeam& other);
    GameThing* Clone() const override { return new EnergyBeam(*this); }

    AnimatedSprite mParticle;
    SpriteStream mStream;
    Vector3 mLaunchPoint;
    Vector3 mHeadDirection;
    std::array<Vector3, 2> mPath{}; // tail, head

protected:
    void Build() override;
    uint16_t LaunchSound() const override;
    void Step(float seconds) override;
    void Draw(const Vector3& viewer) override;

private:
    void AimHead();
};
