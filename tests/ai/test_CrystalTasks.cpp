// Crystal collection: the walk and the pick-up, the credit at the trigger (once per crystal), the
// nearest-crystal order, a target that is no crystal, and a collection saved mid-way.

#include "tests/ai/EngineerTaskSupport.h"

#include <gtest/gtest.h>

namespace {

class CrystalTaskTest : public EngineerTaskTest {
protected:
    void SetUp() override { mEngineer = AddEngineer(1, 1, Vector3::Zero()); }
    // Sends the order through the controller, so the task is made as in play. A crystal id of 0
    // names no target and asks for the nearest crystal instead.
    void OrderCollect(int32_t crystal, const Vector3& at = Vector3::Zero()) {
        auto order = MakeOrder(order_kind::kCollectCrystal, at);
        order->mTargetId = crystal;
        ControllerOf(*mEngineer).SetOrder(std::move(order));
    }
    Creature* mEngineer = nullptr;
};

TEST_F(CrystalTaskTest, AnEngineerWalksToTheCrystalAndItsPlayerIsPaidAtThePickupsTrigger) {
    AddCrystal(20, Vector3(300, 40, 0), 50, 1);
    OrderCollect(20);
    bool pickingUp = false;
    // Steps one at a time to stop right where the pick-up animation begins, before its trigger.
    // The limit of 400 lets a walk that never arrives fail at the assertion below instead of
    // looping forever.
    for (int i = 0; i < 400 && !pickingUp; ++i) {
        Step();
        pickingUp = mEngineer->mAnimation == PickupObject::kPickupAnimation;
    }
    ASSERT_TRUE(pickingUp);
    EXPECT_LE(FlatDistance(mEngineer->s.mPosition, Vector3(300, 40, 0)), 5.0f + 12.5f + 1.0f)
        << "it stops within its radius and 1.25 of the crystal's";
    EXPECT_TRUE(mAccounts.mCredits.empty()) << "nothing before the trigger";
    EXPECT_TRUE(RunUntilIdle(*mEngineer, 3.0f));
    ASSERT_EQ(mAccounts.mCredits.size(), 1u);
    EXPECT_EQ(mAccounts.mCredits[0].player, 1);
    EXPECT_FLOAT_EQ(mAccounts.mCredits[0].amount, 50.0f);
    EXPECT_EQ(mAccounts.mCredits[0].kind, 1);
    EXPECT_EQ(mSound.mPlayed.back(), "aaaeat.wav");
    // The crystal is looked up only after an update of the objects, which is when a thing marked
    // for removal leaves the list.
    mObjects.Update(0.0f);
    EXPECT_EQ(mObjects.Find(20), nullptr) << "the crystal is gone";
}

TEST_F(CrystalTaskTest, TwoUnitsTakingOneCrystalInOneFrameAreCreditedOnce) {
    AddCrystal(20, Vector3(10, 0, 0), 50, 1);
    Creature* other = AddEngineer(2, 1, Vector3(20, 0, 0));
    PickupObject first(1, 20), second(2, 20);
    const AnimationTrigger trigger(PickupObject::kPickupAnimation, 1);
    // Both triggers are handled with no update of the objects in between, so the second pick-up
    // must find out for itself that the crystal has already been taken.
    first.HandleEvent(trigger);
    second.HandleEvent(trigger);
    EXPECT_EQ(mAccounts.mCredits.size(), 1u);
    EXPECT_TRUE(first.IsDone());
    EXPECT_TRUE(second.IsDone()) << "the second pick-up ends without anima";
    (void)other;
}

TEST_F(CrystalTaskTest, APickupOfAnInactiveCrystalYieldsNothingAndEnds) {
    AnimaCrystal* crystal = AddCrystal(20, Vector3(10, 0, 0), 50, 1);
    crystal->s.mbActive = 0;
    PickupObject pickup(1, 20);
    pickup.Start();
    // The pick-up was started by hand and is in no controller's list, so the test also hands it
    // the trigger and the end of the animation itself, in the order the animation would give them.
    Run(2.0f); // the pick-up plays through its trigger and ends
    pickup.HandleEvent(AnimationTrigger(PickupObject::kPickupAnimation, 1));
    pickup.HandleEvent(AnimationFinished(PickupObject::kPickupAnimation));
    EXPECT_EQ(pickup.Update(), Task::kDone);
    EXPECT_TRUE(mAccounts.mCredits.empty());
}

TEST_F(CrystalTaskTest, AnOtherTriggerOrAnEarlyEndPlaysThePickupAgain) {
    AddCrystal(20, Vector3(10, 0, 0), 50, 1);
    PickupObject pickup(1, 20);
    pickup.Start();
    pickup.HandleEvent(AnimationTrigger(2, 1)); // an attack's blow is no pick-up
    // The animation ends with no pick-up trigger seen, so the task must go on running; the right
    // trigger followed by a second end then finishes it with a single credit.
    pickup.HandleEvent(AnimationFinished(PickupObject::kPickupAnimation));
    EXPECT_EQ(pickup.Update(), Task::kRunning) << "not taken yet: once more";
    EXPECT_TRUE(mAccounts.mCredits.empty());
    pickup.HandleEvent(AnimationTrigger(PickupObject::kPickupAnimation, 1));
    pickup.HandleEvent(AnimationFinished(PickupObject::kPickupAnimation));
    EXPECT_EQ(pickup.Update(), Task::kDone);
    EXPECT_EQ(mAccounts.mCredits.size(), 1u);
}

TEST_F(CrystalTaskTest, ACollectOrderOnWhatIsNoCrystalFailsAtItsFirstStep) {
    AddThing(30, 0, Vector3(50, 0, 0), type_bits::kScenery);
    CollectCrystal task(1, 30);
    EXPECT_EQ(task.Update(), Task::kFailed);
    // An id of 0 given straight to the task, without the nearest form, is no crystal either and
    // fails in the same way.
    CollectCrystal none(1, 0);
    EXPECT_EQ(none.Update(), Task::kFailed);
}

TEST_F(CrystalTaskTest, TheNearestFormTakesTheNearestCrystalWithinTwoHundred) {
    AddCrystal(20, Vector3(150, 0, 0), 10);
    AddCrystal(21, Vector3(0, 100, 0), 20);
    AddCrystal(22, Vector3(0, -250, 0), 30);
    // From the engineer at the origin the crystals are 150, 100 and 250 away. The last is out of
    // range and the second is nearest, so the one credit has to be 20.
    OrderCollect(0);
    ASSERT_TRUE(RunUntilIdle(*mEngineer, 20.0f));
    ASSERT_EQ(mAccounts.mCredits.size(), 1u);
    EXPECT_FLOAT_EQ(mAccounts.mCredits[0].amount, 20.0f);
    mObjects.Update(0.0f);
    // The taken crystal must be gone from the objects and from the collision detector before the
    // searches below. From (0, 300) the other two are about 335 and 550 away, both beyond 200.
    mObjects.GetCollisionDetector().Rebuild();
    EXPECT_EQ(CollectCrystal::FindNearestCrystal(Vector3(0, 300, 0), 200.0f), 0);
    EXPECT_EQ(CollectCrystal::Nearest(1)->GetQueue().size(), 2u) << "20 is 150 away from (0, 100)";
}

TEST_F(CrystalTaskTest, ACollectionSavedOnTheWayLoadsIntoTheSameCollection) {
    AddCrystal(20, Vector3(300, 0, 0), 40);
    OrderCollect(20);
    // One second is short enough to leave the engineer on its way over the 300, so the task is
    // saved during the walk and not during the pick-up.
    Run(1.0f);
    const CollectCrystal* task = Current<CollectCrystal>(*mEngineer);
    ASSERT_NE(task, nullptr);
    ExpectRecordRoundTrips(*task, 3);
    // A fatal assertion inside a helper leaves only the helper, so this wrapper is needed to stop
    // the test as well.
    ASSERT_NO_FATAL_FAILURE(ReplaceByLoadedCopy(*mEngineer, *task));
    ASSERT_TRUE(RunUntilIdle(*mEngineer, 20.0f));
    ASSERT_EQ(mAccounts.mCredits.size(), 1u);
    EXPECT_FLOAT_EQ(mAccounts.mCredits[0].amount, 40.0f);
}

TEST_F(CrystalTaskTest, AQueueCountTheRecordCannotHoldIsRefused) {
    CollectCrystal task(1, 0);
    std::string record = SavedRecord(task);
    ASSERT_GE(record.size(), 2u);
    // The task's queue is empty, so its count is the last thing in the record. Two bytes of 0xFF
    // claim 65535 queued tasks with no byte left to read them from, and Create must answer null.
    record[record.size() - 2] = char(0xFF); // the u16 count, little-endian
    record[record.size() - 1] = char(0xFF);
    WorldLogCapture log;
    Buffer buffer(reinterpret_cast<uint8_t*>(record.data()), record.size());
    EXPECT_EQ(Task::Create(buffer), nullptr);
    EXPECT_TRUE(log.Contains("cut short"));
}

} // namespace
