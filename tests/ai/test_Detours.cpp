// Walks that something holds up: when the unit steps round the blocker and where, when it
// leaves it be, and when it attacks it instead.

#include "tests/ai/ControllerTestSupport.h"

#include <string>

namespace {

class MarkerAttack : public Task {
public:
    MarkerAttack(int32_t unit) : Task(Task::kAttackObject, unit) {}
    int Update() override { return kRunning; }
    const char* GetName() const override { return "AttackObject"; }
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
        Creature* blocker = AddCreature(id++, c.blockerPlayer, at + Vector3(12, 0, 0));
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

TEST_F(DetourTest, DetoursGoBesideTheBlockerAndEarlierOnesAreRemovedInTheOpen) {
    mServer.mNetworked = true;
    mServer.mLocalPlayer = 1;
    const Vector3 at(500, 500, 0);
    Creature* unit = AddCreature(1, 2, at); // a client's unit: its list is mirrored
    Creature* blocker = AddCreature(2, 2, at + Vector3(12, 0, 0));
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

TEST_F(DetourTest, RoomBesideTheUnitTakesTheShortDetour) {
    const Vector3 at(500, 500, 0);
    Creature* unit = AddCreature(1, 1, at);
    Creature* boulder = AddCreature(2, 1, at + Vector3(27, 0, 0));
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
        {"a footprint on the way round",
         Vector3(512, 511, 0),
         8.0f,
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
        Creature* blocker = AddCreature(id++, 1, at + Vector3(12, 0, 0));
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

} // namespace
