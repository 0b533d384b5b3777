#include "ServerTestSupport.h"

namespace {

using SetUpPlayersTest = ServerFixture;

TEST_F(SetUpPlayersTest, SmallWorldFillsTheRecords) {
    Add(10, 1, type_bits::kCreature);
    Add(11, 1, type_bits::kBuilding | type_bits::kHiveBld);
    Add(12, 1, type_bits::kBuilding);
    Add(13, 2, type_bits::kCreature);
    Add(14, 5, type_bits::kScenery);  // an army unit of player 5
    Add(15, 3, type_bits::kScenery);  // scenery of another player is not listed
    Add(16, 9, type_bits::kCreature); // no such player
    Add(17, 0, type_bits::kCreature); // neutral
    mServer.AddPlayer(1, -1, "Host");
    mServer.SetUpPlayers(1);

    // The database is walked newest first and each object goes to the front of its list.
    const PlayerRecord& one = *mServer.GetRecord(1);
    EXPECT_EQ(ListOf(1), (std::vector<int32_t>{10, 11, 12}));
    EXPECT_EQ(one.mStats.mCreaturesGained, 1);
    EXPECT_EQ(one.mStats.mStructuresGained, 2);
    EXPECT_EQ(one.mHiveId, 11);
    EXPECT_EQ(ListOf(2), (std::vector<int32_t>{13}));
    EXPECT_EQ(ListOf(5), (std::vector<int32_t>{14}));
    EXPECT_TRUE(ListOf(3).empty());
    EXPECT_EQ(ListOf(0), (std::vector<int32_t>{17}));
    for (int32_t player : {0, 1, 2, 3, 5})
        EXPECT_TRUE(mServer.GetRecord(player)->mInUse) << player;
    EXPECT_FALSE(mServer.GetRecord(4)->mInUse);

    // A viewpoint for each player 1..7 in use but 5, with the start view, on its place.
    for (int32_t player : {1, 2, 3}) {
        TestViewpoint* viewpoint = ViewpointOf(player);
        ASSERT_NE(viewpoint, nullptr) << player;
        EXPECT_EQ(viewpoint->s.mPlayerId, player);
        EXPECT_EQ(viewpoint->mStartView, (std::vector<float>{0.0f, 0.0f, 6144.0f, 6144.0f}));
    }
    EXPECT_EQ(ViewpointOf(5), nullptr);
    EXPECT_EQ(ViewpointOf(0), nullptr);
    // None of player 1's objects is visible: the viewpoint stays over its own x and y.
    EXPECT_EQ(ViewpointOf(1)->mLookedAt, 0);
    EXPECT_EQ(ViewpointOf(1)->mPlacements, 1);
}

TEST_F(SetUpPlayersTest, ScenarioViewpointIsKeptAndArmiesAreActivated) {
    auto* placed = Add<TestViewpoint>(20, 1);
    mServer.SetUpPlayers(3);
    EXPECT_EQ(mServer.GetRecord(1)->mViewpointId, 20);
    EXPECT_EQ(ViewpointOf(1), placed);
    EXPECT_TRUE(mServer.GetRecord(2)->mInUse);
    EXPECT_TRUE(mServer.GetRecord(3)->mInUse);
    EXPECT_FALSE(mServer.GetRecord(4)->mInUse);
    EXPECT_NE(ViewpointOf(3), nullptr);
}

TEST_F(SetUpPlayersTest, NoViewpointFlagSpawnsNone) {
    mEnvironment.mNoViewpoint = true;
    mServer.SetUpPlayers(2);
    EXPECT_EQ(ViewpointOf(1), nullptr);
    EXPECT_EQ(ViewpointOf(2), nullptr);
}

TEST_F(SetUpPlayersTest, RateLevelSumsVisibleObjects) {
    Add(10, 1, type_bits::kCreature | type_bits::kVObject)->mRate = 3;
    Add(11, 1, type_bits::kBuilding | type_bits::kVObject)->mRate = 4;
    Add(12, 1, type_bits::kCreature)->mRate = 100; // not a visible object
    mServer.SetUpPlayers(1);
    EXPECT_EQ(mServer.GetPlayerRateLevel(1), 7);
}

} // namespace
