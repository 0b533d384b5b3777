// The combat tasks: AttackObject's choice of sub-task, the melee attack's approach and blows,
// the missile attack's back-off, firing points and step counter, and their records.

#include "tests/ai/CombatTaskSupport.h"

#include <cmath>
#include <cstring>
#include <memory>

namespace {

// Drives attack, missile and melee tasks mostly by hand, calling Start, Update and HandleEvent on
// them directly, so that the status, phase, step counter or sub-task can be checked after a single
// step. An AttackObject picks a missile or melee task and picks again when that one gives up; the
// melee task in turn owns an approach that walks. The tests change what the tasks look at between
// calls: objects and their positions, the routes in mRoutes, the clock sNow. Where real walking or
// the unit's own controller matters, Step or Run moves the world instead.
constexpr float kPi = 3.14159265f;

class CombatTasksTest : public CombatTaskTest {
protected:
    // A shooter (range 400) at the origin facing +x, with melee when asked.
    Creature* AddShooter(int32_t id, bool melee = false, float speed = 100.0f) {
        AddShotTemplate("Bolt", 40);
        FighterSpec spec;
        spec.projectile = "Bolt";
        spec.missileRange = 400.0f;
        spec.maxSpeed = speed;
        // Sight reaches well past the missile range of 400, so that range is what limits the
        // shooter.
        spec.sight = 1000.0f;
        // There is no flag for having melee: a unit lacks it when both of its attacks do no
        // damage.
        if (!melee)
            spec.maxDamage[0] = spec.maxDamage[1] = spec.minDamage[0] = spec.minDamage[1] = 0;
        return AddFighter(id, 1, Vector3::Zero(), spec);
    }
    template <typename T>
    static uint16_t TypeOf(const std::unique_ptr<T>& task) {
        return task ? task->GetType() : 0xFFFF;
    }
};

TEST_F(CombatTasksTest, AttackObjectChoosesItsSubTask) {
    constexpr uint16_t kNone = 0xFFFF;
    struct Case {
        const char* what;
        bool weighOdds, armed, melee;
        float distance;
        int32_t targetDamage; // the target's melee
        uint16_t expected;
        bool mayMove; // of a missile attack
    };
    // Two numbers decide most rows. A reach of 18 covers the distance of 15 but not 300, and a
    // quarter of the missile range of 400 is 100, so 90 is close enough to go in by hand. Against
    // a target whose melee does 0, the melee odds beat the even 0.5 of the shots, and the unit
    // walks in from 300 although it could fire.
    const Case cases[] = {
        {"reach alone: in reach", false, true, true, 15.0f, 10, Task::kMeleeAttack, false},
        {"reach alone: a shooter out of reach", false, true, true, 300.0f, 10, Task::kMissileAttack,
         false},
        {"reach alone: neither", false, false, true, 300.0f, 10, kNone, false},
        {"odds: no melee shoots", true, false, false, 15.0f, 10, Task::kMissileAttack, true},
        {"odds: inside a quarter of the range", true, true, true, 90.0f, 10, Task::kMeleeAttack,
         false},
        {"odds: a shooter far away", true, true, true, 300.0f, 10, Task::kMissileAttack, true},
        {"odds: melee far better than shots", true, true, true, 300.0f, 0, Task::kMeleeAttack,
         false},
        {"odds: unarmed walks in", true, false, true, 300.0f, 10, Task::kMeleeAttack, false},
    };
    int32_t id = 10;
    AddShotTemplate("Bolt", 40);
    for (const Case& c : cases) {
        FighterSpec mine;
        mine.projectile = c.armed ? "Bolt" : "";
        mine.missileRange = 400.0f;
        if (!c.melee)
            mine.maxDamage[0] = mine.maxDamage[1] = mine.minDamage[0] = mine.minDamage[1] = 0;
        FighterSpec theirs;
        theirs.minDamage[0] = theirs.maxDamage[0] = theirs.minDamage[1] = theirs.maxDamage[1] =
            c.targetDamage;
        theirs.projectile = "Bolt"; // shoots back: missile odds 0.5 between the two
        const int32_t unitId = id++, targetId = id++;
        // Unit ids go up by two, so the pairs stand 2000 apart, far beyond the shooter's range of
        // 400, and do not mix.
        Creature* unit = AddFighter(unitId, 1, Vector3(0, float(unitId) * 1000.0f, 0), mine);
        AddFighter(targetId, 2, unit->s.mPosition + Vector3(c.distance, 0, 0), theirs);
        // Neither Start nor Update follows: the constructor alone makes the choice.
        AttackObject attack(unitId, targetId, c.weighOdds);
        EXPECT_FALSE(attack.IsAborted()) << c.what;
        const Task* sub = attack.GetSubTask();
        EXPECT_EQ(sub ? sub->GetType() : kNone, c.expected) << c.what;
        // In the missile rows the flag follows weighOdds: an attack chosen by reach alone may
        // shoot but not walk to a better place.
        if (sub && sub->GetType() == Task::kMissileAttack) {
            EXPECT_EQ(static_cast<const MissileAttack*>(sub)->MayMove(), c.mayMove) << c.what;
        }
    }
}

// How an attack ends depends on when the target fails it. One that is missing or may not be
// attacked at construction aborts the task, while one that disappears during the fight, or the
// unit itself as target, ends it as done.
TEST_F(CombatTasksTest, AttackObjectEndsOnItselfOrAGoneTargetAndRefusesTheUnattackable) {
    Creature* unit = AddFighter(1, 1, Vector3::Zero());
    AttackObject self(1, 1, true);
    EXPECT_EQ(self.Update(), Task::kDone);

    VObject* rock = AddThing(2, 2, Vector3(50, 0, 0), 0, false);
    AttackObject refused(1, 2, true);
    EXPECT_TRUE(refused.IsAborted());
    EXPECT_EQ(refused.Update(), Task::kAborted);
    AttackObject gone(1, 77, true);
    EXPECT_TRUE(gone.IsAborted());

    // The same rock was refused just above; this flag is all that changes before the next attack
    // accepts it.
    rock->s.mbTargetable = 1;
    AttackObject fight(1, 2, true);
    fight.Start();
    EXPECT_EQ(fight.Update(), Task::kRunning);
    // Taking an object out of the database does not free it, so the test deletes it afterwards.
    mObjects.RemoveObject(rock);
    delete rock;
    // Sets the unit moving, so that the stop made by the next update can be seen.
    unit->DriveTo(Vector3(500, 0, 0), true);
    EXPECT_EQ(fight.Update(), Task::kDone);
    EXPECT_FALSE(unit->IsMoving()) << "the unit stops when its target is gone";
}

TEST_F(CombatTasksTest, AnAbortedSubTaskIsReplacedInTheSameUpdate) {
    Creature* unit = AddShooter(1, true);
    Creature* target = AddFighter(2, 2, Vector3(300, 0, 0)); // slower: no give-up
    target->ms.mMaxSpeed = 200.0f;                           // faster than the shooter
    AttackObject attack(1, 2, true);
    ASSERT_EQ(attack.GetSubTask()->GetType(), Task::kMissileAttack);
    attack.Start();
    // 50 lies inside a quarter of the range, 100, and the target's speed of 200 beats the
    // shooter's 100, so backing off is useless and the missile task aborts. The attack must hide
    // that from its caller: it reports running and already holds the melee task when Update
    // returns.
    target->SetPosition(Vector3(50, 0, 0)); // too close, fast, and the unit has melee: 4
    EXPECT_EQ(attack.Update(), Task::kRunning);
    EXPECT_EQ(attack.GetSubTask()->GetType(), Task::kMeleeAttack);
    (void)unit;
}

TEST_F(CombatTasksTest, ALoadedAttackWeighsTheOddsWithoutATimeLimit) {
    AddShooter(1, true);
    AddFighter(2, 2, Vector3(300, 0, 0));
    AttackObject attack(1, 2, false);
    attack.SetTimeLimit(10);
    Buffer buffer(uint16_t(2048));
    attack.Save(buffer);
    // Loading has to consume exactly what saving wrote; a field read too many or too few would
    // shift whatever follows in the buffer.
    const std::size_t size = buffer.GetOffset();
    buffer.Rewind();
    std::unique_ptr<Task> loaded = Task::Create(buffer);
    ASSERT_NE(loaded, nullptr);
    EXPECT_EQ(buffer.GetOffset(), size);
    auto& copy = static_cast<AttackObject&>(*loaded);
    // The original was made with false, so this value does not come from it: a loaded attack
    // weighs the odds in any case.
    EXPECT_TRUE(copy.WeighsOdds());
    EXPECT_EQ(copy.GetTargetId(), 2);
    ASSERT_NE(copy.GetSubTask(), nullptr);
    EXPECT_EQ(copy.GetSubTask()->GetType(), Task::kMissileAttack);
    copy.Start();
    sNow += 100000;
    EXPECT_EQ(copy.Update(), Task::kRunning) << "no time limit after loading";
    // The original starts only after the big jump. The 100 added next is beyond its limit of 10
    // even when counted from here.
    attack.Start();
    sNow += 100;
    EXPECT_EQ(attack.Update(), Task::kDone) << "the limit ended the original";
}

TEST_F(CombatTasksTest, MissileBackOffDependsOnTheTargetsSpeedAndTheUnitsMelee) {
    struct Case {
        const char* what;
        bool melee;
        float targetSpeed;
        int status;
        int32_t phase;
    };
    // The target stands 80 away, inside a quarter of the range of 400, and the shooter's speed is
    // 100. The second row sets the boundary: a target of equal speed already counts as fast.
    // Giving up leaves the phase at shooting, since no move was begun.
    const Case cases[] = {
        {"slow target: back off", true, 50.0f, Task::kRunning, MissileAttack::kRepositioning},
        {"fast target, unit with melee: give up", true, 100.0f, Task::kAborted,
         MissileAttack::kShooting},
        {"fast target, no melee: keep shooting", false, 150.0f, Task::kRunning,
         MissileAttack::kShooting},
    };
    int32_t id = 10;
    for (const Case& c : cases) {
        const int32_t unitId = id++, targetId = id++;
        Creature* unit = AddShooter(unitId, c.melee);
        unit->SetPosition(Vector3(0, float(unitId) * 1000.0f, 0));
        Creature* target = AddFighter(targetId, 2, unit->s.mPosition + Vector3(80, 0, 0));
        target->ms.mMaxSpeed = c.targetSpeed;
        MissileAttack attack(unitId, targetId, true);
        attack.SetOwner(&ControllerOf(*unit));
        EXPECT_EQ(attack.Update(), c.status) << c.what;
        EXPECT_EQ(attack.GetPhase(), c.phase) << c.what;
        if (c.phase == MissileAttack::kRepositioning) {
            EXPECT_TRUE(attack.IsForcedMove()) << c.what;
            Vector3 goal;
            ASSERT_TRUE(attack.GetMoveTask()->GetTargetPosition(goal));
            // Three quarters of 400 is 300, measured from the target at 80 back through the
            // shooter, which puts the goal at -220 from where the unit stands.
            EXPECT_NEAR(goal.x - unit->s.mPosition.x, 80.0f - 300.0f, 1e-3f)
                << "three quarters of the range from the target";
        }
    }
}

TEST_F(CombatTasksTest, AShooterWithNowhereToBackOffToHoldsItsGroundAndShoots) {
    // The target comes within a quarter of the range with a wall close behind the shooter: the
    // route to the back-off point ends where the way back meets the wall.
    struct Case {
        const char* what;
        bool noRoute;
        float wayBack; // how far back the route ends
        int32_t phase;
    };
    // 220 is the full way to the back-off point, so the first row is not cut short. Of the other
    // routes, 30 is still worth walking and 5 is treated like 0, so the least useful way back lies
    // somewhere between the two.
    const Case cases[] = {
        {"open ground behind: backs off", false, 220.0f, MissileAttack::kRepositioning},
        {"a wall some way behind: backs off that far", false, 30.0f, MissileAttack::kRepositioning},
        {"a wall at its back: shoots", false, 0.0f, MissileAttack::kShooting},
        {"a wall a step behind: shoots", false, 5.0f, MissileAttack::kShooting},
        {"no route at all: shoots", true, 0.0f, MissileAttack::kShooting},
    };
    for (const Case& c : cases) {
        // The ids 1 and 2 are used again in each case.
        mObjects.DeleteAllObjects();
        Creature* unit = AddShooter(1);
        Creature* target = AddFighter(2, 2, Vector3(80, 0, 0)); // in front and in sight
        target->ms.mMaxSpeed = 50.0f;                           // slower: the unit backs off
        mRoutes.mNoRoute = c.noRoute;
        const float wayBack = c.wayBack;
        // The function outlives this pass of the loop inside mRoutes, so it keeps its own copy of
        // the distance.
        mRoutes.mDetour = [wayBack](const Vector3& from, const Vector3&,
                                    std::vector<Vector3>& path) {
            path.assign(1, from - Vector3(wayBack, 0, 0));
            return true;
        };
        MissileAttack attack(1, 2, true);
        attack.SetOwner(&ControllerOf(*unit));
        // A shot is an object of its own, so counting objects shows whether one was fired.
        const int before = mObjects.GetAllObjects().GetCount();
        // One update would not show a unit that swings between backing off and shooting, so the
        // phase has to hold for three. The clock stands still meanwhile, which is why only one
        // shot leaves.
        for (int step = 0; step < 3; ++step) {
            EXPECT_EQ(attack.Update(), Task::kRunning) << c.what;
            EXPECT_EQ(attack.GetPhase(), c.phase) << c.what << ", step " << step;
        }
        const bool shoots = c.phase == MissileAttack::kShooting;
        EXPECT_EQ(mObjects.GetAllObjects().GetCount(), before + (shoots ? 1 : 0))
            << c.what << ": the first shot (the others wait for the reload)";
        EXPECT_EQ(unit->mDriveToActive != 0, !shoots) << c.what;
        EXPECT_EQ(attack.IsForcedMove(), !shoots) << c.what;
    }
    mRoutes.mDetour = nullptr;
    mRoutes.mNoRoute = false;
}

TEST_F(CombatTasksTest, UselessStepsSendAMobileShooterToAFiringPoint) {
    for (bool mayMove : {true, false}) {
        mObjects.DeleteAllObjects();
        Creature* unit = AddShooter(1);
        Creature* target = AddFighter(2, 2, Vector3(300, 0, 0));
        target->SetCloakTime(5.0f);
        MissileAttack attack(1, 2, mayMove);
        // Each update against the cloaked target adds one step. Six are put up with; on the
        // seventh a unit that may move goes to another firing point and starts again from 0, while
        // one that may not just counts on to 7.
        for (int i = 0; i < 6; ++i)
            EXPECT_EQ(attack.Update(), Task::kRunning);
        EXPECT_EQ(attack.GetSteps(), 6);
        EXPECT_EQ(attack.Update(), Task::kRunning);
        EXPECT_EQ(attack.GetPhase(),
                  mayMove ? MissileAttack::kRepositioning : MissileAttack::kShooting);
        EXPECT_EQ(attack.GetSteps(), mayMove ? 0 : 7);
        (void)unit;
    }
}

// The counter is what sends a shooter elsewhere, so events push it up or down instead of moving
// the unit themselves. A shot adds one, a hit on the target clears it, and a hit on a friend or on
// itself sets a value so far above the six steps put up with that a mobile shooter leaves at its
// next chance.
TEST_F(CombatTasksTest, TheStepCounterHearsOfShotsAndWhatTheyHit) {
    Creature* unit = AddShooter(1);
    AddFighter(2, 2, Vector3(300, 0, 0));
    AddFighter(3, 1, Vector3(300, 50, 0));  // a friend
    AddFighter(4, 3, Vector3(300, -50, 0)); // another enemy
    MissileAttack attack(1, 2, true);
    attack.Start();
    attack.HandleEvent(DeathToInfidels());
    attack.HandleEvent(DeathToInfidels());
    EXPECT_EQ(attack.GetSteps(), 2);
    attack.HandleEvent(DamageDone(3));
    EXPECT_EQ(attack.GetSteps(), 10000) << "a friend was hit: move";
    attack.HandleEvent(DamageDone(2));
    EXPECT_EQ(attack.GetSteps(), 0) << "the target was hit: stay";
    attack.HandleEvent(DamageDone(4));
    EXPECT_EQ(attack.GetSteps(), 0);
    attack.HandleEvent(AttackedEvt(1));
    EXPECT_EQ(attack.GetSteps(), 100000) << "hit by itself";
    unit->sv.mIsTraitor = 1;
    // Clears the 100000 left by the hit on itself. Without this, the check could not show that the
    // friend's hit which follows adds nothing.
    attack.HandleEvent(DamageDone(2));
    attack.HandleEvent(DamageDone(3));
    EXPECT_EQ(attack.GetSteps(), 0) << "a traitor does not mind hitting its old friends";
}

TEST_F(CombatTasksTest, AShooterWithoutSightWalksOrGivesUp) {
    Creature* unit = AddShooter(1);
    AddFighter(2, 2, Vector3(300, 0, 0));
    // With the line to the target blocked, the may-move flag alone decides: the first attack gives
    // up, and the second looks for another firing point. That walk is not a forced one, unlike
    // backing off from a target that is too close.
    mRoutes.mBlocked = true;
    MissileAttack stay(1, 2, false);
    EXPECT_EQ(stay.Update(), Task::kAborted);
    MissileAttack walk(1, 2, true);
    walk.SetOwner(&ControllerOf(*unit));
    EXPECT_EQ(walk.Update(), Task::kRunning);
    EXPECT_EQ(walk.GetPhase(), MissileAttack::kRepositioning);
    EXPECT_FALSE(walk.IsForcedMove());
}

TEST_F(CombatTasksTest, AShooterInSightFacesThenFires) {
    Creature* unit = AddShooter(1);
    AddFighter(2, 2, Vector3(0, 300, 0)); // to the left: the unit must turn
    MissileAttack attack(1, 2, true);
    attack.SetOwner(&ControllerOf(*unit));
    const int before = mObjects.GetAllObjects().GetCount();
    EXPECT_EQ(attack.Update(), Task::kRunning);
    EXPECT_EQ(mObjects.GetAllObjects().GetCount(), before) << "not facing: no shot";
    // The unit faces +x, and a quarter turn to the left points it at the target on +y. Setting the
    // heading directly saves running the turn, so the very next update may fire.
    unit->vs.mHeading = kPi / 2.0f;
    EXPECT_EQ(attack.Update(), Task::kRunning);
    EXPECT_EQ(mObjects.GetAllObjects().GetCount(), before + 1) << "the shot";
}

TEST_F(CombatTasksTest, MissileAndMeleeRecordsRoundTrip) {
    AddShooter(1, true);
    AddFighter(2, 2, Vector3(300, 0, 0));
    MissileAttack missile(1, 2, false);
    missile.Start();
    // Puts one step on the counter, so that the saved value differs from the 0 of a new task and a
    // lost field would show.
    missile.HandleEvent(DeathToInfidels());
    MeleeAttack melee(1, 2, true);
    melee.Start();
    // The casts give the braced list a single element type, which the loop needs to deduce.
    for (const Task* task : {static_cast<const Task*>(&missile), static_cast<const Task*>(&melee)})
        ExpectRecordRoundTrips(*task, 3);
    Buffer buffer(uint16_t(2048));
    missile.Save(buffer);
    buffer.Rewind();
    std::unique_ptr<Task> copy = Task::Create(buffer);
    EXPECT_FALSE(static_cast<MissileAttack&>(*copy).MayMove()) << "the saved may-move flag";
    EXPECT_EQ(static_cast<MissileAttack&>(*copy).GetSteps(), 1);
}

TEST_F(CombatTasksTest, MeleeApproachesStrikesFirstAndStaysInPlaceWhenTold) {
    FighterSpec spec;
    // Equal least and greatest damage takes chance out of the blows, so exact hit points can be
    // checked.
    spec.minDamage[0] = spec.maxDamage[0] = 20;
    spec.minDamage[1] = spec.maxDamage[1] = 10;
    Creature* unit = AddFighter(1, 1, Vector3::Zero(), spec);
    Creature* target = AddFighter(2, 2, Vector3(100, 0, 0));
    MeleeAttack stay(1, 2, true);
    stay.Start();
    EXPECT_EQ(stay.Update(), Task::kAborted) << "out of reach and told to stay";

    target->mAI.reset(); // it takes the blows without answering them
    MeleeAttack chase(1, 2, false);
    chase.SetOwner(&ControllerOf(*unit));
    chase.Start();
    ASSERT_NE(chase.GetApproach(), nullptr);
    // This is the approach distance for a reach of 18, about 17.89. It explains the positions used
    // here: 100 is too far to strike, and 15 is near enough.
    EXPECT_FLOAT_EQ(chase.GetApproach()->GetArrivalDistance(), std::sqrt(18.0f * 18.0f - 4.0f));
    EXPECT_EQ(chase.Update(), Task::kRunning);
    EXPECT_TRUE(unit->IsMoving()) << "walking at the target";
    target->SetPosition(Vector3(15, 0, 0));
    EXPECT_EQ(chase.Update(), Task::kRunning);
    // 0.7 of each blow gets through: 20 becomes 14 here, and the second attack's 10 becomes 7
    // further down, which leaves 979.
    EXPECT_EQ(target->vs.mCurHitPoints, 1000 - 14) << "the first blow: attack 1, from behind";
    // Gives the next blow time to fall due; an update straight after the first would come too
    // early.
    Run(1.1f);
    EXPECT_EQ(chase.Update(), Task::kRunning);
    EXPECT_EQ(target->vs.mCurHitPoints, 1000 - 14 - 7) << "later blows: attack 2";
    // The cloak of 3 s outlasts the 1.1 s that follow, so the target is still hidden when the next
    // blow would be due.
    target->SetCloakTime(3.0f);
    Run(1.1f);
    EXPECT_EQ(chase.Update(), Task::kRunning);
    EXPECT_EQ(target->vs.mCurHitPoints, 1000 - 21) << "a cloaked creature takes no blow";
    mObjects.RemoveObject(target);
    delete target;
    EXPECT_EQ(chase.Update(), Task::kDone);
}

// A record may hold an attack whose sub-task is on another id than its own: each task of the
// chain goes by its own ids, whatever the task above it has looked up.
TEST_F(CombatTasksTest, EachTaskOfAnAttackGoesByItsOwnTargetId) {
    // A fixed place in the saved record. If the fields in front of the target id change, this has
    // to change as well, or retarget will overwrite something else.
    constexpr std::size_t kTargetAt = 12; // after the type, serial, unit and two flags
    // Saves a task, changes the target id of the outermost one only and loads it again. The
    // records of its sub-tasks lie further on and still name the old target, which gives a chain
    // whose links disagree.
    const auto retarget = [](const Task& task, int32_t target) {
        auto buffer = std::make_unique<Buffer>(uint16_t(2048));
        task.Save(*buffer);
        std::memcpy(buffer->GetData() + kTargetAt, &target, sizeof target);
        buffer->Rewind();
        return Task::Create(*buffer);
    };
    const struct {
        bool wholeAttack; // else the melee attack alone
        const char* what;
    } cases[] = {{true, "an attack on 2 whose melee chases 3"},
                 {false, "a melee attack on 2 whose approach chases 3"}};
    for (const auto& c : cases) {
        Creature* unit = AddFighter(1, 1, Vector3::Zero());
        Creature* east = AddFighter(2, 2, Vector3(300, 0, 0));
        Creature* north = AddFighter(3, 2, Vector3(0, 300, 0));
        for (Creature* creature : {unit, east, north})
            creature->mAI.reset(); // only the task under test moves the unit
        std::unique_ptr<Task> onNorth;
        if (c.wholeAttack)
            onNorth = std::make_unique<AttackObject>(1, 3, true);
        else
            onNorth = std::make_unique<MeleeAttack>(1, 3, false);
        // Start makes the approach and the first Update gives it its walk, so the saved record
        // holds the whole chain and not just its top.
        onNorth->Start();
        onNorth->Update();
        std::unique_ptr<Task> task = retarget(*onNorth, 2);
        ASSERT_NE(task, nullptr) << c.what;
        for (int step = 0; step < 20; ++step) {
            EXPECT_EQ(task->Update(), Task::kRunning) << c.what << ", step " << step;
            Step();
        }
        // The two targets lie on different axes, so the unit's position tells which id the walk
        // went by: y grows towards 3, x towards 2.
        EXPECT_GT(unit->s.mPosition.y, 50.0f) << c.what << ": north, to 3";
        EXPECT_LT(unit->s.mPosition.x, 25.0f) << c.what << ": not east, to 2";
        // The next case adds the ids 1 to 3 again, so these have to leave the database first.
        for (Creature* creature : {unit, east, north}) {
            mObjects.RemoveObject(creature);
            delete creature;
        }
    }
}

} // namespace

