// Controllers and movement tasks: think cadence, the task list and its 'h' messages, save
// records and their checks, and creatures walking to ordered points and back home.

#include "server/ServerUnit.h"
#include "tests/ai/ControllerTestSupport.h"
#include "tests/units/CombatTestSupport.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>
#include <memory>

namespace {

// A task whose every update answers the status it is given.
class ScriptedTask : public Task {
public:
    explicit ScriptedTask(int32_t unit, int status) : Task(Task::kFollow, unit), mStatus(status) {}
    // The comma operator counts the call first and then answers mStatus, so a call whose status
    // retires the task is counted too.
    int Update() override { return ++mUpdates, mStatus; }
    bool End() override { return ++mEnds, true; }
    const char* GetName() const override { return "Scripted"; }
    int mStatus;
    int mUpdates = 0, mEnds = 0;
};

// A controller that counts its thoughts.
class CountingAI : public SlaveCreatureAI {
public:
    using SlaveCreatureAI::SlaveCreatureAI;
    // Counts before handing on to the real Think, so the controller still takes its orders and
    // does its usual work while a test watches how often it thinks.
    void Think() override { ++mThoughts, SlaveCreatureAI::Think(); }
    int mThoughts = 0;
};

TEST_F(ControllerTest, ControllerOfFindsTaskKeepersWhateverKindsAreAskedInBetween) {
    Creature* led = AddCreature(1, 1, Vector3::Zero());
    Creature* ledToo = AddCreature(2, 1, Vector3(20.0f, 0.0f, 0.0f));
    VObject* rock = AddThing(3, 1, Vector3(40.0f, 0.0f, 0.0f), 0);
    // The maker applies to creatures added after it is set, so the order of these lines matters:
    // led and ledToo already have their usual controllers, and bare alone gets a SpyController.
    SetControllerMaker([](GameThing&) -> std::unique_ptr<UnitController> {
        return std::make_unique<SpyController>(); // keeps no task list
    });
    Creature* bare = AddCreature(4, 1, Vector3(60.0f, 0.0f, 0.0f));
    // With the maker cleared, the next creature gets no controller at all, which is the null mAI
    // asserted below.
    SetControllerMaker(nullptr);
    Creature* free = AddCreature(5, 1, Vector3(80.0f, 0.0f, 0.0f));
    ASSERT_NE(bare->mAI, nullptr);
    ASSERT_EQ(free->mAI, nullptr);
    const struct {
        GameThing* object;
        UnitAI* expected;
        const char* what;
    } cases[] = {{led, &ControllerOf(*led), "a creature with its task keeper"},
                 {ledToo, &ControllerOf(*ledToo), "another of the kind: its own controller"},
                 {rock, nullptr, "no unit"},
                 {bare, nullptr, "a controller that keeps no tasks"},
                 {free, nullptr, "no controller"}};
    // Three rounds over the same five objects ask each kind again after all the others, so an
    // answer that depended on the object asked before would differ from its expected value in some
    // round.
    for (int round = 0; round < 3; ++round) {
        for (const auto& c : cases)
            EXPECT_EQ(UnitAI::ControllerOf(*c.object), c.expected) << c.what << ", round " << round;
    }
}

TEST_F(ControllerTest, AcceptedOrdersAreThoughtOfAtOnceAndTheCountdownRunsBetween) {
    AddCreature(1, 1, Vector3::Zero());
    // This controller is driven by hand: time passes for it only through the Update calls below,
    // so each thought can be tied to one exact step.
    CountingAI ai(1);
    ai.Update(0.01f);
    EXPECT_EQ(ai.mThoughts, 1) << "a new controller thinks at once";
    ai.Update(1.0f);
    EXPECT_EQ(ai.mThoughts, 1) << "then every two seconds";
    // 1.0 and 1.01 add up to 2.01 seconds since the first thought, just past the two-second
    // countdown; the step before had reached only 1.0.
    ai.Update(1.01f);
    EXPECT_EQ(ai.mThoughts, 2);
    ai.QueueOrder(MakeOrder(order_kind::kNoTask));
    ai.QueueOrder(MakeOrder(order_kind::kNoTask));
    EXPECT_EQ(ai.GetOrderCount(), 2u);
    // Only 0.01 seconds have passed since the last thought, so it is the orders that bring this
    // one on. Two orders cost one thought, since a single think empties the whole queue.
    ai.Update(0.01f);
    EXPECT_EQ(ai.mThoughts, 3) << "a queued order is thought of at once";
    EXPECT_EQ(ai.GetOrderCount(), 0u) << "every pending order is taken";
    ai.PostOrder(MakeOrder(order_kind::kNoTask));
    ai.Update(0.01f);
    EXPECT_EQ(ai.mThoughts, 4) << "a posted order is thought of at once";

    ai.SetListener(7, true);
    ai.SetOrder(MakeOrder(order_kind::kAbortTask));
    EXPECT_EQ(ai.GetOrderCount(), 0u) << "abort leaves no order";
    ai.SetEnabled(false);
    ai.PostOrder(MakeOrder(order_kind::kMove));
    EXPECT_EQ(ai.GetOrderCount(), 0u) << "a disabled controller refuses";
    ai.SetEnabled(true);
    // The controller is enabled again first, so that the refusal here can come only from the kind
    // and not from the disabled state tested above.
    ai.QueueOrder(MakeOrder(19));
    EXPECT_EQ(ai.GetOrderCount(), 0u) << "kinds past 18 are not a creature's";
}

TEST_F(ControllerTest, FinishedTasksRetireInTheTickThatEndsThem) {
    const struct {
        // What the task's Update answers. The bare 3 in the table behaves like kRunning: the task
        // stays in the list and is not ended.
        int status;
        bool retired;
    } cases[] = {{Task::kDone, true},
                 {Task::kFailed, true},
                 {Task::kRunning, false},
                 {3, false},
                 {Task::kAborted, true}};
    for (const auto& c : cases) {
        // The status is part of the id, so that cases with different statuses work on different
        // units.
        Creature* unit = AddCreature(40 + c.status, 1, Vector3::Zero());
        SlaveCreatureAI ai(unit->s.mId);
        auto task = std::make_unique<ScriptedTask>(unit->s.mId, c.status);
        // The list takes ownership two lines down, so this pointer is good only while the task
        // stays in the list; a retired task must not be read through it.
        ScriptedTask* raw = task.get();
        ai.QueueTask(std::move(task));
        // The recording keeps its messages from one case to the next, so the test compares the
        // count before and after the tick instead of expecting a total.
        const int before = mRecording.CountOf(UnitAI::kMsgTaskRetired);
        ai.Update(0.01f);
        EXPECT_EQ(ai.GetTasks().empty(), c.retired) << c.status;
        EXPECT_EQ(mRecording.CountOf(UnitAI::kMsgTaskRetired) - before, c.retired ? 1 : 0)
            << c.status;
        if (!c.retired) { // a retired task is gone
            EXPECT_EQ(raw->mUpdates, 1) << c.status;
            EXPECT_EQ(raw->mEnds, 0) << c.status;
        }
    }
}

// A task that, as the controller suspends, drops or ends it, notes whether the controller says it
// has tasks and whether its list holds any at that moment.
class ListProbe : public Task {
public:
    ListProbe(int32_t unit, int status, std::vector<std::pair<bool, bool>>& seen)
        : Task(Task::kFollow, unit), mStatus(status), mSeen(seen) {}
    int Update() override { return mStatus; }
    // Takes its note before the base class suspends the task, so the pair shows the controller as
    // it was when the callback came in.
    void Suspend() override { Note(), Task::Suspend(); }
    void Drop() override { Note(); }
    bool End() override { return Note(), true; }
    const char* GetName() const override { return "ListProbe"; }

private:
    // The first value is what HasTasks says, the second what the list really holds. GetOwner is
    // used without a check, so a probe must belong to a controller by the time any of these
    // callbacks reaches it.
    void Note() { mSeen.emplace_back(GetOwner()->HasTasks(), !GetOwner()->GetTasks().empty()); }
    int mStatus;
    std::vector<std::pair<bool, bool>>& mSeen;
};

TEST_F(ControllerTest, HasTasksTellsOfTheListThroughEveryChangeAndItsCallbacks) {
    Creature* unit = AddCreature(31, 1, Vector3::Zero());
    // Declared before the controller and so destroyed after it: each probe keeps a reference to
    // this vector and may still be in the list when the controller goes.
    std::vector<std::pair<bool, bool>> seen;
    SlaveCreatureAI ai(unit->s.mId);
    uint32_t serials[3] = {};
    auto add = [&](int slot, int status, bool front) {
        auto task = std::make_unique<ListProbe>(unit->s.mId, status, seen);
        // The serial is read before the task is moved away. Slots are used again by later steps,
        // so a slot names the task added to it last.
        serials[slot] = task->GetSerial();
        front ? ai.PushTaskFront(std::move(task)) : ai.QueueTask(std::move(task));
    };
    // The steps build on each other and must run in this order. After the first three the list
    // reads slot 2, slot 0, slot 1; removing 1, then 2, then 0 takes one from behind the current
    // task, then the current one, then the last one.
    const struct {
        const char* what;
        std::function<void()> step;
    } steps[] = {
        {"queued onto an empty list", [&] { add(0, Task::kRunning, false); }},
        {"queued behind", [&] { add(1, Task::kRunning, false); }},
        {"pushed in front (the current one suspended)", [&] { add(2, Task::kRunning, true); }},
        {"one behind the current removed", [&] { ai.RemoveTask(serials[1]); }},
        {"the current removed (dropped)", [&] { ai.RemoveTask(serials[2]); }},
        {"the last removed", [&] { ai.RemoveTask(serials[0]); }},
        {"a removal from the empty list", [&] { ai.RemoveTask(serials[0]); }},
        {"one that ends in its first tick", [&] { add(0, Task::kDone, false), ai.Update(0.01f); }},
        {"two queued, then cleared",
         [&] { add(0, Task::kRunning, false), add(1, Task::kRunning, false), ai.ClearTasks(); }},
        {"one queued, then everything dropped",
         [&] { add(0, Task::kRunning, false), ai.DropEverything(); }},
    };
    for (const auto& s : steps) {
        // Forgets the notes of earlier steps, so that a mismatch is reported under the step whose
        // callback saw it. A step that calls no task back leaves the vector empty and is judged by
        // the list check alone.
        seen.clear();
        s.step();
        EXPECT_EQ(ai.HasTasks(), !ai.GetTasks().empty()) << s.what;
        for (const auto& [says, holds] : seen)
            EXPECT_EQ(says, holds) << s.what << ", in a task's callback";
    }
}

TEST_F(ControllerTest, TaskListChangesAreMirroredOnlyToOtherPlayersOfANetworkedHost) {
    const struct {
        const char* what;
        bool networked, server;
        // Compared with the local player, set to 1 below: a unit of player 2 belongs to somebody
        // else, a unit of player 1 to the host itself.
        int32_t unitPlayer;
        bool sent;
    } cases[] = {
        {"host, client's unit", true, true, 2, true},
        {"host, own unit", true, true, 1, false},
        {"single player", false, true, 2, false},
        {"client", true, false, 2, false},
    };
    for (const auto& c : cases) {
        gMirrored.clear();
        mServer.mNetworked = c.networked;
        mServer.mServer = c.server;
        mServer.mLocalPlayer = 1;
        // The case's index in the table is added to 60, which gives each case a unit id of its
        // own.
        Creature* unit = AddCreature(60 + int32_t(&c - cases), c.unitPlayer, Vector3::Zero());
        SlaveCreatureAI ai(unit->s.mId);
        auto task = std::make_unique<ScriptedTask>(unit->s.mId, Task::kRunning);
        const uint32_t serial = task->GetSerial();
        ai.QueueTask(std::move(task));
        ai.RemoveTask(serial);
        // The list is already empty here, as its one task was just removed, yet clearing it still
        // sends a message. That is why three are expected below and not two.
        ai.ClearTasks();
        if (!c.sent) {
            EXPECT_TRUE(gMirrored.empty()) << c.what;
            continue;
        }
        ASSERT_EQ(gMirrored.size(), 3u) << c.what;
        // The id's four bytes as they lie in memory, which is how the message carries them.
        const std::string id(reinterpret_cast<const char*>(&unit->s.mId), 4);
        std::string serialBytes(reinterpret_cast<const char*>(&serial), 4);
        EXPECT_EQ(gMirrored[0].first, c.unitPlayer);
        EXPECT_EQ(gMirrored[0].second.substr(0, 6), "h" + id + '\1') << c.what;
        // Six bytes come before the task's record: the 'h', four for the unit id and one for the
        // kind of change, 1 for added, 2 for removed, 3 for cleared. ScriptedTask writes nothing
        // of its own, so the base record is all that follows.
        EXPECT_EQ(gMirrored[0].second.size(), 6 + Task::kBaseRecordSize) << c.what;
        EXPECT_EQ(gMirrored[1].second, "h" + id + '\2' + serialBytes) << c.what;
        EXPECT_EQ(gMirrored[2].second, "h" + id + '\3') << c.what;
    }
    mServer.mNetworked = false;
}

TEST_F(ControllerTest, SaveRecordsRoundTripAndBadCountsAreRefused) {
    SlaveCreatureAI empty(3);
    const std::string emptyRecord = WrittenBy(empty);
    EXPECT_EQ(emptyRecord.size(), UnitAI::kEmptyRecordSize + SlaveCreatureAI::kOwnRecordSize);

    Creature* unit = AddCreature(3, 1, Vector3::Zero());
    SlaveCreatureAI full(unit->s.mId);
    // One task, one order and two extra points on that order put something into each counted part
    // of the record, which the damaged copies below rely on.
    full.QueueTask(std::make_unique<MoveToPosition>(unit->s.mId, Vector3(50, 0, 0), true));
    auto order = MakeOrder(order_kind::kPatrol, {1, 2, 3});
    order->mPoints = {{4, 5, 6}, {7, 8, 9}};
    full.QueueOrder(std::move(order));
    const std::string record = WrittenBy(full);
    const uint32_t serial = full.GetTasks().front()->GetSerial();

    // Starts with unit id 0 and no tasks or orders, so whatever the second writing has in common
    // with the full record must have come out of the bytes.
    SlaveCreatureAI copy(0);
    std::string bytes = record;
    Buffer buffer(reinterpret_cast<uint8_t*>(bytes.data()), bytes.size());
    ASSERT_TRUE(copy.Load(buffer));
    EXPECT_EQ(WrittenBy(copy), record);
    EXPECT_GT(Task::PeekNextSerial(), serial) << "new serials never repeat loaded ones";

    // Counts and type ids that the bytes cannot hold: refused with a line, never a crash.
    const size_t taskCountAt = 14, typeAt = 16;
    // Counted back from the end of the record: the controller's own bytes, one single byte, two
    // points of three four-byte floats (24 bytes), and then the two-byte count that stands before
    // the points.
    const size_t pointCountAt = record.size() - SlaveCreatureAI::kOwnRecordSize - 1 - 24 - 2;
    const struct {
        const char* what;
        size_t at;
        uint16_t value;
        const char* line;
    } cases[] = {
        {"task count", taskCountAt, 60000, "Controller tasks"},
        {"task type", typeAt, 26, "unknown type 26"},
        {"point count", pointCountAt, 65535, "Order points"},
    };
    for (const auto& c : cases) {
        // Each case spoils a fresh copy, so exactly one two-byte field is wrong and the log line
        // can be put down to it.
        std::string bad = record;
        std::memcpy(bad.data() + c.at, &c.value, 2);
        // The capture must exist before Load runs, since the refusal is recognised by the line it
        // writes as well as by the false it returns.
        WorldLogCapture log;
        SlaveCreatureAI target(0);
        Buffer badBuffer(reinterpret_cast<uint8_t*>(bad.data()), bad.size());
        EXPECT_FALSE(target.Load(badBuffer)) << c.what;
        EXPECT_TRUE(log.Contains(c.line)) << c.what << ": " << log.GetText();
    }
}

// The controller's own bytes close its record: the infidel flag, home stale, the home point.
TEST_F(ControllerTest, SlaveRecordEndsWithInfidelThenHomeStaleThenHome) {
    const auto f32 = [](float value) {
        std::string bytes(4, '\0');
        std::memcpy(bytes.data(), &value, 4);
        return bytes;
    };
    const std::string origin = f32(0) + f32(0) + f32(0);
    const struct {
        const char* what;
        std::vector<EventMsg> events;
        // The expected closing bytes: two flags and three floats, 14 in all. The table builds them
        // with an explicit length of 2, because a leading zero byte would otherwise end the string
        // at once.
        std::string own;
    } cases[] = {
        {"new", {}, std::string("\0\1", 2) + origin},
        {"after a victory", {DeathToInfidels()}, std::string("\1\1", 2) + origin},
        {"moved home",
         {WhereTheHellAmI({1, 2, 3})},
         std::string("\0\1", 2) + f32(1) + f32(2) + f32(3)},
    };
    for (const auto& c : cases) {
        SlaveCreatureAI ai(0);
        for (const EventMsg& event : c.events)
            ai.HandleEvent(event);
        const std::string record = WrittenBy(ai);
        // The tail cut from the record below is as long as the expected bytes, so this length
        // check makes sure that the whole of the controller's own part is compared.
        ASSERT_EQ(c.own.size(), SlaveCreatureAI::kOwnRecordSize);
        EXPECT_EQ(record.substr(record.size() - c.own.size()), c.own) << c.what;
    }
    SlaveCreatureAI fought(0);
    // Reading is tested against bytes set by hand, so it does not lean on the writing. Of the 14
    // closing bytes the flags are the first two, at 14 and 13 from the end, and the home point
    // fills the last 12.
    std::string bytes = WrittenBy(SlaveCreatureAI(0));
    bytes[bytes.size() - 14] = 1; // infidel
    bytes[bytes.size() - 13] = 0; // home fresh
    Buffer buffer(reinterpret_cast<uint8_t*>(bytes.data()), bytes.size());
    ASSERT_TRUE(fought.Load(buffer));
    EXPECT_TRUE(fought.HasFought());
}

TEST_F(ControllerTest, WayPointRuleDrivesExactlyOnlyToLastOrTurningPoints) {
    // From the origin the first two legs run straight on along x. At the second point the route
    // turns from +x to (-100, 50), more than a right angle, and the third point has no leg after
    // it.
    const std::vector<Vector3> route = {{100, 0, 0}, {200, 0, 0}, {100, 50, 0}};
    const struct {
        size_t index;
        Vector3 unit;
        bool sharp;
    } cases[] = {
        {0, {0, 0, 0}, false},       // the next leg goes on
        {1, {100, 0, 0}, true},      // the next leg turns back
        {2, {200, 0, 0}, true},      // the last
        {0, {100, 0.05f, 0}, false}, // standing on it
    };
    for (const auto& c : cases)
        EXPECT_EQ(MoveToPosition::IsSharpWaypoint(route, c.index, c.unit), c.sharp) << c.index;
}

TEST_F(ControllerTest, OrderedCreaturesWalkThereAndIdleOnesGoHome) {
    Creature* walker = AddCreature(11, 1, Vector3::Zero());
    const Vector3 target(300.0f, 100.0f, 0.0f);
    // The way the server hands orders over.
    AI* controller = static_cast<ServerUnit*>(walker)->GetAI();
    // Checks that the server's way to the controller and the tests' own way lead to the same
    // object, as the order goes in through one and the results are read through the other.
    ASSERT_EQ(controller, &ControllerOf(*walker));
    controller->SetOrder(MakeOrder(order_kind::kMove, target));
    Run(6.0f);
    EXPECT_LE(FlatDistance(walker->s.mPosition, target), 5.0f * MoveToPosition::kArrivalFactor);
    EXPECT_TRUE(ControllerOf(*walker).GetTasks().empty());
    Run(2.5f); // an idle think takes the home where the unit stands

    // Moves the unit without an order, so nothing but the distance from its home can give it a
    // task. The 60 has to be more than the home slack for that.
    walker->SetPosition(target + Vector3(60.0f, 0.0f, 0.0f));
    // Longer than the two seconds between thoughts, so at least one idle think falls within the
    // run and finds the unit away from home.
    Run(2.5f);
    ASSERT_FALSE(ControllerOf(*walker).GetTasks().empty()) << "far from home, it walks back";
    Run(4.0f);
    EXPECT_LE(FlatDistance(walker->s.mPosition, target), SlaveCreatureAI::kHomeSlack)
        << "home " << ControllerOf(*walker).GetHome() << ", at " << walker->s.mPosition;
}

TEST_F(ControllerTest, AWideUnitWhoseWalkEndedBeyondTheSlackTakesItsPointAsHome) {
    // A wide unit's walk ends on its arrival circle, further off the point than the slack; taken
    // where it stood, the home would lie that far off, and a push as far again would not be
    // answered: the walk home would end at once.
    Creature* walker = AddCreature(11, 1, Vector3::Zero());
    walker->s.mCollisionRadius = 20.0f;
    const float arrival = walker->s.mCollisionRadius * MoveToPosition::kArrivalFactor;
    const Vector3 target(300.0f, 100.0f, 0.0f);
    ControllerOf(*walker).SetOrder(MakeOrder(order_kind::kMove, target));
    Run(6.0f);
    const float ended = FlatDistance(walker->s.mPosition, target);
    // A precondition of the test: had the walk ended within the slack, the place where the unit
    // stands and the point it was sent to would be too close to tell apart as homes.
    ASSERT_GT(ended, SlaveCreatureAI::kHomeSlack) << "the walk ends on its arrival circle";
    Run(2.5f); // an idle think takes the home
    EXPECT_LT(FlatDistance(ControllerOf(*walker).GetHome(), target), 0.01f);

    const Vector3 away = walker->s.mPosition - target;
    // The vector from the point to the unit has the length ended, so this factor puts the unit at
    // exactly twice the arrival distance from the point, on the side where it stopped.
    walker->SetPosition(target + away * (2.0f * arrival / ended));
    Run(6.0f);
    EXPECT_LE(FlatDistance(walker->s.mPosition, target), arrival + 1.0f);
}

TEST_F(ControllerTest, AWalkEndsNearItsPointHoweverWideTheUnit) {
    // Ended a fraction of its width short, a wide unit would stand on the place of a neighbour
    // in a crowd round its own, here one a step behind.
    int32_t id = 11;
    for (const float radius : {5.0f, 20.0f, 40.0f, 128.0f}) {
        SCOPED_TRACE(radius);
        // Must be worked out before the id is counted up on the next line. The rows lie 300 apart,
        // more than the 168 at which the two widest units, 128 and 40, would touch.
        const float row = 300.0f * float(id);
        Creature* walker = AddCreature(id++, 1, Vector3(0.0f, row, 0.0f));
        walker->s.mCollisionRadius = radius;
        const Vector3 point(1200.0f, row, 0.0f);
        ControllerOf(*walker).SetOrder(MakeOrder(order_kind::kMove, point));
        Run(30.0f);
        ASSERT_TRUE(ControllerOf(*walker).GetTasks().empty()) << "the walk is over";
        const float reach = MoveToPosition::ArrivalRadiusFor(radius);
        EXPECT_LE(FlatDistance(walker->s.mPosition, point), reach + 1.0f);
        const float neighbour = 16.0f, step = 50.0f;
        // The neighbour's centre lies one step of 50 beyond touching distance. For a radius of 128
        // that is 194 behind the point, and the two touch at 144, so a walker coming along the row
        // has to end less than 50 short to keep clear.
        const Vector3 behind = point - Vector3(radius + neighbour + step, 0.0f, 0.0f);
        EXPECT_GT(FlatDistance(walker->s.mPosition, behind), radius + neighbour)
            << "it stands on its neighbour's place";
    }
}

// Ground that a test may declare impassable everywhere.
class WedgingGround : public PlaneGround {
public:
    // One answer for all places and widths, so a unit counts as wedged wherever it stands and
    // whichever way it might step.
    bool IsPassable(const Vector3&, float) const override { return mPassable; }
    bool mPassable = true;
};

TEST_F(ControllerTest, StuckCheckWalksAWedgedIdleUnitOutAtMostFiveTimes) {
    WedgingGround ground;
    SetWorldGround(&ground);
    Creature* unit = AddCreature(21, 1, Vector3(0.0f, 0.0f, 0.0f));
    UnitAI& ai = ControllerOf(*unit);
    const Vector3 ordered(-400.0f, 300.0f, 0.0f);
    const struct {
        const char* what;
        bool passable;
        bool orderWaiting; // an order given just before the tick
        bool freed;
    } cases[] = {{"standing free", true, false, false},
                 {"wedged", false, false, true},
                 {"wedged, an order waiting for the tick's think", false, true, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ground.mPassable = c.passable;
        ai.ClearTasks();
        unit->sv.mStuckChecks = 0;
        // A timer below zero makes the check due in this very tick. The tasks, the count and the
        // position are reset with it, so no case inherits anything from the one before.
        unit->mStuckTimer = -1.0f;
        // A hundred away from where the unit is put, so that the free case can show the check
        // moving this mark to the unit's present position.
        unit->mStuckCheckPos = Vector3(-100.0f, 0.0f, 0.0f);
        if (c.orderWaiting)
            ai.SetOrder(MakeOrder(order_kind::kMove, ordered));
        Tick(*unit, 0.01f, MsgTick);
        Vector3 target;
        if (c.orderWaiting) {
            // The order is the walk under way, with no step put before it.
            ASSERT_EQ(ai.GetTasks().size(), 1u);
            ASSERT_TRUE(ai.GetCurrentTask()->GetTargetPosition(target));
            EXPECT_LT(FlatDistance(target, ordered), 1e-3f);
            // The waiting order is taken first and gives the unit a walk, so no check is spent on
            // it although the ground is impassable.
            EXPECT_EQ(unit->sv.mStuckChecks, 0);
            continue;
        }
        ASSERT_EQ(ai.HasTasks(), c.freed);
        if (!c.freed) {
            EXPECT_EQ(unit->mStuckCheckPos, unit->s.mPosition);
            continue;
        }
        ASSERT_TRUE(ai.GetCurrentTask()->GetTargetPosition(target));
        // 30 ahead along the facing, out by radius + distance + 2.
        EXPECT_NEAR(target.x, 37.0f, 0.01f);
        EXPECT_EQ(unit->sv.mStuckChecks, 1);
    }
    // A client's copy never checks.
    ai.ClearTasks();
    // The ground is still impassable from the last case and the check is due again, so the kind of
    // tick is what keeps the list empty here.
    unit->mStuckTimer = -1.0f;
    Tick(*unit, 0.01f, MsgClientTick);
    EXPECT_FALSE(ai.HasTasks());
    // Sets the count straight to its limit instead of freeing the unit five times over; a server's
    // tick on impassable ground must then add no walk.
    unit->sv.mStuckChecks = Creature::kMaxStuckChecks;
    Tick(*unit, 0.01f, MsgTick);
    EXPECT_FALSE(ai.HasTasks()) << "five tries at most";
    // The ground lives on this test's stack, so the usual plane has to be put back before the
    // function returns and leaves the world with a dangling pointer.
    SetWorldGround(&mPlane);
}

} // namespace
