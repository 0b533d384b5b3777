// Events: the creature's messages that reach its controller, the controller's own reactions to
// death and attack (alarms to guards, striking back when idle), and the creature controller's
// memory of fights and new places.

#include "ai/EventMsg.h"
#include "tests/ai/ControllerTestSupport.h"

namespace {

// A task that keeps every event it is handed.
class ListeningTask : public Task {
public:
    // It passes for an ordinary follow task, so a unit holding it counts as busy, and
    // AttackTargetOf gives 0 for it because its type is not kAttackObject.
    explicit ListeningTask(int32_t unit) : Task(Task::kFollow, unit) {}
    // It never finishes by itself: it stays the current task until the controller drops it,
    // whatever number of updates a test runs.
    int Update() override { return kRunning; }
    // Copies the fields out by value, so the list stays good after the event is gone. Only the
    // first two values are kept; a third would go unnoticed by the tests.
    int HandleEvent(const EventMsg& event) override {
        mEvents.push_back({event.GetType(), event.mObject, event.mValues[0], event.mValues[1]});
        return 0;
    }
    // The owner's list is read before the base class aborts, so the flag tells the state in which
    // the controller made the call.
    void Abort() override {
        sAbortedWithListIntact = GetOwner() && !GetOwner()->GetTasks().empty();
        Task::Abort();
    }
    const char* GetName() const override { return "Listening"; }
    // The defaulted equality lets EXPECT_EQ compare whole lists, so a missing, extra or reordered
    // event fails as well as a wrong field.
    struct Seen {
        int type;
        int32_t object;
        uint32_t value0, value1;
        bool operator==(const Seen&) const = default;
    };
    std::vector<Seen> mEvents;
    // Being static it also carries over between tests, so a test must set it to false before the
    // step it watches.
    static inline bool sAbortedWithListIntact = false; // outlives the task
};

// The attack the combat code makes, as a marker of its target.
class MarkerAttack : public Task {
public:
    MarkerAttack(int32_t unit, int32_t target) : Task(Task::kAttackObject, unit), mTarget(target) {}
    int Update() override { return kRunning; }
    const char* GetName() const override { return "AttackObject"; }
    int32_t mTarget;
};

// Has the signature SetAttackMaker takes. The last argument is ignored, since the tests look only
// at whom the strike is aimed at.
std::unique_ptr<Task> MakeMarkerAttack(int32_t unit, int32_t target, int) {
    return std::make_unique<MarkerAttack>(unit, target);
}

class EventTest : public ControllerTest {
protected:
    // The maker is set on the class, not on one controller, so the destructor has to take it away
    // again or it would stay in force for tests that run later.
    EventTest() { UnitAI::SetAttackMaker(MakeMarkerAttack); }
    ~EventTest() override { UnitAI::SetAttackMaker(nullptr); }

