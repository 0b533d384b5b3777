/*
 * Checks that a player's anima, kept in three kinds, agrees between the stores of its buildings
 * and viewpoint and the totals in its record. Income and spending go through the server and move
 * both; a test that writes a store directly has to call RecalculatePlayerAnima before the record
 * follows. Income fills the viewpoint before the buildings, while spending drains the buildings
 * first. The last test follows a remote player's totals into a delayed network message.
 */
#include "ServerTestSupport.h"

namespace {

class AnimaTest : public ServerFixture {
protected:
    // Player 1 with its viewpoint and two buildings; the newest is first in the list.
    void SetUp() override {
        mOld = Add(10, 1, type_bits::kBuilding);
        mNew = Add(11, 1, type_bits::kBuilding);
        for (TestUnit* building : {mOld, mNew})
            for (float& capacity : building->mStore.mCapacity)
                capacity = 100.0f;
        mServer.AddPlayer(1, -1, "Host");
        mServer.SetUpPlayers(1);
        mView = ViewpointOf(1);
        ASSERT_NE(mView, nullptr);
        // The fill and spend tests count on mOld coming before mNew, so the list order is settled
        // here.
        ASSERT_EQ(ListOf(1), (std::vector<int32_t>{10, 11}));
    }
    float Anima(int kind) { return mServer.GetRecord(1)->mAnima[kind]; }

