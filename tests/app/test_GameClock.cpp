/*
 * Checks how real milliseconds become game time and who may change its speed. The first tests call
 * the clock's free functions with plain numbers: the advance, the clamp, the tenths shown to the
 * player and the message bytes. The fixture tests run the Application on a tick count that moves
 * when a test changes Now(), and mSent collects what goes to the peers. A networked test must call
 * MakeNetworkAuthority before the action it checks.
 */
#include "tests/app/test_GameClockFixture.h"

#include "app/ApplicationInterface.h"
#include "app/StringTable.h"
#include "foundation/Buffer.h"
#include "ui/GameIntf.h"

#include <cmath>
#include <cstring>
#include <limits>

namespace {

std::vector<uint8_t> TimeScaleBytes(float scale) {
    // 92 is the message's first byte, 0x5c in the layout test below; the four bytes of the scale
    // follow it.
    uint8_t bytes[5] = {92};
    std::memcpy(bytes + 1, &scale, 4); // little-endian on every target we build for
    return {bytes, bytes + 5};
}

} // namespace

TEST(GameClock, AdvancesByScaledRealTimeAndTruncatesTheGameTime) {
    struct Case {
        float scale;
        bool paused;
        uint32_t realMs;
        float dt;
        uint32_t gameTimeAdded;
    };
    const Case cases[] = {
        {1.0f, false, 50, 0.05f, 50}, {2.0f, false, 50, 0.1f, 100}, {0.5f, false, 33, 0.0165f, 16},
        {0.0f, false, 500, 0.0f, 0},  {1.0f, true, 500, 0.0f, 0},
    };
    for (const Case& c : cases) {
        // The clock starts at non-zero values to show that time is added, not set. At half speed
        // 33 ms give a step of 0.0165 s, while the game time gains 16 whole milliseconds of the
        // 16.5.
        uint32_t lastTick = 4000, gameTime = 7;
        const float dt = AdvanceGameClock(4000 + c.realMs, lastTick, gameTime, c.scale, c.paused);
        EXPECT_NEAR(dt, c.dt, 1e-6f) << c.scale << ' ' << c.paused;
        EXPECT_EQ(gameTime, 7 + c.gameTimeAdded) << c.scale << ' ' << c.paused;
        EXPECT_EQ(lastTick, 4000 + c.realMs) << "the last tick always moves on";
    }
}

TEST(GameClock, SurvivesTheTickCountWrapping) {
    // Unsigned subtraction wraps with the count: 0x10 - 0xfffffff0 is 0x20, so 32 ms have passed.
    uint32_t lastTick = 0xfffffff0u, gameTime = 0;
    EXPECT_NEAR(AdvanceGameClock(0x10, lastTick, gameTime, 1.0f, false), 0.032f, 1e-6f);
    EXPECT_EQ(gameTime, 32u);
}

TEST(GameClock, TimeScaleIsClampedAndShownInTenths) {
    EXPECT_EQ(ClampTimeScale(3.0f), 2.0f);
    EXPECT_EQ(ClampTimeScale(-1.0f), 0.0f);
    // Comparisons with NaN are false, so a clamp made of two plain comparisons could let it
    // through; it has to end as a stopped clock.
    EXPECT_EQ(ClampTimeScale(std::numeric_limits<float>::quiet_NaN()), 0.0f);
    EXPECT_EQ(ClampTimeScale(1.3f), 1.3f);
    const struct {
        float scale;
        int32_t steps;
    } steps[] = {{1.2f, 2}, {0.9f, -1}, {0.5f, -5}, {1.0f, 0}, {2.0f, 10}, {0.0f, -10}, {1.1f, 1}};
    for (const auto& c : steps)
        EXPECT_EQ(TimeScaleSteps(c.scale), c.steps) << c.scale;
}

TEST(GameClock, MessagesHaveTheirWireLayout) {
    const auto scale = MakeTimeScaleMessage(1.5f);
    ASSERT_EQ(scale->GetOffset(), 5u);
    EXPECT_EQ(std::vector<uint8_t>(scale->GetData(), scale->GetData() + 5),
              (std::vector<uint8_t>{0x5c, 0x00, 0x00, 0xc0, 0x3f}));
    const auto pause = MakePauseMessage(true);
    EXPECT_EQ(pause->GetCapacity(), 10);
    ASSERT_EQ(pause->GetOffset(), 2u);
    EXPECT_EQ(pause->GetData()[0], 0x5f);
    EXPECT_EQ(pause->GetData()[1], 1);
    EXPECT_EQ(MakePauseMessage(false)->GetData()[1], 0);
}

