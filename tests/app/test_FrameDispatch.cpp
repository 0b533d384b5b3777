/*
 * Calls Application::Frame by hand and checks what each screen lets run: the server, the world
 * step, the viewpoint's clock, the network pump and the move to another screen. Several tests use
 * a fake server and terrain whose counters show what a frame did; the last one hosts a game of its
 * own. Two clocks are moved separately, Now() for the game time and mEnvironment.mTicks for the
 * viewpoint, so a test that needs both to pass must advance both.
 */
#include "tests/app/test_GameClockFixture.h"

#include "app/ShellServerEnvironment.h"
#include "app/settings/Settings.h"
#include "tests/fakes/FakeServerEnvironment.h"
#include "tests/fakes/FakeTerrainEngine.h"
#include "ui/GameIntf.h"
#include "ui/Spectre.h"
#include "world/ObjectDatabase.h"
#include "world/ObjectMessages.h"

namespace {

using SM = ScreenManager;

class FrameDispatch : public GameClockFixture {
protected:
    // Spectre keeps the environment in a static place, and mEnvironment dies with the fixture, so
    // the pointer must be dropped first.
    ~FrameDispatch() override { Spectre::SetEnvironment(nullptr); }

    // A game without a renderer on a fake server that gives the viewpoint of army 1, whose
    // camera clock runs on the fake's ticks.
    void StartFakeServerGame() {
        Spectre::SetEnvironment(&mEnvironment);
        mServer = &FakeGServer::Install();
        mTerrain = new FakeTerrainEngine();
        mApp.mTerrain = mTerrain;
        mApp.mObjects = new ObjectDatabase();
        // Borrowed: the fake server's own smart pointer keeps the viewpoint.
        mApp.mLocalSpectre = mServer->mViewpoint.get();
    }
    // Gives 0 when the test has installed no fake server.
    int ServerUpdates() const { return mServer ? mServer->mUpdates : 0; }
    uint32_t NetworkPumps() const { return mNetwork.pumps; }
    int32_t Screen() const { return mApp.mScreens->GetCurrentScreen(); }
    float DayNightTime() const { return mTerrain->GetDayNight()->GetTime(); }

    FakeServerEnvironment mEnvironment;
    FakeGServer* mServer = nullptr;        // owned by the server front
    FakeTerrainEngine* mTerrain = nullptr; // owned by the application
};

// Counts the world steps it is given: the ticks every object gets, apart from the viewpoint's.
class TickCounter : public GameThing {
public:
    GameThing* Clone() const override { return new TickCounter(*this); }
    int HandleMessage(int id, intptr_t arg1, intptr_t arg2) override {
        // A nonzero arg2 marks a tick that is not a world step; it is not counted but still
        // reaches the base class.
        if (id == MsgTick && arg2 == 0)
            ++mTicks;
        return GameThing::HandleMessage(id, arg1, arg2);
    }
    int mTicks = 0;
};

} // namespace

// Each frame moves on by one screen only, so two frames are needed to reach the main menu.
TEST_F(FrameDispatch, MovieScreensMoveOnWhenNoMoviePlays) {
    mApp.mScreens->SetScreen(SM::kLogoMovie);
    mApp.Frame();
    EXPECT_EQ(Screen(), SM::kIntroMovie);
    mApp.Frame();
    EXPECT_EQ(Screen(), SM::kMainMenu);
}

TEST_F(FrameDispatch, ServerClosingWaitsForEveryPlayer) {
    StartFakeServerGame();
    mApp.mScreens->SetScreen(SM::kServerClosing);
    mApp.mNextScreen = SM::kMainMenu;
    // The first frame finds a player not ready: it pumps the network once and stays, keeping
    // mNextScreen for the frame that finds them ready.
    mNetwork.playersReady = false;
    mApp.Frame();
    EXPECT_EQ(Screen(), SM::kServerClosing);
    EXPECT_EQ(NetworkPumps(), 1u);
    mNetwork.playersReady = true;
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
    StartFakeServerGame();
    mApp.mScreens->SetScreen(SM::kLobby);
    mApp.mGameTime = 3000;
    mEnvironment.mTicks += 100;
    mApp.Frame();
    EXPECT_NEAR(mTerrain->mUpdatedSeconds, 0.02f, 1e-5f);
    // The clock of a day of 86400 seconds moves on by the same 0.02 seconds.
    EXPECT_NEAR(DayNightTime(), 0.02f / 86400.0f, 1e-9f);
    // Half a second of game time and two more frames follow, yet the terrain's total must stay at
    // the first step's 0.02 seconds.
    Now() += 500;
    mEnvironment.mTicks += 100;
    mApp.Frame();
    mEnvironment.mTicks += 100;
    mApp.Frame();
    EXPECT_NEAR(mTerrain->mUpdatedSeconds, 0.02f, 1e-5f);
    EXPECT_NEAR(DayNightTime(), 0.02f / 86400.0f, 1e-9f);
    // The viewpoint stepped in each frame: its clock took up every tick that passed.
    EXPECT_NEAR(mApp.mLocalSpectre->mClock, 0.3f, 1e-5f);
    EXPECT_EQ(NetworkPumps(), 3u);
    EXPECT_EQ(ServerUpdates(), 0) << "the lobby does not run the server";
}

