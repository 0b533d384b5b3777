/*
 * Follows objects through a server as they are spawned, change owner, are upgraded and removed,
 * and tests where a player's viewpoint is placed. After each step the owner's books must agree
 * with it: object list, stats, hive id, rate level and anima, along with the events and messages
 * sent out. SpawningTest adds player 1 and sets the players up in its constructor, so spawns find
 * an active record; the viewpoint tests get their set-up from MakeViewpoint instead.
 */
#include "ServerTestSupport.h"

#include <list>
#include <map>
#include <numbers>
#include <string>
#include <vector>

namespace {

// Forward is +X when nothing is rotated. Comparing directions avoids comparing quaternion parts,
// where q and -q are the same rotation.
Vector3 ForwardOf(const Quat& orientation) {
    Vector3 forward;
    orientation.Rotate(Vector3(1.0f, 0.0f, 0.0f), forward);
    return forward;
}

class SpawningTest : public ServerFixture {
protected:
    // There are hive templates for stages 1 and 2 but none for 3, so an upgrade from stage 2 has
    // nothing to turn into.
    SpawningTest() {
        AddTemplate("Grunt", type_bits::kCreature);
        AddTemplate("Barracks", type_bits::kBuilding);
        AddTemplate("HiveBld1", type_bits::kBuilding | type_bits::kHiveBld);
        AddTemplate("HiveBld2", type_bits::kBuilding | type_bits::kHiveBld);
        mServer.AddPlayer(1, -1, "Host");
        mServer.SetUpPlayers(1);
    }
    // The type bits decide which counters and lists a spawned object enters. The returned template
    // can still be changed: a rate, cost or trigger set on it applies to later spawns.
    TestUnit* AddTemplate(const char* name, uint32_t bits) {
        auto* object = new TestUnit(bits);
        object->mName = name;
        mObjects.AddTemplate(object);
        return object;
    }
    // A null position leaves the place to the server.
    GameThing* Spawn(int32_t army, const char* name, const Vector3* at = nullptr) {
        return mServer.SpawnForArmy(army, String(name), at, true);
    }
};

TEST_F(SpawningTest, SpawnKeepsTheOwnersBookkeeping) {
    GameThing* grunt = Spawn(1, "grunt"); // names are found in any case
    GameThing* barracks = Spawn(1, "Barracks");
    ASSERT_NE(grunt, nullptr);
    ASSERT_NE(barracks, nullptr);
    EXPECT_EQ(grunt->s.mPlayerId, 1);
    EXPECT_EQ(mObjects.Find(grunt->s.mId), grunt);
    EXPECT_NE(grunt->s.mId, barracks->s.mId);
    // Newest first: the barracks, spawned second, leads the list.
    EXPECT_EQ(ListOf(1), (std::vector<int32_t>{barracks->s.mId, grunt->s.mId}));
    const PlayerStats& stats = mServer.GetRecord(1)->mStats;
    EXPECT_EQ(stats.mCreaturesGained, 1);
    EXPECT_EQ(stats.mStructuresGained, 1);
    // Class counts are indexed by the template's place in the database, so each kind of object has
    // its own count.
    EXPECT_EQ(stats.mClassCounts[mObjects.FindTemplateIndex(String("Grunt"))], 1);
    EXPECT_EQ(stats.mClassCounts[mObjects.FindTemplateIndex(String("Barracks"))], 1);
    EXPECT_EQ(static_cast<ProbeThing*>(grunt)->CountOf(MsgInitVisualsOnCreate), 1);
}

TEST_F(SpawningTest, SpawnPlacesAtThePositionOrOnZeroHeight) {
    const Vector3 at(10.0f, 20.0f, 30.0f);
    EXPECT_EQ(Spawn(1, "Grunt", &at)->s.mPosition, at);
    EXPECT_EQ(Spawn(1, "Grunt")->s.mPosition.z, 0.0f);
}

// Army 0 gets its object but no list entry, no count and no activation. SetUpPlayers differs here:
// it does list neutral objects it finds.
TEST_F(SpawningTest, SpawnForArmyZeroTouchesNoRecord) {
    // A copy, not a reference, so it still holds the old values after the spawn.
    const PlayerRecord before = *mServer.GetRecord(0);
    ASSERT_NE(Spawn(0, "Grunt"), nullptr);
    EXPECT_TRUE(ListOf(0).empty());
    EXPECT_EQ(mServer.GetRecord(0)->mStats.mCreaturesGained, before.mStats.mCreaturesGained);
    EXPECT_FALSE(mServer.GetRecord(0)->mInUse);
}

// An army number with no record is refused with a log line, an unknown name with null. What
// separates armies 4 and 6 is mPresent: set on a record that is not in use it blocks the spawn,
// while an untouched record is activated by it.
TEST_F(SpawningTest, SpawnRefusalsAndActivation) {
    WorldLogCapture log;
    EXPECT_EQ(Spawn(9, "Grunt"), nullptr);
    EXPECT_TRUE(log.Contains("ERROR!ERROR!ERROR! cant spawn for army 9"));
    EXPECT_EQ(Spawn(1, "NoSuchThing"), nullptr);
    mServer.GetRecord(4)->mPresent = 1; // a player who left
    EXPECT_EQ(Spawn(4, "Grunt"), nullptr);
    EXPECT_NE(Spawn(6, "Grunt"), nullptr); // a fresh record is activated
    EXPECT_TRUE(mServer.GetRecord(6)->mInUse);
}

// Closed stats stop the counters only. The object must still be listed, since the list says what
// the player owns now.
TEST_F(SpawningTest, ClosedStatsCountNothing) {
    mServer.GetRecord(1)->mStatsClosed = 1;
    Spawn(1, "Grunt");
    EXPECT_EQ(mServer.GetRecord(1)->mStats.mCreaturesGained, 0);
    EXPECT_EQ(ListOf(1).size(), 1u);
}

TEST_F(SpawningTest, SpawnTriggersReachTheScript) {
    TestUnit* grunt = static_cast<TestUnit*>(mObjects.FindTemplate(String("Grunt")));
    // The ids are set on the template before the spawn, as the new object takes them from there.
    // Of the two triggers only the one in slot 3 sends an event at the spawn, with its id 42 and
    // the object's id; 7 in slot 1 stays silent. The object is also put on watch, once.
    grunt->ResetTriggerIds();
    grunt->SetTriggerId(3, 42);
    grunt->SetTriggerId(1, 7);
    GameThing* spawned = Spawn(1, "Grunt");
    ASSERT_EQ(mEnvironment.mScriptEvents.size(), 1u);
    EXPECT_EQ(mEnvironment.mScriptEvents[0], (std::vector<int32_t>{42, spawned->s.mId, 1, 3}));
    EXPECT_EQ(mEnvironment.mWatched, (std::vector<int32_t>{spawned->s.mId}));
}

TEST_F(SpawningTest, NetworkedSpawnBroadcastsItsMessage) {
    mEnvironment.mNetworked = true;
    const Vector3 at(1.0f, 2.0f, 3.0f);
    GameThing* spawned = Spawn(1, "Grunt", &at);
    ASSERT_EQ(mEnvironment.mBroadcasts.size(), 1u);
    // The expected bytes are a leading 17, the object's id, the template name, the army and the
    // position. The id is in the message, so a receiver need not choose one.
    const std::string expected =
        Bytes().U8(17).I32(spawned->s.mId).Text("Grunt").I32(1).Vec(at).str();
    EXPECT_EQ(mEnvironment.mBroadcasts[0], expected);
}

TEST_F(SpawningTest, RemovalTakesTheObjectOutOfItsOwnersList) {
    GameThing* hive = Spawn(1, "HiveBld1");
    GameThing* grunt = Spawn(1, "Grunt");
    EXPECT_EQ(mServer.GetRecord(1)->mHiveId, hive->s.mId);
    mServer.RemoveObject(3, hive->s.mId); // the player argument is not used
    EXPECT_EQ(ListOf(1), (std::vector<int32_t>{grunt->s.mId}));
    EXPECT_EQ(mServer.GetRecord(1)->mHiveId, 0);
    EXPECT_GE(mEnvironment.mCommandBarRefreshes, 2);
    // The removed object waits on the removal list and is not destroyed within the call;
    // PurgeRemoved empties that list later.
    EXPECT_EQ(mObjects.GetRemovalList().GetCount(), 1);
    mServer.RemoveObject(1, 12345); // absent: nothing
}

// The rate level is what the listed visible objects add, as it stood at the owner's last spawn
// or removal: an owner change alone shows only at the next one.
TEST_F(SpawningTest, RateLevelIsTakenAtEachSpawnAndRemoval) {
    AddTemplate("Fighter", type_bits::kCreature | type_bits::kVObject)->mRate = 3;
    AddTemplate("Tower", type_bits::kBuilding | type_bits::kVObject)->mRate = 5;
    AddTemplate("Bolt", type_bits::kVObject)->mRate = 100;    // a shot joins no list
    AddTemplate("Ghost", type_bits::kCreature)->mRate = 1000; // not a visible object
    const auto level = [&](int32_t player) { return mServer.GetPlayerRateLevel(player); };

    GameThing* fighter = Spawn(1, "Fighter");
    GameThing* tower = Spawn(1, "Tower");
    Spawn(1, "Ghost");
    GameThing* bolt = Spawn(1, "Bolt");
    // The fighter's 3 and the tower's 5. The bolt adds nothing itself, so below its removal and a
    // second spawn serve purely to have the level taken again.
    EXPECT_EQ(level(1), 8);
    mServer.ChangeObjectOwner(fighter->s.mId, 2);
    EXPECT_EQ(level(1), 8);
    EXPECT_EQ(level(2), 0);
    mServer.RemoveObject(1, bolt->s.mId); // a removal takes the change in
    EXPECT_EQ(level(1), 5);
    Spawn(2, "Bolt");
    EXPECT_EQ(level(2), 3);
    // Only the owner of the removed object is counted again: player 1 drops to 0 and player 2
    // keeps the fighter's 3.
    mServer.RemoveObject(1, tower->s.mId);
    EXPECT_EQ(level(1), 0);
    EXPECT_EQ(level(2), 3);
}

// The list entry moves at once, but the recorded anima stays with the old owner until it is
// recalculated. The new owner's gained count stays 0, as taking over a building is not gaining
// one.
TEST_F(SpawningTest, OwnerChangeMovesTheListEntryOnly) {
    GameThing* barracks = Spawn(1, "Barracks");
    static_cast<TestUnit*>(barracks)->mStore.mStored[0] = 50.0f;
    mServer.RecalculatePlayerAnima(1);
    mServer.ChangeObjectOwner(barracks->s.mId, 2);
    EXPECT_EQ(barracks->s.mPlayerId, 2);
    EXPECT_TRUE(ListOf(1).empty());
    EXPECT_EQ(ListOf(2), (std::vector<int32_t>{barracks->s.mId}));
    EXPECT_EQ(mServer.GetRecord(1)->mAnima[0], 50.0f); // until the next recalculation
    EXPECT_EQ(mServer.GetRecord(2)->mStats.mStructuresGained, 0);

    // Scenery changes its owner too, but joins no list, neither before nor after.
    auto* rock = Add(99, 1, type_bits::kScenery);
    mServer.ChangeObjectOwner(99, 3);
    EXPECT_EQ(rock->s.mPlayerId, 3);
    EXPECT_TRUE(ListOf(3).empty());
}

// Steps on the owners' lists: 's' spawns a grunt for army `a`, 'r' removes spawned object `a`,
// 'g' gives spawned object `a` to player `b`, 'u' sets the players up again, which lists every
// object once more.
struct OwnerStep {
    // For 's' `a` is an army; for 'r' and 'g' it is a position in spawn order, counted from 0.
    // Kinds that need fewer numbers leave the rest at 0.
    char kind;
    int32_t a = 0;
    int32_t b = 0;
};
struct OwnerListCase {
    const char* name;
    std::vector<OwnerStep> steps;
};

class OwnerListTest : public SpawningTest, public ::testing::WithParamInterface<OwnerListCase> {};

// Each list against one kept by hand: newest addition first, every entry of a removed object
// gone, and a change of owner taking the object to the front of its new owner's list.
TEST_P(OwnerListTest, ListsKeepTheirOrderThroughSpawnsRemovalsAndOwnerChanges) {
    // Activates armies 1 to 3 before the first step, whichever of them the case uses.
    mServer.SetUpPlayers(3);
    // Indexed by the steps, so a step must not name an object that an earlier step removed.
    std::vector<GameThing*> spawned;
    std::map<int32_t, std::list<int32_t>> expected;
    for (const OwnerStep& step : GetParam().steps) {
        if (step.kind == 's') {
            spawned.push_back(Spawn(step.a, "Grunt"));
            expected[step.a].push_front(spawned.back()->s.mId);
        } else if (step.kind == 'u') {
            mServer.SetUpPlayers(3);
            // Walks the database in the same order as the set-up does and adds to the front as it
            // does, or the two orders would differ. The type check leaves out the viewpoints,
            // which are in the database but on no list.
            for (GameThing* object : mObjects.GetAllObjects())
                if (object->ObjectTypeBits & type_bits::kCreature)
                    expected[object->s.mPlayerId].push_front(object->s.mId);
        } else {
            GameThing* object = spawned[size_t(step.a)];
            // Done before the server is called, because a change of owner overwrites mPlayerId and
            // the old owner could no longer be found. list::remove drops every equal entry, as
            // needed for an object listed twice.
            expected[object->s.mPlayerId].remove(object->s.mId);
            if (step.kind == 'r')
                mServer.RemoveObject(0, object->s.mId);
            else {
                mServer.ChangeObjectOwner(object->s.mId, step.b);
                expected[step.b].push_front(object->s.mId);
            }
        }
        // Compared after every step and with ASSERT, so a failure names the first step that went
        // wrong and not a later result of it.
        for (int32_t player = 1; player <= 3; ++player) {
            const std::list<int32_t>& want = expected[player];
            ASSERT_EQ(ListOf(player), std::vector<int32_t>(want.begin(), want.end()))
                << GetParam().name << ", player " << player << " after " << step.kind << step.a;
            // The count has to include double entries, just as the list does.
            ASSERT_EQ(mServer.GetPlayerObjectCount(player), int32_t(want.size()));
        }
    }
}

// In "owner changes" objects 0 and 1 start with player 1 and 2 with player 2; at the end player 1
// has 0 before 1, player 2 has nothing and player 3 has 2. "given to its owner" turns the order 1,
// 0 into 0, 1, so giving an object to its present owner still moves it to the front. "listed
// twice" gives away an object with two entries, and one arrives.
INSTANTIATE_TEST_SUITE_P(
    Table, OwnerListTest,
    ::testing::Values(
        OwnerListCase{"spawns", {{'s', 1}, {'s', 2}, {'s', 1}, {'s', 1}}},
        OwnerListCase{"removals", {{'s', 1}, {'s', 1}, {'s', 1}, {'r', 1}, {'r', 2}, {'r', 0}}},
        OwnerListCase{"owner changes",
                      {{'s', 1}, {'s', 1}, {'s', 2}, {'g', 0, 2}, {'g', 2, 3}, {'g', 0, 1}}},
        OwnerListCase{"given to its owner", {{'s', 1}, {'s', 1}, {'g', 0, 1}}},
        OwnerListCase{"mixed",
                      {{'s', 2}, {'s', 1}, {'g', 1, 2}, {'s', 3}, {'r', 0}, {'s', 2}, {'r', 1}}},
        OwnerListCase{"listed twice", {{'s', 1}, {'s', 2}, {'u'}, {'g', 0, 3}, {'r', 1}}}),
    [](const auto& info) {
        // Test names may hold only letters, digits and underscores, so the spaces of the case
        // names are replaced.
        std::string name = info.param.name;
        std::replace(name.begin(), name.end(), ' ', '_');
        return name;
    });

TEST_F(SpawningTest, HiveUpgradeKeepsIdAndStores) {
    auto* hive = static_cast<TestUnit*>(Spawn(1, "HiveBld1"));
    const int32_t id = hive->s.mId;
    hive->mStore.mStored[1] = 25.0f;
    const Vector3 at(100.0f, 200.0f, 0.0f);
    hive->SetPosition(at);
    mServer.UpgradeHive(hive);
    // Looked up again by id: the upgrade puts a new object in the place of the old one, under the
    // same id, so references by id stay good while the old pointer must not be used.
    auto* upgraded = dynamic_cast<TestUnit*>(mObjects.Find(id));
    ASSERT_NE(upgraded, nullptr);
    EXPECT_EQ(upgraded->mName, "HiveBld2");
    EXPECT_EQ(upgraded->s.mPosition, at);
    EXPECT_EQ(upgraded->s.mPlayerId, 1);
    EXPECT_EQ(upgraded->mStore.mStored[1], 25.0f);
    EXPECT_EQ(mServer.GetRecord(1)->mHiveId, id);
    EXPECT_EQ(ListOf(1), (std::vector<int32_t>{id}));
    // The new stage counts as a second structure gained, although the list still has one entry.
    EXPECT_EQ(mServer.GetRecord(1)->mStats.mStructuresGained, 2);
    EXPECT_EQ(mObjects.GetAllObjects().GetCount(), 2); // the viewpoint and the new hive

    mServer.UpgradeHive(upgraded); // no HiveBld3 template: nothing
    EXPECT_EQ(mObjects.Find(id), upgraded);
}

// The next stage is paid in full from the owner's anima before the old hive goes; a hive that
// cannot be paid for, or is still growing, stays as it was.
struct UpgradeCostCase {
    // The arrays hold one amount for each kind of anima; `left` is what must remain after the
    // attempt, whether it succeeded or not.
    const char* name;
    float held[kAnimaKinds];
    float cost[kAnimaKinds];
    float progress; // of the old hive
    bool upgraded;
    float left[kAnimaKinds];
};

TEST_F(SpawningTest, HiveUpgradeIsPaidForFirstOrRefused) {
    // "pays" leaves 700 - 600 = 100, 650 - 600 = 50 and 0, so having exactly the price is enough.
    // In "one kind short" a single missing unit of the third kind refuses the upgrade, and the
    // first two kinds must not have been charged. A growing hive is refused however much is held.
    const UpgradeCostCase cases[] = {
        {"pays", {700, 650, 600}, {600, 600, 600}, 1.0f, true, {100, 50, 0}},
        {"one kind short", {600, 600, 599}, {600, 600, 600}, 1.0f, false, {600, 600, 599}},
        {"nothing held", {0, 0, 0}, {600, 600, 600}, 1.0f, false, {0, 0, 0}},
        {"still growing", {700, 700, 700}, {600, 600, 600}, 0.5f, false, {700, 700, 700}},
        {"a free stage", {0, 0, 0}, {0, 0, 0}, 1.0f, true, {0, 0, 0}},
    };
    auto* next = static_cast<TestUnit*>(mObjects.FindTemplate(String("HiveBld2")));
    for (const UpgradeCostCase& c : cases) {
        SCOPED_TRACE(c.name);
        // The price is read from the template of the next stage, which all cases share, so each
        // case writes its own.
        std::copy(std::begin(c.cost), std::end(c.cost), std::begin(next->mCost));
        auto* hive = static_cast<TestUnit*>(Spawn(1, "HiveBld1"));
        hive->mProgress = c.progress;
        const int32_t id = hive->s.mId;
        // The anima is held in the viewpoint's store and the record has only the total. The
        // recalculation after it brings the total up to date before the upgrade looks at what can
        // be paid.
        std::copy(std::begin(c.held), std::end(c.held), ViewpointOf(1)->mStore.mStored);
        mServer.RecalculatePlayerAnima(1);
        WorldLogCapture log;

        EXPECT_EQ(mServer.UpgradeHive(hive), c.upgraded);

        auto* now = static_cast<TestUnit*>(mObjects.Find(id));
        ASSERT_NE(now, nullptr) << "the hive is never lost";
        EXPECT_EQ(now->mName, c.upgraded ? "HiveBld2" : "HiveBld1");
        EXPECT_EQ(mServer.GetRecord(1)->mHiveId, id);
        if (c.upgraded)
            EXPECT_EQ(now->mStoodWithHealth, 1.0f) << "paid for, it stands at once";
        else
            EXPECT_TRUE(log.Contains("UpgradeHive: ")) << "a refusal says why in the log";
        // Rebuilds the total from the stores. Together with the check of the store below, this
        // shows that the payment was really taken there and not just subtracted from the record,
        // where it would come back now.
        mServer.RecalculatePlayerAnima(1);
        for (int kind = 0; kind < kAnimaKinds; ++kind) {
            EXPECT_EQ(mServer.GetRecord(1)->mAnima[kind], c.left[kind]) << kind;
            EXPECT_EQ(ViewpointOf(1)->mStore.mStored[kind], c.left[kind]) << kind;
        }
        // Removes and purges the hive so that the next case starts without one, with nothing of it
        // left in the owner's books or the database.
        mServer.RemoveObject(1, id);
        mObjects.PurgeRemoved(false);
    }
}

class PlaceViewpointTest : public ServerFixture {
protected:
    // The viewpoint exists before the set-up, which therefore keeps it as player 1's own and
    // spawns no other. The set-up already places it once, so the counter is cleared to count only
    // what the test does.
    TestViewpoint* MakeViewpoint() {
        auto* viewpoint = Add<TestViewpoint>(50, 1);
        viewpoint->SetPosition(Vector3(300.0f, 400.0f, 0.0f));
        mServer.SetUpPlayers(1);
        viewpoint->mPlacements = 0;
        return viewpoint;
    }
};

// A heading of a quarter turn takes forward from +X to +Y. Pi is not exact as a float, so the
// direction is compared with a small tolerance.
TEST_F(PlaceViewpointTest, ObserverPointGivesPositionAndHeading) {
    TestViewpoint* viewpoint = MakeViewpoint();
    const Vector3 point(10.0f, 20.0f, 30.0f);
    mEnvironment.mObserverPoints[1] = {point, std::numbers::pi_v<float> / 2};
    mServer.PlaceViewpoint(viewpoint, 1);
    EXPECT_EQ(viewpoint->mPlacedAt, point);
    const Vector3 forward = ForwardOf(viewpoint->mOrientation);
    EXPECT_NEAR(forward.x, 0.0f, 1e-5f);
    EXPECT_NEAR(forward.y, 1.0f, 1e-5f);
}

TEST_F(PlaceViewpointTest, ObserverPointInTheGroundGivesTheViewFromAbove) {
    mEnvironment.mGround = 35.0f;
    TestViewpoint* viewpoint = MakeViewpoint();
    // Below the ground and exactly on it both count as in the ground. The height is then 35 + 200
    // = 235, measured from the ground and not from the point, while x and y are kept.
    for (const float z : {0.0f, 35.0f}) {
        mEnvironment.mObserverPoints[1] = {Vector3(10.0f, 20.0f, z), 0.0f};
        mServer.PlaceViewpoint(viewpoint, 1);
        EXPECT_EQ(viewpoint->mPlacedAt, Vector3(10.0f, 20.0f, 235.0f)) << z;
    }
}

TEST_F(PlaceViewpointTest, FirstVisibleObjectIsLookedAt) {
    Add(60, 1, type_bits::kCreature); // not visible
    TestViewpoint* viewpoint = MakeViewpoint();
    Add(61, 1, type_bits::kCreature | type_bits::kVObject);
    // Object 61 is added after the set-up, so it is not listed yet and has to be put on the list
    // by hand. Object 60 was listed by the set-up but lacks the visible bit and must be passed
    // over.
    mServer.GetRecord(1)->mObjects.PushFront(mObjects.Find(61));
    mServer.PlaceViewpoint(viewpoint, 1);
    EXPECT_EQ(viewpoint->mLookedAt, 61);
    // Looking at an object takes the place of setting a position, so no placement may be counted.
    EXPECT_EQ(viewpoint->mPlacements, 0);
}

// With neither an observer point nor a visible object it stays over its own x and y. The set-up
// has already raised it to 235; the second placement gives 235 again, since the 200 is added to
// the ground and not to the present height.
TEST_F(PlaceViewpointTest, OtherwiseItRisesAboveItsGround) {
    mEnvironment.mGround = 35.0f;
    TestViewpoint* viewpoint = MakeViewpoint();
    mServer.PlaceViewpoint(viewpoint, 1);
    EXPECT_EQ(viewpoint->mPlacedAt, Vector3(300.0f, 400.0f, 235.0f));
    EXPECT_EQ(viewpoint->s.mPosition, Vector3(300.0f, 400.0f, 235.0f));
    const Vector3 forward = ForwardOf(viewpoint->mOrientation);
    EXPECT_NEAR(forward.x, 1.0f, 1e-5f);
}

} // namespace
