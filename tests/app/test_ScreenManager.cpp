// The screen manager: enter and leave order, history, requests and refused ids, with every
// screen's callbacks replaced by recorders.

#include "app/frontend/ScreenManager.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

struct Call {
    std::string kind; // "enter" or "leave"
    int32_t screen;   // the screen whose callback ran
    int32_t argument; // previous (enter) or next (leave) screen
    // Read from the manager while the callback runs, which shows whether the switch happened
    // before or after the call.
    int32_t currentAtCall;
};

// The callbacks take a screen id and no context argument, so the recorders reach the test through
// globals. SetUp resets them, since they outlive each fixture.
std::vector<Call> gCalls;
ScreenManager* gManager = nullptr;
// An enter callback of this screen moves on to the nested target at once.
int32_t gForwardFrom = 0, gForwardTo = 0;

// Records the call before it may forward. The outer enter therefore stands in the list ahead of
// the leave and enter that the nested SetScreen causes.
void RecordEnter(int32_t previous) {
    const int32_t current = gManager->GetCurrentScreen();
    gCalls.push_back({"enter", current, previous, current});
    if (current == gForwardFrom)
        gManager->SetScreen(gForwardTo, true);
}

// A leave callback runs while the old screen is still current, so current is the screen being
// left.
void RecordLeave(int32_t next) {
    const int32_t current = gManager->GetCurrentScreen();
    gCalls.push_back({"leave", current, next, current});
}

class ScreenManagerTest : public testing::Test {
protected:
    // The recorders go in after FillTables, so they are what the tables hold when a test starts.
    // Ids begin at 1 because 0 is refused. gManager must be set before the first screen change, as
    // both recorders use it unchecked.
    void SetUp() override {
        gCalls.clear();
        gForwardFrom = gForwardTo = 0;
        mScreens.FillTables();
        for (int32_t id = 1; id < ScreenManager::kScreenCount; ++id)
            mScreens.SetCallbacks(id, RecordEnter, RecordLeave);
        gManager = &mScreens;
    }
    void TearDown() override { gManager = nullptr; }

    // Oldest entry first; the last one is where Back goes.
    std::vector<int32_t> History() const {
        std::vector<int32_t> ids;
        for (int32_t i = 0; i < mScreens.GetHistoryCount(); ++i)
            ids.push_back(mScreens.GetHistoryAt(i));
        return ids;
    }

    ScreenManager mScreens;
};

TEST_F(ScreenManagerTest, StartsOnTheLogoWithNothingPending) {
    ScreenManager fresh;
    // The pending value must be valid straight after construction, before FillTables runs.
    EXPECT_EQ(fresh.GetPendingScreen(), ScreenManager::kNoPendingScreen);
    fresh.FillTables();
    EXPECT_EQ(fresh.GetCurrentScreen(), ScreenManager::kLogoMovie);
    EXPECT_EQ(fresh.GetHistoryCount(), 0);
}

TEST_F(ScreenManagerTest, LeaveSeesTheOldScreenAndEnterTheNewOne) {
    mScreens.SetScreen(ScreenManager::kMainMenu, true);
    // A fatal check, because the lines below index gCalls directly.
    ASSERT_EQ(gCalls.size(), 2u);
    EXPECT_EQ(gCalls[0].kind, "leave");
    EXPECT_EQ(gCalls[0].currentAtCall, ScreenManager::kLogoMovie);
    EXPECT_EQ(gCalls[0].argument, ScreenManager::kMainMenu);
    EXPECT_EQ(gCalls[1].kind, "enter");
    EXPECT_EQ(gCalls[1].currentAtCall, ScreenManager::kMainMenu);
    EXPECT_EQ(gCalls[1].argument, ScreenManager::kLogoMovie);
    EXPECT_EQ(History(), std::vector<int32_t>{ScreenManager::kLogoMovie});
}

TEST_F(ScreenManagerTest, TheSameScreenIsIgnoredExceptTheLogo) {
    mScreens.SetScreen(ScreenManager::kLogoMovie, true);
    EXPECT_EQ(gCalls.size(), 2u) << "screen 1 is left and entered again";
    EXPECT_EQ(mScreens.GetHistoryCount(), 0) << "no history for the same id";
    gCalls.clear();
    mScreens.SetScreen(ScreenManager::kOptions, true);
    // Drops the calls from entering the options screen, so the list shows just what the repeated
    // request does.
    gCalls.clear();
    mScreens.SetScreen(ScreenManager::kOptions, true);
    EXPECT_TRUE(gCalls.empty());
    EXPECT_EQ(History(), std::vector<int32_t>{ScreenManager::kLogoMovie});
}

TEST_F(ScreenManagerTest, HistoryIsRecordedOnlyWhenAskedAndBackWalksIt) {
    mScreens.SetScreen(ScreenManager::kMainMenu, true);
    mScreens.SetScreen(ScreenManager::kOptions, true);
    // Passing false leaves the options screen out of the history. The list is then 1 (logo) and 3
    // (main menu), so Back goes from the graphics screen straight to the main menu and removes the
    // 3.
    mScreens.SetScreen(ScreenManager::kOptionGraphics, false);
    EXPECT_EQ(History(), (std::vector<int32_t>{1, 3}));
    mScreens.Back();
    EXPECT_EQ(mScreens.GetCurrentScreen(), ScreenManager::kMainMenu);
    EXPECT_EQ(History(), std::vector<int32_t>{1}) << "Back records nothing";
    mScreens.ClearHistory();
    gCalls.clear();
    mScreens.Back();
    EXPECT_EQ(mScreens.GetCurrentScreen(), ScreenManager::kMainMenu);
    EXPECT_TRUE(gCalls.empty()) << "Back with an empty history does nothing";
}

