// Following an object: the re-route decisions, a unit catching a target that moves, the ends of
// the task, the limit on route searches to a target on low ground, and the saved record.

#include "ai/MoveToObject.h"
#include "tests/ai/ControllerTestSupport.h"

#include <cstring>

namespace {

// Checks how a walk to an object picks its route, ends and is saved. Some tests run a whole unit
// through its controller, while others call a task's Update directly to see its status or count
// its searches. The fixture's ground counts route searches, and the pure decision about routing
// anew is tested apart from both.
class MoveToObjectTest : public ControllerTest {
protected:
    MoveToObjectTest() { SetWorldGround(&mCounting); }
    // The obstacle height is set through a static call and outlasts the test, so it is put back to
    // 0 here; otherwise later tests would also find their targets on low ground.
    ~MoveToObjectTest() override { MoveToObject::SetObstacleHeightValue(0.0f); }

    CountingPlane mCounting;
};

TEST_F(MoveToObjectTest, RerouteDecisionTable) {
    using R = MoveToObject::Reroute;
    // Both distances are squared: 10000 is 100, 40000 is 200, 160000 is 400 and 1960000 is 1400.
    // The rows sit on either side of each limit, so 1960000 still counts as mid range while
    // 1960001 is far. Low ground asks for a route even when nothing has moved.
    const struct {
        const char* what;
        float moved, apart;
        bool low;
        R decision;
    } cases[] = {
        {"low target, unmoved", 0.0f, 0.0f, true, R::kRouteWithPath},
        {"hardly moved", 0.99f, 100.0f, false, R::kKeepRoute},
        {"far, moved less than 400", 159999.0f, 1960001.0f, false, R::kKeepRoute},
        {"far, moved 400", 160000.0f, 1960001.0f, false, R::kRouteWithPath},
        {"at 1400, moved 100 and more", 10001.0f, 1960000.0f, false, R::kRouteWithPath},
        {"mid, moved 100", 10000.0f, 40000.0f, false, R::kKeepRoute},
        {"mid, moved more than 100", 10001.0f, 40000.0f, false, R::kRouteWithPath},
        {"near, moved a little", 1.0f, 39999.0f, false, R::kDriveStraight},
        {"near, moved 400", 160000.0f, 39999.0f, false, R::kRouteWithPath},
    };
    for (const auto& c : cases)
        EXPECT_EQ(MoveToObject::DecideReroute(c.moved, c.apart, c.low), c.decision) << c.what;
}

TEST_F(MoveToObjectTest, AUnitCatchesATargetThatMoves) {
    Creature* unit = AddCreature(1, 1, {100, 100, 0});
    VObject* target = AddThing(2, 1, {400, 100, 0}, 0);
    auto task = std::make_unique<MoveToObject>(unit->s.mId, target->s.mId);
    task->SetArrivalDistance(20.0f);
    ControllerOf(*unit).QueueTask(std::move(task));
    Run(1.0f);
    // The target jumps 500, which is past the 400 that calls for a new route even at the farthest
    // range.
    target->SetPosition({400, 600, 0}); // far enough to route anew
    ASSERT_TRUE(RunUntilIdle(*unit, 15.0f));
    EXPECT_LE(FlatDistance(unit->s.mPosition, target->s.mPosition), 20.5f);
    EXPECT_FALSE(unit->mDriveToActive) << "it stops on arrival";
}

TEST_F(MoveToObjectTest, EndsAtOnceWhenArrivedOrWhenTheTargetIsGone) {
    Creature* unit = AddCreature(1, 1, {100, 100, 0});
    AddThing(2, 1, {105, 100, 0}, 0);
    // The target 5 away lies within the distance of 10, and id 99 was never added. Both must end
    // in the first update, before any walk is made.
    const struct {
        const char* what;
        int32_t target;
        int status;
    } cases[] = {{"within the distance", 2, Task::kDone}, {"gone", 99, Task::kFailed}};
    for (const auto& c : cases) {
        MoveToObject task(unit->s.mId, c.target);
        task.SetArrivalDistance(10.0f);
        EXPECT_EQ(task.Update(), c.status) << c.what;
        EXPECT_EQ(task.GetSubTask(), nullptr) << c.what;
    }
    MoveToObject aborted(unit->s.mId, 2);
    aborted.Abort();
    EXPECT_EQ(aborted.Update(), Task::kAborted);
}

TEST_F(MoveToObjectTest, ATargetOnLowGroundIsRoutedToAtMostTwiceASecond) {
    MoveToObject::SetObstacleHeightValue(100.0f); // ground below 50 is low
    Creature* unit = AddCreature(1, 1, {100, 100, 0});
    AddThing(2, 1, {1100, 100, 0}, 0);
    MoveToObject task(unit->s.mId, 2);
    // This task is never queued, so it is given its controller by hand.
    task.SetOwner(&ControllerOf(*unit));
    for (int i = 0; i < 40; ++i) { // two seconds
        // The clock is moved by hand and the unit itself never runs, so nothing changes its
        // distance to the target. Searches at 50, 550, 1050 and 1550 ms make the four expected;
        // without the limit there could be one at each of the 40 updates.
        sNow += 50;
        task.Update();
    }
    EXPECT_GE(mCounting.mSearches, 4);
    EXPECT_LE(mCounting.mSearches, 5) << "first route, then one each half second";
}

TEST_F(MoveToObjectTest, RecordRoundTripsAndAWrongWalkIsRefused) {
    Creature* unit = AddCreature(1, 1, {100, 100, 0});
    AddThing(2, 1, {400, 100, 0}, 0);
    auto write = [](const Task& task) {
        Buffer buffer(uint16_t(4096));
        task.Save(buffer);
        return std::string(reinterpret_cast<const char*>(buffer.GetData()), buffer.GetOffset());
    };
    // The record is tried both without a walk inside it and with one, since the nested task is
    // written only when it exists.
    for (bool walking : {false, true}) {
        MoveToObject task(unit->s.mId, 2);
        task.SetArrivalDistance(12.5f);
        if (walking)
            task.Update(); // makes its walk
        ASSERT_EQ(task.GetSubTask() != nullptr, walking);
        std::string record = write(task);
        Buffer in(reinterpret_cast<uint8_t*>(record.data()), record.size());
        std::unique_ptr<Task> copy = Task::Create(in);
        ASSERT_NE(copy, nullptr) << walking;
        EXPECT_EQ(write(*copy), record) << walking;
        // Nothing may be left over, or whatever is read after this task would start at the wrong
        // byte.
        EXPECT_EQ(in.GetRemaining(), 0u) << walking;
    }
    // The walk slot holding a task that is no walk.
    MoveToObject outer(unit->s.mId, 2);
    Buffer buffer(uint16_t(4096));
    // Only the base part is saved here; the target id, the arrival distance and the mark that a
    // walk follows are then written by hand, so that a task of the wrong kind can be put in the
    // walk's place.
    outer.Task::Save(buffer);
    buffer.WriteU32(2), buffer.WriteF32(1.0f), buffer.WriteU8(1);
    MoveToObject inner(unit->s.mId, 2);
    inner.Save(buffer);
    std::string bad(reinterpret_cast<const char*>(buffer.GetData()), buffer.GetOffset());
    Buffer in(reinterpret_cast<uint8_t*>(bad.data()), bad.size());
    WorldLogCapture log;
    EXPECT_EQ(Task::Create(in), nullptr);
    EXPECT_TRUE(log.Contains("where type 17 belongs")) << log.GetText();
}

} // namespace