    TestUnit* mOld = nullptr;
    TestUnit* mNew = nullptr;
    TestViewpoint* mView = nullptr;
};

TEST_F(AnimaTest, CapacitiesComeFromBuildingsAndViewpoint) {
    float a = 0, b = 0, c = 0;
    mServer.GetPlayerAnimaCapacity(1, &a, &b, &c);
    // Two buildings of 100 each make 200, so the other 1000 is the viewpoint's.
    EXPECT_EQ(a, 1200.0f);
    EXPECT_EQ(c, 1200.0f);
    mServer.GetPlayerAnima(1, &a, nullptr, nullptr); // null outputs are skipped
    EXPECT_EQ(a, 0.0f);
}

TEST_F(AnimaTest, IncomeFillsTheViewpointFirstThenBuildingsInListOrder) {
    mView->mStore.mCapacity[0] = 30.0f;
    // The 180 splits into 30 for the viewpoint, capped by its lowered capacity, 100 for mOld and
    // the last 50 for mNew. All of it found room, so the record and the gathered figure both show
    // 180.
    mServer.IncreasePlayerAnima(1, 180.0f, 0);
    EXPECT_EQ(mView->mStore.mStored[0], 30.0f);
    EXPECT_EQ(mOld->mStore.mStored[0], 100.0f);
    EXPECT_EQ(mNew->mStore.mStored[0], 50.0f);
    EXPECT_EQ(Anima(0), 180.0f);
    EXPECT_EQ(mServer.GetRecord(1)->mStats.mAnimaGathered[0], 180.0f);
    EXPECT_GT(mEnvironment.mPanelRedraws, 0);
}

TEST_F(AnimaTest, UnfinishedBuildingsTakeNothingAndTheRestIsLost) {
    // With no room in the viewpoint and mOld half built, mNew is the only holder: it takes 100 of
    // the 500 and the other 400 vanish. The record follows what was stored, not what came in.
    mView->mStore.mCapacity[2] = 0.0f;
    mOld->mProgress = 0.5f;
    mServer.IncreasePlayerAnima(1, 500.0f, 2);
    EXPECT_EQ(mOld->mStore.mStored[2], 0.0f);
    EXPECT_EQ(mNew->mStore.mStored[2], 100.0f);
    EXPECT_EQ(Anima(2), 100.0f);
}

// Each income meets one of the two bars to counting: the first comes at clock 0, the second with
// the statistics closed. Both still reach a store, hence 20 in the record and 0 gathered.
TEST_F(AnimaTest, GatheredCountsOnlyWhileTheClockRunsAndStatsAreOpen) {
    mEnvironment.mGameClock = 0;
    mServer.IncreasePlayerAnima(1, 10.0f, 1);
    mEnvironment.mGameClock = 5;
    mServer.GetRecord(1)->mStatsClosed = 1;
    mServer.IncreasePlayerAnima(1, 10.0f, 1);
    EXPECT_EQ(Anima(1), 20.0f);
    EXPECT_EQ(mServer.GetRecord(1)->mStats.mAnimaGathered[1], 0.0f);
}

TEST_F(AnimaTest, BadIncomeIsIgnored) {
    for (auto [player, amount, kind] : {std::tuple{1, -5.0f, 0}, std::tuple{1, 5.0f, 3},
                                        std::tuple{1, 5.0f, -1}, std::tuple{8, 5.0f, 0}})
        mServer.IncreasePlayerAnima(player, amount, kind);
    EXPECT_EQ(Anima(0), 0.0f);
}

TEST(AnimaLoss, AnimaWithoutStoresIsLostAndNotGathered) {
    StepLog log;
    ObjectDatabase objects;
    SpyEnvironment environment(log);
    environment.mNoViewpoint = true;
    RealServer server(&objects, &environment);
    server.SetUpPlayers(1);
    server.IncreasePlayerAnima(1, 50.0f, 0);
    EXPECT_EQ(server.GetRecord(1)->mAnima[0], 0.0f);
    EXPECT_EQ(server.GetRecord(1)->mStats.mAnimaGathered[0], 0.0f);
    // Spending nothing needs a completed building or a viewpoint.
    EXPECT_FALSE(server.SpendPlayerAnima(1, 0.0f, 0.0f, 0.0f));
}

TEST_F(AnimaTest, SpendTakesFromBuildingsInListOrderThenTheViewpoint) {
    mOld->mStore.mStored[0] = 40.0f;
    mNew->mStore.mStored[0] = 40.0f;
    mView->mStore.mStored[0] = 40.0f;
    mServer.RecalculatePlayerAnima(1);
    EXPECT_EQ(Anima(0), 120.0f);
    // The 100 is made up of 40 from mOld, 40 from mNew and 20 from the viewpoint.
    EXPECT_TRUE(mServer.SpendPlayerAnima(1, 100.0f, 0.0f, 0.0f));
    EXPECT_EQ(mOld->mStore.mStored[0], 0.0f);
    EXPECT_EQ(mNew->mStore.mStored[0], 0.0f);
    EXPECT_EQ(mView->mStore.mStored[0], 20.0f);
    EXPECT_EQ(Anima(0), 20.0f);
    EXPECT_EQ(mServer.GetRecord(1)->mStats.mAnimaSpent[0], 100.0f);
    // A spend of nothing succeeds here because there are holders; AnimaLoss shows it refused when
    // there are none.
    EXPECT_TRUE(mServer.SpendPlayerAnima(1, 0.0f, 0.0f, 0.0f));
}

TEST_F(AnimaTest, RefusedSpendChangesNothing) {
    mOld->mStore.mStored[1] = 10.0f;
    mServer.RecalculatePlayerAnima(1);
    EXPECT_FALSE(mServer.SpendPlayerAnima(1, 0.0f, 11.0f, 0.0f)); // more than the record
    EXPECT_FALSE(mServer.SpendPlayerAnima(1, 0.0f, -1.0f, 0.0f));
    EXPECT_FALSE(mServer.SpendPlayerAnima(9, 0.0f, 0.0f, 0.0f));
    // The record says 10 but the store was emptied behind its back: the dry run refuses and
    // neither the record nor the stores move.
    mOld->mStore.mStored[1] = 4.0f;
    // No recalculation may come before this call: it would lower the record to 4, and the spend
    // would fail against the record without testing the stores.
    EXPECT_FALSE(mServer.SpendPlayerAnima(1, 0.0f, 10.0f, 0.0f));
    EXPECT_EQ(Anima(1), 10.0f);
    EXPECT_EQ(mOld->mStore.mStored[1], 4.0f);
    EXPECT_EQ(mServer.GetRecord(1)->mStats.mAnimaSpent[1], 0.0f);
}

TEST_F(AnimaTest, RecalculationCountsActiveBuildingsAndTheViewpoint) {
    mOld->mStore.mStored[2] = 7.0f;
    mNew->mStore.mStored[2] = 9.0f;
    mView->mStore.mStored[2] = 1.0f;
    mNew->s.mbActive = 0;
    // The inactive mNew drops out with both its 9 stored and its 100 capacity, which leaves 7 + 1
    // = 8 and 100 + 1000 = 1100.
    mServer.RecalculatePlayerAnima(1);
    EXPECT_EQ(Anima(2), 8.0f);
    EXPECT_EQ(mServer.GetRecord(1)->mAnimaCapacity[2], 1100.0f);
}

// Creatures listed among the buildings change neither sums nor order; a building that goes to
// another player takes its store out of the old player's.
TEST_F(AnimaTest, OnlyTheBuildingsStillListedHoldThePlayersAnima) {
    Add<TestUnit>(12, 1, type_bits::kCreature);
    mServer.ChangeObjectOwner(12, 1);
    ASSERT_EQ(ListOf(1), (std::vector<int32_t>{12, 10, 11}));
    mOld->mStore.mStored[0] = 30.0f;
    mNew->mStore.mStored[0] = 5.0f;
    mServer.ChangeObjectOwner(10, 2);
    mServer.RecalculatePlayerAnima(1);
    EXPECT_EQ(Anima(0), 5.0f);
    EXPECT_EQ(mServer.GetRecord(1)->mAnimaCapacity[0], 1100.0f);
    mView->mStore.mCapacity[0] = 0.0f;
    mServer.IncreasePlayerAnima(1, 500.0f, 0);
    EXPECT_EQ(mOld->mStore.mStored[0], 30.0f);
    EXPECT_EQ(mNew->mStore.mStored[0], 100.0f);
    // mNew held 5 and took 95 of the income, so the record stands at exactly 100 and can be spent
    // in full without touching the 30 that went with mOld.
    EXPECT_TRUE(mServer.SpendPlayerAnima(1, 100.0f, 0.0f, 0.0f));
    EXPECT_EQ(mOld->mStore.mStored[0], 30.0f);
}

TEST_F(AnimaTest, RemotePlayersGetOneCoalescedUpdateAfterASecond) {
    mEnvironment.mNetworked = true;
    ASSERT_TRUE(mServer.AddPlayer(2, 77, "Guest"));
    GameThing* guestView = mServer.SpawnForArmy(2, String("Spectre"), nullptr, false);
    ASSERT_NE(guestView, nullptr);
    // Player 2 was added after SetUpPlayers, so its viewpoint is linked by hand. It has no
    // buildings, which makes this the only store its income can go to.
    mServer.GetRecord(2)->mViewpointId = guestView->s.mId;
    mEnvironment.mTicks = 10000;
    mServer.IncreasePlayerAnima(2, 5.0f, 0);
    mEnvironment.mTicks = 10400;
    // This change falls 400 ticks into the wait and does not restart it: the message leaves at
    // 11000, 1000 after the first change, and carries both amounts. The repeated send then finds
    // nothing pending.
    mServer.IncreasePlayerAnima(2, 6.0f, 1);
    mServer.SendAnimaUpdates();
    EXPECT_TRUE(mEnvironment.mSent.empty());
    mEnvironment.mTicks = 11000;
    mServer.SendAnimaUpdates();
    mServer.SendAnimaUpdates();
    ASSERT_EQ(mEnvironment.mSent.size(), 1u);
    EXPECT_EQ(mEnvironment.mSent[0].first, 77);
    EXPECT_EQ(mEnvironment.mSent[0].second, Bytes().U8(85).F32(5.0f).F32(6.0f).F32(0.0f).str());
}

} // namespace
