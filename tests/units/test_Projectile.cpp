// Shots: each motion mode, detonation (the owner guard, splash against a single target, zero
// damage, the stick mode's re-hit pause), ballistic aim with unreachable points, the records,
// and a lost shot leaving the world.

#include "tests/units/CombatTestSupport.h"

#include <cmath>

namespace {

// Sends single shots through a small combat world and checks where they go, whom they hurt and
// what a record keeps of them. AddShot makes a shot of 50 damage whose current speed equals its
// top speed, so the distance flown is simply speed times seconds. A test then gives it a target, a
// mode or a velocity and drives it with Tick, Detonate or a collision message. Fighters start with
// 1000 hit points, from which the losses are counted, and removal is read from the active flag
// while the shot still exists.
class ProjectileTest : public CombatFixture {
protected:
    // A shot in the world, owned by `owner`, at the point.
    Projectile* AddShot(int32_t id, int32_t owner, const Vector3& at, int32_t mode,
                        float speed = 100.0f) {
        auto* shot = new Projectile;
        shot->mOwnerId = owner;
        shot->mMotionMode = mode;
        shot->ms.mMaxSpeed = shot->ms.mCurSpeed = speed;
        shot->mDamage = 50;
        shot->s.mCollisionRadius = 1.0f;
        return Add(shot, id, 1, at);
    }
    static bool IsRemoved(const GameThing& object) { return !object.s.mbActive; }
};

// Half a second at 100 units a second brings the shot to x = 50. The target then stands straight
// to its side, so 0.1 s adds 10 in y. About 40 units remain while the last step could cover 100,
// so the shot must stop at the target's collision centre instead of passing it.
TEST_F(ProjectileTest, StraightShotsHomeOnTheTargetAndStopOnIt) {
    Creature* target = AddFighter(2, 2, Vector3(100, 0, 0));
    Projectile* shot = AddShot(10, 1, Vector3::Zero(), Projectile::kStraight);
    shot->mTarget = Target::AtObject(2);
    Tick(*shot, 0.5f);
    EXPECT_NEAR(shot->s.mPosition.x, 50.0f, 1e-3f);
    target->SetPosition(Vector3(50, 50, 0));
    Tick(*shot, 0.1f);
    EXPECT_NEAR(shot->s.mPosition.y, 10.0f, 1e-3f) << "it turns to follow";
    Tick(*shot, 1.0f);
    EXPECT_EQ(shot->s.mPosition, target->mWorldCollisionCenter) << "the last step lands on it";
}

TEST_F(ProjectileTest, MotionModesStillBallisticAndMovementFunction) {
    Projectile* still = AddShot(10, 1, Vector3(5, 5, 5), Projectile::kStill);
    // The target is there on purpose: a still shot must stay put even when it has somewhere to go.
    still->mTarget = Target::AtPoint(Vector3(100, 0, 0));
    Tick(*still, 1.0f);
    EXPECT_EQ(still->s.mPosition, Vector3(5, 5, 5));

    Projectile* lob = AddShot(11, 1, Vector3::Zero(), Projectile::kBallistic);
    lob->SetVelocity(Vector3(10, 0, 20));
    Tick(*lob, 1.0f);
    // Gravity changes the velocity first and the new velocity moves the shot, so speed and height
    // are both 20 - 9.81 = 10.19. Moving by the average velocity would give a height of 15.095.
    EXPECT_NEAR(lob->GetVelocity()->z, 20.0f - 9.81f, 1e-4f);
    EXPECT_NEAR(lob->s.mPosition.z, 20.0f - 9.81f, 1e-4f);
    EXPECT_NEAR(lob->s.mPosition.x, 10.0f, 1e-4f);

    // A path of one unit of y per second, so a step of two seconds has to end at y = 2.
    struct Sideways : MovementFunction {
        void Step(Projectile& shot, float seconds) override {
            shot.SetPosition(shot.s.mPosition + Vector3(0, seconds, 0));
        }
    };
    Projectile* curve = AddShot(12, 1, Vector3::Zero(), Projectile::kMovementFunction);
    Tick(*curve, 1.0f);
    EXPECT_EQ(curve->s.mPosition, Vector3::Zero()) << "no function: it waits";
    // The shot takes over ownership of the function here.
    curve->SetMovementFunction(std::make_unique<Sideways>());
    Tick(*curve, 2.0f);
    EXPECT_EQ(curve->s.mPosition, Vector3(0, 2, 0));
}

// A collision follows every tick, but only those at 0.1 s and 0.6 s cost hit points; the ones
// between fall into the pause. The beam must be gone before a third hit at 1.1 s, and the limit of
// 12 ticks, 1.2 s, ends the loop if it is not. The height of 4 is 0.4 of the centre's 10.
TEST_F(ProjectileTest, AStickingShotRidesItsTargetHitsEveryHalfSecondAndEndsAfterOne) {
    Creature* target = AddFighter(2, 2, Vector3(50, 0, 0));
    target->s.mCollisionCenter = Vector3(0, 0, 10);
    Projectile* beam = AddShot(10, 1, Vector3::Zero(), Projectile::kStick);
    beam->mTarget = Target::AtObject(2);
    int hits = 0;
    for (int tick = 0; tick < 12 && !IsRemoved(*beam); ++tick) {
        Tick(*beam, 0.1f);
        const int32_t before = target->vs.mCurHitPoints;
        beam->HandleMessage(MsgCollision, 2, 0);
        hits += target->vs.mCurHitPoints < before;
        if (tick == 0) {
            EXPECT_EQ(beam->s.mPosition, Vector3(50, 0, 4)) << "raised by 0.4 of its centre";
        }
    }
    EXPECT_EQ(hits, 2) << "at 0.1 s and half a second later";
    EXPECT_TRUE(IsRemoved(*beam));
}

// Each row detonates one shot in a new world. A hit of 100 costs a fighter 90. The neighbour
// stands 20 units from the target, so a splash of 30 reaches it and a splash of 0 does not. The
// rows for the owner, another shot and the ground beside the owner leave the shot in the world,
// while zero damage uses it up without hurting anyone.
TEST_F(ProjectileTest, DetonationGuardsSplashAndSingleTargets) {
    struct Case {
        const char* what;
        int32_t damage;
        float splash;
        int hit; // 0 ground, 1 the owner, 2 another shot, 3 the target
        Vector3 at;
        int32_t targetLoss, neighbourLoss;
        bool removed;
    };
    const Case cases[] = {
        {"single target", 100, 0.0f, 3, Vector3(100, 0, 0), 90, 0, true},
        {"splash", 100, 30.0f, 3, Vector3(100, 0, 0), 90, 90, true},
        {"ground hit gives area damage of radius 0", 100, 0.0f, 0, Vector3(100, 0, 0), 90, 0, true},
        {"ground hit near the owner fizzles", 100, 30.0f, 0, Vector3(3, 0, 0), 0, 0, false},
        {"the owner", 100, 30.0f, 1, Vector3(100, 0, 0), 0, 0, false},
        {"another shot", 100, 30.0f, 2, Vector3(100, 0, 0), 0, 0, false},
        {"zero damage", 0, 30.0f, 3, Vector3(100, 0, 0), 0, 0, true},
    };
    for (const Case& c : cases) {
        ObjectDatabase& objects = mObjects;
        // Every row uses the ids 1, 2, 3, 4 and 10 again, so the world has to be emptied first.
        objects.DeleteAllObjects();
        auto* impact = new EffectThing;
        impact->mName = "Puff";
        mObjects.AddTemplate(impact);
        AddFighter(1, 1, Vector3::Zero());
        Creature* target = AddFighter(2, 2, Vector3(100, 0, 0));
        Creature* neighbour = AddFighter(3, 2, Vector3(120, 0, 0));
        Projectile* other = AddShot(4, 1, Vector3(100, 0, 0), Projectile::kStraight);
        Projectile* shot = AddShot(10, 1, c.at, Projectile::kStraight);
        shot->mDamage = c.damage;
        shot->mSplashRadius = c.splash;
        shot->mImpactEffect = impact;
        // Counted after everything is in place. A detonated shot stays in the list until a purge,
        // so the impact effect makes the count one higher.
        const int before = objects.GetAllObjects().GetCount();
        // The order follows the numbers of the row's hit field, with null for the ground.
        GameThing* hits[] = {nullptr, objects.Find(1), other, target};
        shot->Detonate(hits[c.hit]);
        EXPECT_EQ(1000 - target->vs.mCurHitPoints, c.targetLoss) << c.what;
        EXPECT_EQ(1000 - neighbour->vs.mCurHitPoints, c.neighbourLoss) << c.what;
        EXPECT_EQ(IsRemoved(*shot), c.removed) << c.what;
        EXPECT_EQ(objects.GetAllObjects().GetCount(), before + (c.removed ? 1 : 0))
            << c.what << ": the impact effect";
    }
}

// The hit of 100 that costs an enemy 90 in the table above costs a fighter of the shooter's own
// player 9.
TEST_F(ProjectileTest, ADetonationCountsAgainstTheShooter) {
    Creature* shooter = AddFighter(1, 1, Vector3::Zero());
    Creature* friendOfShooter = AddFighter(2, 1, Vector3(100, 0, 0));
    Projectile* shot = AddShot(10, 1, Vector3(100, 0, 0), Projectile::kStraight);
    shot->mDamage = 100;
    shot->Detonate(friendOfShooter);
    EXPECT_EQ(friendOfShooter->vs.mCurHitPoints, 1000 - 9) << "friendly fire counts a tenth";
    (void)shooter;
}

// On level ground the longest range is the speed squared over gravity: about 1019 units at speed
// 100, so 500 can be reached, but about 92 at speed 30, so it cannot. Straight up, speed 50 climbs
// to about 127, far short of 1000.
TEST_F(ProjectileTest, BallisticAimReachesItsPointOrFallsBackToFortyFiveDegrees) {
    const struct {
        float speed, h, dz;
        bool reachable;
    } cases[] = {
        {100.0f, 500.0f, 0.0f, true},    {100.0f, 300.0f, 80.0f, true},
        {100.0f, 400.0f, -200.0f, true}, {30.0f, 500.0f, 0.0f, false},
        {0.0f, 100.0f, 0.0f, false},     {100.0f, 0.0f, 50.0f, true},
        {100.0f, 0.0f, 0.0f, true},      {50.0f, 0.0f, 1000.0f, false},
    };
    for (const auto& c : cases) {
        const float elevation = Projectile::BallisticElevation(c.speed, c.h, c.dz);
        // Zero speed and zero distance are the rows where a division could end in infinity or in
        // no number at all.
        ASSERT_TRUE(std::isfinite(elevation)) << c.speed << ' ' << c.h << ' ' << c.dz;
        if (!c.reachable) {
            EXPECT_FLOAT_EQ(elevation, 0.78539816f) << c.speed << ' ' << c.h;
            continue;
        }
        // Without horizontal distance the flight time below would be 0 and the height 0 too, even
        // for a point 50 units up, so these rows end here.
        if (c.h <= 0.0f)
            continue;
        // Fly the path: where it passes the target's distance, it is at the target's height.
        const float vx = c.speed * std::cos(elevation), vz = c.speed * std::sin(elevation);
        const float t = c.h / vx;
        EXPECT_NEAR(vz * t - 0.5f * 9.81f * t * t, c.dz, 0.01f * c.h) << c.h << ' ' << c.dz;
    }
    Projectile* lob = AddShot(10, 1, Vector3::Zero(), Projectile::kStraight, 30.0f);
    lob->LaunchAtPoint(Vector3(0, 500, 0), 1);
    EXPECT_EQ(lob->mMotionMode, Projectile::kBallistic);
    const Vector3 v = *lob->GetVelocity();
    // The aim is along y, so 45 degrees shows as equal y and z parts, each about 21.2 of the speed
    // 30.
    EXPECT_NEAR(v.y, v.z, 1e-3f) << "too slow: 45 degrees";
    EXPECT_NEAR(v.Length(), 30.0f, 1e-3f);
}

TEST_F(ProjectileTest, AShotWithoutLifetimeWhoseTargetIsGoneLeavesWithTheWorld) {
    mObjects.SetTerrain(nullptr);
    Projectile* lost = AddShot(10, 1, Vector3(100, 100, 0), Projectile::kStraight, 1000.0f);
    lost->mTarget = Target::AtObject(77); // never there
    // After one second the shot is near x = 1100 and must still be there: a missing target alone
    // does not end it. The next step adds about 100000 units.
    Tick(*lost, 1.0f);
    EXPECT_FALSE(IsRemoved(*lost));
    Tick(*lost, 100.0f); // flies along +x, far past the edge of the map
    EXPECT_TRUE(IsRemoved(*lost));
}

TEST_F(ProjectileTest, RecordsRoundTripAndBadModesAreRefused) {
    // The fields of the base parts come first and the shot's own follow, with mode and damage type
    // as the last two.
    const auto record = [](int32_t mode, int32_t type) {
        return Bytes()
            .Raw(ThingRecord(5, 0.0f, 0.0f).str())
            .Raw(VObjectPart().str())
            .Raw(MoverPart().str())
            .Field("Puff")
            .I32(30)
            .F32(12.0f)
            .I32(0)
            .I32(mode)
            .I32(type)
            .str();
    };
    Projectile read;
    ASSERT_EQ(Read(read, record(3, 11)), 1);
    EXPECT_EQ(read.mDamage, 30);
    EXPECT_EQ(read.mSplashRadius, 12.0f);
    EXPECT_EQ(read.mMotionMode, 3);
    EXPECT_EQ(read.mDamageType, 11);
    // These lie just outside the limits on each side, while type 11 was accepted above.
    for (auto [mode, type] : {std::pair{8, 0}, {0, 12}, {-1, 0}, {0, -1}}) {
        Projectile bad;
        EXPECT_EQ(Read(bad, record(mode, type)), 0) << mode << ' ' << type;
    }
    const std::string whole = record(0, 0);
    Projectile cut;
    // Three bytes less leaves the last four-byte field incomplete.
    EXPECT_EQ(Read(cut, whole.substr(0, whole.size() - 3)), 0);

    auto* impact = new EffectThing;
    impact->mName = "Puff";
    mObjects.AddTemplate(impact);
    Projectile* shot = AddShot(10, 1, Vector3(1, 2, 3), Projectile::kBallistic);
    shot->mTarget = Target::AtPoint(Vector3(7, 8, 9));
    shot->mDamageType = 4;
    shot->mImpactEffect = impact;
    for (int write : {int(MsgWriteNetworkState), int(MsgWriteState)}) {
        const std::string written = WrittenBy(*shot, write);
        // The effect is stored by name: a byte 1, then the text with its closing zero. The
        // explicit length of 6 keeps that zero in the expected string.
        EXPECT_EQ(written.substr(32, 6), std::string("\1Puff\0", 6));
        std::string bytes = written;
        Buffer buffer(reinterpret_cast<uint8_t*>(bytes.data()), bytes.size());
        Projectile copy;
        // Each read message has the id of its write message plus one, and the loop relies on this
        // for both records.
        copy.HandleMessage(write + 1, reinterpret_cast<intptr_t>(&buffer), 0);
        EXPECT_FALSE(buffer.HasFailed());
        // Writing the copy again and comparing bytes covers every written field without naming it.
        EXPECT_EQ(WrittenBy(copy, write), written);
        EXPECT_EQ(copy.mImpactEffect, impact);

        // A motion mode out of range is refused with a line.
        std::string bad = written;
        // The record begins with the motion mode, so changing its first byte is enough to put the
        // mode out of range.
        bad[0] = 9;
        Buffer badBuffer(reinterpret_cast<uint8_t*>(bad.data()), bad.size());
        WorldLogCapture log;
        Projectile refused;
        EXPECT_EQ(refused.HandleMessage(write + 1, reinterpret_cast<intptr_t>(&badBuffer), 0), 0);
        EXPECT_TRUE(log.Contains("out of range"));
    }
}

} // namespace
