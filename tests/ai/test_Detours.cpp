// Walks that something holds up: when the unit steps round the blocker and where, when it
// leaves it be, when it attacks it instead, and when it asks it to step aside.

#include "foundation/Buffer.h"
#include "tests/ai/ControllerTestSupport.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace {

class MarkerAttack : public Task {
public:
    MarkerAttack(int32_t unit) : Task(Task::kAttackObject, unit) {}
    int Update() override { return kRunning; }
    const char* GetName() const override { return "AttackObject"; }
};

// Work of the blocker's own: a busy unit is stepped round, not asked to give way.
class MarkerHold : public Task {
public:
    MarkerHold(int32_t unit) : Task(Task::kHoldPosition, unit) {}
    int Update() override { return kRunning; }
    const char* GetName() const override { return "HoldPosition"; }
};

std::unique_ptr<Task> MakeMarkerAttack(int32_t unit, int32_t, int) {
    return std::make_unique<MarkerAttack>(unit);
}

class DetourTest : public ControllerTest {
protected:
    DetourTest() { UnitAI::SetAttackMaker(MakeMarkerAttack); }
    ~DetourTest() override { UnitAI::SetAttackMaker(nullptr); }

    // The task list, front first: "detour", "walk", "attack" or "other".
    static std::string Describe(const UnitAI& ai) {
        std::string text;
        for (const auto& task : ai.GetTasks()) {
            if (!text.empty())
                text += ',';
            if (task->GetType() == Task::kAttackObject)
                text += "attack";
            else if (task->GetType() != Task::kMoveToPosition)
                text += "other";
            else
                text += static_cast<const MoveToPosition&>(*task).UsesPath() ? "walk" : "detour";
        }
        return text;
    }
    static Creature* KeepBusy(Creature* unit) {
        ControllerOf(*unit).QueueTask(std::make_unique<MarkerHold>(unit->s.mId));
        return unit;
    }
    // A unit of player 1 in a row of its own, after its first think.
    Creature* AddUnitInRow(int32_t& id, Vector3& at) {
        at = Vector3(500.0f, float(id) * 300.0f + 500.0f, 0.0f);
        Creature* unit = AddCreature(id++, 1, at);
        ControllerOf(*unit).Update(0.01f);
        return unit;
    }
    // A busy friend 12 to the east of a unit at `at`: in the way of a walk east.
    Creature* AddBusyFriendAhead(int32_t& id, const Vector3& at) {
        return KeepBusy(AddCreature(id++, 1, at + Vector3(12, 0, 0)));
    }
    // A unit in a row of its own, and a busy friend ahead of it.
    std::pair<Creature*, Creature*> AddUnitBehindAFriend(int32_t& id, Vector3& at) {
        Creature* unit = AddUnitInRow(id, at);
        return {unit, AddBusyFriendAhead(id, at)};
    }
    // The unit walks to the end and runs into the blocker, which holds it for heldMs.
    static void WalkHeld(Creature& unit, const GameThing& blocker, const Vector3& end,
                         uint32_t heldMs) {
        SlaveCreatureAI& ai = ControllerOf(unit);
        ai.QueueTask(std::make_unique<MoveToPosition>(unit.s.mId, end, true));
        ai.Update(0.01f);
        unit.HandleMessage(MsgCollision, blocker.s.mId, 0);
        sNow += heldMs;
        ai.Update(0.01f);
    }
    static Vector3 TargetOf(const Task& task) {
        Vector3 target;
        task.GetTargetPosition(target);
        return target;
    }
};

TEST_F(DetourTest, AHeldWalkStepsRoundTheBlockerOrLeavesItBe) {
    const struct {
        const char* what;
        int32_t blockerPlayer;
        int32_t blockerHitPoints;
        uint32_t detoursSoFar;
        bool armed;
        bool movedOn, shotProof, blockerGone, destinationInBlocker;
        int extraTasks;
        const char* list;
    } cases[] = {
        {"held by a friend", 1, 100, 0, true, false, false, false, false, 0,
         "detour,detour,detour,walk"},
        {"moved on within 2 s", 1, 100, 0, true, true, false, false, false, 0, "walk"},
        {"shot-proof blocker", 1, 100, 0, true, false, true, false, false, 0, "walk"},
        {"blocker gone", 1, 100, 0, true, false, false, true, false, 0, "walk"},
        {"a unit stands where the walk ends: the walk is over", 1, 100, 0, true, false, false,
         false, true, 0, ""},
        {"weak enemy, first detours", 3, 100, 1, true, false, false, false, false, 0,
         "detour,detour,detour,walk"},
        {"weak enemy, third block", 3, 100, 2, true, false, false, false, false, 0, "attack,walk"},
        {"strong enemy, third block", 3, 1000, 2, true, false, false, false, false, 0,
         "detour,detour,detour,walk"},
        {"weak enemy, unarmed", 3, 100, 2, false, false, false, false, false, 0,
         "detour,detour,detour,walk"},
        {"31 tasks", 1, 100, 0, true, false, false, false, false, 30, "walk"},
    };
    int32_t id = 1;
    for (const auto& c : cases) {
        // Rows lie beyond each other's sight, so no unit sees an earlier row's enemy.
        const Vector3 at(500.0f, float(id) * 300.0f + 500.0f, 0.0f);
        Creature* unit = AddCreature(id++, 1, at);
        unit->p.mMeleeMaxDamage[1] = c.armed ? 5 : 0;
        SlaveCreatureAI& ai = ControllerOf(*unit);
        // The first think, before any task and before the blocker stands there: an idle unit
        // would answer an enemy in sight by itself.
        ai.Update(0.01f);
        Creature* blocker = KeepBusy(AddCreature(id++, c.blockerPlayer, at + Vector3(12, 0, 0)));
        blocker->vs.mCurHitPoints = c.blockerHitPoints;
        if (c.shotProof)
            blocker->s.mCollisionType = blocker->s.mCollisionType | collision_bits::kShotProof;
        const Vector3 destination =
            c.destinationInBlocker ? at + Vector3(14, 0, 0) : at + Vector3(600, 0, 0);
        ai.QueueTask(std::make_unique<MoveToPosition>(unit->s.mId, destination, true));
        for (int i = 0; i < c.extraTasks; ++i)
            ai.QueueTask(std::make_unique<MarkerAttack>(unit->s.mId));
        ai.mDetourCount = c.detoursSoFar;
        ai.Update(0.01f); // starts the walk
        unit->HandleMessage(MsgCollision, blocker->s.mId, 0);
        if (c.movedOn)
            unit->SetPosition(at + Vector3(0, 6, 0));
        if (c.blockerGone) {
            mObjects.MarkForRemoval(blocker);
            mObjects.PurgeRemoved(false);
        }
        ai.Update(0.01f);
        sNow += MoveToPosition::kBlockedMs + 1;
        ai.Update(0.01f);
        std::string list = Describe(ai);
        if (c.extraTasks)
            list = list.substr(0, list.find(','));
        EXPECT_EQ(list, c.list) << c.what;
    }
}