    // The controller owns the task; the returned pointer is only for looking and dangles once the
    // tasks are cleared. It is taken before the move, which empties the unique_ptr.
    ListeningTask* Listen(UnitAI& ai, int32_t unit) {
        auto task = std::make_unique<ListeningTask>(unit);
        ListeningTask* raw = task.get();
        ai.QueueTask(std::move(task));
        return raw;
    }
    // Gives 0 when there is no task or one of another type, so 0 can stand for "no strike" as long
    // as no test object has that id. The type check comes first because the cast itself checks
    // nothing.
    static int32_t AttackTargetOf(const UnitAI& ai) {
        const Task* task = ai.GetCurrentTask();
        return task && task->GetType() == Task::kAttackObject
                   ? static_cast<const MarkerAttack*>(task)->mTarget
                   : 0;
    }
};

TEST_F(EventTest, TheCreaturesMessagesReachItsCurrentTaskAsEvents) {
    using Seen = ListeningTask::Seen;
    Creature* unit = AddCreature(1, 1, {500, 500, 0});
    // Comes back as the first value of the animation finished event, though the message itself
    // carries only zeros: the number is taken from the creature.
    unit->mAnimation = 7;
    const struct {
        const char* what;
        int message;
        intptr_t arg1, arg2;
        bool throughCreature; // else the combat code hands it to the controller
        // An empty list means that the task must hear nothing. The healed row is the damaged row
        // with its amount negated, and that alone must silence the attack event.
        std::vector<Seen> seen;
    } cases[] = {
        {"way point", 88, 0, 0, true, {{EventMsg::kWaypointReached, 0, 0, 0}}},
        {"collision", 75, 42, 0, true, {{EventMsg::kCollision, 42, 0, 0}}},
        {"animation finished", 98, 0, 0, true, {{EventMsg::kAnimationFinished, 0, 7, 0}}},
        {"animation trigger", 99, 2, 1, true, {{EventMsg::kAnimationTrigger, 0, 2, 1}}},
        {"damage done", 107, 42, 0, true, {{EventMsg::kDamageDone, 42, 0, 0}}},
        {"attack start", 83, 42, 0, false, {{EventMsg::kDeathToInfidels, 0, 0, 0}}},
        {"damaged", 66, 10 << 8, 42, false, {{EventMsg::kAttacked, 42, 0, 0}}},
        {"healed", 66, -(10 << 8), 42, false, {}},
        {"experience", 91, 5, 0, true, {}},
    };
    // Clearing the tasks destroys the last case's listener, so a new one is queued for each row
    // and its list holds the events of one message only.
    for (const auto& c : cases) {
        UnitAI& ai = ControllerOf(*unit);
        ai.ClearTasks();
        ListeningTask* task = Listen(ai, unit->s.mId);
        if (c.throughCreature)
            unit->HandleMessage(c.message, c.arg1, c.arg2);
        else
            ai.OnUnitMessage(c.message, c.arg1, c.arg2);
        EXPECT_EQ(task->mEvents, c.seen) << c.what;
    }
}

TEST_F(EventTest, DeathAbortsTheCurrentTaskBeforeDroppingEverything) {
    Creature* unit = AddCreature(1, 1, {500, 500, 0});
    UnitAI& ai = ControllerOf(*unit);
    Listen(ai, unit->s.mId);
    ListeningTask::sAbortedWithListIntact = false;
    ai.SetListener(9, true);
    // This order waits behind the listening task, so the death has both a task and an order to
    // drop.
    ai.QueueOrder(MakeOrder(order_kind::kMove));
    ai.OnUnitMessage(MsgSpawnRemains, 0, 0);
    EXPECT_TRUE(ListeningTask::sAbortedWithListIntact) << "its abort runs while it is still listed";
    EXPECT_FALSE(ai.HasTasks());
    EXPECT_EQ(ai.GetOrderCount(), 0u);
}

TEST_F(EventTest, AnAttackAlarmsTheGuardsAndAnIdleUnitStrikesBackAtEnemiesOnly) {
    // Only player 2 gets an entry, and its row below is the ally that is not struck. Players 3 and
    // 0 have none and are struck back at.
    mRecording.mAlliances.insert({1, 2, UnitAI::kHostileAlliance});
    const struct {
        const char* what;
        int32_t attackerPlayer;
        bool traitor, selfInflicted, busyWithOrder;
        // The two results are independent: in these rows the guards hear of every attacker but the
        // unit itself, while the strike also needs an idle unit and a foe or traitor.
        bool strikesBack, guardsAlarmed;
    } cases[] = {
        {"enemy", 3, false, false, false, true, true},
        {"neutral", 0, false, false, false, true, true},
        {"ally", 2, false, false, false, false, true},
        {"own side", 1, false, false, false, false, true},
        {"traitor of its own side", 1, true, false, false, true, true},
        {"itself", 1, false, true, false, false, false},
        {"enemy, an order waiting", 3, false, false, true, false, true},
    };
    // Gives each object its own id and also places the cases. The first starts at 10, so x is 500,
    // and uses ids 10 to 13; the next starts at 14, so x is 700. The self-inflicted row uses one
    // id fewer.
    int32_t next = 10;
    for (const auto& c : cases) {
        const Vector3 at(float(next) * 50.0f, 500.0f, 0.0f);
        Creature* unit = AddCreature(next++, 1, at);
        Creature* attacker =
            c.selfInflicted ? unit : AddCreature(next++, c.attackerPlayer, at + Vector3(20, 0, 0));
        attacker->sv.mIsTraitor = c.traitor;
        Creature* guard = AddCreature(next++, 1, at + Vector3(0, 20, 0));
        VObject* tower = AddThing(next++, 1, at + Vector3(0, 40, 0), type_bits::kBuilding);
        UnitAI& ai = ControllerOf(*unit);
        ai.SetListener(guard->s.mId, true);
        // Nothing is checked on the tower. It and the missing 999 are there so that the alarm has
        // to cope with listeners that are no creature or no longer exist.
        ai.SetListener(tower->s.mId, true);
        ai.SetListener(999, true); // gone
        // No update runs before the blow, so the order is still waiting and no task exists: the
        // waiting order alone must hold back the strike.
        if (c.busyWithOrder)
            ai.QueueOrder(MakeOrder(order_kind::kNoTask));
        // Keeps the guard busy, so that the alarm lands in a task that records it.
        ListeningTask* guardTask = Listen(ControllerOf(*guard), guard->s.mId);

        ai.OnUnitMessage(MsgDamage, 10 << 8, attacker->s.mId);
        EXPECT_EQ(AttackTargetOf(ai), c.strikesBack ? attacker->s.mId : 0) << c.what;
        const std::vector<ListeningTask::Seen> alarm = {
            {EventMsg::kGuardedAttacked, attacker->s.mId, 0, 0}};
        EXPECT_EQ(guardTask->mEvents, c.guardsAlarmed ? alarm : std::vector<ListeningTask::Seen>{})
            << c.what;
    }
}

TEST_F(EventTest, ABusyUnitPassesTheAttackToItsTaskAndNoAttackCodeMeansNoStrike) {
    Creature* unit = AddCreature(1, 1, {500, 500, 0});
    Creature* enemy = AddCreature(2, 3, {520, 500, 0});
    UnitAI& ai = ControllerOf(*unit);
    ListeningTask* task = Listen(ai, unit->s.mId);
    ai.OnUnitMessage(MsgDamage, 10 << 8, enemy->s.mId);
    EXPECT_EQ(task->mEvents.size(), 1u) << "busy: the task hears of it";
    ai.ClearTasks();
    // The unit is idle now and the same enemy hits it, which would start a marker attack with the
    // maker in place. The old task pointer is dead after the clearing and must not be read.
    UnitAI::SetAttackMaker(nullptr);
    ai.OnUnitMessage(MsgDamage, 10 << 8, enemy->s.mId);
    EXPECT_FALSE(ai.HasTasks());
}

TEST_F(EventTest, TheCreatureControllerRemembersFightsAndNewPlaces) {
    Creature* unit = AddCreature(1, 1, {500, 500, 0});
    SlaveCreatureAI& ai = ControllerOf(*unit);
    EXPECT_FALSE(ai.HasFought());
    ai.OnUnitMessage(UnitAI::kMsgAttackStart, 2, 0);
    EXPECT_TRUE(ai.HasFought());
    // Handed straight to the controller, not by way of a creature message. The place it carries
    // becomes the unit's home.
    ai.HandleEvent(WhereTheHellAmI(Vector3(700, 800, 0)));
    EXPECT_EQ(ai.GetHome(), Vector3(700, 800, 0));
}

TEST_F(EventTest, CreatureMessagesForTheInterfaceAndExperience) {
    // The order of these two calls matters: the creature's sound slots below refer to them by
    // number, 1 for the first and 2 for the second.
    mSound.RegisterSound("ack.wav");
    mSound.RegisterSound("hello.wav");
    Creature* unit = AddCreature(1, 1, {500, 500, 0});
    unit->mSounds[Creature::kAcknowledgeSound] = 1;
    unit->mSounds[Creature::kInterfaceSound] = 2;

    // Damage it did becomes experience on the host, never for the humans.
    const struct {
        const char* what;
        int32_t player;
        bool server;
        int experience;
    } cases[] = {{"host", 1, true, 1}, {"client", 1, false, 0}, {"humans", 5, true, 0}};
    for (const auto& c : cases) {
        mServer.mServer = c.server;
        unit->s.mPlayerId = c.player;
        // The recording keeps counting through all the rows, so each row compares with the count
        // just before its own message.
        const int before = mRecording.CountOf(Creature::kMsgExperience);
        unit->HandleMessage(MsgDamageDone, 2, 30);
        EXPECT_EQ(mRecording.CountOf(Creature::kMsgExperience) - before, c.experience) << c.what;
    }
    // The last row left the unit with player 5. The selection check below needs it to belong to
    // player 1.
    unit->s.mPlayerId = 1;

    // An order is acknowledged; a client's copy sets off at once on a move.
    Order move;
    move.mKind = order_kind::kMove;
    move.mPoint = Vector3(800, 500, 0);
    // The message carries only the order's address, so the order must outlive the call; it is used
    // again for the queued order.
    unit->HandleMessage(Creature::kMsgOrder, reinterpret_cast<intptr_t>(&move), 0);
    EXPECT_EQ(mSound.mPlayed, (std::vector<std::string>{"ack.wav"}));
    EXPECT_FALSE(unit->mDriveToActive) << "the host walks when it thinks";
    mServer.mServer = false;
    unit->HandleMessage(Creature::kMsgQueuedOrder, reinterpret_cast<intptr_t>(&move), 0);
    EXPECT_TRUE(unit->mDriveToActive);
    EXPECT_EQ(unit->mDriveToPosition, move.mPoint);
    mServer.mServer = true;

    // The selection notice speaks only for the local player's units.
    mSound.mPlayed.clear();
    // The unit belongs to player 1, so this first notice must stay silent. A single sound after
    // both notices proves it.
    mServer.mLocalPlayer = 2;
    unit->HandleMessage(Creature::kMsgSelected, 0, 0);
    mServer.mLocalPlayer = 1;
    unit->HandleMessage(Creature::kMsgSelected, 0, 0);
    EXPECT_EQ(mSound.mPlayed, (std::vector<std::string>{"hello.wav"}));
}

} // namespace
