/*
 * Checks how the main window treats keys, activation, closing, system commands and media notices.
 * The fixture creates a window for each test and empties the message queue. A test then injects
 * input, posts messages or calls WindowProc directly, and looks at the messages left in the queue
 * or at the state of gApplication. The keyboard hook and gApplication outlive a single test, so a
 * test that lends gApplication a local ScreenManager takes the pointer back before returning, and
 * teardown removes the hook.
 */
#include "app/Application.h"
#include "app/MainLoop.h"
#include "app/MainWindow.h"
#include "app/frontend/ScreenManager.h"
#include "platform/window/EventInjection.h"
#include "platform/window/MessageQueue.h"
#include "platform/window/Window.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <thread>

using namespace platform;

namespace {

class MainWindowTest : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(RegisterWindowClass());
        EXPECT_TRUE(RegisterWindowClass()); // once per process; later passes succeed at once
        mWindow = CreateMainWindow(false);
        ASSERT_NE(mWindow, nullptr);
        // Creating the window may post messages of its own. They are thrown away so that a test
        // counts only what it causes.
        Drain();
    }
    void TearDown() override {
        // A test may end with the hook on, and it would then swallow keys in the next test.
        SetKeyboardHook(false);
        DestroyWindow(mWindow);
        Drain();
    }
    // This empties the whole queue, not just its keys, so a second call counts only what was
    // injected since.
    int DrainKeys() {
        int keys = 0;
        for (const WindowMessage& m : Drain())
            keys += m.message >= WM_KEYFIRST && m.message <= WM_KEYLAST;
        return keys;
    }
    std::vector<WindowMessage> Drain() {
        std::vector<WindowMessage> all;
        WindowMessage m;
        while (PeekMessage(m))
            all.push_back(m);
        return all;
    }
    Window* mWindow = nullptr;
};

struct HookCase {
    // The name becomes part of the generated test name, so it may hold only letters, digits and
    // underscores.
    const char* name;
    uint8_t scanCode;
    bool extended;
    uint16_t modifiers;
    bool reachesTheGame;
};

class KeyboardHook : public MainWindowTest, public testing::WithParamInterface<HookCase> {};

TEST_P(KeyboardHook, KeepsTheDesktopKeysAwayFromTheGame) {
    SetKeyboardHook(true);
    InjectKey(GetParam().scanCode, GetParam().extended, true, GetParam().modifiers);
    int keyMessages = 0;
    // With Alt held a key arrives as WM_SYSKEYDOWN instead of WM_KEYDOWN, so both are counted.
    // Character messages are left out, which keeps the expected count at one.
    for (const WindowMessage& m : Drain())
        if (m.message == WM_KEYDOWN || m.message == WM_SYSKEYDOWN)
            ++keyMessages;
    EXPECT_EQ(keyMessages, GetParam().reachesTheGame ? 1 : 0);
}

// Tab and Escape appear both alone and with a modifier: the hook must judge the combination, not
// the key.
INSTANTIATE_TEST_SUITE_P(
    Cases, KeyboardHook,
    testing::Values(HookCase{"AltTab", 0x0F, false, kInjectAlt, false},
                    HookCase{"ControlEscape", 0x01, false, kInjectControl, false},
                    HookCase{"AltEscape", 0x01, false, kInjectAlt, false},
                    HookCase{"F10", 0x44, false, 0, false},
                    HookCase{"AltAlone", 0x38, false, kInjectAlt, false},
                    HookCase{"ControlAltDelete", 0x53, true, kInjectControl | kInjectAlt, true},
                    HookCase{"Escape", 0x01, false, 0, true}, HookCase{"Tab", 0x0F, false, 0, true},
                    HookCase{"ShiftA", 0x1E, false, kInjectShift, true}),
    [](const auto& info) { return std::string(info.param.name); });

