/*
 * Tracks the current screen and a stack of earlier ones. A request waits in mPendingScreen until
 * Tick passes it to SetScreen, which pushes the screen being left, and Back pops it. Escape
 * reaches the latest manager constructed through gActiveScreens.
 */
#include "standins/ScreenManagerStandin.h"

#include "standins/InputHandlerStandin.h"

namespace {

ScreenManager* gActiveScreens = nullptr;
constexpr int32_t kEscapeKey = 1;

void OnKeyPress(int32_t keyCode, int32_t) {
    if (keyCode == kEscapeKey && gActiveScreens)
        gActiveScreens->SetScreen(ScreenManager::kQuit);
}

const InputCallbackTable kQuitOnEscape = [] {
    InputCallbackTable table;
    table.slots[kInputKeyPress] = OnKeyPress;
    return table;
}();

} // namespace

ScreenManager::ScreenManager() {
    gActiveScreens = this;
}

ScreenManager::~ScreenManager() {
    // If a later manager has taken over, its pointer and input table stay.
    if (gActiveScreens == this) {
        gActiveScreens = nullptr;
        UseNullInputCallbacks();
    }
}

void ScreenManager::FillTables() {
    mHistory.clear();
    mCurrentScreen = kLogoMovie;
    SetInputCallbacks(&kQuitOnEscape);
}

void ScreenManager::SetScreen(int32_t id, bool pushHistory) {
    if (id == mCurrentScreen && id != kLogoMovie)
        return;
    if (id != mCurrentScreen && pushHistory)
        mHistory.push_back(mCurrentScreen);
    mCurrentScreen = id;
}

void ScreenManager::Tick() {
    if (mPendingScreen == kNoPendingScreen)
        return;
    const int32_t pending = mPendingScreen;
    mPendingScreen = kNoPendingScreen;
    SetScreen(pending, true);
}

void ScreenManager::Back() {
    if (mHistory.empty())
        return;
    const int32_t id = mHistory.back();
    mHistory.pop_back();
    // No push here, or the screen just left would be stored and Back would alternate between two.
    SetScreen(id, false);
}
