#pragma once
// A building with a turret that turns toward its target at a limited rate and fires a shot of a
// named template at each trigger of its firing animation. Its record values are its sight
// radius and its sight factor at night.

#include "units/Building.h"

class GunTower : public Building {
public:
    static constexpr int kExtraPartSize = 72;
    static constexpr int32_t kAnimFire = 2;
    static constexpr int32_t kAnimFire2 = 3;
    static constexpr float kFacingTolerance = 3.14159265f / 36.0f;
    static constexpr float kDefaultTurnRate = 3.14159265f;
    static constexpr float kTurnDone = 0.01f;

    // Fires a shot of the template from the point at the target; the weapons install it.
    using ShotMaker = bool (*)(GameThing& shooter, const GameThing& shot, const Vector3& from,
                               GameThing& target, float damageFactor);
    static void SetShotMaker(ShotMaker maker);
    static ShotMaker GetShotMaker();
    // A shot template that is no projectile hits its target at once for this much times the
    // tower's damage factor.
    static constexpr int32_t kDirectHitDamage = 30;
    static bool HitAtOnce(GameThing& shooter, const GameThing& shot, const Vector3& from,
                          GameThing& target, float damageFactor);
    // The default: a projectile template flies (FireProjectile); anything else hits at once.
    static bool FireShot(GameThing& shooter, const GameThing& shot, const Vector3& from,
                         GameThing& target, float damageFactor);

    GunTower();
    GunTower(const GunTower& other);
    GameThing* Clone() const override { return new GunTower(*this); }
    int HandleMessage(int id, intptr_t arg1, intptr_t arg2) override;
    bool IsFacing(const Vector3& point, float tolerance) const override;

    // False when the tower cannot fire at all; true when it fires, waits to reload or turns.
    bool FireAt(GameThing& target);
    float GetSightFactor() const;
    float GetSightRadius() const { return mRecordValue1; }
    void TurnStep(float seconds);
    bool LoadProjectilePrototype();
    Vector3 GetLaunchPoint() const;

    float mFireRate = 0.0f;
    String mProjectileName;
    float mDamageFactor = 1.0f;
    String mTurretNodeName;
    const GameThing* mProjectilePrototype = nullptr; // a template, not owned
    float mReloadTimer = 0.0f;
    float mTurretAngle = 0.0f;
    float mTurnRate = kDefaultTurnRate;
    uint8_t mTurning = 0;
    Vector3 mTurnTarget = Vector3::Zero();
    float mTurretValue = 0.0f;
    uint32_t mTargetId = 0;

private:
    void Fire();
    void DrawTurret();
    void WriteTowerState(Buffer& buffer) const;
    bool ReadTowerState(Buffer& buffer);
};
