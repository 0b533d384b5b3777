// The end of a networked game on the host: the time limit's announcements, the victory
// conditions, elimination, and the one result every client is sent.

#include "server/GameEnd.h"
#include "server/GameMessages.h"
#include "tests/server/ServerTestSupport.h"

#include <algorithm>

namespace {

using namespace game_end;

// Three present players, each with a hive unless told fewer; player 1 is the host's own, 2 and 3
// are clients on connections 5 and 6.
class VictoryGame : public ServerFixture {
public:
    using ServerFixture::mEnvironment;
    using ServerFixture::mServer;
    void TestBody() override {}
    explicit VictoryGame(int32_t withHives = 3) {
        mEnvironment.mArmies = 3;
        mEnvironment.mNoViewpoint = true;
        mEnvironment.mNetworked = true;
        mServer.AddPlayer(1, -1, "host");
        mServer.AddPlayer(2, 5, "second");
        mServer.AddPlayer(3, 6, "third");
        for (int32_t player = 1; player <= withHives; ++player)
            Add(10 * player, player, type_bits::kBuilding | type_bits::kHiveBld);
        mServer.Start();
        for (int32_t player = 1; player <= 3; ++player)
            mServer.GetRecord(player)->mPresent = 1;
    }

    void LoseHive(int32_t player) {
        mServer.RemoveObject(player, 10 * player);
        mObjects.Update(0.0f);
    }
    // The ids of every message of the kind sent to one connection.
    std::vector<std::string> SentTo(int32_t connection, uint8_t id) const {
        std::vector<std::string> found;
        for (const auto& [to, bytes] : mEnvironment.mSent)
            if (to == connection && !bytes.empty() && uint8_t(bytes[0]) == id)
                found.push_back(bytes);
        return found;
    }
    static std::string PlayerMessage(uint8_t id, uint32_t player) {
        auto message = gamemsg::Build(gamemsg::PlayerOnly{id, player});
        return SpyEnvironment::BytesOf(*message);
    }
};

class VictoryTest : public ::testing::Test {
protected:
    VictoryGame mGame;
    SpyEnvironment& mEnvironment = mGame.mEnvironment;
    RealServer& mServer = mGame.mServer;
    void LoseHive(int32_t player) { mGame.LoseHive(player); }
    std::vector<std::string> SentTo(int32_t connection, uint8_t id) const {
        return mGame.SentTo(connection, id);
    }
    static std::string PlayerMessage(uint8_t id, uint32_t player) {
        return VictoryGame::PlayerMessage(id, player);
    }
};

TEST_F(VictoryTest, ATenMinuteLimitAnnouncesTheTimeLeftAndEndsInADrawOnce) {
    mEnvironment.mTimeLimit = 10;
    // A steady 33 ms frame, so that no check falls exactly on a whole minute.
    int32_t clock = 0;
    for (; clock <= 600000; clock += 33) {
        mEnvironment.mGameClock = clock;
        EXPECT_FALSE(mServer.CheckVictory()) << clock;
    }
    const std::vector<std::string> expected = {"<MinutesRemaining> 5",  "<MinutesRemaining> 4",
                                               "<MinutesRemaining> 3",  "<MinutesRemaining> 2",
                                               "<SecondsRemaining> 60", "<SecondsRemaining> 30"};
    EXPECT_EQ(mEnvironment.mChat, expected);
    // Each announcement also goes to the clients as a chat line of the host's player.
    EXPECT_EQ(int(std::count_if(mEnvironment.mBroadcasts.begin(), mEnvironment.mBroadcasts.end(),
                                [](const std::string& m) { return m[0] == gamemsg::kChat; })),
              6);
    EXPECT_EQ(mServer.GetGameState(), kPlaying);

    mEnvironment.mGameClock = clock;
    EXPECT_TRUE(mServer.CheckVictory());
    EXPECT_EQ(mServer.GetGameState(), kEndedWithoutWinner);
    EXPECT_EQ(mEnvironment.mScreens, std::vector<int32_t>{kDefeatScreen});
    EXPECT_EQ(mEnvironment.mResultText, "");
    // Every client has each present player's statistics and the result, sent once.
    for (int32_t connection : {5, 6}) {
        EXPECT_EQ(SentTo(connection, gamemsg::kStats).size(), 3u) << connection;
        EXPECT_EQ(SentTo(connection, gamemsg::kGameOver),
                  std::vector<std::string>{PlayerMessage(gamemsg::kGameOver, 0)});
    }
    EXPECT_TRUE(mServer.GetRecord(2)->mWaitedFor);
    EXPECT_EQ(mServer.GetRecord(2)->mWaitDeadline, mEnvironment.mTicks + kResultWaitMs);
    EXPECT_TRUE(mServer.GetRecord(1)->mStatsClosed);

    mEnvironment.mGameClock = 700000;
    EXPECT_TRUE(mServer.CheckVictory());
    EXPECT_EQ(SentTo(5, gamemsg::kGameOver).size(), 1u);
    EXPECT_EQ(mServer.GetGameState(), kEndedWithoutWinner);
}

TEST_F(VictoryTest, LosingHivesEliminatesPlayersUntilOneHostileSurvivorWins) {
    mEnvironment.mVictory = 0;
    mServer.CheckVictory();
    EXPECT_TRUE(mEnvironment.mBroadcasts.empty());

    LoseHive(3);
    mServer.CheckVictory();
    EXPECT_EQ(mEnvironment.mBroadcasts,
              std::vector<std::string>{PlayerMessage(gamemsg::kEliminated, 3)});
    EXPECT_FALSE(mServer.GetRecord(3)->mInUse);
    EXPECT_EQ(mServer.GetGameState(), kPlaying);
    EXPECT_TRUE(mEnvironment.mScreens.empty());

    LoseHive(2);
    mServer.CheckVictory();
    EXPECT_EQ(mServer.GetGameState(), kWon);
    EXPECT_EQ(mEnvironment.mScreens, std::vector<int32_t>{kVictoryScreen});
    EXPECT_EQ(SentTo(5, gamemsg::kGameOver),
              std::vector<std::string>{PlayerMessage(gamemsg::kGameOver, 1)});
}

TEST_F(VictoryTest, TheOutcomeOfEachCheckByConditionAndAlliance) {
    struct Case {
        const char* what;
        int32_t condition;
        std::vector<int32_t> lost; // players whose hive (condition 0) or objects (1) are gone
        bool alliedOneAndTwo;
        int32_t state;
        std::vector<int32_t> screens;
    } cases[] = {
        {"two hostile survivors play on", 0, {3}, false, kPlaying, {}},
        {"allies left alone: the first wins", 0, {3}, true, kWon, {kVictoryScreen}},
        {"the host's hive falls", 0, {1, 3}, false, kLost, {kDefeatScreen}},
        {"everyone falls at once: a draw",
         0,
         {1, 2, 3},
         false,
         kEndedWithoutWinner,
         {kDefeatScreen}},
        {"nothing left of two players", 1, {2, 3}, false, kWon, {kVictoryScreen}},
        {"the script decides", 2, {1, 2, 3}, false, kPlaying, {}},
        {"an unknown condition does nothing", 3, {1, 2, 3}, false, kPlaying, {}},
    };
    for (const Case& c : cases) {
        VictoryGame fresh;
        fresh.mEnvironment.mVictory = c.condition;
        if (c.alliedOneAndTwo)
            fresh.mServer.SetAlliance(1, 2, kAllianceAllied);
        for (int32_t player : c.lost)
            fresh.LoseHive(player);
        fresh.mServer.CheckVictory();
        EXPECT_EQ(fresh.mServer.GetGameState(), c.state) << c.what;
        // The host's own defeat in a network game changes its state, not its screen.
        EXPECT_EQ(fresh.mEnvironment.mScreens, c.screens) << c.what;
    }
}

// A player the map gives nothing has not lost anything at the start: it plays on, and the game
// still ends when the others are settled.
TEST_F(VictoryTest, APlayerWhoNeverHadAHiveIsNotEliminatedAndDoesNotHoldUpTheEnd) {
    for (int32_t condition : {0, 1}) {
        VictoryGame game(2);
        game.mEnvironment.mVictory = condition;
        game.mServer.CheckVictory();
        EXPECT_TRUE(game.mEnvironment.mBroadcasts.empty()) << condition;
        EXPECT_TRUE(game.mServer.GetRecord(3)->mInUse) << condition;
        EXPECT_EQ(game.mServer.GetGameState(), kPlaying) << condition;

        game.LoseHive(2);
        game.mServer.CheckVictory();
        EXPECT_EQ(game.mServer.GetGameState(), kWon) << condition;
        EXPECT_EQ(game.SentTo(6, gamemsg::kGameOver),
                  std::vector<std::string>{VictoryGame::PlayerMessage(gamemsg::kGameOver, 1)})
            << condition;
    }
}

TEST_F(VictoryTest, AnEliminationOutsideANetworkGameShowsTheDefeatAndSendsNothing) {
    mEnvironment.mNetworked = false;
    EliminatePlayer(mServer, 1);
    EXPECT_EQ(mServer.GetGameState(), kLost);
    EXPECT_EQ(mEnvironment.mScreens, std::vector<int32_t>{kDefeatScreen});
    EndGame(mServer, 2);
    EXPECT_TRUE(mEnvironment.mBroadcasts.empty());
    EXPECT_TRUE(mEnvironment.mSent.empty());
    EXPECT_EQ(mServer.GetGameState(), kLost);
}

} // namespace
