#pragma once
// Stand-in for the front end's screen manager until the screens land. It keeps the current
// screen and its history but enters no screen: the program sits on its first screen until it
// is told to quit (screen 5) by the window's close, a signal, or Escape.

#include <cstdint>
#include <vector>

class ScreenManager {
public:
    static constexpr int32_t kLogoMovie = 1;
    static constexpr int32_t kMainMenu = 3;
    static constexpr int32_t kQuit = 5;
    static constexpr int32_t kSinglePlayerGame = 12;
    static constexpr int32_t kLobby = 22;
    static constexpr int32_t kMessage = 35;
    static constexpr int32_t kLoading = 36;
    static constexpr int32_t kNoPendingScreen = 45;

    ScreenManager();
    ~ScreenManager();
    ScreenManager(const ScreenManager&) = delete;
    ScreenManager& operator=(const ScreenManager&) = delete;

    // Current screen 1, empty history, and the one input table: Escape quits.
    void FillTables();
    void SetScreen(int32_t id, bool pushHistory = true);
    void RequestScreen(int32_t id) { mPendingScreen = id; }
    void Tick();
    void Back();
    void ClearHistory() { mHistory.clear(); }
    int32_t GetCurrentScreen() const { return mCurrentScreen; }

private:
    int32_t mCurrentScreen = 0;
    int32_t mPendingScreen = kNoPendingScreen;
    std::vector<int32_t> mHistory;
};
