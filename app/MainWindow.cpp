#include "app/MainWindow.h"

#include "app/Application.h"
#include "app/MainLoop.h"
#include "app/settings/Settings.h"
#include "common/renderer/Renderer.h"
#include "foundation/Debugger.h"
#include "platform/window/MessageQueue.h"
#include "platform/window/Window.h"
#include "server/ServerFront.h"
#include "sound/SoundManager.h"
#include "ui/InputHandler.h"

#include <cstdio>

using namespace platform;

namespace {

constexpr const char* kClassName = "Vorlanx";
constexpr const char* kWindowTitle = "Vorlanx";
constexpr uint32_t kClassStyle = 11;                // redraw on resize, double clicks
constexpr uint32_t kFramedWindowStyle = 0x10CE0000; // visible, caption, menu, sizing, minimise
constexpr int kWindowLeft = 100, kWindowTop = 100;
constexpr WParam kNotifySuccessful = 1;

bool gClassRegistered = false;
bool gKeyboardHookInstalled = false;
bool gRendererFailureHandled = false;

void LogErrorCode(const char* text, uint32_t code) {
    gDebugger << text << code << "(0x" << std::hex << code << std::dec << ")" << '\n' << std::flush;
    gDebugger.Flush();
}

void LogHookFailure(const char* text) {
    gDebugger << text << GetLastError() << '\n' << std::flush;
    gDebugger.Flush();
}

// The renderer has become unusable: nothing more can be shown, so the program ends.
void ShutdownOnRendererFailure() {
    if (gRendererFailureHandled)
        return;
    gRendererFailureHandled = true;
    gRenderer.ReleaseAll();
    PostQuitMessage(0);
    RequestQuit(); // the quit message alone would leave the loop running on a dead renderer
}

// A CD track ended (or a system command arrived in its place).
void OnMediaNotification(WParam wParam, LParam lParam) {
    SoundManager* sound = gApplication.mSound;
    if (sound && sound->GetMusicDeviceId() != 0 &&
        lParam == static_cast<LParam>(sound->GetMusicDeviceId()) && wParam == kNotifySuccessful)
        sound->OnMusicNotify();
}

} // namespace

bool RegisterWindowClass() {
    if (gClassRegistered)
        return true;
    if (!RegisterClass({kClassStyle, WindowProc, kClassName})) {
        // Every failure counts, also one that reports no error code.
        LogErrorCode("RegisterClass() failed with error = ", GetLastError());
        return false;
    }
    gClassRegistered = true;
    return true;
}

Window* CreateMainWindow(bool fullScreen) {
    const Application& app = gApplication;
    Window* window;
    if (fullScreen) {
        int width, height;
        GetDesktopSize(width, height);
        window = CreateWindow(kClassName, kWindowTitle, WS_POPUP, 0, 0, width, height);
    } else {
        // The client area gets the screen size; the frame comes on top of it.
        window = CreateWindow(kClassName, kWindowTitle, kFramedWindowStyle, kWindowLeft, kWindowTop,
                              app.GetScreenWidth(), app.GetScreenHeight());
    }
    if (!window)
        LogErrorCode("CreateWindow() failed with error = ", GetLastError());
    return window;
}

LResult WindowProc(Window* window, uint32_t message, WParam wParam, LParam lParam) {
    uint8_t handled = 0;
    LResult result = 0;
    if (!gRenderer.HandleWindowMessage(handled, result, window, message, wParam, lParam)) {
        ShutdownOnRendererFailure();
        return 0;
    }
    if (handled)
        return result;
    switch (message) {
    case WM_ACTIVATEAPP:
        SetKeyboardHook(wParam != 0);
        OnActivateApp(window, wParam != 0);
        return 0;
    case WM_SYSCOMMAND: // none reaches default processing: no screen saver, no task list
    case MM_MCINOTIFY:
        OnMediaNotification(wParam, lParam);
        return 0;
    case WM_CLOSE:
        // The close box, a signal or the desktop asking us to end: quit the normal way, so
        // the settings are written and everything shuts down in order.
        RequestQuit();
        return 0;
    case WM_DESTROY:
        PostQuitMessage(0);
        return 0;
    default:
        // Input goes to the input handler; nothing else needs default processing here.
        if (gApplication.mInput)
            gApplication.mInput->HandleWindowMessage(message, wParam, lParam);
        return 0;
    }
}

// The process keeps its priority either way: the desktop schedules a foreground game well.
void OnActivateApp(Window* window, bool active) {
    Application& app = gApplication;
    if (active) {
        if (IsServer())
            app.Resume();
        if (window && window->IsFullScreen())
            ShowWindow(window, ShowCommand::Restore);
    } else {
        if (IsServer())
            app.Pause();
        if (window && window->IsFullScreen())
            ShowWindow(window, ShowCommand::Minimize);
    }
    app.mActive = active ? 1 : 0;
}

void SetKeyboardHook(bool install) {
    if (install && !gKeyboardHookInstalled) {
        if (platform::SetKeyboardHook(KeyboardHookProc))
            gKeyboardHookInstalled = true;
        else
            LogHookFailure("hook set failed! ");
    } else if (!install && gKeyboardHookInstalled) {
        if (RemoveKeyboardHook())
            gKeyboardHookInstalled = false;
        else
            LogHookFailure("unhook set failed! ");
    }
}

LResult KeyboardHookProc(int code, WParam wParam, LParam lParam) {
    const bool control = IsControlDown();
    const bool alt = (lParam & kKeyAltBit) != 0;
    if (wParam == VK_DELETE && alt && control)
        return CallNextHook(code, wParam, lParam);
    if (wParam == VK_ESCAPE && (control || alt))
        return 1;
    if (wParam == VK_TAB && alt)
        return 1;
    if (wParam == VK_F10 || wParam == VK_MENU)
        return 1;
    // Everything else reaches the window procedure as the key message itself.
    return CallNextHook(code, wParam, lParam);
}

void PostMediaNotice(void* window, uint32_t code, uint32_t deviceId) {
    PostMessage(static_cast<Window*>(window), MM_MCINOTIFY, code, deviceId);
}

void CaptureMouse() {
    platform::CaptureMouse(gApplication.mWindow);
}

void CloseMainWindow(Window* window) {
    SetKeyboardHook(false);
    if (window)
        ShowWindow(window, ShowCommand::Minimize);
}

void DestroyMainWindow() {
    // A restart pass makes a new window; the old one must not linger behind it.
    if (gApplication.mWindow)
        DestroyWindow(gApplication.mWindow);
    gApplication.mWindow = nullptr;
    gRendererFailureHandled = false;
}

namespace {

bool PlayMovieNamed(const char* format) {
    char name[Settings::kPathSize + 32];
    std::snprintf(name, sizeof name, format,
                  gApplication.mSettings ? gApplication.mSettings->MoviePath : "");
    gApplication.OpenMovie(name);
    return true;
}

} // namespace

bool PlayLogoMovie() {
    return PlayMovieNamed("%sLogo.avi");
}

bool PlayIntroMovie() {
    return PlayMovieNamed("%sIntro.avi");
}