TEST_F(GameClockFixture, PausedClockStandsStillAndResumesWithoutALongStep) {
    Now() += 100;
    EXPECT_NEAR(mApp.GetElapsedTime(), 0.1f, 1e-6f);
    EXPECT_EQ(mApp.mGameTime, 100u);
    mApp.Pause();
    // The call during the pause uses up these 5000 ms by moving the last tick on, so the 20 ms
    // after Resume make a step of 0.02 s and not 5.02 s.
    Now() += 5000;
    EXPECT_EQ(mApp.GetElapsedTime(), 0.0f);
    EXPECT_EQ(mApp.mGameTime, 100u);
    mApp.Resume();
    Now() += 20;
    EXPECT_NEAR(mApp.GetElapsedTime(), 0.02f, 1e-6f);
    EXPECT_EQ(mApp.mGameTime, 120u);
}

TEST_F(GameClockFixture, ResetClockStartsAtZeroAndNormalSpeed) {
    mApp.mTimeScale = 0.3f;
    mApp.mGameTime = 999;
    Now() = 5555;
    mApp.ResetClock();
    EXPECT_EQ(mApp.mGameTime, 0u);
    EXPECT_EQ(mApp.mTimeScale, 1.0f);
    EXPECT_EQ(mApp.mLastTick, 5555u);
    EXPECT_EQ(mApp.mClockStart, 5555u);
}

TEST_F(GameClockFixture, TimeScaleZeroFreezesTheGameTime) {
    mApp.SetTimeScale(0.0f);
    Now() += 1000;
    EXPECT_EQ(mApp.GetElapsedTime(), 0.0f);
    EXPECT_EQ(mApp.mGameTime, 0u);
}

TEST_F(GameClockFixture, AuthorityBroadcastsTheClampedScale) {
    MakeNetworkAuthority();
    mApp.SetTimeScale(3.0f);
    EXPECT_EQ(mApp.mTimeScale, 2.0f);
    mApp.SetTimeScale(-1.0f);
    EXPECT_EQ(mApp.mTimeScale, 0.0f);
    // Set directly, the scale is not broadcast, so three messages are expected: the two clamped
    // values and the step from 1.0 to 1.1.
    mApp.mTimeScale = 1.0f;
    mApp.IncreaseTimeScale();
    ASSERT_EQ(mSent.size(), 3u);
    EXPECT_EQ(mSent[0], TimeScaleBytes(2.0f));
    EXPECT_EQ(mSent[1], TimeScaleBytes(0.0f));
    EXPECT_EQ(mSent[2], TimeScaleBytes(1.1f));
}

TEST_F(GameClockFixture, ClientCannotChangeTheTimeScale) {
    MakeNetworkAuthority(false);
    mApp.IncreaseTimeScale();
    mApp.DecreaseTimeScale();
    EXPECT_EQ(mApp.mTimeScale, 1.0f);
    EXPECT_TRUE(mSent.empty());
}

TEST_F(GameClockFixture, SinglePlayerChangesTheScaleSilentlyButShowsIt) {
    mApp.mGameIntf = new GameIntf(GetApplicationInterfaceHost()); // the game end deletes it
    mApp.mGameIntf->CreateMapPanes();
    mApp.DecreaseTimeScale();
    EXPECT_NEAR(mApp.mTimeScale, 0.9f, 1e-6f);
    EXPECT_TRUE(mSent.empty());
    MessageList& messages = *mApp.mGameIntf->GetMessageList();
    ASSERT_EQ(messages.Count(), 1u);
    // Starts at 0 so that the -1 found below must have come from Get.
    int32_t player = 0;
    EXPECT_STREQ(messages.Get(0, player), GetString("TimeScale", -1));
    EXPECT_EQ(player, -1);
}

TEST_F(GameClockFixture, PauseStateGoesToThePeers) {
    MakeNetworkAuthority();
    mApp.mScreens->SetScreen(ScreenManager::kNetworkGame);
    mApp.Pause();
    mApp.Resume();
    // 95 is 0x5f, the first byte from the layout test; the second is 1 for paused and 0 for
    // running.
    const std::vector<std::vector<uint8_t>> expected = {{95, 1}, {95, 0}};
    EXPECT_EQ(mSent, expected);
    EXPECT_EQ(mApp.mPaused, 0);
}

TEST_F(GameClockFixture, StatisticsScreenPausesWithoutTellingThePeers) {
    MakeNetworkAuthority();
    // The authority sends its pause on the network game screen, as above, but not from this one.
    mApp.mScreens->SetScreen(ScreenManager::kVictoryStats);
    mApp.Pause();
    EXPECT_EQ(mApp.mPaused, 1);
    EXPECT_TRUE(mSent.empty());
}

TEST_F(GameClockFixture, ClientNeverSendsItsPauseState) {
    MakeNetworkAuthority(false);
    mApp.Pause();
    mApp.Resume();
    EXPECT_TRUE(mSent.empty());
}
