/*
 * Checks what the unattended camera picks to follow and when it decides. The first three tests
 * call AutoStep directly, so each call is one decision. The last two go through Update or Run,
 * where mEnvironment.mTicks settles whether a step is due.
 */
#include "tests/ui/SpectreTestSupport.h"

namespace {

TEST_F(SpectreTest, AutomaticCameraWithNothingToShowMovesForward) {
    Spectre spectre;
    spectre.s.mPlayerId = 3;
    spectre.FollowObject(99);
    spectre.AutoStep();
    EXPECT_EQ(spectre.mAutoPlayer, 3);
    EXPECT_FALSE(spectre.IsFollowing());
    EXPECT_EQ(spectre.mForwardSpeed, 100.0f);
}

TEST_F(SpectreTest, AutomaticCameraNeverFollowsItself) {
    Spectre* spectre = new Spectre;
    spectre->s.mId = 50;
    spectre->s.mPlayerId = 1;
    ASSERT_TRUE(mObjects.AddObject(spectre));
    mServer->GetRecord(1)->mObjects.PushFront(spectre);
    // The only candidate is the camera itself, so it must stay free. The step is repeated because
    // the pick can differ from one step to the next.
    for (int step = 0; step < 20; ++step) {
        spectre->AutoStep();
        EXPECT_FALSE(spectre->IsFollowing());
    }
    Add(8, 1, 0); // neither creature nor building
    for (int step = 0; step < 20; ++step) {
        spectre->AutoStep();
        EXPECT_TRUE(spectre->IsFollowing());
        EXPECT_EQ(spectre->mFollowedId, 8);
    }
}

TEST_F(SpectreTest, AutomaticCameraPrefersCreaturesThenBuildings) {
    for (int32_t id = 10; id < 15; ++id)
        Add(id, 2, type_bits::kBuilding);
    Spectre spectre;
    spectre.s.mPlayerId = 1;
    // The objects belong to player 2 and the camera to player 1, so candidates come from
    // mAutoPlayer, not mPlayerId.
    spectre.mAutoPlayer = 2;
    spectre.AutoStep();
    ASSERT_TRUE(spectre.IsFollowing());
    EXPECT_GE(spectre.mFollowedId, 10);
    EXPECT_LT(spectre.mFollowedId, 15);
    for (int32_t id = 20; id < 23; ++id)
        Add(id, 2, type_bits::kCreature);
    std::set<int32_t> chosen;
    for (int step = 0; step < 200; ++step) {
        spectre.StopFollowing();
        spectre.AutoStep();
        chosen.insert(spectre.mFollowedId);
        EXPECT_LE(std::abs(spectre.mSwingRate), 0.5f * spectre.mTurnRate);
    }
    EXPECT_EQ(chosen, (std::set<int32_t>{20, 21, 22}));
}

TEST_F(SpectreTest, AutomaticStepsComeEveryTwoToFourSeconds) {
    Spectre spectre;
    spectre.s.mPlayerId = 1;
    spectre.SetPlacement(Vector3(1000, 1000, 300), Quat());
    spectre.Update(); // the first decision comes at once
    const uint32_t first = spectre.mAutoDeadline;
    EXPECT_GE(first - mEnvironment.mTicks, 2000u);
    EXPECT_LE(first - mEnvironment.mTicks, 4000u);
    // One tick early leaves the deadline alone. On the tick itself a new one must be set, or the
    // difference below would be 0.
    mEnvironment.mTicks = first - 1;
    spectre.Update();
    EXPECT_EQ(spectre.mAutoDeadline, first);
    mEnvironment.mTicks = first;
    spectre.Update();
    EXPECT_GE(spectre.mAutoDeadline - first, 2000u);
}

TEST_F(SpectreTest, DelayHoldsTheCameraStillThenStartsTheAutomaticCamera) {
    auto spectre = MakeCamera(Vector3(1000, 1000, 300));
    spectre->CameraForward();
    spectre->DelayAutoStep(3000);
    Run(*spectre, 2.9f);
    EXPECT_EQ(spectre->s.mPosition.x, 1000.0f);
    EXPECT_EQ(spectre->mAutoMode, 0);
    // This makes 3.1 s in all, past the 3 s delay. Flying through the held 2.9 s at 100 units per
    // second would cover 290 units, against the 40 allowed below.
    Run(*spectre, 0.2f);
    EXPECT_EQ(spectre->mAutoMode, 1);
    // The held time is not made up in one jump.
    EXPECT_LT(Distance(spectre->s.mPosition, Vector3(1000, 1000, 300)), 40.0f);
}

} // namespace
