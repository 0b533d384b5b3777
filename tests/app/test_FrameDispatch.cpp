#include "tests/app/test_GameClockFixture.h"

#include "app/settings/Settings.h"
#include "standins/ObjectDatabaseStandin.h"
#include "tests/fakes/FakeServerEnvironment.h"
#include "tests/fakes/FakeTerrainEngine.h"
#include "ui/GameIntf.h"
#include "ui/Spectre.h"

namespace {

using SM = ScreenManager;

class FrameDispatch : public GameClockFixture {
protected:
    ~FrameDispatch() override { Spectre::SetEnvironment(nullptr); }

    // A hosted game without a renderer: the stand-in server gives the viewpoint of army 1,
    // whose camera clock runs on the fake's ticks.
    void StartStandinGame() {
        Spectre::SetEnvironment(&mEnvironment);
        ASSERT_TRUE(HostGame(false));
        mTerrain = new FakeTerrainEngine();
        mApp.mTerrain = mTerrain;
        mApp.mObjects = new ObjectDatabaseStandin();
        mApp.mLocalSpectre = GetLocalViewpoint();
    }
    int32_t Screen() const { return mApp.mScreens->GetCurrentScreen(); }
    float DayNightTime() const { return mTerrain->GetDayNight()->GetTime(); }

    FakeServerEnvironment mEnvironment;
    FakeTerrainEngine* mTerrain = nullptr; // owned by the application
};

} // namespace

TEST_F(FrameDispatch, MovieScreensMoveOnWhenNoMoviePlays) {
    mApp.mScreens->SetScreen(SM::kLogoMovie);
    mApp.Frame();
    EXPECT_EQ(Screen(), SM::kIntroMovie);
    mApp.Frame();
    EXPECT_EQ(Screen(), SM::kMainMenu);
}

TEST_F(FrameDispatch, ServerClosingWaitsForEveryPlayer) {
    StartStandinGame();
    mApp.mScreens->SetScreen(SM::kServerClosing);
    mApp.mNextScreen = SM::kMainMenu;
    GetServerStandinControls().playersReady = false;
    mApp.Frame();
    EXPECT_EQ(Screen(), SM::kServerClosing);
    EXPECT_EQ(GetNetworkPumpCount(), 1u);
    GetServerStandinControls().playersReady = true;
    mApp.Frame();
    EXPECT_EQ(Screen(), SM::kMainMenu);
    EXPECT_EQ(mApp.mTerrain, nullptr) << "leaving for the main menu ends the game";
}

TEST_F(FrameDispatch, ServerClosingQuitsForAnyOtherNextScreen) {
    for (int32_t next : {SM::kLoadedGame, SM::kQuit, 0}) {
        mApp.mScreens->SetScreen(SM::kServerClosing);
        mApp.mNextScreen = next;
        mApp.Frame();
        EXPECT_EQ(Screen(), SM::kQuit) << next;
    }
}

TEST_F(FrameDispatch, LobbyStepsTheWorldOnceThenStandsStill) {
    StartStandinGame();
    mApp.mScreens->SetScreen(SM::kLobby);
    mApp.mGameTime = 3000;
    mEnvironment.mTicks += 100;
    mApp.Frame();
    EXPECT_NEAR(mTerrain->mUpdatedSeconds, 0.02f, 1e-5f);
    // The clock of a day of 86400 seconds moves on by the same 0.02 seconds.
    EXPECT_NEAR(DayNightTime(), 0.02f / 86400.0f, 1e-9f);
    Now() += 500;
    mEnvironment.mTicks += 100;
    mApp.Frame();
    mEnvironment.mTicks += 100;
    mApp.Frame();
    EXPECT_NEAR(mTerrain->mUpdatedSeconds, 0.02f, 1e-5f);
    EXPECT_NEAR(DayNightTime(), 0.02f / 86400.0f, 1e-9f);
    // The viewpoint stepped in each frame: its clock took up every tick that passed.
    EXPECT_NEAR(mApp.mLocalSpectre->mClock, 0.3f, 1e-5f);
    EXPECT_EQ(GetNetworkPumpCount(), 3u);
    EXPECT_EQ(GetServerUpdateCount(), 0u) << "the lobby does not run the server";
}

TEST_F(FrameDispatch, GameScreenAdvancesTheWorldEvenWhenInactive) {
    StartStandinGame();
    mApp.mScreens->SetScreen(SM::kSinglePlayerGame);
    mApp.mActive = 0;
    Now() += 40;
    mApp.Frame();
    EXPECT_EQ(GetServerUpdateCount(), 1u);
    EXPECT_EQ(mApp.mGameTime, 40u);
}

TEST_F(FrameDispatch, GameScreenWithoutViewpointEndsOnTheMessageScreen) {
    mApp.mScreens->SetScreen(SM::kSinglePlayerGame);
    mApp.Frame();
    EXPECT_EQ(Screen(), SM::kMessage);
    EXPECT_STREQ(mApp.mLastError.GetText(),
                 "No Spectre in map. The level needs an object for army 1.");
    EXPECT_EQ(GetServerUpdateCount(), 0u);
}

TEST_F(FrameDispatch, NetworkOnlyScreensPumpTheNetworkButRunNoWorld) {
    StartStandinGame();
    for (int32_t screen : {SM::kWaitingToJoin, SM::kReceiveScenario, SM::kMessage, SM::kLoading}) {
        mApp.mScreens->SetScreen(screen);
        mApp.Frame();
    }
    EXPECT_EQ(GetNetworkPumpCount(), 4u);
    EXPECT_EQ(GetServerUpdateCount(), 0u);
}

TEST_F(FrameDispatch, ViewScaleIsClampedAndTakesEffect) {
    Settings settings;
    settings.ScreenSize = 10;
    mApp.mSettings = &settings;
    mApp.UpdateViewport(false);
    EXPECT_FLOAT_EQ(mApp.mViewScale, 1.0f);
    mApp.SetViewScale(0.6f);
    EXPECT_FLOAT_EQ(mApp.mViewScale, 0.6f);
    EXPECT_EQ(mApp.mScaledView, 1);
    mApp.SetViewScale(0.1f);
    EXPECT_FLOAT_EQ(mApp.mViewScale, 0.25f);
    mApp.SetViewScale(0.255f); // less than 0.01 away: no change
    EXPECT_FLOAT_EQ(mApp.mViewScale, 0.25f);
    settings.ScreenSize = 1;
    mApp.UpdateViewport(false);
    EXPECT_FLOAT_EQ(mApp.mViewScale, 0.55f);
    mApp.mSettings = nullptr;
}
