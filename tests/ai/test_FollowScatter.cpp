// Follow and Scatter: their ends, which way a scatter runs and how far, and their records.

#include "ai/FollowTasks.h"
#include "tests/ai/ControllerTestSupport.h"

#include <string>

namespace {

// Cuts the buffer to the bytes written, so the unused rest never enters a comparison. The length
// is given explicitly because a record may hold zero bytes.
std::string RecordOf(const Task& task) {
    Buffer buffer(uint16_t(4096));
    task.Save(buffer);
    return std::string(reinterpret_cast<const char*>(buffer.GetData()), buffer.GetOffset());
}

// Takes the record by value because the buffer needs writable bytes; that copy lives until Create
// has returned. The caller owns the new task.
std::unique_ptr<Task> ReadBack(std::string record) {
    Buffer in(reinterpret_cast<uint8_t*>(record.data()), record.size());
    return Task::Create(in);
}

using FollowScatterTest = ControllerTest;

TEST_F(FollowScatterTest, FollowEndsOnTouchFailsWithoutTargetAndDrivesOtherwise) {
    Creature* unit = AddCreature(1, 1, {500, 500, 0});
    AddThing(2, 1, {504, 500, 0}, 0);
    AddThing(3, 1, {600, 500, 0}, 0);
    const struct {
        const char* what;
        int32_t target;
        int status;
        bool driving;
    } cases[] = {
        {"touching", 2, Task::kDone, false},
        {"gone", 99, Task::kFailed, false},
        {"away", 3, Task::kRunning, true},
    };
    for (const auto& c : cases) {
        // Clears the drive flag so that each row sees only what its own follow does.
        unit->StopDriving();
        Follow follow(unit->s.mId, c.target);
        EXPECT_EQ(follow.Update(), c.status) << c.what;
        EXPECT_EQ(unit->mDriveToActive != 0, c.driving) << c.what;
    }
    // Reads what the last row left behind, so the row that drives must stay last in the table.
    EXPECT_EQ(unit->mDriveToPosition, Vector3(600, 500, 0));

    // The updates above only started the drive. Here the controller runs a follow to its end, over
    // the 100 units from 500 to 600.
    ControllerOf(*unit).QueueTask(std::make_unique<Follow>(unit->s.mId, 3));
    ASSERT_TRUE(RunUntilIdle(*unit, 5.0f));
    EXPECT_LT(FlatDistance(unit->s.mPosition, Vector3(600, 500, 0)), 5.0f);

    Follow follow(unit->s.mId, 3);
    const std::string record = RecordOf(follow);
    // The four bytes beyond the base record are room for one 32-bit target id.
    EXPECT_EQ(record.size(), Task::kBaseRecordSize + 4);
    EXPECT_EQ(RecordOf(*ReadBack(record)), record);
}

TEST_F(FollowScatterTest, ScatterRunsFromTheNearestEnemyElseTheNearestCreatureElseAnywhere) {
    const struct {
        const char* what;
        bool enemy, friendly;
        // The way leads straight off from what is feared: the enemy stands 30 up the y axis, so
        // the run goes down it, although the friend at 20 is nearer.
        Vector3 way; // expected direction, or zero for any with x, y >= 0
    } cases[] = {
        {"an enemy beyond a friend", true, true, {0, -1, 0}},
        {"a friend only", false, true, {-1, 0, 0}},
        {"nothing but itself", false, false, {0, 0, 0}},
    };
    int32_t id = 1;
    for (const auto& c : cases) {
        // Spreads the cases out so that none sees another's creatures. The ids start at 1, 4 and
        // 6, so the units stand at x 300, 1200 and 1800, and the last has its nearest neighbour
        // 580 away.
        const Vector3 at(float(id) * 300.0f, 500.0f, 0.0f);
        Creature* unit = AddCreature(id++, 1, at);
        if (c.enemy)
            AddCreature(id++, 3, at + Vector3(0, 30, 0));
        if (c.friendly)
            AddCreature(id++, 1, at + Vector3(20, 0, 0));
        SlaveCreatureAI& ai = ControllerOf(*unit);
        // Queued before the first think scans, so that the unit is not idle and leaves the
        // enemy to the scatter instead of answering it by itself.
        ai.QueueTask(std::make_unique<Scatter>(unit->s.mId, ai.GetScatterDistance()));
        ai.Update(0.01f);
        // A second task would mean that the unit had answered the enemy by itself. The unchecked
        // cast below also relies on the scatter being the only one.
        ASSERT_EQ(ai.GetTasks().size(), 1u) << c.what;
        const auto& scatter = static_cast<const Scatter&>(*ai.GetCurrentTask());
        ASSERT_NE(scatter.GetSubTask(), nullptr) << c.what;
        Vector3 target;
        scatter.GetSubTask()->GetTargetPosition(target);
        // Measured from where the unit was placed, not from where the update may have moved it, so
        // the length is the full scatter distance.
        const Vector3 run = target - at;
        EXPECT_NEAR(run.Length(), 50.0f, 0.01f) << c.what;
        if (c.way.LengthSquared() > 0.0f) {
            EXPECT_NEAR(run.x, c.way.x * 50.0f, 0.01f) << c.what;
            EXPECT_NEAR(run.y, c.way.y * 50.0f, 0.01f) << c.what;
        } else {
            EXPECT_GE(run.x, 0.0f) << c.what;
            EXPECT_GE(run.y, 0.0f) << c.what;
        }
    }
}

TEST_F(FollowScatterTest, ScatterRecordsRoundTripAndALoadedOneRunsTheOrdersDistance) {
    Creature* unit = AddCreature(1, 1, {500, 500, 0});
    // Sets the distance expected below: ten times 8 is 80, which cannot be mistaken for the 33
    // given to the fresh scatter.
    unit->s.mCollisionRadius = 8.0f;
    SlaveCreatureAI& ai = ControllerOf(*unit);
    ai.Update(0.01f);

    Scatter fresh(unit->s.mId, 33.0f);
    const std::string before = RecordOf(fresh);
    EXPECT_EQ(before.size(), Task::kBaseRecordSize + 1) << "the distance is not kept";
    std::unique_ptr<Task> loaded = ReadBack(before);
    ASSERT_NE(loaded, nullptr);
    EXPECT_EQ(RecordOf(*loaded), before);
    ai.QueueTask(std::move(loaded));
    ai.Update(0.01f);
    // The task was moved into the controller, so it has to be fetched from there again.
    const auto& scatter = static_cast<const Scatter&>(*ai.GetCurrentTask());
    EXPECT_FLOAT_EQ(scatter.GetDistance(), 80.0f) << "ten radii, as the order gives";

    // This time the scatter is under way, so its record must also bring back the sub-task that
    // does the running.
    const std::string moving = RecordOf(scatter);
    std::unique_ptr<Task> copy = ReadBack(moving);
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(RecordOf(*copy), moving);
    ASSERT_NE(static_cast<const Scatter&>(*copy).GetSubTask(), nullptr);
}

} // namespace
