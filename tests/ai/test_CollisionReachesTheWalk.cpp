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

} // namespace