TEST_F(DetourTest, AWalkWhoseEndSceneryStandsOnIsOverOnceItIsAsNearAsItGets) {
    // Scenery that came to stand on the walk's end point (a fountain moves) holds the unit
    // beside it for good. Held on the near side the walk is over; held on the far side of a
    // wide one, or by a walker crossing its end point, it goes on.
    const struct {
        const char* what;
        bool scenery;              // else a walker
        float radius, centre, end; // east of the unit, which touches the blocker
        const char* list;
    } cases[] = {
        {"scenery centred on the end point", true, 30.0f, 35.0f, 35.0f, ""},
        {"scenery the end point lies just inside", true, 30.0f, 35.0f, 10.0f, ""},
        {"the far side of wide scenery", true, 60.0f, 65.0f, 120.0f, "walk"},
        {"a walker on the end point", false, 30.0f, 35.0f, 35.0f, "walk"},
    };
    int32_t id = 1;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Vector3 at;
        Creature* unit = AddUnitInRow(id, at);
        const Vector3 centre = at + Vector3(c.centre, 0, 0);
        GameThing* blocker = nullptr;
        if (c.scenery) {
            blocker = AddThing(id++, 0, centre, type_bits::kScenery, false);
        } else {
            Creature* walker = AddCreature(id++, 1, centre);
            ControllerOf(*walker).QueueTask(
                std::make_unique<MoveToPosition>(walker->s.mId, centre + Vector3(0, 200, 0), true));
            ControllerOf(*walker).Update(0.01f);
            blocker = walker;
        }
        blocker->s.mCollisionRadius = c.radius;
        WalkHeld(*unit, *blocker, at + Vector3(c.end, 0, 0), MoveToPosition::kBlockedMs + 1);
        EXPECT_EQ(Describe(ControllerOf(*unit)).substr(0, 4), c.list);
    }
}

TEST_F(DetourTest, DetoursGoBesideTheBlockerAndEarlierOnesAreRemovedInTheOpen) {
    mServer.mNetworked = true;
    mServer.mLocalPlayer = 1;
    const Vector3 at(500, 500, 0);
    Creature* unit = AddCreature(1, 2, at); // a client's unit: its list is mirrored
    Creature* blocker = KeepBusy(AddCreature(2, 2, at + Vector3(12, 0, 0)));
    SlaveCreatureAI& ai = ControllerOf(*unit);
    ai.Update(0.01f);
    ai.QueueTask(std::make_unique<MoveToPosition>(unit->s.mId, at + Vector3(600, 0, 0), true));
    ai.Update(0.01f);
    auto block = [&] {
        unit->HandleMessage(MsgCollision, blocker->s.mId, 0);
        sNow += MoveToPosition::kBlockedMs + 1;
        ai.Update(0.01f);
    };
    block();
    ASSERT_EQ(Describe(ai), "detour,detour,detour,walk");
    // Beside the unit is no room (its own body), so it backs off first: p4, p3, then p1.
    const auto& tasks = ai.GetTasks();
    EXPECT_EQ(TargetOf(*tasks[0]), Vector3(498.5f, 510.0f, 0.0f));
    EXPECT_EQ(TargetOf(*tasks[1]), Vector3(498.5f, 500.0f, 0.0f));
    EXPECT_EQ(TargetOf(*tasks[2]), Vector3(512.0f, 510.0f, 0.0f));
    EXPECT_EQ(ai.mDetourCount, 1u);

    // Held again while the walk is current: the old detours go, each removal sent.
    ai.ClearTasks();
    ai.QueueTask(std::make_unique<MoveToPosition>(unit->s.mId, at + Vector3(0, 10, 0), false));
    ai.PushTaskFront(std::make_unique<MoveToPosition>(unit->s.mId, at + Vector3(600, 0, 0), true));
    ai.Update(0.01f);
    gMirrored.clear();
    block();
    int removals = 0;
    for (const auto& [player, bytes] : gMirrored)
        removals += bytes.size() == 10 && bytes[5] == UnitAI::kRemoved;
    EXPECT_EQ(removals, 1) << "the stale detour's removal reaches the owner";
    EXPECT_EQ(Describe(ai), "detour,detour,detour,walk");
    mServer.mNetworked = false;
}

TEST_F(DetourTest, AWalkHeldBesideItsEndStepsRoundWhileItCanGetNearer) {
    // Held by a still, busy friend that stands beside (not on) the point the walk ends at, the unit
    // steps round it when it could stand clearly nearer; a walk whose point is taken, or that
    // is as near as it gets, is over.
    const struct {
        const char* what;
        Vector3 end;   // from the unit
        bool endTaken; // another unit stands on it
        const char* list;
    } cases[] = {
        {"room at the end beyond the friend", {12, 14, 0}, false, "detour,detour,detour,walk"},
        {"another unit on the end", {12, 14, 0}, true, ""},
        {"the end under the friend, the unit beside it", {14, 0, 0}, false, ""},
    };
    int32_t id = 1;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Vector3 at;
        Creature* unit = AddUnitInRow(id, at);
        SlaveCreatureAI& ai = ControllerOf(*unit);
        Creature* blocker = AddBusyFriendAhead(id, at);
        if (c.endTaken)
            AddCreature(id++, 1, at + c.end);
        WalkHeld(*unit, *blocker, at + c.end, MoveToPosition::kBlockedMs + 1);
        EXPECT_EQ(Describe(ai), c.list);
    }
}

