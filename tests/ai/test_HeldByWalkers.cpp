// A move held by another walker: a walker that gets on will clear the way, so the move waits
// its usual time; one that has got nowhere for a while will not, and the move steps round it
// well before that, though later than it would ask an idle friend to step aside. Round a walker
// that gets on the move only steps off its line: the walker will not stand where it was; nor
// will one the unit holds in turn, once the unit is off its way.

#include "tests/ai/ControllerTestSupport.h"

#include <iterator>
#include <memory>

namespace {

class HeldByWalkerTest : public ControllerTest {
protected:
    // The moves without a route (steps round something) in the unit's list.
    static int Detours(const UnitAI& ai) {
        int count = 0;
        for (const auto& task : ai.GetTasks())
            count += task->GetType() == Task::kMoveToPosition &&
                     !static_cast<const MoveToPosition&>(*task).UsesPath();
        return count;
    }
    // A unit with its walk (under a detour when `onDetour`) in its list, and a blocker just
    // ahead of it, walking into it or busy standing: each pair in a row of its own, out of the
    // others' way.
    struct HeldPair {
        Creature* unit;
        Creature* blocker;
        SlaveCreatureAI* ai;
        SlaveCreatureAI* theirs;
    };
    HeldPair AddHeldPair(std::size_t row, bool onDetour, bool blockerWalks) {
        const Vector3 at(500.0f, 500.0f + 300.0f * float(row), 0.0f);
        Creature* unit = AddCreature(int32_t(2 * row + 1), 1, at);
        Creature* blocker = AddCreature(int32_t(2 * row + 2), 1, at + Vector3(12, 0, 0));
        SlaveCreatureAI& ai = ControllerOf(*unit);
        ai.Update(0.01f);
        // The unit's walk waits in its list: an idle unit would be asked aside by the walker.
        const Vector3 end = at + Vector3(600, 0, 0);
        ai.QueueTask(std::make_unique<MoveToPosition>(unit->s.mId, end, true));
        if (onDetour)
            ai.PushTaskFront(std::make_unique<MoveToPosition>(unit->s.mId, end, false));
        SlaveCreatureAI& theirs = ControllerOf(*blocker);
        if (blockerWalks)
            theirs.QueueTask(
                std::make_unique<MoveToPosition>(blocker->s.mId, at - Vector3(600, 0, 0), true));
        else
            theirs.QueueTask(std::make_unique<StandBusy>(blocker->s.mId));
        theirs.Update(0.01f);
        return {unit, blocker, &ai, &theirs};
    }
};

TEST_F(HeldByWalkerTest, AMoveStepsRoundAWalkerThatGetsNowhereSooner) {
    constexpr uint32_t kSoon = MoveToPosition::kStepRoundNowhereMs + 1;
    constexpr uint32_t kNowhere = MoveToPosition::kGoingNowhereMs;
    const struct {
        const char* what;
        bool onDetour;         // the held move is a detour (else the walk itself)
        bool blockerWalks;     // on a walk of its own, into the unit (else busy standing)
        uint32_t walkedBefore; // how long the blocker had walked before the unit ran into it
        bool blockerGetsOn;    // carried on meanwhile (a crowd that moves)
        uint32_t heldMs;
        int detours; // in the unit's list afterwards: 3 more once it steps round
    } cases[] = {
        {"a walker that gets nowhere, held half a second", false, true, kNowhere, false, kSoon, 3},
        {"a walker that gets nowhere, held under that", false, true, kNowhere, false, kSoon - 100,
         0},
        {"a walker that gets nowhere, held as long as a friend is asked aside", false, true,
         kNowhere, false, MoveToPosition::kGiveWayMs + 1, 0},
        {"a walker that gets on", false, true, kNowhere, true, kSoon, 0},
        {"a walker that has just set off", false, true, 0, false, kSoon, 0},
        {"a busy unit standing still", false, false, kNowhere, false, kSoon, 0},
        {"a busy unit standing still, held its usual time", false, false, kNowhere, false,
         MoveToPosition::kBlockedMs + 1, 3},
        {"a detour, a walker that gets nowhere", true, true, kNowhere, false, kSoon, 4},
        {"a detour, a walker that gets on", true, true, kNowhere, true, kSoon, 1},
    };
    for (std::size_t row = 0; row < std::size(cases); ++row) {
        const auto& c = cases[row];
        SCOPED_TRACE(c.what);
        const auto [unit, blocker, held, walker] = AddHeldPair(row, c.onDetour, c.blockerWalks);
        SlaveCreatureAI& ai = *held;
        SlaveCreatureAI& theirs = *walker;
        sNow += c.walkedBefore;
        ai.Update(0.01f);
        unit->HandleMessage(MsgCollision, blocker->s.mId, 0);
        sNow += c.heldMs / 2;
        if (c.blockerGetsOn)
            blocker->SetPosition(blocker->s.mPosition + Vector3(0, 10, 0));
        theirs.Update(0.01f);
        sNow += c.heldMs - c.heldMs / 2;
        theirs.Update(0.01f);
        ai.Update(0.01f);
        EXPECT_EQ(Detours(ai), c.detours);
    }
}

TEST_F(HeldByWalkerTest, AMoveHeldByAWalkerThatGetsOnOnlyStepsOffItsLine) {
    constexpr uint32_t kHeld = MoveToPosition::kBlockedMs + 1;
    const struct {
        const char* what;
        bool blockerWalks; // on a walk of its own, into the unit (else busy standing)
        bool blockerGetsOn;
        bool heldInTurn; // the walker is held by the unit: the two met head on
        int detours;     // the steps of the way round in the unit's list
    } cases[] = {
        {"a walker that gets on", true, true, false, 1},
        {"a walker that gets nowhere", true, false, false, 3},
        {"a walker that gets nowhere, held by the unit in turn", true, false, true, 1},
        {"a busy unit standing still", false, false, false, 3},
    };
    for (std::size_t row = 0; row < std::size(cases); ++row) {
        const auto& c = cases[row];
        SCOPED_TRACE(c.what);
        const auto [unit, blocker, held, walker] = AddHeldPair(row, false, c.blockerWalks);
        SlaveCreatureAI& ai = *held;
        SlaveCreatureAI& theirs = *walker;
        sNow += MoveToPosition::kGoingNowhereMs;
        ai.Update(0.01f);
        unit->HandleMessage(MsgCollision, blocker->s.mId, 0);
        // Pressed against the unit, the walker gets on round it just before the unit's time.
        sNow += kHeld - 200;
        // Held in turn only now: held as long as the unit, it would step round first.
        if (c.heldInTurn)
            blocker->HandleMessage(MsgCollision, unit->s.mId, 0);
        if (c.blockerGetsOn)
            blocker->SetPosition(blocker->s.mPosition + Vector3(0, 10, 0));
        theirs.Update(0.01f);
        sNow += 200;
        theirs.Update(0.01f);
        ai.Update(0.01f);
        ASSERT_EQ(Detours(ai), c.detours);
        // The first step leads off the unit's line, not on past the walker.
        Vector3 step;
        ASSERT_TRUE(ai.GetTasks().front()->GetTargetPosition(step));
        EXPECT_LT(step.x - unit->s.mPosition.x, 1.0f);
    }
}

} // namespace