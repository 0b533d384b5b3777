#pragma once
// Which front-end or game screen is current. Every screen is a small id; each id may have an
// enter callback (builds the screen) and a leave callback (tears it down). A change runs the
// old screen's leave, records the old id on the history when asked, makes the new id current
// and runs its enter. Code that runs inside a frame asks for a change with RequestScreen; the
// change happens at the start of the next frame.

#include <cstdint>

class ScreenManager {
public:
    static constexpr int32_t kLogoMovie = 1;
    static constexpr int32_t kIntroMovie = 2;
    static constexpr int32_t kMainMenu = 3;
    static constexpr int32_t kCredits = 4;
    static constexpr int32_t kQuit = 5;
    static constexpr int32_t kCampaign = 6;
    static constexpr int32_t kInstantAction = 7;
    static constexpr int32_t kMultiplayer = 8;
    static constexpr int32_t kOptions = 9;
    static constexpr int32_t kCustomizeGame = 10;
    static constexpr int32_t kLoadGame = 11;
    static constexpr int32_t kSinglePlayerGame = 12;
    static constexpr int32_t kSaveGame = 13;
    static constexpr int32_t kLoadedGame = 14;
    static constexpr int32_t kInGameMenu = 15;
    static constexpr int32_t kMultiplayerInGameMenu = 16;
    static constexpr int32_t kQuitConfirm = 17;
    static constexpr int32_t kNetNewGame = 18;
    static constexpr int32_t kNetJoinGame = 19;
    static constexpr int32_t kNetFindGame = 20;
    static constexpr int32_t kLobby = 22;
    static constexpr int32_t kNetworkGame = 23;
    static constexpr int32_t kWaitingToJoin = 25;
    static constexpr int32_t kManualJoinGame = 26;
    static constexpr int32_t kOptionAudio = 27;
    static constexpr int32_t kCustomizeControls1 = 28;
    static constexpr int32_t kCustomizeControls2 = 29;
    static constexpr int32_t kOptionGraphics = 30;
    static constexpr int32_t kOptionCustomGraphic = 31;
    static constexpr int32_t kReceiveScenario = 32;
    static constexpr int32_t kVictoryStats = 33;
    static constexpr int32_t kDefeatStats = 34;
    static constexpr int32_t kMessage = 35;
    static constexpr int32_t kLoading = 36;
    static constexpr int32_t kVictoryScene = 37;
    static constexpr int32_t kDefeatScene = 38;
    static constexpr int32_t kWonCampaignMovie = 39;
    static constexpr int32_t kLeaveGameConfirm = 40;
    static constexpr int32_t kNetSrvrQuitConfirm = 41;
    static constexpr int32_t kGraphicChangeConfirm = 42;
    static constexpr int32_t kMultiplayerOptions = 43;
    static constexpr int32_t kServerClosing = 44;

    static constexpr int32_t kScreenCount = 45; // ids run 1 to 44
    static constexpr int32_t kNoPendingScreen = 45;
    static constexpr int32_t kHistorySize = 256;

    using EnterCallback = void (*)(int32_t previousScreen);
    using LeaveCallback = void (*)(int32_t nextScreen);

    // No pending screen and no callbacks; FillTables makes it usable.
    ScreenManager();
    ScreenManager(const ScreenManager&) = delete;
    ScreenManager& operator=(const ScreenManager&) = delete;

    // Installs the game's screens, empties the history and makes screen 1 current.
    void FillTables();
    // One screen's callbacks (null for none); ids outside 1..44 are refused.
    void SetCallbacks(int32_t id, EnterCallback enter, LeaveCallback leave);

    // Changes the screen now. An id equal to the current one is ignored, except 1, which is
    // entered again. An id outside 1..44 is refused (logged), and so is every id but the quit
    // screen once Quit was called.
    void SetScreen(int32_t id, bool pushHistory = true);
    // Makes the quit screen current and keeps it: a quit asked for from outside (the window's
    // close, a signal) wins over every later change until FillTables starts a new pass.
    void Quit();
    bool IsQuitting() const { return mQuitting; }
    // Changes the screen at the next Tick; a later request replaces an earlier one.
    void RequestScreen(int32_t id);
    // At the start of every frame: enters the pending screen, if any, recording history.
    void Tick();
    // Returns to the screen on top of the history; nothing when it is empty.
    void Back();
    void ClearHistory() { mHistoryCount = 0; }
    // When the history is full its oldest entry makes room, so Back still leads to the most
    // recent screens.
    void PushHistory(int32_t id);
    bool PopHistory(int32_t& id);

    int32_t GetCurrentScreen() const { return mCurrentScreen; }
    int32_t GetPendingScreen() const { return mPendingScreen; }
    int32_t GetHistoryCount() const { return mHistoryCount; }
    // Entry `index` of the history, bottom first; 0 outside the stack.
    int32_t GetHistoryAt(int32_t index) const;

    static bool IsValidScreen(int32_t id) { return id >= 1 && id < kScreenCount; }

private:
    int32_t mCurrentScreen = 0;
    int32_t mHistory[kHistorySize] = {};
    int32_t mHistoryCount = 0;
    EnterCallback mEnterCallbacks[kScreenCount] = {};
    LeaveCallback mLeaveCallbacks[kScreenCount] = {};
    int32_t mPendingScreen = kNoPendingScreen;
    bool mQuitting = false;
};