TEST_F(DetourTest, DetoursGoRoundTheOtherWayWhenTheFirstStepIsTaken) {
    // Held by a friend to its east, the unit backs off north first, to (498.5, 510); a unit
    // standing there, or beside the way there, would hold it again at once, so it goes round
    // by the south, unless that way is taken too.
    const struct {
        const char* what;
        bool northTaken, southTaken;
        float firstStepY; // from the unit
        bool besideTheWay = false;
    } cases[] = {
        {"both ways clear", false, false, 10.0f},
        {"a unit on the north step", true, false, -10.0f},
        {"units on both steps", true, true, 10.0f},
        // Clear of the step and of the unit, within reach of the way's middle.
        {"a unit beside the way to the north step", false, false, -10.0f, true},
    };
    int32_t id = 1;
    for (const auto& c : cases) {
        Vector3 at;
        const auto [unit, blocker] = AddUnitBehindAFriend(id, at);
        if (c.besideTheWay)
            KeepBusy(AddCreature(id++, 1, at + Vector3(-10, 2, 0)));
        if (c.northTaken)
            KeepBusy(AddCreature(id++, 1, at + Vector3(-1.5f, 12, 0)));
        if (c.southTaken)
            KeepBusy(AddCreature(id++, 1, at + Vector3(-1.5f, -12, 0)));
        WalkHeld(*unit, *blocker, at + Vector3(600, 0, 0), MoveToPosition::kBlockedMs + 1);
        const SlaveCreatureAI& ai = ControllerOf(*unit);
        ASSERT_EQ(Describe(ai), "detour,detour,detour,walk") << c.what;
        EXPECT_EQ(TargetOf(*ai.GetTasks()[0]), at + Vector3(-1.5f, c.firstStepY, 0)) << c.what;
        EXPECT_EQ(TargetOf(*ai.GetTasks()[2]), at + Vector3(12, c.firstStepY, 0)) << c.what;
    }
}

TEST_F(DetourTest, AHeldDetourStepsRoundSoonerThanAWalk) {
    // The unit already stood through its walk's blocking before it took the detour: held
    // again, it steps round after the detour's shorter time, while a walk still waits.
    const struct {
        bool detour;
        uint32_t heldMs;
        const char* list;
    } cases[] = {
        {true, MoveToPosition::kDetourBlockedMs - 100, "detour,walk"},
        {true, MoveToPosition::kDetourBlockedMs + 1, "detour,detour,detour,detour,walk"},
        {false, MoveToPosition::kDetourBlockedMs + 1, "walk"},
    };
    int32_t id = 1;
    for (const auto& c : cases) {
        Vector3 at;
        const auto [unit, blocker] = AddUnitBehindAFriend(id, at);
        SlaveCreatureAI& ai = ControllerOf(*unit);
        const Vector3 end = at + Vector3(600, 0, 0);
        ai.QueueTask(std::make_unique<MoveToPosition>(unit->s.mId, end, true));
        if (c.detour)
            ai.PushTaskFront(std::make_unique<MoveToPosition>(unit->s.mId, end, false));
        ai.Update(0.01f);
        unit->HandleMessage(MsgCollision, blocker->s.mId, 0);
        sNow += c.heldMs;
        ai.Update(0.01f);
        EXPECT_EQ(Describe(ai), c.list) << c.detour << " held " << c.heldMs;
    }
}

TEST_F(DetourTest, ADetourTheCrowdCarriesRoundItsPointGivesUp) {
    // Each tick the unit is moved as a crowd would carry it: round its detour's point, round
    // and nearer it, or not at all. Carried round without getting nearer for longer than a
    // detour may, it gives up and the walk goes on; held still, its blocking and its stall
    // judge it as before.
    constexpr uint32_t kTick = 100, kLong = MoveToPosition::kDetourNoNearerMs + 2 * kTick;
    const struct {
        const char* what;
        float turn, nearer; // a tick: radians round the point, and how much nearer it
        uint32_t ms;
        const char* list;
    } cases[] = {
        {"carried round its point", 0.1f, 0.0f, kLong, "walk"},
        {"carried round, not yet long", 0.1f, 0.0f, kLong - 4 * kTick, "detour,walk"},
        {"carried round and nearer", 0.1f, 3.0f, kLong, "detour,walk"},
        {"held still", 0.0f, 0.0f, kLong, "detour,walk"},
    };
    int32_t id = 1;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Vector3 at;
        Creature* unit = AddUnitInRow(id, at);
        SlaveCreatureAI& ai = ControllerOf(*unit);
        const Vector3 point = at + Vector3(0, 100, 0);
        ai.QueueTask(std::make_unique<MoveToPosition>(unit->s.mId, at + Vector3(600, 0, 0), true));
        ai.PushTaskFront(std::make_unique<MoveToPosition>(unit->s.mId, point, false));
        ai.Update(0.01f);
        float angle = -1.5708f, apart = 100.0f;
        for (uint32_t t = 0; t < c.ms; t += kTick) {
            angle += c.turn, apart -= c.nearer;
            unit->SetPosition(point + Vector3(std::cos(angle), std::sin(angle), 0) * apart);
            sNow += kTick;
            ai.Update(0.01f);
        }
        EXPECT_EQ(Describe(ai), c.list);
    }
}

TEST_F(DetourTest, RoomBesideTheUnitTakesTheShortDetour) {
    const Vector3 at(500, 500, 0);
    Creature* unit = AddCreature(1, 1, at);
    Creature* boulder = KeepBusy(AddCreature(2, 1, at + Vector3(27, 0, 0)));
    boulder->s.mCollisionRadius = 20.0f;
    SlaveCreatureAI& ai = ControllerOf(*unit);
    ai.Update(0.01f);
    ai.QueueTask(std::make_unique<MoveToPosition>(unit->s.mId, at + Vector3(600, 0, 0), true));
    ai.Update(0.01f);
    unit->HandleMessage(MsgCollision, boulder->s.mId, 0);
    sNow += MoveToPosition::kBlockedMs + 1;
    ai.Update(0.01f);
    ASSERT_EQ(Describe(ai), "detour,detour,walk");
    EXPECT_EQ(TargetOf(*ai.GetTasks()[0]), Vector3(500.0f, 520.0f, 0.0f));
    EXPECT_EQ(TargetOf(*ai.GetTasks()[1]), Vector3(527.0f, 525.0f, 0.0f));
}

// The plane, but for a disc that no walker may stand on (a building and the margin routes keep
// from it), and counting route searches.
class PlaneWithAFootprint : public CountingPlane {
public:
    bool IsOpenFor(const Vector3& point, float) const override {
        return DistanceSquared(point, mCentre) >= mRadius * mRadius;
    }
    Vector3 mCentre;
    float mRadius = 0.0f;
};

// The plane, but for discs no walker may stand on: buildings and the margins routes keep.
class PlaneWithBuildings : public PlaneGround {
public:
    struct Disc {
        Vector3 centre;
        float radius;
    };
    bool IsOpenFor(const Vector3& point, float) const override {
        return std::none_of(mDiscs.begin(), mDiscs.end(), [&](const Disc& disc) {
            return FlatDistance(point, disc.centre) < disc.radius;
        });
    }
    std::vector<Disc> mDiscs;
};

class DetoursKeepOffTheBuildingsTest : public DetourTest {
protected:
    DetoursKeepOffTheBuildingsTest() { SetWorldGround(&mGround); }
    ~DetoursKeepOffTheBuildingsTest() override { SetWorldGround(nullptr); }
    PlaneWithBuildings mGround;
};