TEST_F(FrameDispatch, GameScreenAdvancesTheWorldEvenWhenInactive) {
    StartFakeServerGame();
    mApp.mScreens->SetScreen(SM::kSinglePlayerGame);
    // With the application inactive, the 40 ms that pass must still reach both the server and the
    // game time.
    mApp.mActive = 0;
    Now() += 40;
    mApp.Frame();
    EXPECT_EQ(ServerUpdates(), 1);
    EXPECT_EQ(mApp.mGameTime, 40u);
}

TEST_F(FrameDispatch, GameScreenWithoutViewpointEndsOnTheMessageScreen) {
    mApp.mScreens->SetScreen(SM::kSinglePlayerGame);
    mApp.Frame();
    EXPECT_EQ(Screen(), SM::kMessage);
    EXPECT_STREQ(mApp.mLastError.GetText(),
                 "No Spectre in map. The level needs an object for army 1.");
    EXPECT_EQ(ServerUpdates(), 0);
}

// One frame on each of the four screens gives four pumps.
TEST_F(FrameDispatch, NetworkOnlyScreensPumpTheNetworkButRunNoWorld) {
    StartFakeServerGame();
    for (int32_t screen : {SM::kWaitingToJoin, SM::kReceiveScenario, SM::kMessage, SM::kLoading}) {
        mApp.mScreens->SetScreen(screen);
        mApp.Frame();
    }
    EXPECT_EQ(NetworkPumps(), 4u);
    EXPECT_EQ(ServerUpdates(), 0);
}

TEST_F(FrameDispatch, ViewScaleIsClampedAndTakesEffect) {
    Settings settings;
    settings.ScreenSize = 10;
    // The settings live on this test's stack, so the pointer is cleared at the end, before they
    // go.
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
    // UpdateViewport takes the scale from the setting again, replacing the 0.25 set by hand: size
    // 10 gave 1.0 and size 1 gives 0.55.
    settings.ScreenSize = 1;
    mApp.UpdateViewport(false);
    EXPECT_FLOAT_EQ(mApp.mViewScale, 0.55f);
    mApp.mSettings = nullptr;
}

TEST_F(FrameDispatch, TheHostStepsTheViewpointTerrainAndObjectsOnceAFrame) {
    Spectre::SetEnvironment(&mEnvironment);
    mTerrain = new FakeTerrainEngine();
    mApp.mTerrain = mTerrain;
    auto* objects = new ObjectDatabase();
    mApp.mObjects = objects;
    // Only a template goes in here; the viewpoint checked in the loop exists once the first frame
    // has run.
    auto* viewpoint = new Spectre();
    viewpoint->mName = "Spectre";
    objects->AddTemplate(viewpoint);
    auto* counter = new TickCounter();
    counter->s.mId = 50;
    ASSERT_TRUE(objects->AddObject(counter));
    ASSERT_TRUE(HostGame(objects, &GetShellServerEnvironment(), false, "Ada"));
    mApp.mScreens->SetScreen(SM::kSinglePlayerGame);

    // After the third frame the terrain has had 0.08 seconds, one step fewer than the viewpoint's
    // 0.12.
    for (int frame = 1; frame <= 3; ++frame) {
        Now() += 40;
        mEnvironment.mTicks += 40;
        mApp.Frame();
        ASSERT_NE(mApp.mLocalSpectre, nullptr);
        EXPECT_EQ(counter->mTicks, frame) << "one world step a frame";
        // Making the game on the first frame starts the game clock: that step is 0.
        EXPECT_NEAR(mTerrain->mUpdatedSeconds, 0.04f * float(frame - 1), 1e-5f);
        EXPECT_NEAR(mApp.mLocalSpectre->mClock, 0.04f * float(frame), 1e-5f);
    }
    EXPECT_EQ(mApp.mLocalSpectre, GetLocalSpectre()) << "the host's viewpoint of player 1";
    mApp.mPaused = 1;
    // Both clocks still move on, so it is the pause alone that holds the counter at 3.
    Now() += 40;
    mEnvironment.mTicks += 40;
    mApp.Frame();
    EXPECT_EQ(counter->mTicks, 3) << "a paused game stands still";
}
