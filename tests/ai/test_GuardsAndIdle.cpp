// What units do on their own and on guard: the flee threshold, the idle fight or flight, the
// cheer, winning neutral creatures over, holding position, and guarding objects and posts.

#include "ai/GuardTasks.h"
#include "ai/HoldPosition.h"
#include "ai/IdleReaction.h"
#include "tests/ai/CombatTaskSupport.h"

namespace {

// Places creatures round one point, drives their controllers and tasks by hand, and checks the
// decision that follows. Idle behaviour mostly runs through Think, which makes the controller scan
// and choose at once; the guard and hold tasks are stepped directly, in the order SetOwner or
// QueueTask, Start, Update. Targets near a unit are found through its controller's contacts, so
// ScanContacts comes after a creature is placed or moved and before the Update that should notice
// it. Attacks on a guarded object arrive as events instead, which needs no contact with the
// attacker.
const Vector3 kO(2000, 2000, 0); // the broad phase holds no negative coordinates

class GuardsAndIdleTest : public CombatTaskTest {
protected:
    // Runs the controller's scan and think now.
    static void Think(Creature& unit) {
        SlaveCreatureAI& ai = ControllerOf(unit);
        // Without this the short update below need not reach the next think, and a test would read
        // the task chosen before.
        ai.SetThinkNow();
        ai.Update(0.01f);
    }
    static const Task* Current(Creature& unit) { return ControllerOf(unit).GetCurrentTask(); }
};

// The rows fit (1 - a) / 2, plus (1 - b) / 2 once the creature is hurt. For a = 0.2 and b = 1 at
// 10 of 100 that is 0.4 + 0 = 0.4; for a = 0.5 and b = 0 at 99 of 100 it is 0.25 + 0.5 = 0.75. One
// lost point already counts as hurt.
TEST_F(GuardsAndIdleTest, FleeThresholdByHurtAndTheCreaturesValues) {
    Creature* c = AddFighter(1, 1, kO);
    const struct {
        float a, b;
        int32_t current, total;
        float threshold;
    } cases[] = {
        {0.0f, 0.0f, 100, 100, 0.5f},  {0.5f, 0.0f, 100, 100, 0.25f},
        {0.5f, 0.0f, 99, 100, 0.75f},  {0.5f, 0.5f, 50, 100, 0.5f},
        {0.2f, 1.0f, 10, 100, 0.4f},   {0.5f, 0.0f, 0, 0, 0.25f}, // no hit points: unhurt
        {0.5f, 0.0f, 300, 100, 0.75f}, // above the total counts as hurt (3 is not 1)
    };
    for (const auto& k : cases) {
        c->sv.mFleeParamA = k.a;
        c->sv.mFleeParamB = k.b;
        c->vs.mCurHitPoints = k.current;
        c->vs.mTotalHitPoints = k.total;
        EXPECT_FLOAT_EQ(FleeThreshold(*c), k.threshold) << k.a << ' ' << k.b << ' ' << k.current;
    }
}

TEST_F(GuardsAndIdleTest, AnIdleCreatureFightsWhenTheOddsAllowAndFleesOtherwise) {
    FighterSpec strong, weak;
    strong.minDamage[0] = strong.maxDamage[0] = strong.minDamage[1] = strong.maxDamage[1] = 40;
    Creature* brave = AddFighter(1, 1, kO, strong);
    Creature* enemy = AddFighter(2, 2, kO + Vector3(100, 0, 0));
    Think(*brave);
    ASSERT_NE(Current(*brave), nullptr);
    EXPECT_EQ(Current(*brave)->GetType(), Task::kAttackObject);

    // Taken out of the object list before the delete, so the list holds no dangling pointer when
    // the next think scans.
    mObjects.RemoveObject(brave);
    delete brave;
    Creature* timid = AddFighter(3, 1, kO, weak);
    enemy->p.mMeleeMinDamage[0] = enemy->p.mMeleeMaxDamage[0] = 40;
    enemy->p.mMeleeMinDamage[1] = enemy->p.mMeleeMaxDamage[1] = 40;
    Think(*timid);
    ASSERT_NE(Current(*timid), nullptr);
    EXPECT_EQ(Current(*timid)->GetType(), Task::kMoveToPosition);
    Vector3 away;
    // With the enemy at x 2100 and the unit at 2000, the mirrored point lies at 2 * 2000 - 2100 =
    // 1900.
    ASSERT_TRUE(Current(*timid)->GetTargetPosition(away));
    EXPECT_EQ(away, kO - Vector3(100, 0, 0)) << "mirrored through the unit";
}

TEST_F(GuardsAndIdleTest, AfterAFightTheIdleCreatureCheers) {
    Creature* unit = AddFighter(1, 1, kO);
    unit->mSounds[Creature::kVictorySound] = mSound.RegisterSound("cheer");
    ControllerOf(*unit).HandleEvent(DeathToInfidels());
    // The cheer uses the flag up through the reference, from 1 to 0. The call still returns false,
    // as does the next one with the flag already 0.
    uint8_t infidel = 1;
    EXPECT_FALSE(ReactWhileIdle(ControllerOf(*unit), *unit, infidel));
    EXPECT_EQ(infidel, 0) << "cheered";
    EXPECT_FALSE(ReactWhileIdle(ControllerOf(*unit), *unit, infidel));
}

TEST_F(GuardsAndIdleTest, NeutralCreaturesChangeSidesForPlayerOneAndItsFriends) {
    const struct {
        int32_t player;
        bool allied; // with player 1, under the command bit
        bool won;
    } cases[] = {{1, false, true}, {2, false, false}, {2, true, true}};
    for (const auto& c : cases) {
        mObjects.DeleteAllObjects();
        if (c.allied)
            mWar.mAlliances.insert({1, 2, 8});
        Creature* seducer = AddFighter(1, c.player, kO);
        Creature* neutral = AddFighter(2, 0, kO + Vector3(50, 0, 0));
        Think(*seducer);
        EXPECT_EQ(neutral->s.mPlayerId, c.won ? c.player : 0) << c.player << ' ' << c.allied;
        // The alliances outlast a row; left in, this one would spoil any later row that expects
        // none.
        mWar.mAlliances.erase({1, 2, 8});
    }
}

TEST_F(GuardsAndIdleTest, ChatTextsFillTheirOwnPlacesOnly) {
    EXPECT_EQ(FillChatText("%s joins army %d.", "Grub", 3), "Grub joins army 3.");
    // Placeholders are filled by type, not by position: the first %d takes 3 although the name
    // comes first in the arguments. Each type is filled once, so the second %s and %d stay as
    // written, like the unknown %x and the lone % at the end.
    EXPECT_EQ(FillChatText("%d %s %s %d %x %", "Grub", 3), "3 Grub %s %d %x %");
    EXPECT_EQ(FillChatText("", "Grub", 3), "");
}

TEST_F(GuardsAndIdleTest, HoldingUnitsStayAndSwitchToANearerTarget) {
    FighterSpec spec;
    spec.sight = 300.0f;
    Creature* unit = AddFighter(1, 1, kO, spec);
    Creature* far = AddFighter(2, 2, kO + Vector3(200, 0, 0));
    HoldPosition hold(1);
    hold.SetOwner(&ControllerOf(*unit));
    ControllerOf(*unit).ScanContacts();
    // Already driving when the task starts, so that Start has a movement to stop.
    unit->DriveTo(kO + Vector3(500, 0, 0), true);
    hold.Start();
    EXPECT_FALSE(unit->IsMoving());
    EXPECT_EQ(hold.Update(), Task::kRunning);
    ASSERT_NE(hold.GetAttack(), nullptr);
    EXPECT_EQ(hold.GetAttack()->GetTargetId(), 2);
    EXPECT_FALSE(hold.GetAttack()->WeighsOdds());
    AddFighter(3, 2, kO + Vector3(100, 0, 0));
    // The new enemy must enter the contacts before Update can compare: at 100 units it beats the
    // current target at 200 by 100.
    ControllerOf(*unit).ScanContacts();
    EXPECT_EQ(hold.Update(), Task::kRunning);
    ASSERT_NE(hold.GetAttack(), nullptr);
    EXPECT_EQ(hold.GetAttack()->GetTargetId(), 3) << "nearer by far more than 50 units";
    EXPECT_FALSE(hold.HasStarted()) << "it starts again, standing still, every tick";
    (void)far;
}

TEST_F(GuardsAndIdleTest, AGuardPostEngagesWithinTenRadiiAndWalksBackWhenPushedOff) {
    Creature* guard = AddFighter(1, 1, kO); // radius 8: guard radius 80
    GuardPosition post(1, kO);
    post.SetOwner(&ControllerOf(*guard));
    EXPECT_FLOAT_EQ(post.GetGuardRadius(), 80.0f);
    Creature* outside = AddFighter(2, 2, kO + Vector3(0, 85, 0));
    ControllerOf(*guard).ScanContacts();
    post.Start();
    EXPECT_EQ(post.Update(), Task::kRunning);
    EXPECT_EQ(post.GetAttack(), nullptr) << "85 units from the post";
    outside->SetPosition(kO + Vector3(0, 79, 0));
    ControllerOf(*guard).ScanContacts();
    EXPECT_EQ(post.Update(), Task::kRunning);
    ASSERT_NE(post.GetAttack(), nullptr);

    // The fight is over; pushed 200 units off, the guard walks back and stops inside 80.
    mObjects.RemoveObject(outside);
    delete outside;
    EXPECT_EQ(post.Update(), Task::kRunning);
    EXPECT_EQ(post.GetAttack(), nullptr);
    guard->SetPosition(kO + Vector3(200, 0, 0));
    guard->StopDriving();
    // Update comes before Step so that the walk is ordered when time moves on. The cap of 200
    // rounds keeps a guard that never returns from hanging the test; the check after the loop
    // fails then.
    for (int i = 0; i < 200 && GroundDistanceSquared(guard->s.mPosition, kO) > 80.0f * 80.0f; ++i) {
        EXPECT_EQ(post.Update(), Task::kRunning);
        Step();
    }
    EXPECT_LE(GroundDistanceSquared(guard->s.mPosition, kO), 80.0f * 80.0f);
}

TEST_F(GuardsAndIdleTest, AChaseEndsFiveHundredUnitsFromThePost) {
    Creature* guard = AddFighter(1, 1, kO);
    Creature* raider = AddFighter(2, 2, kO + Vector3(0, 50, 0));
    GuardPosition post(1, kO);
    post.SetOwner(&ControllerOf(*guard));
    ControllerOf(*guard).ScanContacts();
    post.Start();
    post.Update();
    ASSERT_NE(post.GetAttack(), nullptr);
    guard->SetPosition(kO + Vector3(0, 499, 0));
    // The raider stays at 540 for both checks, so only the guard's own distance from the post, 499
    // and then 501, decides when the chase ends.
    raider->SetPosition(kO + Vector3(0, 540, 0));
    post.Update();
    EXPECT_NE(post.GetAttack(), nullptr) << "still chasing at 499";
    guard->SetPosition(kO + Vector3(0, 501, 0));
    post.Update();
    EXPECT_EQ(post.GetAttack(), nullptr) << "the chase ends at 501";
}

TEST_F(GuardsAndIdleTest, AnObjectGuardAnswersAttacksOnItsCharge) {
    Creature* guard = AddFighter(1, 1, kO);
    Creature* charge = AddFighter(2, 1, kO + Vector3(40, 0, 0));
    Creature* raider = AddFighter(3, 2, kO + Vector3(700, 0, 0)); // far outside the contacts
    // The task goes into the guard's controller because the charge lists its listeners by id, not
    // by task, so an attack finds the task through the guard. The reference below is good only
    // while the controller keeps the task.
    ControllerOf(*guard).QueueTask(std::make_unique<GuardObject>(1, 2));
    auto& task = static_cast<GuardObject&>(*ControllerOf(*guard).GetCurrentTask());
    ASSERT_TRUE(task.Start());
    task.Start(); // a restart, as after each fight, registers no second time
    EXPECT_EQ(ControllerOf(*charge).GetListeners(), (std::vector<int32_t>{1}));
    EXPECT_EQ(task.Update(), Task::kRunning);
    ASSERT_NE(task.GetFollow(), nullptr);
    // Two radii of 8 make 16, so the follow halts at 64; the charge, 40 away, is already inside
    // that.
    EXPECT_FLOAT_EQ(task.GetFollow()->GetArrivalDistance(), 4.0f * 16.0f);

    // The event goes to the charge, yet the guard's attack is there when the call returns, without
    // another Update.
    ControllerOf(*charge).HandleEvent(AttackedEvt(3));
    ASSERT_NE(task.GetAttack(), nullptr);
    EXPECT_EQ(task.GetAttack()->GetTargetId(), 3);
    Creature* second = AddFighter(4, 2, kO + Vector3(-300, 0, 0));
    ControllerOf(*charge).HandleEvent(AttackedEvt(4));
    EXPECT_EQ(task.GetAttack()->GetTargetId(), 4) << "the newest attacker";

    EXPECT_TRUE(task.End());
    EXPECT_TRUE(ControllerOf(*charge).GetListeners().empty());
    (void)raider, (void)second;
}

TEST_F(GuardsAndIdleTest, AGuardAnswersAttacksOnItsChargeAfterTheChargeGotANewOrder) {
    // Each order replaces the charge's orders and so drops its listeners.
    const struct {
        const char* name;
        uint32_t kind;
    } cases[] = {{"move", order_kind::kMove},
                 {"stop", order_kind::kStop},
                 {"abort the task", order_kind::kAbortTask}};
    int32_t id = 1;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The id runs 1, 4, 7, so the groups stand 3000 units apart and do not mix.
        const Vector3 at = kO + Vector3(0, 1000.0f * float(id), 0);
        Creature* guard = AddFighter(id, 1, at);
        Creature* charge = AddFighter(id + 1, 1, at + Vector3(40, 0, 0));
        Creature* raider = AddFighter(id + 2, 2, at + Vector3(700, 0, 0));
        ControllerOf(*guard).QueueTask(std::make_unique<GuardObject>(id, id + 1));
        auto& task = static_cast<GuardObject&>(*ControllerOf(*guard).GetCurrentTask());
        ASSERT_TRUE(task.Start());
        ControllerOf(*charge).SetOrder(MakeOrder(c.kind, at + Vector3(300, 0, 0)));
        EXPECT_TRUE(ControllerOf(*charge).GetListeners().empty());
        // Signing on happens in Update as well as in Start: until this call an attack on the
        // charge would not reach the guard.
        EXPECT_EQ(task.Update(), Task::kRunning);
        EXPECT_EQ(ControllerOf(*charge).GetListeners(), (std::vector<int32_t>{id}))
            << "the guard signs on again, once";
        EXPECT_EQ(task.Update(), Task::kRunning);
        EXPECT_EQ(ControllerOf(*charge).GetListeners().size(), 1u);
        ControllerOf(*charge).HandleEvent(AttackedEvt(id + 2));
        ASSERT_NE(task.GetAttack(), nullptr);
        EXPECT_EQ(task.GetAttack()->GetTargetId(), id + 2);
        EXPECT_TRUE(task.End());
        EXPECT_TRUE(ControllerOf(*charge).GetListeners().empty());
        (void)raider;
        id += 3;
    }
}

