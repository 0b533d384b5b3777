#include "app/MainLoop.h"

#include "app/Application.h"
#include "app/frontend/ScreenManager.h"
#include "platform/window/MessageQueue.h"
#include "platform/window/Window.h"

namespace {

MainLoopHook gMainLoopHook;

bool QuitScreenReached() {
    const ScreenManager* screens = gApplication.mScreens;
    return !screens || screens->GetCurrentScreen() == ScreenManager::kQuit;
}

void RunFrameAndHook() {
    gApplication.Frame();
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
    while (platform::PeekMessage(message))
        platform::DispatchMessage(message); // the quit message goes to no window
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
