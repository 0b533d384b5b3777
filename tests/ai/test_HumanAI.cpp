// The humans' controller: what each think chooses — flight, the way out, a companion, a
// gathering target, the lord's home and its "MindLord" — and its saved record.

#include "ai/HumanAI.h"
#include "ai/MoveToObject.h"
#include "foundation/Random.h"
#include "tests/ai/ControllerTestSupport.h"

namespace {

// Puts a human or a lord into a small world, makes its controller think once and reads the choice
// off the front task. AddHuman names the unit and then makes its controller, Think forces a
// decision, and Front reduces the resulting task to a kind and a place that can be compared. Where
// a human should leave the game, the object list must be updated after the think before the unit
// is gone. The record test instead passes a controller through its saved bytes and back.
class HumanAITest : public ControllerTest {
protected:
    // The name goes in before the controller is made, since it decides between a lord and a plain
    // human. The place given here becomes the lord's home, so a test that needs a unit away from
    // home moves it afterwards.
    Creature* AddHuman(int32_t id, const Vector3& at, const char* name = "Human") {
        Creature* human = AddCreature(id, 5, at);
        human->mName = name;
        human->mAI = MakeController(*human);
        return human;
    }
    HumanAI& AiOf(Creature& human) { return *static_cast<HumanAI*>(human.mAI.get()); }
    // The front task's kind and where it leads (the target's id for a walk to an object).
    std::pair<int, Vector3> Front(Creature& human) {
        // An idle unit gives kind -1 and the zero vector, so a missing task shows up as a failed
        // comparison instead of a null dereference.
        const Task* task = AiOf(human).GetCurrentTask();
        if (!task)
            return {-1, Vector3::Zero()};
        Vector3 to = Vector3::Zero();
        if (task->GetType() == Task::kMoveToObject)
            to.x = float(static_cast<const MoveToObject*>(task)->GetTargetId());
        else
            task->GetTargetPosition(to);
        return {task->GetType(), to};
    }
    // Forcing the think spares the tests the wait between two thinks, and the tiny time step
    // leaves the choice to be judged from where the test put the unit.
    void Think(Creature& human) {
        AiOf(human).SetThinkNow();
        AiOf(human).Update(0.001f);
    }
};

TEST_F(HumanAITest, TheHumanClassesGetTheirOwnControllerAndTakeOnlyAttacksAndRuneEffects) {
    Creature* human = AddHuman(1, {500, 500, 0});
    Creature* lord = AddHuman(2, {900, 500, 0}, "HumanLord");
    ASSERT_NE(dynamic_cast<HumanAI*>(human->mAI.get()), nullptr);
    EXPECT_FALSE(AiOf(*human).IsLord());
    EXPECT_TRUE(AiOf(*lord).IsLord());
    // Kinds 0 and 2 to 12 must be refused, so the loop asks about them as well as about the
    // accepted ones.
    for (int32_t kind = 0; kind <= order_kind::kHoldPosition; ++kind)
        EXPECT_EQ(AiOf(*human).AcceptsOrder(*MakeOrder(uint32_t(kind))), kind == 1 || kind >= 13)
            << kind;
}

TEST_F(HumanAITest, AHumanFleesTheNearestCreatureOfAnotherSideAndIgnoresNeutralThings) {
    Creature* human = AddHuman(1, {500, 500, 0});
    AddThing(2, 0, {520, 500, 0}, type_bits::kScenery); // a neutral stone is no threat
    AddCreature(3, 1, {550, 500, 0});
    AddCreature(4, 2, {500, 800, 0});
    Think(*human);
    const auto [type, to] = Front(*human);
    EXPECT_EQ(type, Task::kMoveToPosition);
    // The flight leads as far to the other side as the threat is near: the creature at x 550 is 50
    // away, so 500 - 50 = 450. The creature 300 away and the stone 20 away have no say in it.
    EXPECT_NEAR(to.x, 450.0f, 0.01f);
    EXPECT_NEAR(to.y, 500.0f, 0.01f);
}

TEST_F(HumanAITest, AHumanMakesForItsShelterAndLeavesTheGameThere) {
    Creature* human = AddHuman(1, {500, 500, 0});
    AddThing(7, 5, {600, 500, 0}, type_bits::kScenery);
    Think(*human);
    EXPECT_EQ(Front(*human), std::make_pair(int(Task::kMoveToObject), Vector3(7, 0, 0)));
    human->SetPosition({588, 500, 0}); // within both radii and the slack
    Think(*human);
    // The think only gives the unit up; the update of the object list takes it out, so the lookup
    // has to come after it.
    mObjects.Update(0.0f);
    EXPECT_EQ(mObjects.Find(1), nullptr);
}

TEST_F(HumanAITest, AHumanAtTheSouthernEdgeLeaves) {
    Creature* human = AddHuman(1, {500, 3, 0});
    Think(*human);
    mObjects.Update(0.0f);
    EXPECT_EQ(mObjects.Find(1), nullptr);
}

TEST_F(HumanAITest, AHumanNearOthersGathersAtTheNearestOtherHuman) {
    Creature* human = AddHuman(1, {500, 500, 0});
    AddHuman(2, {560, 500, 0});
    AddHuman(3, {900, 500, 0});
    Think(*human);
    // Human 2 is 60 away and human 3 is 400 away, so the nearer one is remembered as the target
    // and is also where the walk leads.
    EXPECT_EQ(AiOf(*human).GetGatheringTarget(), 2);
    EXPECT_EQ(Front(*human), std::make_pair(int(Task::kMoveToObject), Vector3(2, 0, 0)));
}

// A walk into the other's centre never ends: the two shove each other and the pack drifts.
TEST_F(HumanAITest, EachWalkToAnotherObjectEndsWhereTheTwoTouch) {
    const struct {
        const char* what;
        const char* unitName;
        Vector3 other;
        int32_t otherPlayer;
        const char* otherName;
        float otherRadius;
    } cases[] = {
        {"a companion close by", "Human", {509.5f, 500, 0}, 5, "Human", 2.0f},
        {"a gathering target", "Human", {560, 500, 0}, 5, "Human", 12.0f},
        {"a shelter", "Human", {600, 500, 0}, 5, "", 30.0f},
        {"a mind lord", "HumanLord", {700, 500, 0}, 1, "MindLord", 20.0f},
    };
    for (const auto& c : cases) {
        Creature* unit = AddHuman(1, {500, 500, 0}, c.unitName);
        // An empty name stands for the shelter, which is scenery of the human's own side; the
        // other cases need a creature. The cast gives both branches one pointer type.
        GameThing* other = c.otherName[0]
                               ? static_cast<GameThing*>(AddCreature(2, c.otherPlayer, c.other))
                               : AddThing(2, c.otherPlayer, c.other, type_bits::kScenery);
        other->mName = c.otherName;
        other->s.mCollisionRadius = c.otherRadius;
        Think(*unit);
        const auto* walk = dynamic_cast<const MoveToObject*>(AiOf(*unit).GetCurrentTask());
        ASSERT_NE(walk, nullptr) << c.what;
        EXPECT_EQ(walk->GetTargetId(), 2) << c.what;
        // The walk ends at the sum of both radii plus the slack. With the unit's radius of 5 the
        // shelter of radius 30 gives 35 plus the slack, and the companion of radius 2 gives 7 plus
        // the slack.
        EXPECT_FLOAT_EQ(walk->GetArrivalDistance(),
                        5.0f + c.otherRadius + MoveToObject::kTouchSlack)
            << c.what;
        // Both objects must be gone before the next case, which uses ids 1 and 2 again and would
        // otherwise find the old ones about.
        for (GameThing* gone : {static_cast<GameThing*>(unit), other}) {
            mObjects.MarkForRemoval(gone);
            mObjects.Update(0.0f);
        }
    }
}

TEST_F(HumanAITest, AHumanAloneWandersAFewStepsThenHeadsSouth) {
    // The wandering draws on random numbers, so a fixed seed makes the run repeatable.
    Random::Seed(7);
    Creature* human = AddHuman(1, {500, 500, 0});
    EXPECT_TRUE(AiOf(*human).IsWandering());
    bool south = false;
    for (int think = 0; think < 20 && !south; ++think) {
        // Old tasks are dropped so that each think chooses afresh and the list read below holds
        // that think's tasks alone.
        AiOf(*human).DropEverything();
        Think(*human);
        for (const auto& task : AiOf(*human).GetTasks()) {
            Vector3 to;
            ASSERT_TRUE(task->GetTargetPosition(to));
            // A target at y 0 lies on the southern edge and ends the search. Any other is a wander
            // point, whose x may stray by at most 50 for each point of the walk.
            if (to.y == 0.0f)
                south = true;
            else
                EXPECT_LE(std::abs(to.x - 500.0f), 50.0f * HumanAI::kMostWalkPoints);
        }
    }
    EXPECT_TRUE(south);
}

// The three cases put the other creature 200, 400 and 2000 away in x. A flight from x 1400 mirrors
// the distance as a human's does: 1000 - 400 = 600.
TEST_F(HumanAITest, ALordSeeksANearMindLordElseFleesElseGoesHome) {
    const struct {
        const char* what;
        Vector3 other;
        const char* otherName;
        int type;
        Vector3 to; // the target id in x for a walk to an object
        bool pose;
    } cases[] = {
        {"a mind lord within reach",
         {1200, 500, 0},
         "MindLord",
         Task::kMoveToObject,
         {2, 0, 0},
         true},
        {"a mind lord beyond reach is a threat",
         {1400, 500, 0},
         "MindLord",
         Task::kMoveToPosition,
         {600, 500, 0},
         false},
        {"nothing about: home",
         {3000, 500, 0},
         "Crawler",
         Task::kMoveToPosition,
         {1000, 500, 0},
         false},
    };
    for (const auto& c : cases) {
        Creature* lord = AddHuman(1, {1000, 500, 0}, "HumanLord");
        Creature* other = AddCreature(2, 1, c.other);
        other->mName = c.otherName;
        // The lord's home stays at y 500 where it was made; standing 20 off it gives the last case
        // a way to go.
        lord->SetPosition({1000, 520, 0});
        Think(*lord);
        const auto [type, to] = Front(*lord);
        EXPECT_EQ(type, c.type) << c.what;
        EXPECT_NEAR(to.x, c.to.x, 0.01f) << c.what;
        EXPECT_EQ(AiOf(*lord).IsMindLordNear(), c.pose) << c.what;
        EXPECT_EQ(lord->mPoseTimer > 0.0f, c.pose) << c.what;
        for (Creature* gone : {lord, other}) {
            mObjects.MarkForRemoval(gone);
            mObjects.Update(0.0f);
        }
    }
}

TEST_F(HumanAITest, TheRecordRoundTripsAndACutOneIsRefused) {
    Creature* lord = AddHuman(1, {1000, 500, 0}, "HumanLord");
    AddHuman(2, {1100, 500, 0});
    Think(*lord);
    const std::string written = WrittenBy(AiOf(*lord));
    // The loading controller starts as no lord with its home at zero, so the values checked below
    // can only have come from the record.
    HumanAI loaded(0, false, Vector3::Zero());
    Buffer buffer(uint16_t(written.size()));
    buffer.Write(uint16_t(written.size()), written.data());
    buffer.Rewind();
    ASSERT_TRUE(loaded.Load(buffer));
    EXPECT_EQ(WrittenBy(loaded), written);
    EXPECT_TRUE(loaded.IsLord());
    EXPECT_EQ(loaded.GetHome().x, 1000.0f);
    // Every cut falls within the last kOwnRecordSize bytes, down to a record short of a single
    // byte, and each must make Load fail.
    for (std::size_t cut = written.size() - HumanAI::kOwnRecordSize; cut < written.size(); ++cut) {
        HumanAI shortened(0, false, Vector3::Zero());
        Buffer part{uint16_t(cut)};
        part.Write(uint16_t(cut), written.data());
        part.Rewind();
        EXPECT_FALSE(shortened.Load(part)) << cut;
    }
}

} // namespace