TEST_F(DetourTest, DetoursKeepOffTheBuildingsOrTheWalkPlansAgain) {
    // Held by a friend at (512, 500), the unit at (500, 500) backs off to p4 (498.5, 510) and
    // p3 (498.5, 500), then goes round it by p1 (512, 510); p1 moves outward from the blocker,
    // by half or all its distance again, off a building's footprint.
    const struct {
        const char* what;
        Vector3 footprint;
        float radius;
        const char* list;
        Vector3 round; // where the last detour goes
        int searches;  // after the walk's own first
    } cases[] = {
        {"open ground", Vector3(0, 0, 0), 0.0f, "detour,detour,detour,walk", {512, 510, 0}, 0},
        {"a footprint round the blocker, over both ways round",
         Vector3(512, 500, 0),
         16.0f,
         "detour,detour,detour,walk",
         {512, 520, 0},
         0},
        {"footprints everywhere: the route search knows them",
         Vector3(500, 500, 0),
         1e4f,
         "walk",
         {},
         1},
    };
    int32_t id = 1;
    for (const auto& c : cases) {
        // Each case in its own row, the footprint with it.
        const Vector3 row(0, float(id) * 300.0f, 0);
        PlaneWithAFootprint ground;
        ground.mCentre = c.footprint + row;
        ground.mRadius = c.radius;
        SetWorldGround(&ground);
        const Vector3 at = Vector3(500, 500, 0) + row;
        Creature* unit = AddCreature(id++, 1, at);
        Creature* blocker = AddBusyFriendAhead(id, at);
        SlaveCreatureAI& ai = ControllerOf(*unit);
        ai.Update(0.01f);
        ai.QueueTask(std::make_unique<MoveToPosition>(unit->s.mId, at + Vector3(600, 0, 0), true));
        ai.Update(0.01f);
        ground.mSearches = 0;
        unit->HandleMessage(MsgCollision, blocker->s.mId, 0);
        sNow += MoveToPosition::kBlockedMs + 1;
        ai.Update(0.01f);
        EXPECT_EQ(Describe(ai), c.list) << c.what;
        if (ai.GetTasks().size() == 4) {
            EXPECT_EQ(TargetOf(*ai.GetTasks()[2]), c.round + row) << c.what;
        }
        EXPECT_EQ(ground.mSearches, c.searches) << c.what;
        SetWorldGround(nullptr);
    }
}

TEST_F(DetoursKeepOffTheBuildingsTest, DetoursGoRoundTheWayThatKeepsOffTheBuildings) {
    // Held by a friend to its east, the unit goes round it by the north, unless a building's
    // margin covers that way and not the south: it would walk into the building and stand.
    const struct {
        const char* what;
        bool northClosed, southClosed;
        float side; // of the way round: +1 north, -1 south
        const char* list;
    } cases[] = {
        {"open ground", false, false, 1.0f, "detour,detour,detour,walk"},
        {"a building north of the way round", true, false, -1.0f, "detour,detour,detour,walk"},
        {"a building south of it", false, true, 1.0f, "detour,detour,detour,walk"},
        // No way is better: the usual one, as far as it keeps off the buildings.
        {"buildings on both sides", true, true, 1.0f, "detour,detour,walk"},
    };
    int32_t id = 1;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Vector3 at;
        const auto [unit, blocker] = AddUnitBehindAFriend(id, at);
        // Clear of the unit itself, over both of the north way's points.
        if (c.northClosed)
            mGround.mDiscs.push_back({at + Vector3(5, 25, 0), 18.0f});
        if (c.southClosed)
            mGround.mDiscs.push_back({at + Vector3(5, -25, 0), 18.0f});
        WalkHeld(*unit, *blocker, at + Vector3(600, 0, 0), MoveToPosition::kBlockedMs + 1);
        const SlaveCreatureAI& ai = ControllerOf(*unit);
        ASSERT_EQ(Describe(ai), c.list);
        // The first step, and the way round when it is kept; the step back keeps to the line.
        EXPECT_GT((TargetOf(*ai.GetTasks()[0]).y - at.y) * c.side, 0.0f);
        if (ai.GetTasks().size() == 4) {
            EXPECT_GT((TargetOf(*ai.GetTasks()[2]).y - at.y) * c.side, 0.0f);
        }
    }
}

TEST_F(DetoursKeepOffTheBuildingsTest, ADetourWhoseLegCutsABuildingsMarginGoesTheOtherWay) {
    // Held by a friend to its east, the unit would go round it by (498.5, 510) and (512, 510).
    // A small margin across the leg between them, clear of both points and of the leg's
    // middle, still closes that way for the unit: it goes round the other side.
    const struct {
        const char* what;
        Vector3 margin; // from the unit
        float side;     // of the way round: +1 north, -1 south
    } cases[] = {
        {"a margin across the north way's last leg", {2, 11, 0}, -1.0f},
        {"a margin across the south way's last leg", {2, -11, 0}, 1.0f},
    };
    int32_t id = 1;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Vector3 at;
        const auto [unit, blocker] = AddUnitBehindAFriend(id, at);
        mGround.mDiscs.push_back({at + c.margin, 2.0f});
        WalkHeld(*unit, *blocker, at + Vector3(600, 0, 0), MoveToPosition::kBlockedMs + 1);
        const SlaveCreatureAI& ai = ControllerOf(*unit);
        ASSERT_EQ(Describe(ai), "detour,detour,detour,walk");
        EXPECT_GT((TargetOf(*ai.GetTasks()[0]).y - at.y) * c.side, 0.0f);
        EXPECT_GT((TargetOf(*ai.GetTasks()[2]).y - at.y) * c.side, 0.0f);
    }
}

TEST_F(DetoursKeepOffTheBuildingsTest, ARoundTheUnitStandsOnAlreadyIsNotPushedTheWalkPlansAgain) {
    // Margins north and south leave only the step back onto the line (498.5, 500) open, within
    // the unit's arrival radius: a detour there would be over as it began, and the walk, held
    // still, would push it again at once, tick after tick.
    Vector3 at;
    int32_t id = 1;
    const auto [unit, blocker] = AddUnitBehindAFriend(id, at);
    mGround.mDiscs.push_back({at + Vector3(0, 16, 0), 15.8f});
    mGround.mDiscs.push_back({at + Vector3(0, -16, 0), 15.8f});
    WalkHeld(*unit, *blocker, at + Vector3(600, 0, 0), MoveToPosition::kBlockedMs + 1);
    SlaveCreatureAI& ai = ControllerOf(*unit);
    EXPECT_EQ(Describe(ai), "walk");
    ai.Update(0.01f);
    EXPECT_EQ(Describe(ai), "walk");
}

