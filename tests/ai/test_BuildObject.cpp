// An engineer's build: where it stops, the seed thrown at the throw's trigger only, the building
// the seed raises and the experience it pays, a blocked site given up, a refused order, and a
// build saved mid-way.

#include "tests/ai/EngineerTaskSupport.h"

#include <gtest/gtest.h>

namespace {

// Engineers start at the origin, so the site is 400 away, well beyond the 138.75 at which a
// builder of radius 5 stops before a site of radius 40. A build here therefore begins with a walk
// of about 261.
const Vector3 kSite{400.0f, 0.0f, 0.0f};

class BuildObjectTest : public EngineerTaskTest {
protected:
    void SetUp() override {
        mEngineer = AddEngineer(1, 1, Vector3::Zero());
        // The radius 40 sets the stop distance, and the costs 20, 10 and 10 set the experience
        // paid for the finished seed.
        mHut = AddBuildingTemplate("Hut", 40.0f, 20.0f, 10.0f, 10.0f);
    }
    SlaveCreatureAI& AI() { return ControllerOf(*mEngineer); }
    // Null when there is no task or the current one is of another kind. Ask again after every
    // step, since a step may end the task the pointer came from.
    const BuildObject* Build() { return dynamic_cast<const BuildObject*>(AI().GetCurrentTask()); }
    // Runs until the engineer has begun its throw; false when it never does.
    bool RunUntilThrowing(float limit) {
        for (float t = 0.0f; t < limit; t += 0.05f) {
            Step();
            if (Build() && Build()->HasBegun())
                return true;
        }
        return false;
    }

