#include "app/Application.h"
#include "app/frontend/GameOverScene.h"
#include "server/ServerFront.h"
#include "standins/ObjectDatabaseStandin.h"
#include "tests/fakes/FakeServerEnvironment.h"
#include "ui/Spectre.h"

#include <gtest/gtest.h>

namespace {

constexpr int32_t kLocal = 1;

struct SideCase {
    SceneCreature creature;
    bool otherSide;
};

TEST(GameOverScene, SidesFollowArmyAllianceAndTheEndGameMark) {
    const SideCase cases[] = {
        {{kLocal, false, 0}, false}, // the local army
        {{kLocal, false, 1}, true},  // the local army, marked for the end
        {{2, true, 0}, false},       // an ally
        {{2, true, 3}, true},        // a marked ally
        {{3, false, 0}, true},       // an enemy
        {{3, false, 1}, true},       // an enemy, marked or not
    };
    for (const SideCase& c : cases) {
        SCOPED_TRACE(testing::Message()
                     << "army " << c.creature.army << " allied " << c.creature.alliedToLocal
                     << " mark " << int(c.creature.endGameMark));
        EXPECT_EQ(StandsOnTheOtherSide(c.creature, kLocal), c.otherSide);
    }
}

TEST(GameOverScene, LocalSideCheersAfterVictoryAndLamentsAfterDefeat) {
    EXPECT_EQ(GameOverAnimation(true, false), kCheerAnimation);
    EXPECT_EQ(GameOverAnimation(true, true), kLamentAnimation);
    EXPECT_EQ(GameOverAnimation(false, false), kLamentAnimation);
    EXPECT_EQ(GameOverAnimation(false, true), kCheerAnimation);
}

TEST(GameOverScene, DefeatFollowsTheHighestArmyOfTheOtherSide) {
    const std::vector<SceneCreature> creatures = {
        {kLocal, false, 0}, {4, false, 0}, {2, false, 0}, {5, true, 0}};
    EXPECT_EQ(GameOverFollowedArmy(false, creatures, kLocal), 4) << "5 is an ally";
    EXPECT_EQ(GameOverFollowedArmy(true, creatures, kLocal), kLocal);
    EXPECT_EQ(GameOverFollowedArmy(false, {{kLocal, false, 0}}, kLocal), kLocal)
        << "nobody on the other side";
}

class GameOverSceneRun : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(HostGame(&mObjects, nullptr, false, "Ada")); // army 1 plays on this machine
        Spectre::SetEnvironment(&mEnvironment);
        mViewpoint.s.mPlayerId = kLocal;
        mSaved = {gApplication.mObjects, gApplication.mLocalSpectre, gApplication.mSetup.campaign};
        gApplication.mObjects = &mObjects;
        gApplication.mLocalSpectre = &mViewpoint;
        gApplication.mSetup.campaign = 0;
    }
    void TearDown() override {
        gApplication.mObjects = mSaved.objects;
        gApplication.mLocalSpectre = mSaved.viewpoint;
        gApplication.mSetup.campaign = mSaved.campaign;
        ShutdownServer();
        Spectre::SetEnvironment(nullptr);
    }
    StandinObject& Add(int32_t army, uint32_t classFlags, uint32_t objectFlags) {
        StandinObject object;
        object.army = army;
        object.classFlags = classFlags;
        object.objectFlags = objectFlags;
        return mObjects.mObjects.emplace_back(object);
    }

    ObjectDatabaseStandin mObjects;
    FakeServerEnvironment mEnvironment;
    Spectre mViewpoint;

private:
    struct {
        ObjectDatabaseStandin* objects;
        Spectre* viewpoint;
        uint8_t campaign;
    } mSaved{};
};

TEST_F(GameOverSceneRun, DefeatSendsEveryCreatureItsAnimationAndTurnsTheCamera) {
    Add(kLocal, 0x2000, 0x1000);
    Add(3, 0x2000, 0x1000);
    Add(3, 0x2000, 0); // not a creature object: no part in the scene
    Add(6, 0, 0x1000); // not of a creature class
    StartGameOverScene(false);

    using Received = std::vector<std::pair<int32_t, intptr_t>>;
    EXPECT_EQ(mObjects.mObjects[0].received, (Received{{kAnimationMessage, kLamentAnimation}}));
    EXPECT_EQ(mObjects.mObjects[1].received, (Received{{kAnimationMessage, kCheerAnimation}}));
    EXPECT_TRUE(mObjects.mObjects[2].received.empty());
    EXPECT_TRUE(mObjects.mObjects[3].received.empty());
    EXPECT_EQ(mViewpoint.mAutoDeadline, mEnvironment.mTicks + 2000u);
    EXPECT_EQ(mViewpoint.mAutoPlayer, 3);
    EXPECT_EQ(mViewpoint.mAutoInterval, 1000);
}

TEST_F(GameOverSceneRun, AlliesOfTheLocalArmyShareItsVictory) {
    SetAlliance(kLocal, 2, 2);
    Add(2, 0x2000, 0x1000);
    StartGameOverScene(true);
    ASSERT_EQ(mObjects.mObjects[0].received.size(), 1u);
    EXPECT_EQ(mObjects.mObjects[0].received[0].second, kCheerAnimation);
    EXPECT_EQ(mViewpoint.mAutoPlayer, kLocal);
}

} // namespace
