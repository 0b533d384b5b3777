// The units' world game on a hosted game: what the world's objects raise for the scenario script
// and the kills they count reach the host, so that a hive destroyed in a fight runs its death
// rule and its destroyer's statistics show it.

#include "server/ScriptItems.h"
#include "tests/units/BuildingTestSupport.h"
#include "units/UnitWorldGame.h"

#include <gtest/gtest.h>

namespace {

class UnitWorldGameHostTest : public BuildingFixture {
protected:
    UnitWorldGameHostTest() { SetWorldGame(&mGame); }
    UnitWorldGame mGame{&mObjects};
};

TEST_F(UnitWorldGameHostTest, AnObjectsScriptEventGoesToTheHostsScriptWithBothValues) {
    StartGame();
    mGame.QueueScriptEvent(4, 35, 1); // rule 4: a death rule of object 35, player 1
    mGame.QueueScriptEvent(9, 40, 77);
    ASSERT_EQ(mEnvironment.mScriptEvents.size(), 2u);
    const int32_t twoValues = script_event::ArgumentCount(mEnvironment.mScriptEvents[0][3]);
    EXPECT_EQ(twoValues, 2);
    EXPECT_EQ(mEnvironment.mScriptEvents[0][0], 4);
    EXPECT_EQ(mEnvironment.mScriptEvents[0][1], 35);
    EXPECT_EQ(mEnvironment.mScriptEvents[0][2], 1);
    EXPECT_EQ(mEnvironment.mScriptEvents[1][0], 9);
    EXPECT_EQ(mEnvironment.mScriptEvents[1][2], 77);
}

TEST_F(UnitWorldGameHostTest, KillsCountForTheKillersPlayer) {
    StartGame();
    mGame.CountCreatureKill(1);
    mGame.CountCreatureKill(1);
    mGame.CountStructureKill(1);
    mGame.CountCreatureKill(99); // no such player: nothing, no crash
    const PlayerStats* stats = GetPlayerStats(1);
    ASSERT_NE(stats, nullptr);
    EXPECT_EQ(stats->mCreatureKills, 2);
    EXPECT_EQ(stats->mStructureKills, 1);
}

TEST_F(UnitWorldGameHostTest, WithoutAGameNothingIsQueuedOrCounted) {
    ShutdownServer();
    mGame.QueueScriptEvent(4, 35, 1);
    mGame.CountCreatureKill(1);
    EXPECT_TRUE(mEnvironment.mScriptEvents.empty());
    EXPECT_EQ(GetPlayerStats(1), nullptr);
}

} // namespace