    Creature* mEngineer = nullptr;
    int32_t mHut = -1;
};

TEST(BuildObjectStop, TheBuilderStopsThreeTimesTheTwoRadiiFromTheSite) {
    struct Case {
        float templateRadius, unitRadius, stop;
    };
    // The figures follow 3 x template radius + 3.75 x unit radius, so the unit's radius weighs a
    // quarter more than the site's: 120 + 37.5 = 157.5, 120 + 18.75 = 138.75 and 105 + 52.5 =
    // 157.5.
    for (const Case& c : {Case{40.0f, 10.0f, 157.5f}, Case{40.0f, 5.0f, 138.75f},
                          Case{35.0f, 14.0f, 157.5f}, Case{0.0f, 0.0f, 0.0f}})
        EXPECT_FLOAT_EQ(BuildObject::StopDistance(c.templateRadius, c.unitRadius), c.stop)
            << c.templateRadius << ' ' << c.unitRadius;
}

TEST_F(BuildObjectTest, TheEngineerWalksUpFacesTheSiteAndThrowsOnlyAtTheTrigger) {
    AI().SetOrder(BuildOrder(mHut, kSite));
    ASSERT_TRUE(RunUntilThrowing(20.0f));
    // The hut's radius and the engineer's give 138.75, so the engineer has to stand between 108.75
    // and 139.75 from the site.
    const float stop = BuildObject::StopDistance(40.0f, 5.0f);
    const float apart = FlatDistance(mEngineer->s.mPosition, kSite);
    EXPECT_LE(apart, stop + 1.0f);
    EXPECT_GT(apart, stop - 30.0f) << "it stops at the edge of its stop distance";
    EXPECT_TRUE(mEngineer->IsFacing(kSite, 0.05f));
    EXPECT_EQ(mEngineer->mAnimation, BuildObject::kThrowAnimation);
    EXPECT_TRUE(Seeds().empty()) << "nothing leaves before the trigger";

    // The two runs straddle the trigger, from four frames before it to four after, so that a frame
    // lost when the throw began does not upset the check.
    Run(float(kThrowTrigger - 4) * VObject::kFrameSeconds);
    EXPECT_TRUE(Seeds().empty());
    Run(8.0f * VObject::kFrameSeconds);
    ASSERT_EQ(Seeds().size(), 1u) << "one seed at the trigger";
    const BuildingProj& seed = *Seeds().front();
    EXPECT_EQ(seed.mBuildingIndex, uint32_t(mHut));
    EXPECT_EQ(seed.mOwnerId, 1);
    EXPECT_EQ(seed.s.mPlayerId, 1);
    EXPECT_TRUE(seed.mTarget.mIsPoint);
    EXPECT_FLOAT_EQ(seed.mTarget.mPoint.x, kSite.x);
    EXPECT_EQ(seed.mMotionMode, Projectile::kBallistic);
    EXPECT_EQ(mSound.mPlayed.back(), "plantseed.wav");

    // The build ends with the throw's end, and throws nothing more.
    EXPECT_TRUE(RunUntilIdle(*mEngineer, 3.0f));
    // The seed may still be flying or may have landed by now, so the count is only bounded; a
    // second throw would break the bound.
    EXPECT_LE(Seeds().size(), 1u);
}

TEST_F(BuildObjectTest, ASeedLandingRaisesTheBuildingForItsPlayerAndPaysItsThrower) {
    AI().SetOrder(BuildOrder(mHut, kSite));
    ASSERT_TRUE(RunUntilThrowing(20.0f));
    Run(1.0f);
    ASSERT_EQ(Seeds().size(), 1u);
    BuildingProj* seed = Seeds().front();
    // Something in its way does not stop it.
    EXPECT_EQ(seed->HandleMessage(MsgCollision, 1, 0), 0);
    // Read just before the landing, so that the difference below holds only what the landing pays.
    const int32_t points = mEngineer->p.mExperiencePts;
    // The landing is sent by hand, with 0 where the message above had 1, so the test does not
    // depend on how long the seed flies.
    EXPECT_EQ(seed->HandleMessage(MsgCollision, 0, 0), 1);
    // No time passes in this update; it only lets the object list catch up with the landing before
    // it is searched.
    mObjects.Update(0.0f);
    EXPECT_TRUE(Seeds().empty()) << "the seed is gone once it has landed";
    std::vector<GameThing*> huts;
    for (GameThing* object : mObjects.GetAllObjects())
        if (object->mName == "Hut")
            huts.push_back(object);
    ASSERT_EQ(huts.size(), 1u);
    EXPECT_EQ(huts[0]->s.mPlayerId, 1);
    EXPECT_LT(FlatDistance(huts[0]->s.mPosition, kSite), 0.01f);
    EXPECT_EQ(mEngineer->p.mExperiencePts - points, 10) << "a quarter of the costs 20 + 10 + 10";
}

TEST_F(BuildObjectTest, ABuilderWaitsAtABlockedSiteAndGivesUpAfterThirtySeconds) {
    AddRock(50, kSite, 30.0f);
    AI().SetOrder(BuildOrder(mHut, kSite));
    Run(25.0f);
    ASSERT_NE(Build(), nullptr) << "still waiting";
    EXPECT_FALSE(Build()->HasBegun());
    EXPECT_NE(mEngineer->mAnimation, BuildObject::kThrowAnimation);
    EXPECT_LE(FlatDistance(mEngineer->s.mPosition, kSite), BuildObject::StopDistance(40, 5) + 1);
    // With the 25 s already run this allows 40 s in all, enough for the walk and the thirty
    // seconds of waiting.
    EXPECT_TRUE(RunUntilIdle(*mEngineer, 15.0f)) << "given up";
    EXPECT_TRUE(Seeds().empty());
}

TEST_F(BuildObjectTest, ASiteFreedWhileTheBuilderWaitsIsBuiltOn) {
    Scenery* rock = AddRock(50, kSite, 30.0f);
    AI().SetOrder(BuildOrder(mHut, kSite));
    Run(10.0f);
    // The order matters: the rock is marked, the update takes it out of the world, and only then
    // is the detector rebuilt, so that it no longer finds the rock on the site.
    mObjects.MarkForRemoval(rock);
    mObjects.Update(0.0f);
    mObjects.GetCollisionDetector().Rebuild();
    ASSERT_TRUE(RunUntilThrowing(5.0f));
}

TEST_F(BuildObjectTest, AnOrderToBuildWhatIsNoVisibleObjectIsRefused) {
    auto* marker = new GameThing;
    marker->mName = "Marker";
    mObjects.AddTemplate(marker);
    WorldLogCapture log;
    // The first index is a real template, but of a plain GameThing with nothing to show; the other
    // two name no template at all.
    for (int32_t index : {mObjects.FindTemplateIndex(String("Marker")), -1, 999}) {
        AI().SetOrder(BuildOrder(index, kSite));
        Step();
        EXPECT_EQ(Build(), nullptr) << index;
    }
    EXPECT_TRUE(log.Contains("is not a visible object"));
}

TEST_F(BuildObjectTest, ABuildSavedOnTheWayLoadsIntoTheSameBuild) {
    AI().SetOrder(BuildOrder(mHut, kSite));
    Run(1.0f);
    ASSERT_NE(Build(), nullptr);
    ExpectRecordRoundTrips(*Build(), 5);
    // A fatal failure inside a helper leaves only the helper, so the macro is needed to end the
    // test before it goes on with a half-replaced engineer.
    ASSERT_NO_FATAL_FAILURE(ReplaceByLoadedCopy(*mEngineer, *Build()));
    ASSERT_TRUE(RunUntilThrowing(20.0f));
    Run(1.0f);
    ASSERT_EQ(Seeds().size(), 1u);
    EXPECT_EQ(Seeds().front()->mBuildingIndex, uint32_t(mHut));
}

} // namespace
