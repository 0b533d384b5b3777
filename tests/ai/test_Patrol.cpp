// Patrols: the order of the way points in both modes, a single post, each manner's engagement,
// the walk back after straying, the patrol order that extends a patrol, and a saved patrol.

#include "ai/RuneEffectTasks.h"
#include "tests/ai/EngineerTaskSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

namespace {

// Calls Patrol::NextWaypoint repeatedly, carrying current, previous and direction from one call to
// the next, since the way back along a route depends on where the last leg came from. The start at
// way point 0 is listed first, so the result holds steps + 1 entries.
std::vector<int32_t> Visits(int32_t count, bool loop, int steps) {
    std::vector<int32_t> visits = {0};
    int32_t current = 0, previous = -1, direction = 0;
    for (int i = 0; i < steps; ++i) {
        Patrol::NextWaypoint(count, loop, current, previous, direction);
        visits.push_back(current);
    }
    return visits;
}

TEST(PatrolOrder, WayPointsRunAsARingOrBackAndForth) {
    // Back and forth turns at the last point without visiting it twice: after 2 comes 1, and after
    // 0 comes 1 again. The ring in the next case goes from 2 straight to 0.
    EXPECT_EQ(Visits(3, false, 6), (std::vector<int32_t>{0, 1, 2, 1, 0, 1, 2}));
    EXPECT_EQ(Visits(3, true, 6), (std::vector<int32_t>{0, 1, 2, 0, 1, 2, 0}));
    EXPECT_EQ(Visits(2, false, 3), (std::vector<int32_t>{0, 1, 0, 1}));
    // With one way point there is nowhere else to go, so the index must stay 0 in both modes and
    // not run past the end.
    EXPECT_EQ(Visits(1, false, 2), (std::vector<int32_t>{0, 0, 0}));
    EXPECT_EQ(Visits(1, true, 2), (std::vector<int32_t>{0, 0, 0}));
}

class PatrolTest : public EngineerTaskTest {
protected:
    const std::vector<Vector3> kRoute = {{200, 0, 0}, {200, 200, 0}, {0, 200, 0}};

