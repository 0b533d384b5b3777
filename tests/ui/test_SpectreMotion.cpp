/*
 * Steps a camera through simulated time and compares where it ends up, and where it looks, with
 * values worked out by hand. Key methods such as CameraForward only set a speed or rate; the
 * motion comes when Update, often through Run, sees that mEnvironment.mTicks has moved on. The
 * same keys mean different things in free flight and while following, where they orbit and zoom,
 * so tests cover both states and the change between them. The camera mode is set through a static
 * call, so tests that depend on it choose it before they step the camera.
 */
#include "tests/ui/SpectreTestSupport.h"

#include <cmath>

namespace {

TEST_F(SpectreTest, FirstStepTakesOnlyTheTimeSinceConstruction) {
    auto spectre = MakeCamera(Vector3(1000, 1000, 300));
    spectre->CameraForward();
    mEnvironment.mTicks += 100; // a tenth of a second later
    spectre->Update();
    // 100 ramps to 120 in the step, then moves 12 units along +x (camera mode 0).
    EXPECT_NEAR(spectre->s.mPosition.x, 1012.0f, 1e-2f);
    EXPECT_NEAR(spectre->mClock, 0.1f, 1e-6f);
}

// Speeds grow by 200 units per second each second until they reach their limit. Forward goes from
// 100 to 200 in the first half second and needs 2 s to reach 500, so 3.5 s in all is enough for
// each case.
TEST_F(SpectreTest, SpeedsRampToTheirLimits) {
    struct Case {
        // Pointers to members let one loop press a different key and read the speed which that key
        // drives.
        void (Spectre::*key)();
        float Spectre::*speed;
        float limit;
    } cases[] = {
        {&Spectre::CameraForward, &Spectre::mForwardSpeed, 500.0f},
        {&Spectre::CameraBackward, &Spectre::mForwardSpeed, -500.0f},
        {&Spectre::CameraUp, &Spectre::mVerticalSpeed, 250.0f},
        {&Spectre::CameraDown, &Spectre::mVerticalSpeed, -250.0f},
        {&Spectre::CameraStrafeLeft, &Spectre::mStrafeSpeed, 166.65f},
        {&Spectre::CameraStrafeRight, &Spectre::mStrafeSpeed, -166.65f},
    };
    for (const Case& c : cases) {
        auto spectre = MakeCamera(Vector3(3000, 3000, 300));
        (spectre.get()->*c.key)();
        Run(*spectre, 0.5f);
        // Forward and backward start at 100, the others at a fifth of their limit: 250 gives 50
        // and 166.65 gives 33.33.
        const float start = std::abs(c.limit) == 500.0f ? 100.0f : std::abs(c.limit) / 5.0f;
        EXPECT_NEAR(std::abs((*spectre).*c.speed), start + 100.0f, 0.5f) << c.limit;
        Run(*spectre, 3.0f);
        EXPECT_FLOAT_EQ((*spectre).*c.speed, c.limit);
    }
    auto spectre = MakeCamera(Vector3(3000, 3000, 300));
    for (float edge : {1.0f, -1.0f}) {
        // A speed of exactly 1 either way does not ramp, so a camera set to it keeps creeping at
        // that pace.
        spectre->mForwardSpeed = edge;
        Run(*spectre, 1.0f);
        EXPECT_EQ(spectre->mForwardSpeed, edge);
    }
}

// Facing +y (heading 90 degrees): where forward and strafe-left take the camera per mode.
TEST_F(SpectreTest, FreeCameraMovesByCameraMode) {
    struct Case {
        int mode;
        void (Spectre::*key)();
        Vector3 direction;
    } cases[] = {
        {0, &Spectre::CameraForward, {1, 0, 0}},     // fixed world axes
        {0, &Spectre::CameraStrafeLeft, {0, 1, 0}},  //
        {1, &Spectre::CameraForward, {0, 1, 0}},     // along the view
        {1, &Spectre::CameraStrafeLeft, {-1, 0, 0}}, // to the left on screen
        {2, &Spectre::CameraStrafeRight, {1, 0, 0}}, //
        {1, &Spectre::CameraUp, {0, 0, 1}},
    };
    for (const Case& c : cases) {
        // The mode belongs to the class, not to one camera, so each case must set it again.
        Spectre::SetCameraMode(c.mode);
        const Vector3 start(3000, 3000, 300);
        auto spectre = MakeCamera(start, kPi / 2);
        (spectre.get()->*c.key)();
        Run(*spectre, 0.2f);
        const Vector3 moved = spectre->s.mPosition - start;
        // Checked before the direction, which means little for a tiny move. The slowest key,
        // strafing from 33.33 units per second, still covers more than 6 units in 0.2 s.
        EXPECT_GT(moved.Length(), 5.0f) << c.mode;
        EXPECT_GT(Normalized(moved).Dot(c.direction), 0.99f) << c.mode;
    }
}

TEST_F(SpectreTest, CameraModeTwoRidesTheTerrain) {
    Spectre::SetCameraMode(2);
    // The ground climbs half a unit for each unit of x and is 0 under the starting point, so the
    // camera starts 100 above it. At x = 1060 the ground is 30 and the camera should be at 130.
    mEnvironment.mSlope = [](float x, float) { return (x - 1000.0f) * 0.5f; };
    auto spectre = MakeCamera(Vector3(1000, 1000, 100));
    // This first step records the height above ground that the ride then keeps.
    spectre->Update();
    EXPECT_NEAR(spectre->mHeightAboveGround, 100.0f, 1e-3f);
    spectre->CameraForward();
    Run(*spectre, 0.5f);
    spectre->StopForward();
    const Vector3 p = spectre->s.mPosition;
    EXPECT_GT(p.x, 1040.0f);
    EXPECT_NEAR(p.z - (p.x - 1000.0f) * 0.5f, 100.0f, 0.5f);
    // Climbing changes the kept height itself: at 50 units per second or more, 0.2 s adds at least
    // 10.
    spectre->CameraUp();
    Run(*spectre, 0.2f);
    EXPECT_GT(spectre->mHeightAboveGround, 105.0f);
}

TEST_F(SpectreTest, PitchUpRaisesTheViewWhateverTheHeading) {
    Spectre::SetCameraMode(0);
    for (float heading : {0.0f, kPi / 2, kPi, -kPi / 2}) {
        auto spectre = MakeCamera(Vector3(3000, 3000, 300), heading);
        spectre->CameraPitchDown();
        Run(*spectre, 0.2f);
        const float down = PitchOf(*spectre);
        EXPECT_LT(down, -0.05f) << heading;
        spectre->CameraPitchUp();
        // Pitching up runs twice as long as pitching down did, so it first undoes the dip and then
        // passes level by about as much.
        Run(*spectre, 0.4f);
        EXPECT_GT(PitchOf(*spectre), 0.05f) << heading;
        EXPECT_NEAR(spectre->mHeading, heading, 1e-3f) << heading;
    }
    // After a quarter turn to the left the pitch keys still raise the view.
    auto spectre = MakeCamera(Vector3(3000, 3000, 300));
    // A quarter turn per second for one second. The pitch axis must turn with the view; one fixed
    // in the world would roll the camera here instead of raising it.
    spectre->mTurnRate = kPi / 2;
    spectre->CameraSwingLeft();
    Run(*spectre, 1.0f);
    spectre->StopSwing();
    EXPECT_NEAR(spectre->mHeading, kPi / 2, 0.05f);
    spectre->CameraPitchUp();
    Run(*spectre, 0.2f);
    EXPECT_GT(PitchOf(*spectre), 0.05f);
}

TEST_F(SpectreTest, MouseTurnsRightAndDownByAtMostTheLimit) {
    Spectre::SetCameraMode(0);
    auto spectre = MakeCamera(Vector3(3000, 3000, 300));
    EXPECT_TRUE(spectre->MouseLook(0, 0));
    // Each mouse count turns the view by pi/2880, or 0.0625 degrees, so 1000 counts ask for 62.5
    // degrees and the cap leaves 10. The same move to the left gets its full 62.5, which puts the
    // heading at 52.5 degrees.
    spectre->MouseLook(1000, 0); // right: capped
    EXPECT_NEAR(spectre->mHeading, -kPi / 18, 1e-4f);
    spectre->MouseLook(-1000, 0); // left: not capped
    EXPECT_NEAR(spectre->mHeading, -kPi / 18 + 1000 * kPi / 2880, 1e-3f);
    auto down = MakeCamera(Vector3(3000, 3000, 300));
    down->MouseLook(0, 100);
    EXPECT_NEAR(PitchOf(*down), -100 * kPi / 2880, 1e-4f);
    Spectre::SetInvertMouse(true);
    // The first 100 counts lowered the view by 6.25 degrees. With the mouse inverted, 150 counts
    // raise it by 9.375, leaving 50 counts' worth, or 3.125 degrees, above level.
    down->MouseLook(0, 150); // now raises the view
    EXPECT_NEAR(PitchOf(*down), 50 * kPi / 2880, 1e-4f);
}

TEST_F(SpectreTest, MovesStayInsideBoundsAndHeightBand) {
    Spectre::SetCameraMode(1);
    // At 45 degrees forward flight changes x and y alike. One second at 400 adds about 283 to
    // each, well past the x edge at 6144, while sinking at 200 would put z far below its floor of
    // 15.
    auto spectre = MakeCamera(Vector3(6100, 20, 30), kPi / 4);
    spectre->mForwardSpeed = 400;
    spectre->mVerticalSpeed = -200;
    Run(*spectre, 1.0f);
    EXPECT_EQ(spectre->s.mPosition.x, 6144.0f);
    EXPECT_EQ(spectre->s.mPosition.z, 15.0f);
    spectre->mForwardSpeed = -400;
    spectre->mVerticalSpeed = 250;
    // Five seconds are enough to reach the opposite limits: backing up covers over 1400 units in
    // y, and climbing at 250 would reach 1265 without the ceiling of 700.
    Run(*spectre, 5.0f);
    EXPECT_EQ(spectre->s.mPosition.y, 0.0f);
    EXPECT_EQ(spectre->s.mPosition.z, 700.0f);
}

TEST_F(SpectreTest, FollowDistanceComesFromTheRadius) {
    struct Case {
        float radius;
        // Below a radius of 100 the distance is the radius plus 200, so 99 gives 299; from 100 up
        // it is a flat 500.
        float distance;
    } cases[] = {{150, 500}, {100, 500}, {50, 250}, {99, 299}};
    for (const Case& c : cases) {
        // Each case adds id 9 again, so the world is emptied first. The server goes before the
        // objects because its player records point to them.
        ShutdownServer();
        mObjects.DeleteAllObjects();
        auto server = std::make_unique<RealServer>(&mObjects, &mEnvironment);
        // The raw pointer is taken before the move, which leaves the unique_ptr empty.
        mServer = server.get();
        InstallServer(std::move(server));
        Add(9, 1, type_bits::kCreature, Vector3(1000, 1000, 0), c.radius);
        auto spectre = MakeCamera(Vector3(800, 800, 300));
        spectre->FollowObject(9);
        EXPECT_TRUE(spectre->IsFollowing());
        EXPECT_FLOAT_EQ(spectre->mViewDistance, c.distance) << c.radius;
        // A value FollowObject would not choose by itself, so a second call that reset the
        // distance would show.
        spectre->mViewDistance = 123.0f;
        spectre->FollowObject(9); // already followed: nothing changes
        EXPECT_EQ(spectre->mViewDistance, 123.0f);
    }
}

TEST_F(SpectreTest, FollowingLooksAtTheObjectAndOrbitsIt) {
    VisibleProbe* target = Add(9, 1, type_bits::kCreature, Vector3(1000, 1000, 0), 50);
    auto spectre = MakeCamera(Vector3(800, 800, 200));
    spectre->FollowObject(9);
    // FollowObject has just chosen 250 for the radius of 50, but the camera stands about 346 away.
    // Setting the real distance keeps the first step from pulling it in.
    spectre->mViewDistance = Distance(spectre->s.mPosition, target->s.mPosition);
    spectre->Update();
    // Nothing moved it: it still stands where it was and looks at the object.
    EXPECT_NEAR(Distance(spectre->s.mPosition, Vector3(800, 800, 200)), 0.0f, 0.5f);
    const Vector3 toTarget = Normalized(target->s.mPosition - spectre->s.mPosition);
    EXPECT_GT(spectre->GetViewDirection().Dot(toTarget), 0.999f);

    spectre->mTurnRate = 1.0f;
    spectre->CameraStrafeRight(); // swings left around the object
    Run(*spectre, 0.5f);
    const Vector3 offset = spectre->s.mPosition - target->s.mPosition;
    EXPECT_NEAR(offset.Length(), spectre->mViewDistance, 0.5f);
    EXPECT_GT(spectre->GetViewDirection().Dot(Normalized(-offset)), 0.999f);

    spectre->StopStrafe();
    spectre->CameraUp(); // zooms in, down to 40
    Run(*spectre, 3.0f);
    EXPECT_EQ(spectre->mViewDistance, 40.0f);

    // The target jumps 100 units, far more than the 40 between them, so a camera that stayed
    // behind would fail the check below.
    target->s.mPosition = Vector3(1100, 1000, 0); // it moves: the camera keeps up
    spectre->StopVertical();
    Run(*spectre, 0.1f);
    EXPECT_NEAR(Distance(spectre->s.mPosition, target->s.mPosition), 40.0f, 0.5f);
}

TEST_F(SpectreTest, FollowingStopsWhenTheObjectIsGoneOrHidden) {
    Add(9, 1);
    Add(10, 1);
    auto spectre = MakeCamera(Vector3(800, 800, 300));
    spectre->FollowObject(9);
    mEnvironment.mHidden.insert(9);
    Run(*spectre, 0.1f);
    EXPECT_FALSE(spectre->IsFollowing());
    EXPECT_EQ(spectre->mFollowedId, 0);
    spectre->FollowObject(10);
    GameThing* gone = mObjects.Find(10);
    // The object leaves the player's list and the database before it is deleted, so neither keeps
    // a pointer to freed memory.
    mServer->GetRecord(1)->mObjects.Remove(gone);
    mObjects.RemoveObject(gone);
    delete gone;
    // No Update runs after the deletion: the target is looked up by id, and asking for it is
    // enough to find that it is gone.
    EXPECT_EQ(spectre->GetFollowTarget(), nullptr);
    EXPECT_FALSE(spectre->IsFollowing());
}

TEST_F(SpectreTest, LookAtPointCapsTheDistanceAndStandsAboveTheGround) {
    mEnvironment.mGround = 40.0f;
    auto spectre = MakeCamera(Vector3(800, 800, 300));
    spectre->CameraLevel();
    spectre->mViewDistance = 300.0f;
    spectre->LookAtPoint(Vector3(2000, 2000, 0));
    EXPECT_EQ(spectre->mViewDistance, 200.0f);
    // The camera aims at a point 100 above the ground of 40, hence 140, and stands back from it by
    // the capped distance of 200, not the 300 asked for.
    const Vector3 expected = Vector3(2000, 2000, 140) - spectre->GetViewDirection() * 200.0f;
    EXPECT_NEAR(Distance(spectre->s.mPosition, expected), 0.0f, 1e-2f);
}

TEST_F(SpectreTest, LookAtMovingObjectLooksDownAlongItsHeading) {
    for (const Vector3& velocity : {Vector3(-5, 0, 0), Vector3(0, 5, 0), Vector3(3, -3, 1)}) {
        ShutdownServer();
        mObjects.DeleteAllObjects();
        auto server = std::make_unique<RealServer>(&mObjects, &mEnvironment);
        mServer = server.get();
        InstallServer(std::move(server));
        VisibleProbe* mover =
            Add(9, 1, type_bits::kCreature | type_bits::kMover, Vector3(2000, 2000, 0));
        mover->mVelocity = velocity;
        auto spectre = MakeCamera(Vector3(800, 800, 300));
        spectre->mViewDistance = 150.0f;
        spectre->LookAtObject(*mover);
        // Only the horizontal part of the velocity sets the heading, so the climb in the third
        // case must not change the 35 degree downward pitch.
        const Vector3 heading = Normalized(Vector3(velocity.x, velocity.y, 0));
        const Vector3 f = spectre->GetViewDirection();
        EXPECT_NEAR(PitchOf(*spectre), -kPi * 0.19444f, 1e-3f);
        EXPECT_GT(Normalized(Vector3(f.x, f.y, 0)).Dot(heading), 0.999f);
        // Behind it and above it.
        const Vector3 offset = spectre->s.mPosition - mover->s.mPosition;
        EXPECT_LT(offset.Dot(heading), -100.0f);
        // At 150 units and 35 degrees down, the camera is about 123 behind the mover and 86 above
        // it.
        EXPECT_GT(offset.z, 80.0f);
    }
}

TEST_F(SpectreTest, RumblingHiveShakesTheViewByItsStrength) {
    Add(9, 1, type_bits::kHiveBld | type_bits::kBuilding, Vector3(1050, 1000, 300));
    auto still = MakeCamera(Vector3(1000, 1000, 300));
    still->Update();
    EXPECT_EQ(still->s.mPosition.z, 300.0f); // not on the list yet
    AddToRumbleList(9);
    // The sine of 11 is very close to -1, so this clock value gives almost the full swing and z
    // drops to about 275.
    mEnvironment.mGameClock = 11;
    still->Update();
    // 50 units away: 2500 is raised to 4096, so the strength is 25.
    EXPECT_NEAR(still->s.mPosition.z, 300.0f + std::sin(11.0f) * 25.0f, 1e-3f);
}

TEST_F(SpectreTest, ViewMatrixTakesTheEyeToTheOrigin) {
    auto spectre = MakeCamera(Vector3(100, 200, 300), kPi / 3);
    float m[12];
    Vector3 lookAt;
    spectre->GetViewMatrix(m, lookAt);
    EXPECT_NEAR(Distance(lookAt, spectre->s.mPosition + spectre->GetViewDirection()), 0.0f, 1e-5f);
    // The matrix holds four columns of three: where world x, y and z go in view space, then the
    // translation. That makes m[6] the share of world z in screen x, which is zero when there is
    // no roll.
    auto transform = [&](const Vector3& p) {
        return Vector3(m[0] * p.x + m[3] * p.y + m[6] * p.z + m[9],
                       m[1] * p.x + m[4] * p.y + m[7] * p.z + m[10],
                       m[2] * p.x + m[5] * p.y + m[8] * p.z + m[11]);
    };
    EXPECT_NEAR(transform(spectre->s.mPosition).Length(), 0.0f, 1e-3f);
    const Vector3 ahead = transform(lookAt); // one unit straight ahead: -z in view space
    EXPECT_NEAR(ahead.x, 0.0f, 1e-4f);
    EXPECT_NEAR(ahead.y, 0.0f, 1e-4f);
    EXPECT_NEAR(ahead.z, -1.0f, 1e-4f);
    const Vector3 above = transform(spectre->s.mPosition + Vector3(0, 0, 1));
    EXPECT_GT(above.y, 0.5f);       // world up is screen up
    EXPECT_NEAR(m[6], 0.0f, 1e-6f); // no roll: right stays horizontal
}

TEST_F(SpectreTest, OnlyTheLocalViewpointStepsAndOnlyOnItsOwnTick) {
    auto mine = MakeCamera(Vector3(1000, 1000, 300));
    auto theirs = MakeCamera(Vector3(1000, 1000, 300));
    theirs->s.mPlayerId = 2;
    mine->CameraForward();
    theirs->CameraForward();
    mEnvironment.mTicks += 100;
    // The message carries the address of the step length as an integer, so dt must outlive the
    // calls.
    float dt = 0.1f;
    mine->HandleMessage(MsgTick, reinterpret_cast<intptr_t>(&dt), 0);
    EXPECT_EQ(mine->s.mPosition.x, 1000.0f);
    mine->HandleMessage(MsgTick, reinterpret_cast<intptr_t>(&dt), 1);
    theirs->HandleMessage(MsgClientTick, reinterpret_cast<intptr_t>(&dt), 1);
    // The tenth of a second moves this camera 12 units, to 1012; the other belongs to player 2 and
    // stays put although its key was pressed too.
    EXPECT_GT(mine->s.mPosition.x, 1010.0f);
    EXPECT_EQ(theirs->s.mPosition.x, 1000.0f);
}

TEST_F(SpectreTest, VisualSetUpPutsItAtItsHeightAboveGround) {
    mEnvironment.mGround = 80.0f;
    auto spectre = MakeCamera(Vector3(1000, 1000, 300));
    spectre->Update();
    // The camera stood 220 above the ground of 80, so on ground of 120 it belongs at 340.
    mEnvironment.mGround = 120.0f;
    spectre->HandleMessage(MsgInitVisualsOnCreate, 0, 0);
    EXPECT_NEAR(spectre->s.mPosition.z, 340.0f, 1e-3f);
}

} // namespace

