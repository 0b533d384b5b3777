// The player-list panel's texts: the players with the host and the local one marked, the rules,
// and what only the loading screen shows.

#include "tests/fakes/FakeGameIntfHost.h"
#include "ui/GameRulesPanel.h"

#include <gtest/gtest.h>

namespace {

// Lays out the player-list panel from fixed players, rules and strings and compares the items that
// come back, first their texts, then their positions and emblems. The host serves only to look up
// strings by name. The layout is one flat list, so the checks go by index: with three players the
// title is 0, the players are 1 to 3, the rules' heading is 4, and labels and values alternate
// from 5 on.
class GameRulesPanelTest : public ::testing::Test {
protected:
    void SetUp() override {
        mHost.mStrings = {{"PlayersConnected", "Players"},
                          {"YouLabel", "%s (you)"},
                          {"ServerLabel", "host:"},
                          {"GameRules", "Rules"},
                          {"TimeLimit", "Time"},
                          {"None", "None"},
                          {"VictoryConditions", "Win"},
                          {"VictoryConditions2", "Everything"},
                          {"GRMap", "Map"},
                          {"MaxPlayers", "Armies"},
                          {"AnimaLevel", "Anima"},
                          {"AnimaLevel1", "Plenty"}};
        // The numbers pick the string to show: 2 leads to "VictoryConditions2" and 1 to
        // "AnimaLevel1".
        mRules.victoryConditions = 2;
        mRules.animaLevel = 1;
        mRules.maxPlayers = 4;
        mRules.mapName = "Misty_Fen_2";
    }
    std::vector<std::string> Texts(bool inGame) {
        std::vector<std::string> texts;
        // The 2 names the local player by army, so Bo gets the "(you)" format.
        for (const PanelText& item : LayOutGameRules(mPlayers, 2, mRules, inGame, mHost))
            texts.push_back(item.text);
        return texts;
    }
    FakeGameIntfHost mHost;
    GameRules mRules;
    std::vector<RulesPlayer> mPlayers{{1, "Ada"}, {2, "Bo"}, {4, "Cy"}};
};

TEST_F(GameRulesPanelTest, ListsThePlayersAndTheRulesOfTheGame) {
    // 255 means no time limit and is shown as "None"; 30 below is shown as a number.
    mRules.timeLimit = 255;
    EXPECT_EQ(Texts(true),
              (std::vector<std::string>{"Players", "host: Ada", "Bo (you)", "Cy", "Rules", "Time",
                                        "None", "Win", "Everything", "Map", "Misty Fen 2"}));
    mRules.timeLimit = 30;
    const std::vector<std::string> loading = Texts(false);
    EXPECT_EQ(loading[6], "30");
    EXPECT_EQ(std::vector<std::string>(loading.end() - 4, loading.end()),
              (std::vector<std::string>{"Armies", "4", "Anima", "Plenty"}))
        << "the loading screen shows the armies and the anima too";
}

TEST_F(GameRulesPanelTest, RowsFollowOneAnotherAndMoveUpInTheGame) {
    const std::vector<PanelText> game = LayOutGameRules(mPlayers, 2, mRules, true, mHost);
    const std::vector<PanelText> loading = LayOutGameRules(mPlayers, 2, mRules, false, mHost);
    EXPECT_EQ(game[0].y, 5);
    EXPECT_EQ(loading[0].y, 15);
    // The first row starts 39 below the title. In the game the text sits 2 above the row's top, on
    // the loading screen 8 below it, as the next line shows for the second row, 36 further down.
    EXPECT_EQ(game[1].y, 5 + 39 - 2);
    EXPECT_EQ(loading[2].y, 15 + 39 + 36 + 8);
    EXPECT_TRUE(game[4].heading);
    EXPECT_EQ(game[4].y, 5 + 39 + 3 * 36) << "the heading takes the next player row's place";
    // Items 5 and 7 are the labels of two neighbouring rules, so their distance is the height of
    // one rule.
    EXPECT_EQ(game[7].y - game[5].y, 26);
    EXPECT_EQ(loading[7].y - loading[5].y, 18);
    EXPECT_EQ(game[6].x, 230);
    EXPECT_EQ(loading[6].x, 150);
}

TEST(FormatWithName, FillsTheNameOnlyWhereTheFormatAsks) {
    struct Case {
        const char* format;
        const char* name;
        const char* text;
    };
    // A lone %s is replaced by the name. A format with no %s, or with other fields as well, is
    // kept as it stands and the name follows after a space, so "%d" is never filled. Two nulls
    // count as empty texts and leave just that space.
    for (const Case& c : {Case{"Follow %s", "Bo", "Follow Bo"}, Case{"Follow", "Bo", "Follow Bo"},
                          Case{"%s %d %s", "Bo", "%s %d %s Bo"}, Case{nullptr, nullptr, " "}})
        EXPECT_EQ(FormatWithName(c.format, c.name), c.text) << (c.format ? c.format : "null");
}

} // namespace

namespace {

TEST(GameRulesPanelEmblems, EachPlayerRowCarriesItsArmysEmblemAtTheRowsTop) {
    FakeGameIntfHost host;
    // The second player has army 3, not 2, which shows that the emblem follows the army while its
    // height follows the row: 5 + 39 + 36 = 80 in the game.
    const std::vector<RulesPlayer> players{{1, "Ada"}, {3, "Bo"}};
    for (const bool inGame : {true, false}) {
        const std::vector<PanelText> items = LayOutGameRules(players, 1, GameRules{}, inGame, host);
        const int32_t titleY = inGame ? 5 : 15;
        EXPECT_EQ(items[0].army, -1) << "the title has none";
        EXPECT_EQ(items[1].army, 1);
        EXPECT_EQ(items[1].iconY, titleY + 39);
        EXPECT_EQ(items[2].army, 3);
        EXPECT_EQ(items[2].iconY, titleY + 39 + 36);
        EXPECT_EQ(items[3].army, -1) << "the rules' heading has none";
    }
}

} // namespace