TEST_F(GuardsAndIdleTest, AGuardOfAnObjectWithoutAControllerFollowsIt) {
    Creature* guard = AddFighter(1, 1, kO);
    VObject* camera = AddThing(2, 1, kO + Vector3(300, 0, 0), type_bits::kSpectre);
    GuardObject task(1, 2);
    task.SetOwner(&ControllerOf(*guard));
    ASSERT_TRUE(task.Start());
    // Without a controller there is no listener list to join. That is no failure: Start succeeds
    // and the guard just follows.
    EXPECT_FALSE(task.IsListening());
    EXPECT_EQ(task.Update(), Task::kRunning);
    EXPECT_TRUE(guard->IsMoving()) << "it follows";
    EXPECT_TRUE(task.End());

    auto* marker = Add(new GameThing, 3, 1, kO);
    GuardObject invisible(1, 3);
    EXPECT_FALSE(invisible.Start()) << "not a visible object";
    EXPECT_TRUE(invisible.IsAborted());
    (void)camera, (void)marker;
}

TEST_F(GuardsAndIdleTest, GuardRecordsRoundTrip) {
    Creature* guard = AddFighter(1, 1, kO);
    AddFighter(2, 1, kO + Vector3(40, 0, 0));
    AddFighter(3, 2, kO + Vector3(60, 0, 0));
    GuardObject object(1, 2);
    object.SetOwner(&ControllerOf(*guard));
    object.Start();
    object.Update();
    // Gives the task an attack, so that the record has a fight to carry too.
    object.HandleEvent(GuardedAttackedEvt(3));
    // Set off from the guard's own place, so that a record holding the guard's position instead of
    // the post's would show.
    GuardPosition post(1, kO + Vector3(5, 6, 0));
    post.SetOwner(&ControllerOf(*guard));
    post.Start();
    HoldPosition hold(1);
    for (const Task* task : {static_cast<const Task*>(&object), static_cast<const Task*>(&post),
                             static_cast<const Task*>(&hold)})
        ExpectRecordRoundTrips(*task, 5);
}

} // namespace
