#include "app/MainLoop.h"

#include "app/Application.h"
#include "app/frontend/ScreenManager.h"
#include "platform/Ticks.h"
#include "platform/window/MessageQueue.h"
#include "platform/window/Window.h"

namespace {

constexpr uint32_t kFrameMilliseconds = 16; // about 60 frames a second

MainLoopHook gMainLoopHook;
uint32_t gLastFrameEnd = 0;
uint32_t gInputMessages = 0;

bool IsInputMessage(uint32_t message) {
    return (message >= platform::WM_KEYFIRST && message <= platform::WM_KEYLAST) ||
           (message >= platform::WM_MOUSEFIRST && message <= platform::WM_MOUSELAST);
}

// The presented frame does not wait for the display, so the loop waits out the rest of the
// frame itself: an idle program does not spin a core.
void SleepOutTheFrame() {
    const uint32_t spent = platform::TickDifference(platform::TimeGetTime(), gLastFrameEnd);
    if (spent < kFrameMilliseconds)
        platform::SleepMilliseconds(kFrameMilliseconds - spent);
    gLastFrameEnd = platform::TimeGetTime();
}

bool QuitScreenReached() {
    const ScreenManager* screens = gApplication.mScreens;
    return !screens || screens->GetCurrentScreen() == ScreenManager::kQuit;
}

void RunFrameAndHook() {
    gApplication.Frame();
    SleepOutTheFrame();
    if (gMainLoopHook)
        gMainLoopHook(gFrameCounter);
}

} // namespace

void MainLoop() {
    platform::ShowWindow(gApplication.mWindow, platform::ShowCommand::Normal);
    platform::UpdateWindow(gApplication.mWindow);
    while (!QuitScreenReached()) {
        PumpMessages();
        // A close or a signal just handled ends the loop before the frame could build a
        // screen over the quit screen.
        if (QuitScreenReached())
            break;
        RunFrameAndHook();
    }
}

void RunLoopPass() {
    PumpMessages();
    if (!QuitScreenReached())
        RunFrameAndHook();
}

void PumpMessages() {
    platform::WindowMessage message;
    while (platform::PeekMessage(message)) {
        if (IsInputMessage(message.message))
            ++gInputMessages;
        platform::DispatchMessage(message); // the quit message goes to no window
    }
}

uint32_t GetInputMessageCount() {
    return gInputMessages;
}

void FlushInputMessages() {
    platform::RemoveMessages(platform::WM_MOUSEFIRST, platform::WM_MOUSELAST);
    platform::RemoveMessages(platform::WM_KEYFIRST, platform::WM_KEYLAST);
}

void RequestQuit() {
    if (gApplication.mScreens)
        gApplication.mScreens->Quit();
}

void SetMainLoopHook(MainLoopHook hook) {
    gMainLoopHook = std::move(hook);
}

const MainLoopHook& GetMainLoopHook() {
    return gMainLoopHook;
}
