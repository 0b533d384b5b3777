#pragma once
// Shared by the combat task tests: the controller fixture with armies at war, a game that knows
// who fired each shot, a ground whose routes and sight the test sets, and armed creatures.

#include "ai/AttackObject.h"
#include "ai/CombatOdds.h"
#include "ai/MeleeAttack.h"
#include "ai/MissileAttack.h"
#include "tests/ai/ControllerTestSupport.h"
#include "tests/units/CombatTestSupport.h"
#include "units/ShotClasses.h"

#include <functional>

// Flat ground; routes go straight unless a detour is set, and sight can be blocked.
class RouteGround : public PlaneGround {
public:
    bool FindPath(const Vector3& from, const Vector3& to, std::vector<Vector3>& path, bool useSetA,
                  float walkerRadius = 0.0f) const override {
        ++mSearches;
        if (mNoRoute)
            return false;
        if (mDetour)
            return mDetour(from, to, path);
        return PlaneGround::FindPath(from, to, path, useSetA, walkerRadius);
    }
    bool LineOfSight(const Vector3&, const Vector3&, Vector3&) const override { return mBlocked; }
    std::function<bool(const Vector3&, const Vector3&, std::vector<Vector3>&)> mDetour;
    bool mNoRoute = false;
    bool mBlocked = false;
    mutable int mSearches = 0;
};

// A task's record: read back through the factory it writes the same bytes, and cut short at
// every `stride`-th byte it is refused without reading past its end.
inline std::string SavedRecord(const Task& task) {
    Buffer buffer(uint16_t(4096));
    task.Save(buffer);
    return std::string(reinterpret_cast<const char*>(buffer.GetData()), buffer.GetOffset());
}
inline void ExpectRecordRoundTrips(const Task& task, std::size_t stride) {
    std::string written = SavedRecord(task);
    Buffer buffer(reinterpret_cast<uint8_t*>(written.data()), written.size());
    std::unique_ptr<Task> copy = Task::Create(buffer);
    ASSERT_NE(copy, nullptr) << task.GetName();
    EXPECT_EQ(SavedRecord(*copy), written) << task.GetName();
    for (std::size_t keep = 2; keep < written.size(); keep += stride) {
        std::string cut = written.substr(0, keep);
        Buffer shortBuffer(reinterpret_cast<uint8_t*>(cut.data()), cut.size());
        EXPECT_EQ(Task::Create(shortBuffer), nullptr) << task.GetName() << ' ' << keep;
    }
}

class CombatTaskTest : public ControllerTest {
protected:
    CombatTaskTest() {
        mWar.mObjects = &mObjects;
        for (int32_t a = 1; a <= 4; ++a)
            for (int32_t b = a + 1; b <= 4; ++b)
                mWar.mAlliances.insert({a, b, 1});
        SetWorldGame(&mWar);
        SetWorldGround(&mRoutes);
        RegisterProjectileClasses();
    }
    // The next test finds the classes and the ground as they were before this one.
    ~CombatTaskTest() override {
        SetClassMaker("Projectile", nullptr);
        SetClassMaker("BuildingProj", nullptr);
        UnregisterShotClasses();
        SetWorldGround(nullptr);
    }

    // A creature with its controller, armed as asked, taking damage at the highest rate.
    Creature* AddFighter(int32_t id, int32_t player, const Vector3& at, const FighterSpec& f = {}) {
        Creature* c = AddCreature(id, player, at);
        const float mass = c->ms.mMass;
        ArmFighter(*c, f);
        c->ms.mMass = mass;
        return c;
    }
    Projectile* AddShotTemplate(const char* name, int32_t damage, int32_t type = 0) {
        auto* shot = new Projectile;
        shot->mName = name;
        shot->mDamage = damage;
        shot->mDamageType = type;
        shot->ms.mMaxSpeed = 300.0f;
        shot->s.mCollisionRadius = 1.0f;
        mObjects.AddTemplate(shot);
        return shot;
    }

    CombatGame mWar;
    RouteGround mRoutes;
};
