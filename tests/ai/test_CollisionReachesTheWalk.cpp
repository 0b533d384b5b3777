// A collision the unit hears goes down its current task's chain (attack, melee attack, approach)
// to the walk at its end. The controller remembers where the chain ends; each change of the
// chain must send the next collision to the walk the chain now ends in, and to no other.

#include "tests/ai/CombatTaskSupport.h"

#include <map>

namespace {

class CollisionReachesTheWalkTest : public CombatTaskTest {
protected:
    // The walk a collision handed to the current task ends in, found link by link.
    static const MoveToPosition* WalkAtTheEnd(const UnitAI& ai) {
        const Task* task = ai.GetCurrentTask();
        if (task && task->GetType() == Task::kAttackObject)
            task = static_cast<const AttackObject*>(task)->GetSubTask();
        if (task && task->GetType() == Task::kMeleeAttack)
            task = static_cast<const MeleeAttack*>(task)->GetApproach();
        if (task && task->GetType() == Task::kMoveToObject)
            task = static_cast<const MoveToObject*>(task)->GetSubTask();
        return task && task->GetType() == Task::kMoveToPosition
                   ? static_cast<const MoveToPosition*>(task)
                   : nullptr;
    }
};

TEST_F(CollisionReachesTheWalkTest, EachChangeOfTheChainSendsTheNextCollisionToItsNewEnd) {
    FighterSpec unarmed;
    unarmed.projectile = ""; // walks in to fight hand to hand
    Creature* unit = AddFighter(1, 1, Vector3::Zero(), unarmed);
    AddFighter(2, 2, Vector3(300, 0, 0));
    SlaveCreatureAI& ai = ControllerOf(*unit);
    ai.PushTaskFront(std::make_unique<AttackObject>(1, 2, true));
    ASSERT_NE(ai.GetCurrentTask(), nullptr);

    // Each blocker is a fresh object: a walk keeps the first blocker it hears of.
    std::map<const MoveToPosition*, int32_t> blockers; // what each walk should have kept
    int32_t nextBlocker = 100;
    const auto collide = [&](const char* after) {
        const int32_t blocker = nextBlocker++;
        AddThing(blocker, 3, Vector3(0, 40, 0), 0);
        const MoveToPosition* end = WalkAtTheEnd(ai);
        if (end && end->GetBlockerId() == 0)
            blockers[end] = blocker;
        unit->HandleMessage(MsgCollision, blocker, 0);
        for (const auto& [walk, kept] : blockers)
            EXPECT_EQ(walk->GetBlockerId(), kept) << after;
    };

    collide("the attack, not started: no approach yet");
    ai.GetCurrentTask()->Start();
    ASSERT_NE(static_cast<const MeleeAttack*>(
                  static_cast<const AttackObject*>(ai.GetCurrentTask())->GetSubTask())
                  ->GetApproach(),
              nullptr);
    ASSERT_EQ(WalkAtTheEnd(ai), nullptr);
    collide("the approach made, without its walk");
    ai.GetCurrentTask()->Update();
    const MoveToPosition* approachWalk = WalkAtTheEnd(ai);
    ASSERT_NE(approachWalk, nullptr);
    collide("the approach's walk made");
    ASSERT_EQ(approachWalk->GetBlockerId(), 102);

    // Moved on, the walk forgets its blocker when it next runs.
    unit->SetPosition(Vector3(20, 0, 0));
    ai.GetCurrentTask()->Update();
    ASSERT_EQ(approachWalk->GetBlockerId(), 0);
    blockers[approachWalk] = 0;

    ai.PushMoveFront(Vector3(0, 200, 0));
    const MoveToPosition* pushed = WalkAtTheEnd(ai);
    ASSERT_NE(pushed, approachWalk);
    collide("a walk pushed in front, not yet started");
    EXPECT_EQ(pushed->GetBlockerId(), 103);
    ai.RemoveTask(ai.GetCurrentTask()->GetSerial());
    blockers.erase(pushed);
    ASSERT_EQ(WalkAtTheEnd(ai), approachWalk);
    collide("the walk in front removed: the suspended attack is current again");
    EXPECT_EQ(approachWalk->GetBlockerId(), 104);

    ai.ClearTasks();
    blockers.clear();
    collide("no task"); // reaches nothing, and touches no task that is gone
}

// A crowd presses on a walker with bursts of contacts. Each touch counts by itself: the blocker
// is the first live object that stops shots touched while no blocking is held, the last contact
// time moves with every such touch, and a touch by an object gone or shot-proof changes nothing,
// whether or not another touch came that same instant.
TEST_F(CollisionReachesTheWalkTest, EveryTouchOfABurstIsRecordedAsIfItCameAlone) {
    AddFighter(1, 1, Vector3::Zero());
    AddThing(2, 3, Vector3(0, 20, 0), 0);
    AddThing(3, 3, Vector3(0, -20, 0), 0);
    AddThing(4, 3, Vector3(20, 0, 0), 0)->s.mCollisionType |= collision_bits::kShotProof;
    constexpr int32_t kGone = 9;
    sNow = 1000;
    // One walk hears the collision event, the other is handed the touches as a unit's shortcut
    // hands them: both must keep the same.
    MoveToPosition walk(1, Vector3(200, 0, 0), false); // its last contact: when it was made
    MoveToPosition handed(1, Vector3(200, 0, 0), false);
    struct Touch {
        uint32_t at;
        int32_t other;
        int32_t blocker;
        uint32_t lastContact;
    };
    const Touch touches[] = {
        {1000, 4, 0, 1000},     {1000, kGone, 0, 1000}, // nothing, though the walk is new
        {1000, 2, 2, 1000},                             // the instant it was made: held by 2
        {1000, 3, 2, 1000},     {1000, kGone, 2, 1000}, {1000, 4, 2, 1000},
        {1040, kGone, 2, 1000}, {1040, 4, 2, 1000}, // later, but no touch that counts
        {1040, 3, 2, 1040},                         // later, and it counts: still held by 2
        {1040, 2, 2, 1040},     {1070, 2, 2, 1070},
    };
    for (const Touch& touch : touches) {
        sNow = touch.at;
        walk.HandleEvent(CollisionEvt(touch.other));
        MoveToPosition::TakeCollision(static_cast<Task*>(&handed), touch.other);
        for (const MoveToPosition* heard : {&walk, &handed}) {
            EXPECT_EQ(heard->GetBlockerId(), touch.blocker) << touch.other << " at " << touch.at;
            EXPECT_EQ(heard->GetLastContactTime(), touch.lastContact)
                << touch.other << " at " << touch.at;
        }
    }
}

} // namespace
