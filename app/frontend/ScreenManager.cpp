/*
 * Carries out changes of screen and keeps the trail that leads back. Tick, Back and Quit each
 * settle which id comes next and whether the screen being left is recorded, then hand over to
 * SetScreen, which runs the callbacks, the history push and the input reset in a fixed order.
 * FillTables has to run before the first change, because until then no callback is installed.
 */
#include "app/frontend/ScreenManager.h"

#include "app/Application.h"
#include "app/MainLoop.h"
#include "app/frontend/ScreenHandlers.h"
#include "foundation/Debugger.h"
#include "ui/InputHandler.h"

#include <algorithm>

namespace {

void LogRefusedScreen(const char* operation, int32_t id) {
    gDebugger << "ScreenManager::" << operation << ": no screen " << id << '\n' << std::flush;
    gDebugger.Flush();
}

} // namespace

ScreenManager::ScreenManager() = default;

void ScreenManager::FillTables() {
    InstallScreenCallbacks(*this);
    mHistoryCount = 0;
    mPendingScreen = kNoPendingScreen;
    mQuitting = false;
    // Only the id is set; the enter callback has not run yet. SetScreen lets id 1 through its
    // same-screen check, so the first screen can still be entered.
    mCurrentScreen = kLogoMovie;
}

void ScreenManager::SetCallbacks(int32_t id, EnterCallback enter, LeaveCallback leave) {
    if (!IsValidScreen(id)) {
        LogRefusedScreen("SetCallbacks", id);
        return;
    }
    mEnterCallbacks[id] = enter;
    mLeaveCallbacks[id] = leave;
}

void ScreenManager::SetScreen(int32_t id, bool pushHistory) {
    if (!IsValidScreen(id)) {
        LogRefusedScreen("SetScreen", id);
        return;
    }
    if (id == mCurrentScreen && id != kLogoMovie)
        return;
    if (mQuitting && id != kQuit)
        return;
    gApplication.SetCursor(0);
    // Kept in a local because the enter callback needs the id that was left after mCurrentScreen
    // has been overwritten.
    const int32_t old = mCurrentScreen;
    // The leave callback still sees the old screen as current.
    if (IsValidScreen(old) && mLeaveCallbacks[old])
        mLeaveCallbacks[old](id);
    // Entering screen 1 again from itself records nothing, so Back does not lead to the same
    // screen.
    if (id != old && pushHistory)
        PushHistory(old);
    // Set before the enter callback runs, so code called from there already sees the new id as
    // current.
    mCurrentScreen = id;
    if (mEnterCallbacks[id])
        mEnterCallbacks[id](old);
    // The press that caused the change must not act on the new screen.
    FlushInputMessages();
    if (gApplication.mInput)
        gApplication.mInput->Reset();
}

void ScreenManager::Quit() {
    mQuitting = true;
    mPendingScreen = kNoPendingScreen;
    SetScreen(kQuit, true);
}

void ScreenManager::RequestScreen(int32_t id) {
    if (!IsValidScreen(id)) {
        LogRefusedScreen("RequestScreen", id);
        return;
    }
    mPendingScreen = id;
}

void ScreenManager::Tick() {
    if (mPendingScreen == kNoPendingScreen)
        return;
    const int32_t pending = mPendingScreen;
    // Cleared before the change, so a request made by one of the callbacks stays pending for the
    // next Tick.
    mPendingScreen = kNoPendingScreen;
    SetScreen(pending, true);
}

// The screen being left is not pushed, so repeated calls walk down the stack. With 3 and 9
// recorded and 27 current, the first call enters 9 and the second enters 3.
void ScreenManager::Back() {
    int32_t id = 0;
    if (PopHistory(id))
        SetScreen(id, false);
}

void ScreenManager::PushHistory(int32_t id) {
    if (mHistoryCount == kHistorySize) {
        // Entries 1 to 255 move down to 0 to 254, which drops the oldest; the new id then goes
        // into slot 255.
        std::copy(mHistory + 1, mHistory + kHistorySize, mHistory);
        --mHistoryCount;
    }
    mHistory[mHistoryCount++] = id;
}

bool ScreenManager::PopHistory(int32_t& id) {
    if (mHistoryCount == 0)
        return false;
    id = mHistory[--mHistoryCount];
    return true;
}

int32_t ScreenManager::GetHistoryAt(int32_t index) const {
    return index >= 0 && index < mHistoryCount ? mHistory[index] : 0;
}
