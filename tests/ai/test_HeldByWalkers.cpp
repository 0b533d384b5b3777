// A move held by another walker: a walker that gets on will clear the way, so the move waits
// its usual time; one that has got nowhere for a while will not, and the move steps round it
// well before that, though later than it would ask an idle friend to step aside. Round a walker
// that gets on the move only steps off its line: the walker will not stand where it was; nor
// will one the unit holds in turn, once the unit is off its way.
// A unit that crawls against a walker coming the other way, touching it, is held, though it
// never stands still; one that gets on, or follows a walker going its way, is not. Of two met
// head-on only one is held: the narrower, or of two as wide the later; the other keeps its way.
// Held so, it still asks an idle friend in its way ahead aside; and so does a unit that pushes
// on against an idle friend, held afresh at each contact though never held long in one place.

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
    // `blockerHeading`: +1 when the walking blocker goes the unit's way, -1 against it. The
    // blocker is the later of the two unless `unitIsLater`.
    HeldPair AddHeldPair(std::size_t row, bool onDetour, bool blockerWalks,
                         float blockerHeading = -1.0f, bool unitIsLater = false) {
        const Vector3 at(500.0f, 500.0f + 300.0f * float(row), 0.0f);
        const int32_t first = int32_t(2 * row + 1);
        Creature* unit = AddCreature(unitIsLater ? first + 1 : first, 1, at);
        Creature* blocker = AddCreature(unitIsLater ? first : first + 1, 1, at + Vector3(12, 0, 0));
        SlaveCreatureAI& ai = ControllerOf(*unit);
        ai.Update(0.01f);
        // The unit's walk waits in its list: an idle unit would be asked aside by the walker.
        const Vector3 end = at + Vector3(600, 0, 0);
        ai.QueueTask(std::make_unique<MoveToPosition>(unit->s.mId, end, true));
        if (onDetour)
            ai.PushTaskFront(std::make_unique<MoveToPosition>(unit->s.mId, end, false));
        SlaveCreatureAI& theirs = ControllerOf(*blocker);
        if (blockerWalks)
            theirs.QueueTask(std::make_unique<MoveToPosition>(
                blocker->s.mId, at + Vector3(600.0f * blockerHeading, 0, 0), true));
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

TEST_F(HeldByWalkerTest, OfTwoWalkersCrawlingHeadOnOnlyOneStepsRound) {
    // The unit's top speed is 100: a crawl is under a third of that. Its radius is 5.
    constexpr uint32_t kTickMs = 100;
    const struct {
        const char* what;
        float perTick;        // how far the unit gets along its way each tick (back below 0)
        float sideways;       // and off it
        float blockerHeading; // +1: the blocker walks the unit's way, -1: against it
        float blockerRadius;
        bool unitIsLater;
        bool touching; // contacts go on
        bool stepsRound;
    } cases[] = {
        {"crawling at 20 a second against a wider walker", 2.0f, 0.0f, -1.0f, 8.0f, false, true,
         true},
        {"carried back at 20 a second by a wider walker", -2.0f, 0.0f, -1.0f, 8.0f, false, true,
         true},
        {"crawling, pushed aside at 30 a second by a wider walker", 1.0f, 3.0f, -1.0f, 8.0f, false,
         true, true},
        {"crawling against a walker as wide, the later", 2.0f, 0.0f, -1.0f, 5.0f, true, true, true},
        {"crawling against a walker as wide, the earlier", 2.0f, 0.0f, -1.0f, 5.0f, false, true,
         false},
        {"carried back by a narrower walker, the later", -2.0f, 0.0f, -1.0f, 3.0f, true, true,
         false},
        {"getting on at 60 a second against a wider walker", 6.0f, 0.0f, -1.0f, 8.0f, false, true,
         false},
        {"crawling behind a wider walker going its way", 2.0f, 0.0f, 1.0f, 8.0f, false, true,
         false},
        {"crawling on, no longer touching the wider walker", 2.0f, 0.0f, -1.0f, 8.0f, false, false,
         false},
    };
    for (std::size_t row = 0; row < std::size(cases); ++row) {
        const auto& c = cases[row];
        SCOPED_TRACE(c.what);
        const auto [unit, blocker, held, walker] =
            AddHeldPair(row, false, true, c.blockerHeading, c.unitIsLater);
        blocker->s.mCollisionRadius = c.blockerRadius;
        SlaveCreatureAI& ai = *held;
        SlaveCreatureAI& theirs = *walker;
        ai.Update(0.01f);
        unit->HandleMessage(MsgCollision, blocker->s.mId, 0);
        bool steppedRound = false;
        for (uint32_t t = 0; t <= MoveToPosition::kBlockedMs + 5 * kTickMs; t += kTickMs) {
            sNow += kTickMs;
            // The two keep touching: the blocker moves on with the unit.
            const Vector3 step(c.perTick, c.sideways, 0.0f);
            unit->SetPosition(unit->s.mPosition + step);
            blocker->SetPosition(blocker->s.mPosition + step);
            if (c.touching)
                unit->HandleMessage(MsgCollision, blocker->s.mId, 0);
            theirs.Update(0.01f);
            ai.Update(0.01f);
            steppedRound = steppedRound || Detours(ai) > 0;
        }
        EXPECT_EQ(steppedRound, c.stepsRound);
    }
}

TEST_F(HeldByWalkerTest, AWalkerHeldCrawlingStillAsksAFriendAheadAside) {
    constexpr uint32_t kTickMs = 100;
    const struct {
        const char* what;
        Vector3 friendAt; // from the unit; its way runs east
        bool asked;
    } cases[] = {
        {"a friend in its way ahead", Vector3(60, 0, 0), true},
        {"a friend beside its way", Vector3(60, 40, 0), false},
    };
    for (std::size_t row = 0; row < std::size(cases); ++row) {
        const auto& c = cases[row];
        SCOPED_TRACE(c.what);
        // Crawling at 20 a second against a wider walker coming the other way: held.
        const auto [unit, blocker, held, walker] = AddHeldPair(row, false, true);
        blocker->s.mCollisionRadius = 8.0f;
        held->Update(0.01f);
        unit->HandleMessage(MsgCollision, blocker->s.mId, 0);
        // Set there once the unit is held: its first look ahead, before that, would ask it.
        Creature* idle = AddCreature(int32_t(100 + row), 1, unit->s.mPosition + c.friendAt);
        SlaveCreatureAI& theirs = ControllerOf(*idle);
        theirs.Update(0.01f);
        for (uint32_t t = 0; t < MoveToPosition::kBlockedMs - kTickMs; t += kTickMs) {
            sNow += kTickMs;
            const Vector3 step(2.0f, 0.0f, 0.0f);
            unit->SetPosition(unit->s.mPosition + step);
            blocker->SetPosition(blocker->s.mPosition + step);
            unit->HandleMessage(MsgCollision, blocker->s.mId, 0);
            walker->Update(0.01f);
            held->Update(0.01f);
        }
        EXPECT_EQ(Detours(*held), 0) << "still held, not yet stepped round";
        EXPECT_EQ(theirs.HasTasks(), c.asked);
    }
}

TEST_F(HeldByWalkerTest, AWalkerPushingAgainstAnIdleFriendAsksItAside) {
    constexpr uint32_t kTickMs = 100;
    const struct {
        const char* what;
        Vector3 friendAt; // from the unit; its way runs east
        bool busy;        // standing on a task of its own
        bool asked;
    } cases[] = {
        {"an idle friend in its way", Vector3(10, 0, 0), false, true},
        {"a busy friend in its way", Vector3(10, 0, 0), true, false},
        {"an idle friend beside it", Vector3(0, 10, 0), false, false},
    };
    for (std::size_t row = 0; row < std::size(cases); ++row) {
        const auto& c = cases[row];
        SCOPED_TRACE(c.what);
        const Vector3 at(500.0f, 500.0f + 300.0f * float(row), 0.0f);
        Creature* unit = AddCreature(int32_t(2 * row + 1), 1, at);
        SlaveCreatureAI& ai = ControllerOf(*unit);
        ai.QueueTask(std::make_unique<MoveToPosition>(unit->s.mId, at + Vector3(600, 0, 0), true));
        ai.Update(0.01f);
        // Set there after the unit's first look ahead, which would ask it.
        Creature* other = AddCreature(int32_t(2 * row + 2), 1, at + c.friendAt);
        SlaveCreatureAI& theirs = ControllerOf(*other);
        if (c.busy)
            theirs.QueueTask(std::make_unique<StandBusy>(other->s.mId));
        theirs.Update(0.01f);
        unit->HandleMessage(MsgCollision, other->s.mId, 0);
        bool asked = false;
        for (uint32_t t = 0; t < MoveToPosition::kBlockedMs; t += kTickMs) {
            sNow += kTickMs;
            // The unit gets on at 60 a second, pushing the friend before it or brushing it
            // beside it: held afresh at each contact, never held long where it was.
            const Vector3 step(6.0f, 0.0f, 0.0f);
            unit->SetPosition(unit->s.mPosition + step);
            other->SetPosition(other->s.mPosition + step);
            ai.Update(0.01f);
            unit->HandleMessage(MsgCollision, other->s.mId, 0);
            for (const auto& task : theirs.GetTasks())
                asked = asked || task->GetType() == Task::kMoveToPosition;
        }
        EXPECT_EQ(asked, c.asked);
    }
}

} // namespace
