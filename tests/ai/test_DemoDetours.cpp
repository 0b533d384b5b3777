// Walks held up on the demo's map, with the tasks' timers on game time: a unit that walks head
// on into a friend pinned against a boulder is held there, steps round it by detours after two
// seconds and arrives; a weak enemy wedged in a pocket of rocks is stepped round by a unit that
// has not stepped round anything yet, and attacked by one that has stepped round twice.

#include "ai/AttackObject.h"
#include "ai/MoveToPosition.h"
#include "tests/ai/DemoWorld.h"
#include "tests/world/WorldTestSupport.h"

#include <gtest/gtest.h>

#include <set>

namespace {

constexpr int32_t kBoulder = 13; // radius 70, on open ground north of the lake

class DemoDetourTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(mWorld.Load()) << mLog.GetText();
        // The walks take the map's own route, as they do where the search finds no way round
        // what stands, so that they meet the boulder's west face head on: the routes round
        // the boulder are the route search's tests.
        mWorld.GetGround().SetRoundBuildings(false);
        const GameThing* boulder = mWorld.GetObjects().Find(kBoulder);
        ASSERT_NE(boulder, nullptr);
        mBoulder = boulder->s.mPosition;
        mBoulderRadius = boulder->GetCollisionRadius();
    }

    static SlaveCreatureAI* ControllerOf(Creature& unit) {
        return dynamic_cast<SlaveCreatureAI*>(unit.GetAI());
    }

    // What the unit's task list held over a run: the detours it stepped on (by serial), the
    // blockers they went round, and whether an attack on `target` led the list.
    struct Watch {
        std::set<uint32_t> detours;
        std::set<int32_t> blockers;
        bool attacked = false;
    };
    static void Look(SlaveCreatureAI& ai, int32_t target, Watch& watch) {
        for (const auto& task : ai.GetTasks()) {
            if (task->GetType() == Task::kMoveToPosition) {
                const auto& walk = static_cast<const MoveToPosition&>(*task);
                if (!walk.UsesPath())
                    watch.detours.insert(task->GetSerial());
                else if (walk.GetBlockerId() != 0)
                    watch.blockers.insert(walk.GetBlockerId());
            }
        }
        const Task* front = ai.GetCurrentTask();
        const auto* attack = dynamic_cast<const AttackObject*>(front);
        watch.attacked = watch.attacked || (attack && attack->GetTargetId() == target);
    }

    // Walks the unit to the point; true when it stood within twice its radius of it in time.
    bool WalkTo(Creature& unit, const Vector3& goal, float seconds, Watch& watch,
                int32_t target = 0) {
        SlaveCreatureAI* ai = ControllerOf(unit);
        DemoWorld::OrderMove(unit.s.mPlayerId, {uint32_t(unit.s.mId)}, goal);
        const float took = mWorld.Run(seconds, [&] {
            if (ai)
                Look(*ai, target, watch);
            return DemoWorld::FlatDistance(unit.s.mPosition, goal) >
                   2.0f * unit.GetCollisionRadius();
        });
        return took < seconds;
    }

    // A unit that stays where it is put: held in place by its order.
    Creature* Pinned(const char* kind, int32_t army, const Vector3& at) {
        Creature* unit = mWorld.Spawn(kind, army, at);
        if (!unit)
            return nullptr;
        Order order;
        order.mKind = order_kind::kHoldPosition;
        const uint32_t id = uint32_t(unit->s.mId);
        SetUnitOrder(army, &id, 1, &order);
        return unit;
    }

    WorldLogCapture mLog;
    DemoWorld mWorld;
    Vector3 mBoulder;
    float mBoulderRadius = 0.0f;
};

TEST_F(DemoDetourTest, AUnitHeldByAFriendAgainstABoulderStepsRoundItAndArrives) {
    mWorld.SetPeace(true);
    Creature* friendly = nullptr;
    Creature* walker = mWorld.Spawn("ABA", 1, mBoulder - Vector3(400.0f, 0.0f, 0.0f));
    ASSERT_NE(walker, nullptr);
    const float ru = walker->GetCollisionRadius();
    friendly = Pinned("ABA", 1, mBoulder - Vector3(mBoulderRadius + ru + 1.0f, 0.0f, 0.0f));
    ASSERT_NE(friendly, nullptr);
    mWorld.Run(0.5f);
    Watch watch;
    const Vector3 goal = mBoulder + Vector3(300.0f, 0.0f, 0.0f);
    EXPECT_TRUE(WalkTo(*walker, goal, 40.0f, watch)) << walker->s.mPosition;
    EXPECT_TRUE(watch.blockers.count(friendly->s.mId)) << "the friend held the walk";
    EXPECT_GE(watch.detours.size(), 2u) << "the walker stepped round";
    EXPECT_LT(DemoWorld::FlatDistance(friendly->s.mPosition, mBoulder),
              mBoulderRadius + 2.0f * ru + 10.0f)
        << "the friend stays pinned";
}

TEST_F(DemoDetourTest, AWeakEnemyBlockingAUnitThatSteppedRoundTwiceIsAttacked) {
    // At war: a weak enemy holds its ground in a pocket between the boulder's west face and two
    // rocks, unarmed so that the walk's own rule is what starts the fight.
    Creature* walker = mWorld.Spawn("ABA", 1, mBoulder - Vector3(400.0f, 0.0f, 0.0f));
    ASSERT_NE(walker, nullptr);
    const float ru = walker->GetCollisionRadius();
    const Vector3 pocket = mBoulder - Vector3(mBoulderRadius + ru + 1.0f, 0.0f, 0.0f);
    const GameThing* rock = mWorld.GetObjects().FindTemplate(String("Rock"));
    ASSERT_NE(rock, nullptr);
    const float rr = rock->GetCollisionRadius();
    for (float side : {-1.0f, 1.0f}) {
        const Vector3 at = pocket + Vector3(0.0f, side * (rr + ru + 2.0f), 0.0f);
        ASSERT_NE(SpawnObjectForArmy(0, rock, &at, false), nullptr);
    }
    Creature* enemy = Pinned("ABA", 2, pocket);
    ASSERT_NE(enemy, nullptr);
    enemy->p.mMeleeMaxDamage[0] = enemy->p.mMeleeMaxDamage[1] = 0;
    mWorld.Run(0.5f);
    SlaveCreatureAI* ai = ControllerOf(*walker);
    ASSERT_NE(ai, nullptr);
    // The same walk into the pocket, first by a unit that has not stepped round anything yet,
    // then by one that has stepped round twice before.
    const struct {
        const char* what;
        uint32_t detoursBefore;
        bool attacked;
    } cases[] = {{"first block: steps round", 0, false}, {"after two detours: attacks", 2, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        walker->SetPosition(mBoulder - Vector3(400.0f, 0.0f, 0.0f));
        enemy->SetPosition(pocket);
        mWorld.Run(0.2f);
        ai->mDetourCount = c.detoursBefore;
        Watch watch;
        WalkTo(*walker, mBoulder + Vector3(300.0f, 0.0f, 0.0f), 8.0f, watch, enemy->s.mId);
        EXPECT_TRUE(watch.blockers.count(enemy->s.mId));
        EXPECT_EQ(watch.attacked, c.attacked);
        EXPECT_EQ(watch.detours.empty(), c.attacked);
        if (c.attacked) {
            EXPECT_EQ(ai->mDetourCount, 0u) << "an attack starts the count again";
        }
    }
}

} // namespace