// A unit asks for its attack's target ahead of each tick through a pointer it keeps from the
// tick before; the target may have died since and its memory gone to a new object. The pointer
// must only ever be the object the attack's own look-up by id found, or nothing once the attack
// is over, so that the fight goes exactly as the look-ups decide.
TEST_F(CombatTasksTest, TheTargetAskedForAheadIsTheOneTheAttackLooksUpOrNone) {
    Creature* unit = AddFighter(1, 1, Vector3::Zero());
    Creature* target = AddFighter(2, 2, Vector3(60, 0, 0));
    SlaveCreatureAI& ai = ControllerOf(*unit);
    ai.PushTaskFront(UnitAI::MakeAttack(1, 2, 1));
    // Looks the target up afresh and compares it with both the unit's own copy and the
    // controller's answer. With no task, or one that is not an attack, the cast gives null and so
    // both must be null.
    const auto expectLookedUp = [&](const char* when) {
        const auto* attack = dynamic_cast<const AttackObject*>(ai.GetCurrentTask());
        const GameThing* lookedUp = attack ? mObjects.Find(attack->GetTargetId()) : nullptr;
        EXPECT_EQ(unit->mTargetHint, lookedUp) << when;
        EXPECT_EQ(ai.GetTargetHint(), lookedUp) << when;
    };
    Step();
    // Makes sure that a pointer is really being kept before its object is deleted; otherwise the
    // steps after it would prove little.
    ASSERT_EQ(unit->mTargetHint, target);
    expectLookedUp("while it lives");

    // It dies and leaves; a new object takes its id (and, outside the address checker, most
    // likely its block in the objects' arena).
    mObjects.RemoveObject(target);
    delete target;
    // Same id, but another player and another place, so only the id links it to the dead target.
    Creature* heir = AddFighter(2, 3, Vector3(300, 0, 0));
    Step();
    expectLookedUp("after an heir took the id");
    EXPECT_EQ(unit->mTargetHint, heir) << "the attack follows the id, as its look-up does";

    mObjects.RemoveObject(heir);
    delete heir;
    // More than one tick, so that the pointer is seen to stay empty after the attack has ended and
    // does not come back.
    for (int step = 0; step < 3; ++step) {
        Step();
        expectLookedUp("once the id is gone");
    }
    EXPECT_EQ(unit->mTargetHint, nullptr);
    EXPECT_FALSE(dynamic_cast<const AttackObject*>(ai.GetCurrentTask()));
}
