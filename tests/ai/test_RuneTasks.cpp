// Fetching runes: the refusal of an order on what is no rune, the walk, the pick-up and the
// delivery into the hive, a player without a hive, a hive lost on the way, a rune taken first,
// a delivery dropped, and a fetch saved mid-way.

#include "tests/ai/EngineerTaskSupport.h"
#include "units/HiveBld.h"
#include "world/Rune.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace {

// Takes a worker through a fetch, from the order and the walk to the pick-up and the delivery, and
// checks the carrying from both ends: the carrier's id on the rune and the rune's id on the unit.
// The hive finder reads this pointer at each call, so a test can lose the hive midway by clearing
// it while the building stays in the world. Tests about the delivery step until the rune names its
// carrier and go on from there.
GameThing* gHive = nullptr;

class RuneTaskTest : public EngineerTaskTest {
protected:
    void SetUp() override {
        mEngineer = AddEngineer(1, 1, Vector3::Zero());
        mRune = new Rune;
        mRune->s.mCollisionRadius = 5.0f;
        Add(mRune, 40, 0, Vector3(200, 0, 0));
        mHive = new HiveBld;
        mHive->s.mCollisionRadius = 30.0f;
        Add(mHive, 50, 1, Vector3(0, 250, 0));
        gHive = mHive;
        SetHiveFinder([](int32_t player) { return player == 1 ? gHive : nullptr; });
    }
    // This only hands the order over. The fetch task does not exist until the next step, so
    // callers step or run the world before they look at it.
    void OrderFetch(int32_t rune, const Vector3& at) {
        auto order = MakeOrder(order_kind::kAcquireRune, at);
        order->mTargetId = rune;
        ControllerOf(*mEngineer).SetOrder(std::move(order));
    }
    Creature* mEngineer = nullptr;
    Rune* mRune = nullptr;
    HiveBld* mHive = nullptr;

    // Counts the exact sound entry, which is logged both for a pick-up and for a release,
    // whichever unit causes it.
    long RuneChimes() const {
        return std::count(mSound.mPlayed.begin(), mSound.mPlayed.end(), "runeacquire$50$1000");
    }
};

TEST_F(RuneTaskTest, AnOrderForWhatIsNoRuneIsRefusedWithItsReason) {
    AddThing(42, 0, Vector3(50, 0, 0), type_bits::kScenery);
    std::string error;
    // Object 42 exists, so the refusal is about its kind. The maker is called directly first; then
    // the same order goes through the controller, which logs the reason and is left without a
    // task.
    EXPECT_EQ(AcquireRuneTask::Make(1, Vector3(50, 0, 0), 42, error), nullptr);
    EXPECT_EQ(error, "AcquireRune():  42 is not a rune.  Aborting.");
    WorldLogCapture log;
    OrderFetch(42, Vector3(50, 0, 0));
    Step();
    EXPECT_FALSE(ControllerOf(*mEngineer).HasTasks());
    EXPECT_TRUE(log.Contains("AcquireRune():  42 is not a rune.  Aborting."));
}

TEST_F(RuneTaskTest, AWorkerFetchesTheRuneAndStoresItInTheHive) {
    OrderFetch(40, mRune->s.mPosition);
    // Without this step the controller would have no task yet and the loop below would end at
    // once.
    Step();
    bool carried = false;
    for (int i = 0; i < 600 && ControllerOf(*mEngineer).HasTasks(); ++i) {
        Step();
        // Latched, because the delivery clears the carrier again before the loop ends.
        carried = carried || mRune->mCarrierId == 1;
    }
    EXPECT_TRUE(carried);
    EXPECT_FALSE(ControllerOf(*mEngineer).HasTasks());
    EXPECT_EQ(mHive->CountStoredRunes(), 1);
    EXPECT_EQ(mHive->GetRuneSlot(0), 40u);
    EXPECT_EQ(mRune->mCarrierId, 0u);
    EXPECT_EQ(mEngineer->sv.mCarriedRune, 0u);
    // The limit is 39.5 between centres, 30 of it the hive's radius from SetUp, so the worker
    // delivers at the hive's edge.
    EXPECT_LE(FlatDistance(mEngineer->s.mPosition, mHive->s.mPosition), 30.0f + 7.5f + 2.0f);
    EXPECT_EQ(RuneChimes(), 2) << "the rune chimes when it is taken up and when it is let go";
}

