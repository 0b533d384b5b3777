// A walk that gets nowhere: it plans its route again, and gives up through its failure after a
// few fruitless plans, so that no unit stands for ever; a walk that moves, or whose route was
// just asked for by its owner, is left alone.

#include "ai/EventMsg.h"
#include "tests/ai/ControllerTestSupport.h"

#include <memory>
#include <vector>

namespace {

class StalledWalkTest : public ControllerTest {
protected:
    StalledWalkTest() { SetWorldGround(&mCounting); }

    // A unit at kStart and its walk 800 east along a route, owned by its controller.
    std::unique_ptr<MoveToPosition> WalkEastFromTheStart(Creature*& unit) {
        unit = AddCreature(1, 1, kStart);
        auto walk =
            std::make_unique<MoveToPosition>(unit->s.mId, kStart + Vector3(800, 0, 0), true);
        walk->SetOwner(&ControllerOf(*unit));
        return walk;
    }

    // Where detours that lead a unit 40 aside and back each second have it at `t` ms.
    static Vector3 ToAndFro(const Vector3& start, uint32_t t) {
        const float phase = float(t % 2000) / 1000.0f;
        return start + Vector3(0, 40.0f * (phase < 1.0f ? phase : 2.0f - phase), 0);
    }

    static constexpr uint32_t kStep = 50, kLong = MoveToPosition::kLongStallMs;
    const Vector3 kStart{100, 200, 0};
    CountingPlane mCounting;
};

TEST_F(StalledWalkTest, AWalkThatGetsNowherePlansAgainThenFails) {
    constexpr uint32_t kStall = MoveToPosition::kStallMs;
    constexpr uint32_t kStep = 50;
    const struct {
        const char* what;
        bool usePath;
        float movedPerStep;    // how far the unit is carried each step
        uint32_t ownerReroute; // the owner asks for a route this often (0: never)
        int searches;          // route searches by the end, besides the owner's
        uint32_t failsAfter;   // ms into the test (0: still walking after ten seconds)
    } cases[] = {
        // The walk starts, and starts counting, at the first step.
        {"held in place: two more plans, then it fails", true, 0.0f, 0, 3, 3 * kStall + 2 * kStep},
        {"a straight step aside has no route to plan", false, 0.0f, 0, 0, kStall + 2 * kStep},
        {"slow but moving", true, 0.5f, 0, 1, 0},
        {"its owner routes it often: no plan of its own", true, 0.0f, 500, 1,
         3 * kStall + 2 * kStep},
    };
    int32_t id = 1;
    for (const auto& c : cases) {
        const Vector3 start(100.0f, float(id) * 200.0f, 0.0f);
        Creature* unit = AddCreature(id++, 1, start);
        const Vector3 goal = start + Vector3(800, 0, 0);
        MoveToPosition walk(unit->s.mId, goal, c.usePath);
        walk.SetOwner(&ControllerOf(*unit));
        mCounting.mSearches = 0;
        uint32_t failedAt = 0;
        Vector3 at = start;
        for (uint32_t t = kStep; t <= 10000 && !failedAt; t += kStep) {
            sNow += kStep;
            if (c.ownerReroute && t % c.ownerReroute == 0)
                walk.RequestRoute(goal, true);
            at = at + Vector3(c.movedPerStep, 0, 0);
            unit->SetPosition(at); // the unit does not drive itself: the test carries it
            if (walk.Update() == Task::kFailed)
                failedAt = t;
        }
        EXPECT_EQ(failedAt, c.failsAfter) << c.what;
        const int owners = c.ownerReroute ? int(failedAt / c.ownerReroute) : 0;
        EXPECT_EQ(mCounting.mSearches, c.searches + owners) << c.what;
    }
}

TEST_F(StalledWalkTest, AWalkLedToAndFroWithoutGettingCloserPlansAgainThenFails) {
    // Detours round a blocker lead the unit 40 aside and back each second: it moves all the
    // time, but its way left never shrinks.
    Creature* unit = nullptr;
    const std::unique_ptr<MoveToPosition> walk = WalkEastFromTheStart(unit);
    mCounting.mSearches = 0;
    uint32_t failedAt = 0;
    for (uint32_t t = kStep; t <= 4 * kLong && !failedAt; t += kStep) {
        sNow += kStep;
        unit->SetPosition(ToAndFro(kStart, t));
        if (walk->Update() == Task::kFailed)
            failedAt = t;
        if (t == kLong) {
            EXPECT_EQ(mCounting.mSearches, 1) << "still on its first route";
        }
    }
    EXPECT_EQ(mCounting.mSearches, 3) << "its first route and two more plans";
    EXPECT_GT(failedAt, 3 * kLong);
    EXPECT_LE(failedAt, 3 * kLong + 4 * kStep);
}

TEST_F(StalledWalkTest, AWalkResumedAfterEachDetourStillSeesThatItGetsNowhere) {
    // Detours run the whole time: the walk is current for one step a second, between them,
    // and plans its route again each time it resumes. The unit stands wedged.
    Creature* unit = nullptr;
    const std::unique_ptr<MoveToPosition> walk = WalkEastFromTheStart(unit);
    uint32_t failedAt = 0;
    for (uint32_t t = kStep; t <= 6 * kLong && !failedAt; t += kStep) {
        sNow += kStep;
        if (t % 1000 != 0)
            continue;
        if (walk->Update() == Task::kFailed)
            failedAt = t;
        walk->Suspend();
    }
    EXPECT_GT(failedAt, 3 * kLong) << "two more plans first";
    EXPECT_LE(failedAt, 3 * (kLong + 1000) + 1000) << "counted a second at a time";
}

TEST_F(StalledWalkTest, AWalkHeldInAJamOfWalkersPlansAgainInsteadOfFailing) {
    // Led to and fro as above, and touched all the while by the unit beside it: a jam of
    // walkers clears as they move on, a unit standing at its work does not.
    const struct {
        const char* what;
        bool touched;
        bool blockerWalks; // on a walk of its own (else busy standing)
        bool fails;
    } cases[] = {
        {"touched by nobody", false, false, true},
        {"held by a busy unit standing still", true, false, true},
        {"held by a walker", true, true, false},
    };
    int32_t id = 1;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Each pair in a row of its own, out of the others' way.
        const Vector3 start = kStart + Vector3(0, 400.0f * float(id), 0);
        Creature* unit = AddCreature(id++, 1, start);
        MoveToPosition walk(unit->s.mId, start + Vector3(800, 0, 0), true);
        walk.SetOwner(&ControllerOf(*unit));
        const Vector3 beside = start + Vector3(0, -60, 0);
        Creature* blocker = AddCreature(id++, 1, beside);
        SlaveCreatureAI& theirs = ControllerOf(*blocker);
        if (c.blockerWalks)
            theirs.QueueTask(
                std::make_unique<MoveToPosition>(blocker->s.mId, start - Vector3(800, 0, 0), true));
        else
            theirs.QueueTask(std::make_unique<StandBusy>(blocker->s.mId));
        theirs.Update(0.01f);
        mCounting.mSearches = 0;
        uint32_t failedAt = 0;
        for (uint32_t t = kStep; t <= 5 * kLong && !failedAt; t += kStep) {
            sNow += kStep;
            unit->SetPosition(ToAndFro(start, t));
            blocker->SetPosition(beside); // it gets nowhere either
            if (c.touched)
                walk.HandleEvent(CollisionEvt(blocker->s.mId));
            if (walk.Update() == Task::kFailed)
                failedAt = t;
        }
        EXPECT_EQ(failedAt != 0, c.fails);
        // A plan each kLongStallMs: its first route and two more; held in a jam, more still.
        EXPECT_EQ(mCounting.mSearches, c.fails ? 3 : 5);
    }
}