TEST_F(DetoursKeepOffTheBuildingsTest, ARoundWhoseLegRunsThroughTheBuildingBendsRoundIt) {
    // Held by a wide building to its east, the unit goes round it by the north: margins close
    // the first step beside the unit, however far out it moves, and the whole way by the south.
    // Its way round is left the far point, and the leg straight there runs through the
    // building: pressed against it, each round would push the same again. The leg bends round
    // the building by a point beside it, or with that closed too the walk plans again. A unit
    // pushed into the building, deeper than units in contact overlap, bends round it the same.
    const Vector3 steps[] = {{0, 40, 0}, {-22.5f, 60, 0}, {-45, 80, 0}};
    const Vector3 south[] = {{0, -40, 0},  {-22.5f, -60, 0}, {-45, -80, 0},
                             {45, -45, 0}, {45, -67.5f, 0},  {45, -90, 0}};
    const Vector3 bends[] = {{13.2f, 31.8f, 0}, {-2.7f, 47.7f, 0}, {-18.6f, 63.6f, 0}};
    const struct {
        const char* what;
        float pushedIn;
        bool bendClosed;
        const char* list;
    } cases[] = {
        {"a bend beside the building", 0.0f, false, "detour,detour,walk"},
        {"no bend open", 0.0f, true, "walk"},
        {"pushed 5 into the building", 5.0f, false, "detour,detour,walk"},
    };
    int32_t id = 1;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Vector3 at;
        Creature* unit = AddUnitInRow(id, at);
        VObject* building =
            AddThing(id++, 3, at + Vector3(45 - c.pushedIn, 0, 0), type_bits::kBuilding);
        building->s.mCollisionRadius = 40.0f;
        for (const Vector3& closed : steps)
            mGround.mDiscs.push_back({at + closed, 8.0f});
        for (const Vector3& closed : south)
            mGround.mDiscs.push_back({at + closed, 8.0f});
        if (c.bendClosed)
            for (const Vector3& closed : bends)
                mGround.mDiscs.push_back({at + closed, 8.0f});
        WalkHeld(*unit, *building, at + Vector3(600, 0, 0), MoveToPosition::kBlockedMs + 1);
        const SlaveCreatureAI& ai = ControllerOf(*unit);
        ASSERT_EQ(Describe(ai), c.list);
        // The last detour goes round the building, north of it; no leg from the unit on runs
        // into the building's body deeper than units in contact overlap, from where it stands
        // when pushed in.
        Vector3 from = unit->s.mPosition;
        for (std::size_t i = 0; i + 1 < ai.GetTasks().size(); ++i) {
            const Vector3 to = TargetOf(*ai.GetTasks()[i]);
            const float deepest = std::min(45.0f, FlatDistance(from, building->s.mPosition)) - 4.0f;
            const Vector3 leg = to - from, off = building->s.mPosition - from;
            const float along = std::clamp(
                (off.x * leg.x + off.y * leg.y) / (leg.x * leg.x + leg.y * leg.y), 0.0f, 1.0f);
            EXPECT_GE(FlatDistance(from + leg * along, building->s.mPosition), deepest) << i;
            from = to;
        }
        if (ai.GetTasks().size() > 1) {
            EXPECT_GT(from.y - at.y, 40.0f);
        }
    }
}

TEST_F(DetourTest, AUnitPressedAgainstABuildingStepsRoundTheUnitInItsWay) {
    // The walk heads east; the unit touches a building and a busy friend, in either order.
    // Whichever lies more in its way holds it, and the detours go round that one.
    const struct {
        const char* what;
        Vector3 building, friendAt; // from the unit
        bool buildingFirst;
        bool roundTheFriend;
    } cases[] = {
        {"the building beside, then the friend ahead", {0, -10, 0}, {10, 0, 0}, true, true},
        {"the friend ahead, then the building beside", {0, -10, 0}, {10, 0, 0}, false, true},
        {"the building ahead, then the friend behind", {10, 0, 0}, {-10, 0, 0}, true, false},
        {"the building ahead, then the friend beside", {10, 0, 0}, {0, 10, 0}, true, false},
    };
    int32_t id = 1;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Vector3 at;
        Creature* unit = AddUnitInRow(id, at);
        const GameThing* building = AddThing(id++, 3, at + c.building, type_bits::kBuilding);
        const Creature* other = KeepBusy(AddCreature(id++, 1, at + c.friendAt));
        SlaveCreatureAI& ai = ControllerOf(*unit);
        ai.QueueTask(std::make_unique<MoveToPosition>(unit->s.mId, at + Vector3(600, 0, 0), true));
        ai.Update(0.01f);
        // One instant's contacts: a crowd presses the unit against the wall.
        for (const GameThing* touched :
             {c.buildingFirst ? building : other, c.buildingFirst ? other : building})
            unit->HandleMessage(MsgCollision, touched->s.mId, 0);
        sNow += MoveToPosition::kBlockedMs + 1;
        ai.Update(0.01f);
        ASSERT_TRUE(Describe(ai).ends_with("detour,walk"));
        // The last detour goes round the blocker, beside it by both radii.
        const Vector3 round = TargetOf(*ai.GetTasks()[ai.GetTasks().size() - 2]);
        const Vector3 held = c.roundTheFriend ? other->s.mPosition : building->s.mPosition;
        EXPECT_NEAR(FlatDistance(round, held), 10.0f, 0.01f);
    }
}