TEST_F(RuneTaskTest, AWorkerWithoutAHiveKeepsTheRuneInItsHands) {
    // The hive is missing before the delivery begins, which leaves the rune in hand; losing it
    // during the delivery makes the worker drop the rune.
    gHive = nullptr;
    OrderFetch(40, mRune->s.mPosition);
    EXPECT_TRUE(RunUntilIdle(*mEngineer, 10.0f));
    EXPECT_EQ(mEngineer->sv.mCarriedRune, 40u);
    EXPECT_EQ(mRune->mCarrierId, 1u);
}

TEST_F(RuneTaskTest, AHiveLostOnTheWayMakesTheWorkerDropTheRune) {
    OrderFetch(40, mRune->s.mPosition);
    for (int i = 0; i < 400 && mRune->mCarrierId != 1; ++i)
        Step();
    // The loop also ends when its 400 steps run out, so the pick-up is confirmed before the test
    // relies on it.
    ASSERT_EQ(mRune->mCarrierId, 1u);
    gHive = nullptr;
    EXPECT_TRUE(RunUntilIdle(*mEngineer, 2.0f));
    EXPECT_EQ(mRune->mCarrierId, 0u);
    EXPECT_EQ(mEngineer->sv.mCarriedRune, 0u);
    // The building itself is still there, so an empty count shows that the rune was dropped and
    // not stored.
    EXPECT_EQ(mHive->CountStoredRunes(), 0);
}

TEST_F(RuneTaskTest, ARuneTakenByAnotherFirstFailsTheFetch) {
    Creature* other = AddEngineer(2, 1, Vector3(210, 0, 0));
    OrderFetch(40, mRune->s.mPosition);
    Step();
    // The first worker is already on its way when the second, standing beside the rune, takes it.
    ASSERT_TRUE(other->SetCarriedRune(mRune));
    EXPECT_TRUE(RunUntilIdle(*mEngineer, 10.0f));
    EXPECT_EQ(mRune->mCarrierId, 2u);
    EXPECT_EQ(mEngineer->sv.mCarriedRune, 0u);
    EXPECT_EQ(RuneChimes(), 1) << "a refused pick-up is silent";
}

TEST_F(RuneTaskTest, ADeliveryClearedAwayDropsTheRune) {
    OrderFetch(40, mRune->s.mPosition);
    for (int i = 0; i < 400 && mRune->mCarrierId != 1; ++i)
        Step();
    ASSERT_EQ(mRune->mCarrierId, 1u);
    Step();
    ControllerOf(*mEngineer).ClearTasks();
    // No step follows ClearTasks, so the drop happens while the tasks are being cleared.
    EXPECT_EQ(mRune->mCarrierId, 0u);
    EXPECT_EQ(mEngineer->sv.mCarriedRune, 0u);
}

TEST_F(RuneTaskTest, AFetchSavedOnTheWayHomeLoadsIntoTheSameDelivery) {
    OrderFetch(40, mRune->s.mPosition);
    for (int i = 0; i < 400 && mRune->mCarrierId != 1; ++i)
        Step();
    Run(0.5f);
    const auto* task = Current<AcquireRuneTask>(*mEngineer);
    ASSERT_NE(task, nullptr);
    // The fetch runs its stages from a queue of its own, and the one in front is the stage in
    // progress.
    ASSERT_EQ(task->GetQueue().front()->GetType(), Task::kDeliverRune);
    ExpectRecordRoundTrips(*task, 3);
    std::unique_ptr<Task> loaded = LoadedCopy(*task);
    ASSERT_NE(loaded, nullptr);
    // As a loaded game has it: the unit holds the rune, the loaded task delivers it.
    ControllerOf(*mEngineer).ClearTasks();
    // ClearTasks has just made the worker drop the rune, so it must be handed back before the
    // loaded delivery is queued. The old task pointer is not used past that call.
    ASSERT_TRUE(mEngineer->SetCarriedRune(mRune));
    ControllerOf(*mEngineer).QueueTask(std::move(loaded));
    EXPECT_TRUE(RunUntilIdle(*mEngineer, 15.0f));
    EXPECT_EQ(mHive->GetRuneSlot(0), 40u);
}

} // namespace