// Plane ground whose routes go by a point halfway, end `mShortBy` short of the point asked, and
// are found no more after `mRoutesFound` searches.
class ShortOrLostRoutes : public PlaneGround {
public:
    bool FindPath(const Vector3& from, const Vector3& to, std::vector<Vector3>& path, bool,
                  float) const override {
        if (mSearches++ >= mRoutesFound)
            return false;
        const Vector3 end = to - Vector3(mShortBy, 0, 0);
        path = {(from + end) * 0.5f, end};
        return true;
    }
    float mShortBy = 0.0f;
    int mRoutesFound = 1000;
    mutable int mSearches = 0;
};

class UnfinishedWalkTest : public ControllerTest {
protected:
    UnfinishedWalkTest() { SetWorldGround(&mRoutes); }
    ShortOrLostRoutes mRoutes;
};

TEST_F(UnfinishedWalkTest, AWalkThatEndsUnfinishedStopsItsUnit) {
    // A unit left driving with no walk pushes on for ever: it never counts as standing, and is
    // never asked to make way. Each end must stop it, as an arrival does.
    const struct {
        const char* what;
        float shortBy;
        int routesFound;
        bool reachesRouteEnd; // the unit is carried to its route's end
    } cases[] = {
        {"held in place: gives up after its plans", 0.0f, 1000, false},
        {"held in place: a new plan finds no route", 0.0f, 1, false},
        {"its route ends outside its arrival radius", 200.0f, 1000, true},
    };
    int32_t id = 1;
    for (const auto& c : cases) {
        mRoutes.mShortBy = c.shortBy, mRoutes.mRoutesFound = c.routesFound, mRoutes.mSearches = 0;
        const Vector3 start(100.0f, float(id) * 200.0f, 0.0f);
        Creature* unit = AddCreature(id++, 1, start);
        const Vector3 goal = start + Vector3(800, 0, 0);
        MoveToPosition walk(unit->s.mId, goal, true);
        walk.SetOwner(&ControllerOf(*unit));
        int status = Task::kRunning;
        for (uint32_t t = 0; t <= 20000 && status == Task::kRunning; t += 50) {
            sNow += 50;
            status = walk.Update();
            if (status != Task::kRunning)
                break;
            ASSERT_TRUE(unit->mDriveToActive) << c.what << ": drives while it walks";
            if (c.reachesRouteEnd) {
                unit->SetPosition(goal - Vector3(c.shortBy, 0, 0));
                walk.HandleEvent(WaypointReachedEvt());
            }
        }
        EXPECT_NE(status, Task::kRunning) << c.what;
        EXPECT_NE(status, Task::kDone) << c.what;
        EXPECT_FALSE(unit->mDriveToActive) << c.what;
        EXPECT_EQ(unit->GetCurSpeed(), 0.0f) << c.what;
    }
}

} // namespace
