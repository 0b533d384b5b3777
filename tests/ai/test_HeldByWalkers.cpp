// A move held by another walker: a walker that gets on will clear the way, so the move waits
// its usual time; one that has got nowhere for a while will not, and the move steps round it
// well before that, though later than it would ask an idle friend to step aside.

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
        // Each pair in a row of its own, out of the others' way.
        const Vector3 at(500.0f, 500.0f + 300.0f * float(row), 0.0f);
        Creature* unit = AddCreature(int32_t(2 * row + 1), 1, at);
        Creature* blocker = AddCreature(int32_t(2 * row + 2), 1, at + Vector3(12, 0, 0));
        SlaveCreatureAI& ai = ControllerOf(*unit);
        ai.Update(0.01f);
        // The unit's walk waits in its list: an idle unit would be asked aside by the walker.
        const Vector3 end = at + Vector3(600, 0, 0);
        ai.QueueTask(std::make_unique<MoveToPosition>(unit->s.mId, end, true));
        if (c.onDetour)
            ai.PushTaskFront(std::make_unique<MoveToPosition>(unit->s.mId, end, false));
        SlaveCreatureAI& theirs = ControllerOf(*blocker);
        if (c.blockerWalks)
            theirs.QueueTask(
                std::make_unique<MoveToPosition>(blocker->s.mId, at - Vector3(600, 0, 0), true));
        else
            theirs.QueueTask(std::make_unique<StandBusy>(blocker->s.mId));
        theirs.Update(0.01f);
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

} // namespace