// A walk held by a still unit: an idle unit of the walker's side is asked to step off the
// walker's way, once, near the walk's end or far from it; a busy one or an enemy is stepped round.
TEST_F(DetourTest, AnIdleFriendStepsAsideOthersAreSteppedRound) {
    const struct {
        const char* what;
        int32_t blockerPlayer;
        bool busy;
        float endAhead; // how far ahead of the unit its walk ends
        uint32_t heldMs;
        const char* walker; // the walker's list after being held
        const char* blocker;
    } cases[] = {
        {"an idle friend, held a second", 1, false, 300.0f, MoveToPosition::kGiveWayMs + 1, "walk",
         "detour"},
        {"an idle friend, held two seconds", 1, false, 300.0f, MoveToPosition::kBlockedMs + 1,
         "walk", "detour"},
        {"held under a second: nothing yet", 1, false, 300.0f, MoveToPosition::kGiveWayMs - 100,
         "walk", ""},
        // Long before the walker would step round anything: it stands as long as the friend.
        {"an idle friend, held a third of a second", 1, false, 300.0f, 330, "walk", "detour"},
        {"a busy friend", 1, true, 300.0f, MoveToPosition::kBlockedMs + 1,
         "detour,detour,detour,walk", "other"},
        {"an idle enemy", 3, false, 300.0f, MoveToPosition::kBlockedMs + 1,
         "detour,detour,detour,walk", ""},
        {"an idle friend far from the end, in the road", 1, false, 3000.0f,
         MoveToPosition::kGiveWayMs + 1, "walk", "detour"},
    };
    int32_t id = 1;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Vector3 at;
        Creature* unit = AddUnitInRow(id, at);
        SlaveCreatureAI& ai = ControllerOf(*unit);
        // Pressing on the walker from beside its way: one straight ahead would have been asked
        // aside as the walk set off.
        Creature* blocker = AddCreature(id++, c.blockerPlayer, at + Vector3(8, 11, 0));
        blocker->vs.mCurHitPoints = 5000; // no weak enemy to attack
        SlaveCreatureAI& them = ControllerOf(*blocker);
        if (c.busy)
            them.QueueTask(std::make_unique<MarkerHold>(blocker->s.mId));
        WalkHeld(*unit, *blocker, at + Vector3(c.endAhead, 0, 0), c.heldMs);
        EXPECT_EQ(Describe(ai), c.walker);
        EXPECT_EQ(Describe(them), c.blocker);
        if (std::string(c.blocker) != "detour" || them.GetTasks().empty())
            continue;
        // Off the walker's line by both radii and the gap, on the side the friend leans to.
        Vector3 aside;
        them.GetTasks().front()->GetTargetPosition(aside);
        EXPECT_GE(aside.y - at.y, 5.0f + 5.0f + MoveToPosition::kGiveWayGap - 0.01f);
        EXPECT_NEAR(aside.x, blocker->s.mPosition.x, 0.01f);
    }
}

// A detour of a walk held by a still, idle friend asks it aside as the walk would: beside a rune
// or a tree that unit is what closes the way round. A unit's own step aside asks nobody.
TEST_F(DetourTest, ADetourOfAWalkAsksAnIdleFriendAsideAStepAsideDoesNot) {
    const struct {
        const char* what;
        bool underAWalk; // the detour serves a walk in the unit's list (else it is a step aside)
        bool busy;
        const char* blocker; // the friend's list after the unit has been held
    } cases[] = {
        {"a detour of a walk, an idle friend", true, false, "detour"},
        {"a detour of a walk, a busy friend", true, true, "other"},
        {"a step aside, an idle friend", false, false, ""},
    };
    int32_t id = 1;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Vector3 at;
        Creature* unit = AddUnitInRow(id, at);
        Creature* blocker = AddCreature(id++, 1, at + Vector3(0, 12, 0));
        SlaveCreatureAI& them = ControllerOf(*blocker);
        them.Update(0.01f);
        SlaveCreatureAI& ai = ControllerOf(*unit);
        if (c.busy)
            them.QueueTask(std::make_unique<MarkerHold>(blocker->s.mId));
        if (c.underAWalk)
            ai.QueueTask(
                std::make_unique<MoveToPosition>(unit->s.mId, at + Vector3(600, 0, 0), true));
        // Round something to the east by the north, into the friend.
        ai.PushTaskFront(
            std::make_unique<MoveToPosition>(unit->s.mId, at + Vector3(0, 60, 0), false));
        ai.Update(0.01f);
        unit->HandleMessage(MsgCollision, blocker->s.mId, 0);
        sNow += MoveToPosition::kGiveWayMs + 1;
        ai.Update(0.01f);
        EXPECT_EQ(Describe(them), c.blocker);
    }
}

// A walk looks ahead for a still, idle friend it would run into and asks it aside before they
// touch; not one beside its way, behind it, out of reach or past the walk's end, nor an enemy.
// It looks every so often: a friend come into its way just after a look is asked at the next.
TEST_F(DetourTest, AWalkAsksAnIdleFriendInItsWayAsideBeforeTouchingIt) {
    constexpr float kTouch = 5.0f + 5.0f; // both radii
    constexpr uint32_t kNextLook = MoveToPosition::kLookAheadMs;
    const Vector3 inTheWay(kTouch + 50.0f, 3.0f, 0.0f);
    const Vector3 beside(kTouch + 50.0f, kTouch + 1.0f, 0.0f);
    const Vector3 outOfReach(kTouch + MoveToPosition::kLookAhead + 5.0f, 0.0f, 0.0f);
    const Vector3 behind(-kTouch - 20.0f, 0.0f, 0.0f);
    const struct {
        const char* what;
        int32_t player;
        Vector3 offset;    // of the other unit from the walker's
        float endAhead;    // how far east of the walker its walk ends
        uint32_t walkedMs; // after the walk's first look, before the other came
        const char* other; // the other unit's list afterwards
    } cases[] = {
        {"a friend in the way", 1, inTheWay, 600.0f, kNextLook, "detour"},
        {"a friend in the way, before the next look", 1, inTheWay, 600.0f, kNextLook - 10, ""},
        {"a friend beside the way", 1, beside, 600.0f, kNextLook, ""},
        {"a friend out of reach", 1, outOfReach, 600.0f, kNextLook, ""},
        {"a friend behind", 1, behind, 600.0f, kNextLook, ""},
        {"a friend past the walk's end", 1, inTheWay, 40.0f, kNextLook, ""},
        {"an enemy in the way", 3, inTheWay, 600.0f, kNextLook, ""},
    };
    int32_t id = 1;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Vector3 at;
        Creature* unit = AddUnitInRow(id, at);
        SlaveCreatureAI& ai = ControllerOf(*unit);
        ai.QueueTask(
            std::make_unique<MoveToPosition>(unit->s.mId, at + Vector3(c.endAhead, 0, 0), true));
        ai.Update(0.01f);
        Creature* other = AddCreature(id++, c.player, at + c.offset);
        SlaveCreatureAI& them = ControllerOf(*other);
        sNow += c.walkedMs;
        ai.Update(0.01f);
        EXPECT_EQ(Describe(ai), "walk");
        EXPECT_EQ(Describe(them), c.other);
    }
}

