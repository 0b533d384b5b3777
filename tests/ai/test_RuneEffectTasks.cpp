// The tasks rune effects put a unit under: their timing, the orders refused while they run,
// the traitor's messages, the flight from a terrifier and their saved records.

#include "ai/AttackObject.h"
#include "ai/RuneEffectTasks.h"
#include "foundation/Random.h"
#include "tests/ai/ControllerTestSupport.h"

#include <algorithm>
#include <set>

namespace {

class RuneEffectTaskTest : public ControllerTest {
protected:
    // The order given the unit, and one think later its task in front.
    Task* Give(Creature& unit, int32_t kind, int32_t target = 0) {
        auto order = MakeOrder(uint32_t(kind), unit.s.mPosition);
        order->mTargetId = target;
        // The order replaces what the unit was doing. The task returned below belongs to the
        // controller and may be null, and the pointer must not be used once the task has ended.
        ControllerOf(unit).SetOrder(std::move(order));
        Step();
        return ControllerOf(unit).GetCurrentTask();
    }
    int TypeOfFront(Creature& unit) {
        const Task* task = ControllerOf(unit).GetCurrentTask();
        // With no task the result is -1, so callers can compare it with a type without checking
        // for null first.
        return task ? task->GetType() : -1;
    }
    // The broadcasts whose first byte is the id.
    std::vector<std::string> Sent(uint8_t id) const {
        std::vector<std::string> found;
        for (const std::string& message : mServer.mMessages)
            if (!message.empty() && uint8_t(message[0]) == id)
                found.push_back(message);
        return found;
    }
    static std::string StateMessage(uint8_t id, uint8_t state, int32_t unit) {
        // One byte for the id, one for the state and four for the unit make 6. It is written with
        // the same Buffer class the records use, so no byte order is spelled out here.
        Buffer buffer(6);
        buffer.WriteU8(id);
        buffer.WriteU8(state);
        buffer.WriteU32(uint32_t(unit));
        return std::string(reinterpret_cast<const char*>(buffer.GetData()), buffer.GetOffset());
    }
    static std::unique_ptr<Task> RoundTrip(const Task& task) {
        Buffer buffer(uint16_t(1024));
        task.Save(buffer);
        // Saving leaves the buffer's position behind the record; without going back to the start,
        // the load would read from its end.
        buffer.Rewind();
        return Task::Create(buffer);
    }
};

TEST_F(RuneEffectTaskTest, EachEffectRunsItsTimeRefusingOrdersThenTheOldTaskResumes) {
    const struct {
        int32_t kind;
        int type;
        float seconds; // how long the unit stays under it
    } cases[] = {
        {order_kind::kFrozen, Task::kFrozen, 20.0f},
        {order_kind::kDistracted, Task::kDistracted, 30.0f},
        {order_kind::kTraitor, Task::kTraitor, 30.0f},
    };
    int32_t id = 1;
    for (const auto& c : cases) {
        Creature* unit = AddCreature(id, 1, Vector3(float(id) * 400.0f, 0.0f, 0.0f));
        ++id;
        SlaveCreatureAI& ai = ControllerOf(*unit);
        // A walk of 5000 is too long to finish under these effects, so it must still be there to
        // resume.
        ai.QueueTask(std::make_unique<MoveToPosition>(
            unit->s.mId, unit->s.mPosition + Vector3(0.0f, 5000.0f, 0.0f), true));
        Step();
        // The serial names this very task: a new walk of the same type to the same place would
        // have another one.
        const uint32_t walkSerial = ai.GetCurrentTask()->GetSerial();
        auto order = MakeOrder(uint32_t(c.kind));
        ai.PostOrder(std::move(order));
        Step();
        ASSERT_EQ(TypeOfFront(*unit), c.type) << c.kind;
        EXPECT_FALSE(ai.IsEnabled()) << c.kind;
        ai.QueueOrder(MakeOrder(order_kind::kMove, {5, 5, 0}));
        EXPECT_EQ(ai.GetOrderCount(), 0u) << c.kind << ": orders are refused";
        // The effect must end within a one-second window around its time: for 20 seconds, still
        // running at 19.5 and over at 20.5.
        Run(c.seconds - 0.5f);
        EXPECT_EQ(TypeOfFront(*unit), c.type) << c.kind << " still runs";
        Run(1.0f);
        EXPECT_TRUE(ai.IsEnabled()) << c.kind;
        ASSERT_NE(ai.GetCurrentTask(), nullptr) << c.kind;
        EXPECT_EQ(ai.GetCurrentTask()->GetSerial(), walkSerial) << c.kind << ": the walk resumes";
    }
}

TEST_F(RuneEffectTaskTest, AnEndlessFreezeNeverEndsByItself) {
    Creature* unit = AddCreature(1, 1, Vector3(0, 0, 0));
    // The largest 32-bit duration stands for no end. Two minutes is four times the longest effect
    // in the test above, and the coarse step of 0.5 s keeps the run short.
    ControllerOf(*unit).PushTaskFront(std::make_unique<Frozen>(1, 0xFFFFFFFFu));
    Run(120.0f, 0.5f);
    EXPECT_EQ(TypeOfFront(*unit), Task::kFrozen);
}

TEST_F(RuneEffectTaskTest, ADistractedUnitWandersToANewPointEveryTwoSecondsFiveToTenRadiiAway) {
    sNow = 100000; // a game well under way
    // A fixed seed makes the wander points the same in each run.
    Random::Seed(19);
    Creature* unit = AddCreature(1, 1, Vector3(0, 0, 0));
    auto* task = static_cast<Distracted*>(Give(*unit, order_kind::kDistracted));
    ASSERT_EQ(task->GetType(), Task::kDistracted);
    std::vector<Vector3> goals;
    // Starts far away from the area, so the first goal counts as new.
    Vector3 last(1e9f, 0, 0);
    for (int step = 0; step < 20 * 10; ++step) { // ten seconds
        Step();
        // The unit moves before its controller runs: after the tick it stands where it chose.
        const Vector3 from = unit->s.mPosition;
        Vector3 goal;
        // A goal is counted once, when it differs from the last one counted. One within 1 of the
        // unit is passed over, since it is no walk to a new point.
        if (task->GetMove() && task->GetMove()->GetTargetPosition(goal) &&
            DistanceSquared(goal, last) > 1e-6f && DistanceSquared(goal, from) > 1.0f) {
            const float radii = FlatDistance(goal, from) / unit->GetCollisionRadius();
            // For a radius of 5 the goals lie 25 to 50 away; the extra 0.01 on both sides allows
            // for rounding.
            EXPECT_GE(radii, 4.99f);
            EXPECT_LE(radii, 10.01f);
            goals.push_back(goal);
            last = goal;
        }
    }
    // One when it starts and one every two seconds after.
    EXPECT_GE(goals.size(), 5u);
    // Goals at 0, 2, 4, 6 and 8 seconds make five. The one due at 10 falls on the edge of the run
    // and may or may not be seen.
    EXPECT_LE(goals.size(), 6u);
}

TEST_F(RuneEffectTaskTest, AHostTraitorAnnouncesItselfOnceAndAttacksItsFriendsForWhatIsLeft) {
    for (bool networked : {false, true}) {
        // The messages of the first pass would otherwise be counted in the second.
        mServer.mMessages.clear();
        mServer.mNetworked = networked;
        // The ids also set the places, 1000 and 2000 along x, so the pairs of the two passes stand
        // far apart.
        const int32_t base = networked ? 10 : 20;
        Creature* traitor = AddCreature(base, 1, Vector3(float(base) * 100.0f, 0, 0));
        // Belongs to the same player and stands 30 away: a unit that just the treachery can turn
        // into a target.
        AddCreature(base + 1, 1, Vector3(float(base) * 100.0f + 30.0f, 0, 0));
        SlaveCreatureAI& ai = ControllerOf(*traitor);
        Step(); // the first think sees the friend
        Give(*traitor, order_kind::kTraitor);
        Run(5.0f);
        EXPECT_EQ(traitor->sv.mIsTraitor, 1);
        // The friend is attacked, for no longer than the treachery has left.
        const auto& tasks = ai.GetTasks();
        // Looks through the whole list, as the attack need not be at a fixed place in it.
        auto attack = std::find_if(tasks.begin(), tasks.end(), [](const auto& task) {
            return task->GetType() == Task::kAttackObject;
        });
        ASSERT_NE(attack, tasks.end()) << networked;
        EXPECT_EQ(static_cast<AttackObject&>(**attack).GetTargetId(), base + 1);
        // Makes more than 35 seconds in all, past the 30 the treachery lasts, so both the task and
        // the flag must be gone.
        Run(30.0f);
        EXPECT_NE(TypeOfFront(*traitor), Task::kTraitor);
        EXPECT_EQ(traitor->sv.mIsTraitor, 0);
        EXPECT_TRUE(ai.IsEnabled());
        // The flag on the unit changes in both passes, but the start and end messages are sent
        // just in a networked game, one of each and in that order.
        const std::vector<std::string> expected =
            networked
                ? std::vector<std::string>{StateMessage('l', 1, base), StateMessage('l', 0, base)}
                : std::vector<std::string>{};
        EXPECT_EQ(Sent('l'), expected) << networked;
    }
}

TEST_F(RuneEffectTaskTest, ALoadedTraitorAnnouncesAgainAndKeepsItsSavedDuration) {
    mServer.mNetworked = true;
    Creature* unit = AddCreature(1, 1, Vector3(0, 0, 0));
    // Differs from the 30000 used for a traitor elsewhere here, so a load that fell back to that
    // duration would be noticed.
    Traitor original(1, 12345);
    auto loaded = RoundTrip(original);
    ASSERT_NE(loaded, nullptr);
    ASSERT_EQ(loaded->GetType(), Task::kTraitor);
    EXPECT_EQ(static_cast<Traitor&>(*loaded).GetLife().duration, 12345u);
    ControllerOf(*unit).PushTaskFront(std::move(loaded));
    Step();
    EXPECT_EQ(Sent('l'), std::vector<std::string>{StateMessage('l', 1, 1)});
    // The time counts from the tick in which the loaded task starts, so it has its whole saved
    // duration ahead of it.
    EXPECT_EQ(static_cast<Traitor*>(ControllerOf(*unit).GetCurrentTask())->GetLife().start, sNow);
}

TEST_F(RuneEffectTaskTest, ATerrifiedUnitFleesRarelyReplanningAndStopsWhenItsTerrifierDies) {
    Creature* scary = AddCreature(1, 2, Vector3(0, 0, 0));
    // Stands at x = 40 with the terrifier at 0, so fleeing must carry it to a larger x.
    Creature* unit = AddCreature(2, 1, Vector3(40, 0, 0));
    Give(*unit, order_kind::kTerrified, scary->s.mId);
    ASSERT_EQ(TypeOfFront(*unit), Task::kTerrified);
    // Set by hand, because the order was given directly here; the end of the test then shows that
    // the flag is cleared with the task.
    unit->sv.mIsTerrified = 1;
    // The count is shared by all terrified tasks, so the difference is compared and not the total.
    const uint64_t plansBefore = Terrified::GetPlanCount();
    Run(1.0f);
    EXPECT_GT(unit->s.mPosition.x, 60.0f) << "it runs away from the terrifier";
    // One second leaves room for plans at 0, 0.5 and 1.0, which makes three.
    EXPECT_LE(Terrified::GetPlanCount() - plansBefore, 3u) << "at most one plan each 0.5 s";
    ASSERT_EQ(TypeOfFront(*unit), Task::kTerrified);
    // The terrifier is removed and the object list updated before the next step, so the task finds
    // it gone when it runs.
    mServer.RemoveObject(2, scary->s.mId);
    mObjects.Update(0.0f);
    Step();
    EXPECT_NE(TypeOfFront(*unit), Task::kTerrified);
    EXPECT_FALSE(unit->IsTerrified());
    EXPECT_TRUE(ControllerOf(*unit).IsEnabled());
}

TEST_F(RuneEffectTaskTest, ATerrifyingCreatureScaresTheCreaturesAroundIt) {
    Creature* scary = AddCreature(1, 2, Vector3(0, 0, 0));
    // Its own side is scared as well (and does not chase the ones that flee).
    Creature* near = AddCreature(2, 2, Vector3(60, 0, 0));
    // At 900 it is beyond the reach of the terror, while the one at 60 is well within it.
    Creature* far = AddCreature(3, 2, Vector3(900, 0, 0));
    // One step first, so the creatures have had a think before the effect is ordered.
    Step();
    // The result is left unused: this task ends in the tick that starts it, so a pointer to it
    // would not be good afterwards.
    Give(*scary, order_kind::kTerrify);
    Step();
    EXPECT_NE(TypeOfFront(*scary), Task::kTerrify) << "retired in the tick that starts it";
    // Rounded because a few ticks have already been taken off the 30 seconds.
    EXPECT_FLOAT_EQ(std::round(scary->GetTerrifyTimer()), 30.0f);
    Run(0.2f); // the scared one takes its order at once
    EXPECT_TRUE(near->IsTerrified());
    EXPECT_EQ(TypeOfFront(*near), Task::kTerrified);
    EXPECT_FALSE(far->IsTerrified());
    // Out of its terrifier's sight it calms down.
    Run(5.0f);
    EXPECT_GT(FlatDistance(near->s.mPosition, scary->s.mPosition), 200.0f);
    EXPECT_FALSE(near->IsTerrified());
    Run(30.0f, 0.5f);
    // More than 35 seconds have gone by, so an exact 0 shows that the timer stops there and does
    // not go below it.
    EXPECT_EQ(scary->GetTerrifyTimer(), 0.0f);
}

TEST_F(RuneEffectTaskTest, EveryKindRoundTripsThroughItsRecord) {
    AddCreature(1, 1, Vector3(0, 0, 0));
    std::vector<std::unique_ptr<Task>> tasks;
    tasks.push_back(std::make_unique<Distracted>(1, 30000));
    tasks.push_back(std::make_unique<Frozen>(1, 20000));
    tasks.push_back(std::make_unique<Traitor>(1, 30000));
    tasks.push_back(std::make_unique<Terrified>(1, 7));
    tasks.push_back(std::make_unique<Terrify>(1));
    for (const auto& task : tasks) {
        // Compares the bytes of the task with those of its loaded copy, which covers each saved
        // field without naming it. A field that is saved but not restored shows up when its value
        // differs from the default.
        Buffer first(uint16_t(1024)), second(uint16_t(1024));
        task->Save(first);
        auto loaded = RoundTrip(*task);
        ASSERT_NE(loaded, nullptr) << task->GetName();
        loaded->Save(second);
        EXPECT_EQ(first.GetOffset(), second.GetOffset()) << task->GetName();
        EXPECT_EQ(std::string(reinterpret_cast<const char*>(first.GetData()), first.GetOffset()),
                  std::string(reinterpret_cast<const char*>(second.GetData()), second.GetOffset()))
            << task->GetName();
        // Every record cut short is refused, never read past.
        for (std::size_t cut = 2; cut < first.GetOffset(); ++cut) {
            // The buffer is just as large as the shortened record, so nothing behind the cut could
            // be read as if it belonged to it.
            Buffer shorter{uint16_t(cut)};
            shorter.Write(uint16_t(cut), first.GetData());
            shorter.Rewind();
            EXPECT_EQ(Task::Create(shorter), nullptr) << task->GetName() << " cut at " << cut;
        }
    }
}

} // namespace
