#pragma once
// Every weapon shot: a mover that flies at an object or a point by one of its motion modes,
// hands one packed damage value to what it hits (or to everything within its splash radius),
// leaves its impact effect and removes itself. Creatures and towers fire copies of a template
// through FireProjectile; the shot kinds add their own looks on top.

#include "world/Mover.h"
#include "world/Target.h"

#include <cstdint>
#include <iosfwd>
#include <memory>

class Buffer;
class Debugger;
class Projectile;

// The path a shot of motion mode 7 follows; the kinds that fly such paths provide it.
class MovementFunction {
public:
    virtual ~MovementFunction() = default;
    virtual void Step(Projectile& shot, float seconds) = 0;
};

class Projectile : public Mover {
public:
    static constexpr int kScenarioPartSize = 52;
    static constexpr int kMotionModes = 8;
    static constexpr int kDamageTypes = 12;
    // Motion modes; any other value flies straight at the target.
    static constexpr int32_t kStraight = 0;
    static constexpr int32_t kStick = 1;
    static constexpr int32_t kBallistic = 3;
    static constexpr int32_t kStill = 6;
    static constexpr int32_t kMovementFunction = 7;
    static constexpr float kSingleTargetSplash = 1e-5f;
    static constexpr float kOwnerClearance = 5.0f; // a ground hit this close to the owner fizzles
    static constexpr float kStickRaise = 0.4f;     // of the target's centre height

    Projectile();
    Projectile(const Projectile& other);
    ~Projectile() override;

    GameThing* Clone() const override { return new Projectile(*this); }
    int HandleMessage(int id, intptr_t arg1, intptr_t arg2) override;

    virtual void Detonate(GameThing* hit);
    virtual void LaunchAtPoint(const Vector3& point, int32_t ownerId);
    virtual void LaunchAtObject(GameThing& object, int32_t ownerId);

    void UpdateMotion(float seconds);
    // Sets the velocity that carries the shot at its top speed onto the point under gravity;
    // a point out of reach is shot at at 45 degrees.
    void AimBallistic(const Vector3& point);
    // The elevation AimBallistic uses for a shot of speed v to a point h away on the ground and
    // dz above: never NaN.
    static float BallisticElevation(float speed, float horizontal, float rise);
    bool HasOwner() const;
    // The packed damage value: type in the low byte, amount above.
    int32_t GetDamageValue() const;
    void SetMovementFunction(std::unique_ptr<MovementFunction> function);

    int32_t mMotionMode = kStraight;
    int32_t mDamageType = 0;
    int32_t mDamage = 0;
    int32_t mOwnerId = 0;
    Target mTarget;
    float mSplashRadius = 0.0f;
    GameThing* mImpactEffect = nullptr; // a template, not owned
    String mImpactName;                 // kept until resolved among the templates
    float mStickDuration = 1.0f;
    float mAge = 0.0f;
    float mLastHitTime = -1.0f;
    float mRehitInterval = 0.5f;

protected:
    bool ReadProjectileRecord(std::istream& file);
    void WriteState(Buffer& buffer) const;
    bool ReadState(Buffer& buffer);
    void ResolveImpactEffect();
    void FaceAlong(const Vector3& direction);
    // Where the shot aims at an object: its foot raised by a share of its centre height.
    static Vector3 AimPoint(const GameThing& object);
    bool HasLeftWorld() const;

private:
    std::unique_ptr<MovementFunction> mMovementFunction;
};

// A copy of the prototype for the shooter's army at the launch point, its damage scaled by the
// factor, launched at the target and ticked once; null when it cannot be made.
Projectile* FireProjectile(GameThing& shooter, const Projectile& prototype,
                           const Vector3& launchPoint, GameThing& target, float damageFactor);

// The id of the object that fired the shot; 0 for anything that is not a shot.
int32_t ShooterOf(const GameThing& object);

// Lets the object factory make shots.
void RegisterProjectileClasses();