// RequestScreen stores one id and runs no callback; a second request overwrites the first. Tick
// makes the change, adds the old screen to the history and clears the request, so a second Tick
// does nothing.
TEST_F(ScreenManagerTest, OnlyTheLastRequestTakesEffectAtTheNextTick) {
    mScreens.RequestScreen(ScreenManager::kVictoryScene);
    mScreens.RequestScreen(ScreenManager::kDefeatScene);
    EXPECT_EQ(mScreens.GetCurrentScreen(), ScreenManager::kLogoMovie);
    EXPECT_TRUE(gCalls.empty());
    mScreens.Tick();
    EXPECT_EQ(mScreens.GetCurrentScreen(), ScreenManager::kDefeatScene);
    EXPECT_EQ(mScreens.GetPendingScreen(), ScreenManager::kNoPendingScreen);
    EXPECT_EQ(History(), std::vector<int32_t>{ScreenManager::kLogoMovie});
    gCalls.clear();
    mScreens.Tick();
    EXPECT_TRUE(gCalls.empty());
}

TEST_F(ScreenManagerTest, AnEnterCallbackMayMoveOnAndTheInnerChangeCompletesFirst) {
    // The calls are: leave logo, enter loading, leave loading, enter lobby. The outer SetScreen
    // must not set the current screen again after its callback returns, or it would undo the move
    // to the lobby.
    gForwardFrom = ScreenManager::kLoading;
    gForwardTo = ScreenManager::kLobby;
    mScreens.SetScreen(ScreenManager::kLoading, false);
    EXPECT_EQ(mScreens.GetCurrentScreen(), ScreenManager::kLobby);
    ASSERT_EQ(gCalls.size(), 4u);
    EXPECT_EQ(gCalls[2].kind, "leave");
    EXPECT_EQ(gCalls[2].screen, ScreenManager::kLoading);
    EXPECT_EQ(gCalls[3].kind, "enter");
    EXPECT_EQ(gCalls[3].argument, ScreenManager::kLoading);
    // The two flags stay separate: the outer change passed false and leaves out the logo, while
    // the nested one passed true and records the loading screen.
    EXPECT_EQ(History(), std::vector<int32_t>{ScreenManager::kLoading});
}

TEST_F(ScreenManagerTest, AFullHistoryDropsItsOldestEntry) {
    // Alternate between two menus far more often than the history holds.
    for (int i = 0; i < 300; ++i)
        mScreens.SetScreen(i % 2 ? ScreenManager::kOptions : ScreenManager::kOptionGraphics, true);
    // Of 300 recorded changes the last is i = 299, from graphics to options. The newest entry is
    // therefore graphics, and older ones alternate back from there.
    EXPECT_EQ(mScreens.GetHistoryCount(), ScreenManager::kHistorySize);
    EXPECT_EQ(mScreens.GetCurrentScreen(), ScreenManager::kOptions);
    EXPECT_EQ(mScreens.GetHistoryAt(ScreenManager::kHistorySize - 1),
              ScreenManager::kOptionGraphics);
    EXPECT_EQ(mScreens.GetHistoryAt(0), ScreenManager::kOptions)
        << "the logo and the earliest changes made room";
    // Back still works on a full history: it takes the newest entry and shortens the list by one.
    mScreens.Back();
    EXPECT_EQ(mScreens.GetCurrentScreen(), ScreenManager::kOptionGraphics);
    EXPECT_EQ(mScreens.GetHistoryCount(), ScreenManager::kHistorySize - 1);
}

TEST_F(ScreenManagerTest, IdsOutsideTheTableAreRefused) {
    // Values on both sides of the valid ids go through all three calls that take an id.
    // SetCallbacks matters most, as it would otherwise write outside its table.
    for (int32_t id : {0, -3, 45, 1000}) {
        mScreens.SetScreen(id, true);
        mScreens.RequestScreen(id);
        mScreens.SetCallbacks(id, RecordEnter, RecordLeave);
    }
    // A refused request must not be stored either, and that would show only once Tick acts on it.
    mScreens.Tick();
    EXPECT_EQ(mScreens.GetCurrentScreen(), ScreenManager::kLogoMovie);
    EXPECT_TRUE(gCalls.empty());
    EXPECT_EQ(mScreens.GetHistoryCount(), 0);
}

TEST_F(ScreenManagerTest, AScreenWithoutCallbacksIsStillEntered) {
    mScreens.SetCallbacks(ScreenManager::kQuit, nullptr, nullptr);
    mScreens.SetScreen(ScreenManager::kQuit, true);
    EXPECT_EQ(mScreens.GetCurrentScreen(), ScreenManager::kQuit);
    // The one call is the logo's leave recorder, which is still installed. A null callback is
    // skipped, and the change goes ahead without it.
    ASSERT_EQ(gCalls.size(), 1u);
    EXPECT_EQ(gCalls[0].kind, "leave");
}

} // namespace
