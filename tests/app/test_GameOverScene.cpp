/*
 * Checks the scene that closes a game: who cheers, who laments and which army the camera follows.
 * The first tests feed the rules plain creature values. The run tests then start the scene on a
 * real object database wired into gApplication, where Performer objects record the animations sent
 * to them and the viewpoint's automatic camera fields show the army chosen. Objects and alliances
 * must be in place before StartGameOverScene is called.
 */
#include "app/Application.h"
#include "app/frontend/GameOverScene.h"
#include "server/ServerFront.h"
#include "tests/fakes/FakeServerEnvironment.h"
#include "ui/Spectre.h"
#include "world/ObjectDatabase.h"
#include "world/ObjectMessages.h"
#include "world/ObjectTypeBits.h"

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
    // A creature cheers exactly when the two arguments differ: after a victory when it is on the
    // local side, after a defeat when it is on the other side.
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

// A creature of the world that keeps the animations it is told to play.
class Performer : public GameThing {
public:
    int HandleMessage(int id, intptr_t arg1, intptr_t arg2) override {
        // arg1 points to the animation number, which is copied because the pointer belongs to the
        // sender. Null arguments are not recorded. The message goes on to GameThing either way, so
        // the object still answers like an ordinary one.
        if (id == MsgPlayAnimation && arg1 && arg2)
            mPlayed.push_back(*reinterpret_cast<const int32_t*>(arg1));
        return GameThing::HandleMessage(id, arg1, arg2);
    }
    std::vector<int32_t> mPlayed;
};

class GameOverSceneRun : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(HostGame(&mObjects, nullptr, false, "Ada")); // army 1 plays on this machine
        Spectre::SetEnvironment(&mEnvironment);
        mViewpoint.s.mPlayerId = kLocal;
        // gApplication is shared by the tests of this program, so what the fixture replaces is
        // kept here and put back in TearDown; otherwise it would go on pointing at the fixture's
        // members after they are destroyed.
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
    Performer& Add(int32_t army, uint32_t typeBits) {
        auto* object = new Performer;
        // Ids count up from 1, so no two objects added here share one.
        object->s.mId = mNextId++;
        object->s.mPlayerId = army;
        object->ObjectTypeBits |= typeBits;
        EXPECT_TRUE(mObjects.AddObject(object));
        return *object;
    }

    ObjectDatabase mObjects;
    int32_t mNextId = 1;
    FakeServerEnvironment mEnvironment;
    Spectre mViewpoint;

private:
    struct {
        ObjectDatabase* objects;
        Spectre* viewpoint;
        uint8_t campaign;
    } mSaved{};
};

TEST_F(GameOverSceneRun, DefeatSendsEveryCreatureItsAnimationAndTurnsTheCamera) {
    Performer& own = Add(kLocal, type_bits::kCreature);
    Performer& enemy = Add(3, type_bits::kCreature);
    Performer& building = Add(6, type_bits::kBuilding); // not a creature: no part in the scene
    Performer& dying = Add(4, type_bits::kCreature);
    mObjects.MarkForRemoval(&dying); // on its way out: no part either
    StartGameOverScene(false);

    EXPECT_EQ(own.mPlayed, std::vector<int32_t>{kLamentAnimation});
    EXPECT_EQ(enemy.mPlayed, std::vector<int32_t>{kCheerAnimation});
    EXPECT_TRUE(building.mPlayed.empty());
    EXPECT_TRUE(dying.mPlayed.empty());
    EXPECT_EQ(mViewpoint.mAutoDeadline, mEnvironment.mTicks + 2000u);
    // Army 3 is the highest with a creature taking part; the building's 6 and the dying creature's
    // 4 would win if they were counted.
    EXPECT_EQ(mViewpoint.mAutoPlayer, 3);
    EXPECT_EQ(mViewpoint.mAutoInterval, 1000);
}

TEST_F(GameOverSceneRun, AlliesOfTheLocalArmyShareItsVictory) {
    // The alliance is set before the scene starts, because it decides which side the creature of
    // army 2 is on.
    SetAlliance(kLocal, 2, 2);
    Performer& ally = Add(2, type_bits::kCreature);
    StartGameOverScene(true);
    EXPECT_EQ(ally.mPlayed, std::vector<int32_t>{kCheerAnimation});
    EXPECT_EQ(mViewpoint.mAutoPlayer, kLocal);
}

} // namespace