    // The points must not be empty, because the first one also becomes the order's own position.
    // The order replaces what the unit was doing, and its flag carries the mode: 1 for a ring, 0
    // for back and forth.
    void OrderPatrol(Creature& unit, const std::vector<Vector3>& points, bool loop) {
        auto order = MakeOrder(order_kind::kPatrol, points.front());
        order->mPoints = points;
        order->mFlag = loop ? 1 : 0;
        ControllerOf(unit).SetOrder(std::move(order));
    }
    // Searches the whole list, since a walk or a pause may stand in front of the patrol. The
    // controller owns the task returned, so the pointer is good just as long as the patrol stays
    // in that list. The result is null when there is none.
    const Patrol* PatrolOf(Creature& unit) {
        for (const auto& task : ControllerOf(unit).GetTasks())
            if (auto* patrol = dynamic_cast<const Patrol*>(task.get()))
                return patrol;
        return nullptr;
    }
    // The way points the unit heads for, each listed once when it is taken up.
    std::vector<int32_t> Follow(Creature& unit, float seconds) {
        std::vector<int32_t> visits;
        // A step is counted as 0.05 s, so 22 seconds make about 440 steps.
        for (float t = 0.0f; t < seconds; t += 0.05f) {
            Step();
            const Patrol* patrol = PatrolOf(unit);
            // Repeats in a row are dropped, but a way point taken up again later is listed again,
            // so 0 0 1 1 0 becomes 0 1 0. A step without a patrol in the list adds nothing.
            if (patrol && (visits.empty() || visits.back() != patrol->GetCurrentWaypoint()))
                visits.push_back(patrol->GetCurrentWaypoint());
        }
        return visits;
    }
};

TEST_F(PatrolTest, AFighterWalksItsRouteInTheOrderOfEitherMode) {
    for (bool loop : {false, true}) {
        Creature* unit = AddCreature(loop ? 11 : 10, 1, Vector3::Zero());
        OrderPatrol(*unit, kRoute, loop);
        const std::vector<int32_t> visits = Follow(*unit, 22.0f);
        // The comparison below copies the first five entries, so a shorter list has to end the
        // test here.
        ASSERT_GE(visits.size(), 5u) << loop;
        const std::vector<int32_t> expected =
            loop ? std::vector<int32_t>{0, 1, 2, 0, 1} : std::vector<int32_t>{0, 1, 2, 1, 0};
        // The first five are enough to tell the modes apart, as they differ from the fourth on: 0
        // 1 2 0 1 against 0 1 2 1 0. How many more follow in the time depends on the unit's speed.
        EXPECT_EQ(std::vector<int32_t>(visits.begin(), visits.begin() + 5), expected) << loop;
        EXPECT_NE(PatrolOf(*unit), nullptr) << "a patrol never ends by itself";
        // The first unit is taken out before the second pass puts another at the same spot, so the
        // two cannot get in each other's way.
        mObjects.MarkForRemoval(unit);
        mObjects.Update(0.0f);
    }
}

TEST_F(PatrolTest, APatrolOrderBehindAPatrolExtendsIt) {
    Creature* unit = AddCreature(10, 1, Vector3::Zero());
    OrderPatrol(*unit, kRoute, true);
    Step();
    auto more = MakeOrder(order_kind::kPatrol, Vector3(-100, 0, 0));
    // This order is queued, where OrderPatrol would replace the running patrol. It has no point
    // list, so its own position is the single point to add.
    ControllerOf(*unit).QueueOrder(std::move(more));
    ControllerOf(*unit).SetThinkNow();
    Step();
    ASSERT_NE(PatrolOf(*unit), nullptr);
    // Three way points of the route and the one added. The single task checked next shows that
    // they were merged, not lined up as a second patrol.
    EXPECT_EQ(PatrolOf(*unit)->GetWaypointCount(), 4);
    EXPECT_EQ(ControllerOf(*unit).GetTasks().size(), 1u);
}

TEST_F(PatrolTest, ASinglePostIsWalkedToAndHeld) {
    Creature* unit = AddCreature(10, 1, Vector3::Zero());
    auto order = MakeOrder(order_kind::kPatrol, Vector3(150, 0, 0));
    ControllerOf(*unit).SetOrder(std::move(order));
    Run(6.0f);
    EXPECT_LT(FlatDistance(unit->s.mPosition, Vector3(150, 0, 0)), 10.0f);
    // Taken once the unit has had six seconds to walk 150, so the searches made on the way are
    // left out of the comparison.
    const int searches = mRoutes.mSearches;
    Run(3.0f);
    EXPECT_EQ(mRoutes.mSearches, searches) << "standing at its post it plans no routes";
    EXPECT_NE(PatrolOf(*unit), nullptr);
}

TEST_F(PatrolTest, EachKindOfUnitHasItsManner) {
    Creature* fighter = AddCreature(10, 1, Vector3::Zero());
    Creature* engineer = AddEngineer(11, 1, Vector3(50, 0, 0));
    Creature* crawler = AddCreature(12, 1, Vector3(100, 0, 0));
    // The type bit is what makes a crawler: apart from it, this unit is created just like the
    // fighter above.
    crawler->ObjectTypeBits |= type_bits::kCrawler;
    EXPECT_EQ(Patrol::MannerOf(fighter), Patrol::kFighter);
    EXPECT_EQ(Patrol::MannerOf(engineer), Patrol::kGatherer);
    EXPECT_EQ(Patrol::MannerOf(crawler), Patrol::kCrawler);
    // Without a unit the manner falls back to fighter, so a caller may ask before the unit is
    // known.
    EXPECT_EQ(Patrol::MannerOf(nullptr), Patrol::kFighter);
}

TEST_F(PatrolTest, AFighterMeetsAnEnemyOnItsRouteAndFights) {
    Creature* fighter = AddFighter(10, 1, Vector3::Zero());
    // The enemy stands about 42 from the first way point at (200, 0), so the patrol's first leg
    // leads right up to it.
    AddFighter(20, 2, Vector3(230, 30, 0));
    OrderPatrol(*fighter, kRoute, true);
    bool fought = false;
    // Stops at the first step that shows an attack, since the engagement may be over again by the
    // end of the 200 steps.
    for (int i = 0; i < 200 && !fought; ++i) {
        Step();
        const Patrol* patrol = PatrolOf(*fighter);
        fought = patrol && patrol->GetEngagement() &&
                 patrol->GetEngagement()->GetType() == Task::kAttackObject;
    }
    EXPECT_TRUE(fought);
}

TEST_F(PatrolTest, AFighterThatStraysFarFromItsRouteWalksBackFirst) {
    Creature* fighter = AddFighter(10, 1, Vector3::Zero());
    AddFighter(20, 2, Vector3(100, 60, 0));
    OrderPatrol(*fighter, kRoute, true);
    const Patrol* patrol = nullptr;
    for (int i = 0; i < 200; ++i) {
        Step();
        // Fetched again after each step, because a step may change the task list and the task
        // behind an older pointer could be gone.
        patrol = PatrolOf(*fighter);
        if (patrol && patrol->GetEngagement())
            break;
    }
    ASSERT_TRUE(patrol && patrol->GetEngagement());
    // The nearest point of the route is now (200, 0), 1100 away.
    fighter->SetPosition(Vector3(200, -1100, 0)); // chased far off the leg
    // Asked before the next step: straying is judged from where the unit stands now, not from
    // something noted during an update.
    EXPECT_TRUE(patrol->HasStrayed());
    Step();
    const Task* front = ControllerOf(*fighter).GetCurrentTask();
    ASSERT_NE(front, nullptr);
    EXPECT_EQ(front->GetType(), Task::kMoveToPosition) << "walks back to its way point";
    // The pointer from before the move is still used here: the walk back goes in front of the
    // patrol, which stays in the list and has merely let go of its engagement.
    EXPECT_EQ(patrol->GetEngagement(), nullptr);
    Vector3 goal;
    ASSERT_TRUE(front->GetTargetPosition(goal));
    EXPECT_LT(FlatDistance(goal, kRoute[std::size_t(patrol->GetCurrentWaypoint())]), 0.01f);
}

TEST_F(PatrolTest, AGathererCollectsCrystalsAndHealsOnlyWhatItsPlayerCanPayAndIsStanding) {
    Creature* engineer = AddEngineer(10, 1, Vector3::Zero());
    mAccounts.mAnima[1] = {50.0f, 50.0f, 50.0f};
    AddCrystal(30, Vector3(60, 0, 0), 25);
    // A single post where the engineer already stands keeps it near the origin, with the crystal
    // 60 away.
    OrderPatrol(*engineer, {Vector3(0, 0, 0)}, false);
    RunWorld(6.0f);
    ASSERT_EQ(mAccounts.mCredits.size(), 1u) << "the crystal it passed";

    auto* unfinished = new Building;
    // Very low on hit points, so that its half-finished state is what must keep it from being
    // chosen.
    unfinished->vs.mTotalHitPoints = 500, unfinished->vs.mCurHitPoints = 10;
    unfinished->mBuildProgress = 0.5f;
    Add(unfinished, 31, 1, Vector3(60, 40, 0));
    Creature* costly = AddCreature(32, 1, Vector3(-60, 0, 0));
    costly->vs.mTotalHitPoints = 100, costly->vs.mCurHitPoints = 10;
    costly->p.mRequiredAnima[2] = 80.0f; // more than the player has
    Creature* hurt = AddCreature(33, 1, Vector3(0, -60, 0));
    // Hurt, and its price of 40 in the first kind is within the player's 50, so this one can be
    // healed.
    hurt->vs.mTotalHitPoints = 100, hurt->vs.mCurHitPoints = 50;
    hurt->p.mRequiredAnima[0] = 40.0f;
    // What the engineer sees, set here so that only the choice is tested.
    auto& seen = const_cast<ContactInfo&>(ControllerOf(*engineer).GetContacts());
    // Replaces the contacts by the given ids, runs one step and returns the id of the patient the
    // patrol has engaged, or 0 for no healing. The ids in this test are all above 0, so 0 cannot
    // be mistaken for one.
    auto look = [&](std::vector<int32_t> creatures, std::vector<int32_t> buildings) {
        seen.Clear();
        seen.SetListed(ContactInfo::kCreatures, std::move(creatures));
        seen.SetListed(ContactInfo::kBuildings, std::move(buildings));
        Step();
        const Task* engaged = PatrolOf(*engineer)->GetEngagement();
        return engaged && engaged->GetType() == Task::kHeal
                   ? static_cast<const HealTask*>(engaged)->GetPatientId()
                   : 0;
    };
    EXPECT_EQ(look({10, 32}, {31}), 0) << "too dear, or still going up";
    // The counterpart to the check above: adding 33 is the one change, so the earlier 0 came from
    // the choice itself and not from an engineer unable to heal at all.
    EXPECT_EQ(look({10, 32, 33}, {31}), 33);
}

TEST_F(PatrolTest, ACrawlerDrainsAFountainOnceUntilItHasLeftItsSight) {
    Creature* crawler = AddCreature(10, 1, Vector3::Zero());
    crawler->ObjectTypeBits |= type_bits::kCrawler;
    VObject* fountain = AddThing(30, 0, Vector3(80, 0, 0), type_bits::kFountain);
    OrderPatrol(*crawler, {Vector3(0, 0, 0)}, false);
    // True while draining is what the patrol is engaged in; it reads the state and changes
    // nothing, so the loop may call it twice in a step.
    auto drains = [&] {
        const Patrol* patrol = PatrolOf(*crawler);
        return patrol && patrol->GetEngagement() &&
               patrol->GetEngagement()->GetType() == Task::kSuckFountain;
    };
    int engaged = 0;
    bool was = false;
    for (int i = 0; i < 200; ++i) {
        Step();
        // Counts the starts, not the steps spent draining: one is added where the state turns from
        // false to true. The run no, yes, yes, no, yes would count 2.
        engaged += drains() && !was;
        was = drains();
    }
    // The post is 80 from the fountain and the crawler goes nowhere else, so the fountain stays in
    // sight and must not be drained again once left.
    EXPECT_EQ(engaged, 1);
    (void)fountain;
}

TEST_F(PatrolTest, ACrawlerWalksToAHumanProcessorOnceAndStandsThereAMomentBeforeGoingOn) {
    Creature* crawler = AddCreature(10, 1, Vector3(300, 300, 0));
    crawler->ObjectTypeBits |= type_bits::kCrawler;
    VObject* processor = AddThing(30, ContactInfo::kHumanPlayer, Vector3(400, 300, 0), 0);
    // The name is what marks a processor. The other human object stands 90 away, nearer than the
    // processor's 100, so a choice by owner and distance alone would go to the wrong one.
    processor->mName = String(Patrol::kProcessorName);
    AddThing(31, ContactInfo::kHumanPlayer, Vector3(210, 300, 0), 0); // human, but no processor
    OrderPatrol(*crawler, {Vector3(300, 300, 0)}, true); // a post in sight of the processor

    std::vector<std::string> fronts; // the task kinds at the front of the list, as they change
    std::vector<uint32_t> pauses;
    float nearest = 1e9f;
    for (int i = 0; i < 300; ++i) {
        Step();
        const auto& tasks = ControllerOf(*crawler).GetTasks();
        if (tasks.empty())
            continue;
        const std::string front = tasks.front()->GetName();
        // A name is added where the front changes, so a walk lasting many steps gives a single
        // entry.
        if (fronts.empty() || fronts.back() != front) {
            fronts.push_back(front);
            // The pause is queued right behind the walk, so it is read from the second place at
            // the moment the walk comes to the front. The size check keeps tasks[1] in range.
            if (front == "MoveToObject" && tasks.size() >= 2)
                if (auto* pause = dynamic_cast<const Frozen*>(tasks[1].get()))
                    pauses.push_back(pause->GetLife().duration);
        }
        nearest = std::min(nearest, Distance(crawler->s.mPosition, processor->s.mPosition));
    }
    ASSERT_GE(fronts.size(), 3u);
    EXPECT_EQ(std::vector<std::string>(fronts.begin(), fronts.begin() + 3),
              (std::vector<std::string>{"MoveToObject", "Frozen", "Patrol"}))
        << "the walk, then the pause, then the patrol again";
    // The braces make a list with one element of that duration. A second visit would add another
    // entry and fail the comparison.
    EXPECT_EQ(pauses, std::vector<uint32_t>{Patrol::kProcessorPauseMs})
        << "one visit while the processor stays in sight";
    EXPECT_EQ(std::count(fronts.begin(), fronts.end(), "Frozen"), 1);
    EXPECT_LT(nearest, 40.0f) << "the crawler went to the processor, 100 away";
}

// The walk to a processor ends where the crawler touches it: a walk to its middle drives on
// into it, or against a solid one until the walk gives up.
TEST_F(PatrolTest, ACrawlerStopsWhereItTouchesTheProcessor) {
    // One processor that is small and one that is large: a stop at a fixed distance from the
    // centre would not do for both.
    for (const float radius : {5.0f, 40.0f}) {
        // Clears the world so that ids 10 and 30 can be used again in the second pass.
        mObjects.DeleteAllObjects();
        Creature* crawler = AddCreature(10, 1, Vector3(300, 300, 0));
        crawler->ObjectTypeBits |= type_bits::kCrawler;
        VObject* processor = AddThing(30, ContactInfo::kHumanPlayer, Vector3(400, 300, 0), 0);
        processor->mName = String(Patrol::kProcessorName);
        processor->s.mCollisionRadius = radius;
        OrderPatrol(*crawler, {Vector3(300, 300, 0)}, true);
        int walkSteps = 0;
        float nearest = 1e9f; // centre to centre
        for (int i = 0; i < 300; ++i) {
            Step();
            const auto& tasks = ControllerOf(*crawler).GetTasks();
            if (!tasks.empty() && std::string(tasks.front()->GetName()) == "MoveToObject")
                ++walkSteps;
            nearest = std::min(nearest, Distance(crawler->s.mPosition, processor->s.mPosition));
        }
        EXPECT_GT(walkSteps, 0) << "radius " << radius;
        // Fewer than 60 steps of walking. A walk that pushed on against the processor would go on
        // longer than the distance needs.
        EXPECT_LT(walkSteps * 0.05f, 3.0f) << "radius " << radius;
        // With a radius of 40 the nearest approach must lie between 20 and 50 plus the crawler's
        // own radius; with 5 it must lie between 2.5 and 15 plus that radius.
        EXPECT_LT(nearest, radius + crawler->GetCollisionRadius() + 10.0f)
            << "radius " << radius << ": it went to the processor";
        EXPECT_GT(nearest, 0.5f * radius) << "radius " << radius << ": it stopped at its side";
    }
}

TEST_F(PatrolTest, APatrolSavedOnItsRouteLoadsIntoTheSamePatrol) {
    Creature* unit = AddCreature(10, 1, Vector3::Zero());
    OrderPatrol(*unit, kRoute, false);
    Run(3.0f);
    const Patrol* patrol = PatrolOf(*unit);
    ASSERT_NE(patrol, nullptr);
    ExpectRecordRoundTrips(*patrol, 11);
    // Read before the patrol is replaced, since the old pointer must not be used after that.
    const int32_t at = patrol->GetCurrentWaypoint();
    // A fatal assertion inside a helper returns from the helper alone; the wrapper makes it end
    // this test as well.
    ASSERT_NO_FATAL_FAILURE(ReplaceByLoadedCopy(*unit, *patrol));
    const std::vector<int32_t> visits = Follow(*unit, 20.0f);
    ASSERT_GE(visits.size(), 3u);
    // The loaded patrol goes on to the way point it was heading for and does not start over from
    // the first.
    EXPECT_EQ(visits.front(), at);
    EXPECT_EQ(PatrolOf(*unit)->GetManner(), Patrol::kFighter) << "taken from the unit again";
}

TEST_F(PatrolTest, AWayPointCountTheRecordCannotHoldIsRefused) {
    Patrol patrol(0, {}, false);
    std::string record = SavedRecord(patrol);
    // The count sits before the engagement's presence byte.
    const std::size_t count = record.size() - 1 - 4;
    // The patrol has no way points, so its count is 0 and no points follow it. The changed byte
    // makes the count large, and the record ends long before that many points could be read.
    record[count + 3] = char(0x7F);
    WorldLogCapture log;
    Buffer buffer(reinterpret_cast<uint8_t*>(record.data()), record.size());
    EXPECT_EQ(Task::Create(buffer), nullptr);
    EXPECT_TRUE(log.Contains("cut short"));
}

} // namespace