// A walk read from a save had looked ahead within its last look's time: with a friend already
// in its way it waits a look before asking, as the saved game would have, where a new walk asks
// at once.
TEST_F(DetourTest, AWalkReadFromASaveWaitsALookBeforeAskingAFriendAside) {
    const Vector3 inTheWay(5.0f + 5.0f + 50.0f, 3.0f, 0.0f);
    int32_t id = 1;
    for (const bool loaded : {false, true}) {
        SCOPED_TRACE(loaded ? "read from a save" : "new");
        Vector3 at;
        Creature* unit = AddUnitInRow(id, at);
        SlaveCreatureAI& ai = ControllerOf(*unit);
        SlaveCreatureAI& them = ControllerOf(*AddCreature(id++, 1, at + inTheWay));
        std::unique_ptr<Task> walk =
            std::make_unique<MoveToPosition>(unit->s.mId, at + Vector3(600, 0, 0), true);
        if (loaded) {
            Buffer out(uint16_t(4096));
            walk->Save(out);
            Buffer in(out.GetData(), out.GetOffset());
            walk = Task::Create(in);
            ASSERT_NE(walk, nullptr);
        }
        ai.QueueTask(std::move(walk));
        ai.Update(0.01f);
        EXPECT_EQ(Describe(them), loaded ? "" : "detour");
        sNow += MoveToPosition::kLookAheadMs;
        ai.Update(0.01f);
        EXPECT_EQ(Describe(them), "detour");
    }
}

// A wide idle friend whose room right across the walker's way is taken (a crowd stands in
// rows on both sides of it) steps aside diagonally, ahead of the walker or behind it, rather
// than being stepped round into the crowd; with no room anywhere near it is stepped round.
TEST_F(DetourTest, AWideFriendHemmedInAcrossTheWayStepsAsideDiagonally) {
    constexpr float kWide = 40.0f;
    constexpr float kClear = 5.0f + kWide + MoveToPosition::kGiveWayGap;
    const struct {
        const char* what;
        std::vector<float> rows; // x of the rows of the crowd, off the friend's
        const char* blocker;
        float along; // where it steps to, ahead of it along the walker's way, in clearances
    } cases[] = {
        {"rows right across", {0.0f}, "detour", 1.0f},
        {"rows across and ahead", {0.0f, kClear, 2.0f * kClear}, "detour", -1.0f},
        {"rows all round", {-kClear, 0.0f, kClear, 2.0f * kClear}, "", 0.0f},
    };
    int32_t id = 1;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Vector3 at;
        Creature* unit = AddUnitInRow(id, at);
        Creature* blocker = AddCreature(id++, 1, at + Vector3(5.0f + kWide + 1.0f, 2, 0));
        blocker->s.mCollisionRadius = kWide;
        const Vector3 friendAt = blocker->s.mPosition;
        for (float x : c.rows)
            for (float y = 50.0f; y < 300.0f; y += 40.0f)
                for (float side : {1.0f, -1.0f})
                    AddThing(id++, 1, friendAt + Vector3(x, side * y, 0), 0);
        WalkHeld(*unit, *blocker, at + Vector3(1000, 0, 0), MoveToPosition::kGiveWayMs + 1);
        SlaveCreatureAI& them = ControllerOf(*blocker);
        EXPECT_EQ(Describe(them), c.blocker);
        if (std::string(c.blocker) != "detour" || them.GetTasks().empty())
            continue;
        Vector3 aside;
        them.GetTasks().front()->GetTargetPosition(aside);
        EXPECT_NEAR(aside.x - friendAt.x, c.along * kClear, 0.01f);
        EXPECT_GE(std::abs(aside.y - at.y), kClear - 0.01f) << "off the walker's line";
    }
}

// A unit that stepped aside keeps off the walker's way while the walker walks, then goes back
// where it stood, unless another unit stands there by then.
TEST_F(DetourTest, AUnitThatGaveWayGoesBackOnceTheWalkerHasPassed) {
    const struct {
        const char* what;
        bool walkerBusy;
        uint32_t afterMs; // since it stepped aside
        bool homeTaken;
        bool backHome;
    } cases[] = {
        {"the walker still walks", true, 4000, false, false},
        {"the walker has arrived", false, 4000, false, true},
        {"the walker still walks, for too long", true, SlaveCreatureAI::kGiveWayHoldMs + 3000,
         false, true},
        {"the walker has arrived, on its place", false, 4000, true, false},
    };
    int32_t id = 1;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const Vector3 home(500.0f, float(id) * 300.0f + 500.0f, 0.0f);
        Creature* unit = AddCreature(id++, 1, home);
        SlaveCreatureAI& ai = ControllerOf(*unit);
        Run(0.1f); // an idle think takes its home
        Creature* walker = AddCreature(id++, 1, home + Vector3(150, 0, 0));
        if (c.walkerBusy)
            KeepBusy(walker);
        ai.GiveWay(home + Vector3(0, 30, 0), walker->s.mId);
        if (c.homeTaken) {
            Run(1.0f);
            AddCreature(id++, 1, home);
        }
        for (uint32_t ran = 0; ran < c.afterMs; ran += 50)
            Step();
        const Vector3 stands = unit->s.mPosition;
        EXPECT_EQ(FlatDistance(stands, home) <= SlaveCreatureAI::kHomeSlack, c.backHome);
        if (c.homeTaken) { // its place is where it stepped to now
            EXPECT_LT(FlatDistance(ai.GetHome(), stands), SlaveCreatureAI::kHomeSlack);
        }
    }
}

TEST_F(DetourTest, AFriendIsAskedOnceAWalk) {
    const Vector3 at(500, 500, 0);
    Creature* unit = AddCreature(1, 1, at);
    SlaveCreatureAI& ai = ControllerOf(*unit);
    ai.Update(0.01f);
    Creature* blocker = AddCreature(2, 1, at + Vector3(12, 2, 0));
    SlaveCreatureAI& them = ControllerOf(*blocker);
    WalkHeld(*unit, *blocker, at + Vector3(300, 0, 0), MoveToPosition::kGiveWayMs + 1);
    ASSERT_EQ(Describe(them), "detour");
    them.ClearTasks(); // it did not go
    unit->HandleMessage(MsgCollision, blocker->s.mId, 0);
    sNow += MoveToPosition::kBlockedMs + 1;
    ai.Update(0.01f);
    EXPECT_EQ(Describe(them), "") << "asked once";
    EXPECT_EQ(Describe(ai), "detour,detour,detour,walk") << "the walker steps round it instead";
}

} // namespace