// This is the counterpart of the AltTab case: the same key arrives once the hook is off, so it is
// the hook that swallows it there.
TEST_F(MainWindowTest, WithoutTheHookEveryKeyArrives) {
    InjectKey(0x0F, false, true, kInjectAlt);
    int keyMessages = 0;
    for (const WindowMessage& m : Drain())
        keyMessages += m.message == WM_SYSKEYDOWN;
    EXPECT_EQ(keyMessages, 1);
}

TEST_F(MainWindowTest, ActivationInstallsTheHookAndDeactivationRemovesIt) {
    WindowProc(mWindow, WM_ACTIVATEAPP, 1, 0);
    EXPECT_EQ(gApplication.mActive, 1);
    InjectKey(0x44, false, true); // F10 is swallowed while active
    EXPECT_EQ(DrainKeys(), 0);
    WindowProc(mWindow, WM_ACTIVATEAPP, 0, 0);
    EXPECT_EQ(gApplication.mActive, 0);
    EXPECT_EQ(gApplication.mPaused, 1); // the authority pauses when it loses the focus
    InjectKey(0x44, false, true);
    EXPECT_EQ(DrainKeys(), 1);
    WindowProc(mWindow, WM_ACTIVATEAPP, 1, 0);
    EXPECT_EQ(gApplication.mPaused, 0);
}

TEST_F(MainWindowTest, CloseQuitsTheNormalWayAndKeepsTheWindow) {
    ScreenManager screens;
    screens.FillTables();
    gApplication.mScreens = &screens;
    WindowProc(mWindow, WM_CLOSE, 0, 0);
    // The manager is a local variable, so the global pointer must be cleared before it goes out of
    // scope.
    gApplication.mScreens = nullptr;
    EXPECT_EQ(screens.GetCurrentScreen(), ScreenManager::kQuit);
    EXPECT_EQ(GetMainWindow(), mWindow); // shutdown closes it, in order
}

TEST_F(MainWindowTest, SystemCommandsAndTheQuitMessageChangeNothing) {
    ScreenManager screens;
    screens.FillTables();
    gApplication.mScreens = &screens;
    for (WParam command : {0xF140u, 0xF170u, 0xF130u, 0xF060u})
        EXPECT_EQ(WindowProc(mWindow, WM_SYSCOMMAND, command, 0), 0);
    // The quit message is pumped like any other and must not move the program to another screen;
    // the manager still stands on its first one.
    PostQuitMessage(0);
    PumpMessages();
    gApplication.mScreens = nullptr;
    EXPECT_EQ(screens.GetCurrentScreen(), ScreenManager::kLogoMovie);
}

TEST_F(MainWindowTest, CdNoticesArePostedToTheWindowFromAnyThread) {
    std::thread device([this] { PostMediaNotice(mWindow, 1, 7); });
    // Joining before the drain makes sure that the notice is already in the queue.
    device.join();
    const auto messages = Drain();
    const auto notice = std::find_if(messages.begin(), messages.end(), [](const WindowMessage& m) {
        return m.message == MM_MCINOTIFY;
    });
    // The iterator is dereferenced below, which is only valid if a notice was found.
    ASSERT_NE(notice, messages.end());
    EXPECT_EQ(notice->window, mWindow);
    EXPECT_EQ(notice->wParam, 1u);
    EXPECT_EQ(notice->lParam, 7);
}

TEST_F(MainWindowTest, FlushingInputDropsMouseAndKeysButNotTheRest) {
    // The paint message stands for everything that is not input; it must outlast the flush.
    PostMessage(mWindow, WM_PAINT, 0, 0);
    InjectMouseMove(3, 4);
    InjectKey(0x1E, false, true);
    FlushInputMessages();
    const auto left = Drain();
    for (const WindowMessage& m : left) {
        EXPECT_FALSE(m.message >= WM_MOUSEFIRST && m.message <= WM_MOUSELAST);
        EXPECT_FALSE(m.message >= WM_KEYFIRST && m.message <= WM_KEYLAST);
    }
    EXPECT_TRUE(std::any_of(left.begin(), left.end(),
                            [](const WindowMessage& m) { return m.message == WM_PAINT; }));
}

} // namespace