namespace {

TEST_F(SpectreTest, LevellingWhileFacingBackwardsKeepsTheHeading) {
    for (float heading : {kPi, -kPi / 2, 3.0f}) {
        auto spectre = MakeCamera(Vector3(3000, 3000, 300), heading);
        spectre->CameraLevel();
        // Comparing directions instead of mHeading avoids a false mismatch between pi and -pi,
        // which are the same heading.
        const Vector3 f = spectre->GetViewDirection();
        EXPECT_NEAR(f.x, std::cos(heading), 1e-4f) << heading;
        EXPECT_NEAR(f.y, std::sin(heading), 1e-4f) << heading;
        EXPECT_NEAR(f.z, 0.0f, 1e-4f) << heading;
    }
}

} // namespace

namespace {

TEST_F(SpectreTest, TheFollowingCameraRisesAboveAModelItWouldEnter) {
    VisibleProbe* unit = Add(9, 1, type_bits::kCreature, Vector3(1000, 1000, 0), 10);
    // A hall beside the unit, standing where the camera orbits.
    auto* hall = new VisibleProbe(type_bits::kBuilding);
    hall->s.mId = 5;
    hall->s.mPlayerId = 1;
    hall->s.mPosition = Vector3(880, 1000, 0);
    hall->s.mCollisionRadius = 90.0f;
    hall->s.mCollisionType = collision_bits::kCollidable;
    hall->s.mCollisionCenter = Vector3(0, 0, 60);
    // Works out the world centre from the position and offset, so both must be set first. It comes
    // to (880, 1000, 60), straight above a point on the 120 unit orbit.
    hall->UpdateCollisionCenter();
    ASSERT_TRUE(mObjects.AddObject(hall));

    auto spectre = MakeCamera(Vector3(700, 1000, 20));
    spectre->FollowObject(unit->s.mId);
    // Swinging round the unit at a low height sweeps the camera through the hall.
    spectre->mViewDistance = 120.0f;
    spectre->CameraStrafeRight();
    // Four seconds in small steps, each checked, so that even a brief dip into the hall is caught.
    for (int step = 0; step < 200; ++step) {
        Run(*spectre, 0.02f);
        const Vector3 centre = hall->mWorldCollisionCenter;
        ASSERT_GE(Distance(spectre->s.mPosition, centre), 90.0f) << "step " << step;
        EXPECT_GT(spectre->GetViewDirection().Dot(
                      Normalized(Spectre::LookPointOf(*unit) - spectre->s.mPosition)),
                  0.7f)
            << "it still looks at the unit";
    }
}

TEST_F(SpectreTest, StartingOrStoppingToFollowLeavesNoMotionRunning) {
    Add(9, 1, type_bits::kCreature, Vector3(1000, 1000, 0), 10);
    auto spectre = MakeCamera(Vector3(800, 800, 300));
    spectre->CameraForward(); // free: flies forward
    spectre->FollowObject(9);
    spectre->CameraUp(); // following: zooms in
    spectre->CameraStrafeLeft();
    spectre->StopFollowing(); // as a Ctrl+click does, with the keys still down
    // Taken with no step in between. A leftover zoom or orbit speed would act as a climb or a
    // sideways slide in free flight and move the camera off this spot.
    const Vector3 stopped = spectre->s.mPosition;
    Run(*spectre, 2.0f);
    EXPECT_EQ(spectre->s.mPosition, stopped);

    spectre->CameraForward();
    spectre->FollowObject(9);
    // Read after FollowObject, which sets the distance itself: 210 for a radius of 10.
    const float distance = spectre->mViewDistance;
    Run(*spectre, 1.0f);
    EXPECT_EQ(spectre->mViewDistance, distance) << "the free flight does not become a zoom";
}

} // namespace
