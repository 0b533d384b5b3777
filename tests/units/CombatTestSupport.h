#pragma once
// Shared by the combat tests: creatures and shot templates built in code, a controller that
// records what its unit tells it, and a fixture with the world's fakes installed.

#include "tests/world/MoverTestSupport.h"
#include "units/Creature.h"
#include "units/CreatureKinds.h"
#include "units/Projectile.h"
#include "world/ObjectFactory.h"

#include <memory>
#include <tuple>
#include <vector>

struct FighterSpec {
    int32_t hitPoints = 1000;
    int32_t minDamage[2] = {10, 10};
    int32_t maxDamage[2] = {10, 10};
    float attackRate[2] = {1.0f, 1.0f};
    float radius = 8.0f;
    float maxSpeed = 100.0f;
    float mass = 1.0f;
    float sight = 500.0f;
    float missileRange = 0.0f;
    const char* projectile = "";
};

// Gives the creature the spec's combat values; it takes every damage type at the highest rate.
inline void ArmFighter(Creature& c, const FighterSpec& f) {
    c.vs.mTotalHitPoints = c.vs.mCurHitPoints = f.hitPoints;
    c.vs.mResistance.fill(255);
    for (int i = 0; i < 2; ++i) {
        c.p.mMeleeMinDamage[i] = f.minDamage[i];
        c.p.mMeleeMaxDamage[i] = f.maxDamage[i];
        c.mAttackRate[i] = f.attackRate[i];
    }
    c.mProjPerSecond = f.attackRate[1];
    c.mMissileDamageFactor = 1.0f;
    c.p.mAiParam2 = f.missileRange;
    c.mProjectileName = f.projectile;
    c.s.mCollisionRadius = f.radius;
    c.ms.mMaxSpeed = f.maxSpeed;
    c.ms.mMass = f.mass;
    c.mSightRange = f.sight;
    c.s.mbTargetable = 1;
}

// Records the messages a unit hands its controller.
class SpyController : public UnitController {
public:
    void QueueOrder(std::unique_ptr<Order>) override {}
    void CancelOrder(std::unique_ptr<Order>) override {}
    void SetOrder(std::unique_ptr<Order>) override {}
    void Update(float) override {}
    bool HasTasks() const override { return false; }
    void PushMoveFront(const Vector3&) override {}
    void Save(Buffer&) const override {}
    bool Load(Buffer&) override { return true; }
    void OnUnitMessage(int id, intptr_t arg1, intptr_t arg2) override {
        mHeard.emplace_back(id, arg1, arg2);
    }
    int CountOf(int id) const {
        int count = 0;
        for (const auto& heard : mHeard)
            count += std::get<0>(heard) == id;
        return count;
    }
    std::vector<std::tuple<int, intptr_t, intptr_t>> mHeard;
};

// The recording game that knows who fired each shot.
class CombatGame : public RecordingGame {
public:
    int32_t GetProjectileShooter(const GameThing& shot) const override { return ShooterOf(shot); }
};

class CombatFixture : public MoverFixture {
protected:
    CombatFixture() {
        mGameOfUnits.mObjects = &mObjects;
        SetWorldGame(&mGameOfUnits);
        RegisterCreatureClasses();
        // Every pair of armies is at war, as a new game starts.
        for (int32_t a = 1; a <= 4; ++a)
            for (int32_t b = a + 1; b <= 4; ++b)
                mGameOfUnits.mAlliances.insert({a, b, 1});
    }
    ~CombatFixture() override {
        for (const char* name : {"Creature", "Crawler", "Strider", "Floater", "Projectile"})
            SetClassMaker(name, nullptr);
        Creature::sGoreAlways = false;
    }

    // A creature in the database that takes every damage type at the highest pass-through.
    Creature* AddFighter(int32_t id, int32_t player, const Vector3& at, const FighterSpec& f = {}) {
        auto* c = new Creature;
        c->mName = "Fighter";
        ArmFighter(*c, f);
        return Add(c, id, player, at);
    }

    // A shot template named `name` flying straight at `speed`.
    Projectile* AddShotTemplate(const char* name, int32_t damage, float splash = 0.0f,
                                int32_t mode = Projectile::kStraight, float speed = 200.0f) {
        auto* shot = new Projectile;
        shot->mName = name;
        shot->mDamage = damage;
        shot->mSplashRadius = splash;
        shot->mMotionMode = mode;
        shot->ms.mMaxSpeed = speed;
        shot->s.mCollisionRadius = 1.0f;
        mObjects.AddTemplate(shot);
        return shot;
    }

    CombatGame mGameOfUnits;

    SpyController& Spy(Creature& creature) {
        auto spy = std::make_unique<SpyController>();
        SpyController& ref = *spy;
        creature.mAI = std::move(spy);
        return ref;
    }
};
