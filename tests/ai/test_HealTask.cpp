// Healing: the amounts and their chunks, the cost per anima kind, the payment and the
// experience, what ends a heal, what is never healed, and a heal saved mid-way.

#include "tests/ai/EngineerTaskSupport.h"

#include <gtest/gtest.h>

namespace {

// Checks healing from the arithmetic up to whole orders. The first two tests call the static
// helpers ChunkToHeal and CostOf on plain numbers; the fixture's tests then give an engineer a
// heal, let time run, and read the hit points and the recorded payments. Healing and paying go
// together chunk by chunk, so an empty payment list is the sign that nothing was healed.
TEST(HealAmounts, SmallAmountsWaitForAChunkOfFourUnlessTheyFinishTheHealing) {
    struct Case {
        float rate;
        uint32_t elapsedMs;
        int32_t missing, healed;
    };
    // The amount is rate times seconds, cut to a whole number: 5 * 0.799 = 3.995 gives 3, under a
    // chunk, so 0, while 800 ms gives 4. It is capped at what is missing, 15 down to 10, and 2
    // points pass when just 2 are missing.
    for (const Case& c : {Case{5.0f, 500, 50, 0}, Case{5.0f, 799, 50, 0}, Case{5.0f, 800, 50, 4},
                          Case{5.0f, 3000, 50, 15}, Case{5.0f, 3000, 10, 10}, Case{5.0f, 400, 2, 2},
                          Case{5.0f, 100, 2, 0}, Case{0.0f, 9000, 10, 0}, Case{5.0f, 9000, 0, 0}})
        EXPECT_EQ(HealTask::ChunkToHeal(c.rate, c.elapsedMs, c.missing), c.healed)
            << c.rate << ' ' << c.elapsedMs << ' ' << c.missing;
}

TEST(HealAmounts, EachKindCostsHalfOfAHitPointsShareOfThePatientsCost) {
    struct Case {
        std::array<float, 3> required;
        int32_t total, amount;
        std::array<float, 3> cost;
    };
    // The cost is required / total * amount / 2, as in 30 / 300 * 20 / 2 = 1. A requirement as
    // small as 0.00005 must cost nothing at all, not a tiny sum.
    for (const Case& c :
         {Case{{40, 0, 0}, 100, 10, {2, 0, 0}}, Case{{30, 60, 90}, 300, 20, {1, 2, 3}},
          Case{{0.00005f, 20, 0}, 100, 10, {0, 1, 0}},
          Case{{40, 40, 40}, 0, 10, {0, 0, 0}}}) { // no hit points: no division
        const std::array<float, 3> cost = HealTask::CostOf(c.required, c.total, c.amount);
        for (std::size_t k = 0; k < 3; ++k)
            EXPECT_FLOAT_EQ(cost[k], c.cost[k]) << c.total << ' ' << k;
    }
}

// An engineer and a patient of the same player, 200 units apart, with 40 of 100 hit points missing
// and anima to spare; tests change what they need before the heal is ordered.
class HealTaskTest : public EngineerTaskTest {
protected:
    void SetUp() override {
        mEngineer = AddEngineer(1, 1, Vector3::Zero());
        mEngineer->p.mAiParam1 = 5.0f; // hit points a second
        mPatient = AddCreature(2, 1, Vector3(200, 0, 0));
        mPatient->p.mRequiredAnima[0] = 40.0f;
        mPatient->p.mRequiredAnima[1] = 20.0f;
        mPatient->vs.mTotalHitPoints = 100;
        mPatient->vs.mCurHitPoints = 60;
        mAccounts.mAnima[1] = {100.0f, 100.0f, 100.0f};
    }
    void OrderHeal(int32_t patient) {
        auto order = MakeOrder(order_kind::kHeal);
        order->mTargetId = patient;
        ControllerOf(*mEngineer).SetOrder(std::move(order));
    }
    Creature* mEngineer = nullptr;
    Creature* mPatient = nullptr;
};

TEST_F(HealTaskTest, AnEngineerHealsAHurtFighterInChunksAndItsPlayerPays) {
    const int32_t points = mEngineer->p.mExperiencePts;
    OrderHeal(2);
    ASSERT_TRUE(RunUntilIdle(*mEngineer, 30.0f));
    EXPECT_EQ(mPatient->vs.mCurHitPoints, 100);
    EXPECT_LE(FlatDistance(mEngineer->s.mPosition, mPatient->s.mPosition), 2.0f * 10.0f + 1.0f);
    float paid[3] = {};
    for (const auto& payment : mAccounts.mPayments) {
        EXPECT_EQ(payment.player, 1);
        for (std::size_t k = 0; k < 3; ++k)
            paid[k] += payment.costs[k];
        // A chunk of 4 costs 40 / 100 * 4 / 2 = 0.8 of the first kind. A finishing chunk under 4
        // would break this bound, so the 40 missing points must not leave such a remainder.
        EXPECT_GE(payment.costs[0], 40.0f / 100.0f * 4.0f * 0.5f - 1e-4f) << "chunks of 4 or more";
    }
    EXPECT_GT(mAccounts.mPayments.size(), 1u) << "paid as it heals";
    EXPECT_NEAR(paid[0], 40.0f / 100.0f * 40.0f * 0.5f, 1e-3f);
    EXPECT_NEAR(paid[1], 20.0f / 100.0f * 40.0f * 0.5f, 1e-3f);
    EXPECT_FLOAT_EQ(paid[2], 0.0f);
    EXPECT_EQ(mEngineer->p.mExperiencePts - points, 40) << "one point for each hit point healed";
}

TEST_F(HealTaskTest, APlayerWithoutAnimaKeepsItsHealerWaitingUnlessToldToStop) {
    mAccounts.mAnima[1] = {0.0f, 0.0f, 0.0f};
    OrderHeal(2);
    Run(10.0f);
    EXPECT_NE(Current<HealTask>(*mEngineer), nullptr);
    EXPECT_EQ(mPatient->vs.mCurHitPoints, 60);
    EXPECT_TRUE(mAccounts.mPayments.empty());

    // The waiting heal has to go first, or the new one would queue behind it. The third argument
    // makes the new one end when the player cannot pay.
    ControllerOf(*mEngineer).ClearTasks();
    ControllerOf(*mEngineer).QueueTask(std::make_unique<HealTask>(1, 2, true));
    EXPECT_TRUE(RunUntilIdle(*mEngineer, 5.0f)) << "stops when it cannot pay";
    EXPECT_EQ(mPatient->vs.mCurHitPoints, 60);
}

TEST_F(HealTaskTest, HealingAnUnhurtUnitEndsOnArrival) {
    mPatient->vs.mCurHitPoints = 100;
    OrderHeal(2);
    EXPECT_TRUE(RunUntilIdle(*mEngineer, 10.0f));
    EXPECT_TRUE(mAccounts.mPayments.empty());
}

TEST_F(HealTaskTest, ABuildingUnderConstructionIsNotHealed) {
    auto* building = new Building;
    building->s.mCollisionRadius = 20.0f;
    building->vs.mTotalHitPoints = 500;
    building->vs.mCurHitPoints = 1;
    building->mCost[0] = 100.0f;
    building->mBuildProgress = 0.2f;
    Add(building, 3, 1, Vector3(100, 0, 0));
    OrderHeal(3);
    EXPECT_TRUE(RunUntilIdle(*mEngineer, 5.0f));
    EXPECT_EQ(building->vs.mCurHitPoints, 1);
    EXPECT_TRUE(mAccounts.mPayments.empty());
}

TEST_F(HealTaskTest, APatientThatIsGoneOrTheHealerItselfEndsTheHeal) {
    // Patient 1 is the engineer itself; no object has the id 99.
    for (int32_t patient : {1, 99}) {
        OrderHeal(patient);
        EXPECT_TRUE(RunUntilIdle(*mEngineer, 3.0f)) << patient;
    }
    EXPECT_TRUE(mAccounts.mPayments.empty());
}

TEST_F(HealTaskTest, AHealSavedMidWayLoadsIntoTheSameHeal) {
    OrderHeal(2);
    Run(3.0f);
    const HealTask* task = Current<HealTask>(*mEngineer);
    ASSERT_NE(task, nullptr);
    ExpectRecordRoundTrips(*task, 3);
    // A fatal failure inside the helper would return only from the helper; the wrapper ends the
    // test as well.
    ASSERT_NO_FATAL_FAILURE(ReplaceByLoadedCopy(*mEngineer, *task));
    ASSERT_TRUE(RunUntilIdle(*mEngineer, 30.0f));
    EXPECT_EQ(mPatient->vs.mCurHitPoints, 100);
}

} // namespace