namespace {

class HeldStillTest : public DetourTest {
protected:
    // The unit is held by a busy friend 12 to its east for `rounds` rounds without moving: the
    // first held task, then each newest detour, each held the blocking time after it started.
    // The detours serve a walk, or an attack's approach.
    std::string HoldFor(int32_t& id, int rounds, bool serveAttack) {
        Vector3 at;
        const auto [unit, blocker] = AddUnitBehindAFriend(id, at);
        SlaveCreatureAI& ai = ControllerOf(*unit);
        const Vector3 end = at + Vector3(600, 0, 0);
        if (serveAttack) {
            ai.QueueTask(std::make_unique<MarkerAttack>(unit->s.mId));
            ai.PushTaskFront(std::make_unique<MoveToPosition>(unit->s.mId, end, false));
        } else {
            ai.QueueTask(std::make_unique<MoveToPosition>(unit->s.mId, end, true));
        }
        for (int round = 0; round < rounds; ++round) {
            ai.Update(0.01f); // the newest task starts and marks where it stands
            unit->HandleMessage(MsgCollision, blocker->s.mId, 0);
            sNow += MoveToPosition::kBlockedMs + 1;
            ai.Update(0.01f);
        }
        return Describe(ai);
    }
};

TEST_F(HeldStillTest, RoundsOfDetoursHeldInPlaceHandBackToTheWalk) {
    // The first round starts after one blocking time; the held detour of the round that ends
    // past kHeldStillMs from it hands back, and the walk runs again (it plans anew from where
    // the unit stands, or fails) instead of the unit standing there for ever.
    constexpr int kRoundsToHandBack =
        int(MoveToPosition::kHeldStillMs / (MoveToPosition::kBlockedMs + 1)) + 2;
    const struct {
        int rounds;
        bool serveAttack;
        const char* list;
    } cases[] = {
        {1, false, "detour,detour,detour,walk"},
        {kRoundsToHandBack - 1, false, "detour,detour,detour,detour,walk"},
        {kRoundsToHandBack, false, "walk"},
        // Held again in the same place, the walk steps round once more, and the next held
        // detour hands back at once.
        {kRoundsToHandBack + 1, false, "detour,detour,detour,walk"},
        {kRoundsToHandBack + 2, false, "walk"},
        // An attack's approach is the attack's to judge.
        {kRoundsToHandBack, true, "detour,detour,detour,detour,attack"},
    };
    int32_t id = 1;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.rounds);
        SCOPED_TRACE(c.serveAttack);
        EXPECT_EQ(HoldFor(id, c.rounds, c.serveAttack), c.list);
    }
}

TEST_F(HeldStillTest, ADetourHeldWhereTheCrowdCarriedItDoesNotStandThereForEver) {
    // The walk's round begins at one spot; the crowd carries the unit off it, and its first
    // detour is held at the new spot. There each round it pushes ends as it begins (the unit
    // stands on the detours' points): the held detour is current only for an instant a tick,
    // and must still see that the unit gets nowhere.
    constexpr uint32_t kTick = 33;
    const struct {
        uint32_t heldMs; // after the held detour's first round
        const char* list;
    } cases[] = {
        {kTick, "detour,detour,detour,detour,walk"},
        {MoveToPosition::kStallMs / 2, "detour,detour,detour,detour,walk"},
        {MoveToPosition::kHeldStillMs + MoveToPosition::kBlockedMs, "walk"},
    };
    int32_t id = 1;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.heldMs);
        Vector3 at;
        const auto [unit, first] = AddUnitBehindAFriend(id, at);
        SlaveCreatureAI& ai = ControllerOf(*unit);
        WalkHeld(*unit, *first, at + Vector3(600, 0, 0), MoveToPosition::kBlockedMs + 1);
        ASSERT_EQ(Describe(ai), "detour,detour,detour,walk");
        const uint32_t held = ai.GetTasks().front()->GetSerial();
        const Vector3 carried = at + Vector3(0, 40, 0);
        unit->SetPosition(carried);
        Creature* second = KeepBusy(AddCreature(id++, 1, carried + Vector3(12, 0, 0)));
        ai.Update(0.01f);
        unit->HandleMessage(MsgCollision, second->s.mId, 0);
        sNow += MoveToPosition::kBlockedMs + 1;
        ai.Update(0.01f);
        for (uint32_t t = 0; t < c.heldMs; t += kTick) {
            sNow += kTick;
            while (ai.GetTasks().front()->GetSerial() != held &&
                   Describe(ai).starts_with("detour,")) // the newest round ends at once
                ai.RemoveTask(ai.GetTasks().front()->GetSerial());
            unit->HandleMessage(MsgCollision, second->s.mId, 0);
            ai.Update(0.01f);
        }
        EXPECT_EQ(Describe(ai), c.list);
    }
}

class PressedWalkTest : public HeldStillTest {
protected:
    PressedWalkTest() { SetWorldGround(&mCounting); }
    CountingPlane mCounting;
};

TEST_F(PressedWalkTest, AWalkPressedOnAWallPlansAgainFromWhereItStandsThenFails) {
    // A unit pressed on scenery ahead, every round of detours round it pressed on it too where
    // it began: the walk plans again from where the unit stands within a few seconds and, that
    // getting it nowhere either, fails. A busy friend may yet move on: its rounds go on.
    constexpr uint32_t kTick = 50, kWatch = 20000;
    // Each of its routes is tried for a blocking time and a few rounds of detours.
    constexpr uint32_t kFewSeconds =
        MoveToPosition::kBlockedMs +
        (MoveToPosition::kStallPlans + 1) *
            (MoveToPosition::kBlockedMs + MoveToPosition::kPressedRoundsMs);
    const struct {
        const char* what;
        bool scenery; // else a busy friend
        bool ends;    // within kFewSeconds
        bool plansAgain;
    } cases[] = {
        {"pressed on scenery", true, true, true},
        {"held by a busy friend", false, false, false},
    };
    int32_t id = 1;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Vector3 at;
        Creature* unit = AddUnitInRow(id, at);
        GameThing* blocker = nullptr;
        if (c.scenery) {
            blocker = AddThing(id++, 0, at + Vector3(40, 0, 0), type_bits::kScenery, false);
            blocker->s.mCollisionRadius = 35.0f;
        } else {
            blocker = AddBusyFriendAhead(id, at);
        }
        SlaveCreatureAI& ai = ControllerOf(*unit);
        ai.QueueTask(std::make_unique<MoveToPosition>(unit->s.mId, at + Vector3(600, 0, 0), true));
        mCounting.mSearches = 0;
        uint32_t endedAt = 0;
        for (uint32_t t = kTick; t <= kWatch && !endedAt; t += kTick) {
            sNow += kTick;
            unit->HandleMessage(MsgCollision, blocker->s.mId, 0);
            ai.Update(0.05f);
            unit->SetPosition(at); // pressed: it gets nowhere
            if (Describe(ai).find("walk") == std::string::npos)
                endedAt = t;
        }
        EXPECT_EQ(endedAt != 0 && endedAt <= kFewSeconds, c.ends) << "ended at " << endedAt;
        // Pressed on a wall, it planned again from where it stands before it failed; held by a
        // friend, its rounds go on and it plans nothing.
        EXPECT_EQ(mCounting.mSearches > 1, c.plansAgain) << mCounting.mSearches << " searches";
    }
}

} // namespace
