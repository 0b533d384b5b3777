/*
 * Checks how messages enter the platform's queue and how they leave it, from injected input, posts
 * on two threads, a quit request and termination signals. Most tests use the fixture's window:
 * they put messages in, drain the queue or a range of ids, and compare what came out. Hooks and
 * window procedures are plain functions, so what they saw reaches the tests through globals. The
 * last two tests do without the fixture, so they start video and register their window classes
 * themselves.
 */
#include "platform/QuitSignals.h"
#include "tests/platform/WindowFixture.h"

#include <csignal>
#include <thread>

using namespace platform;

namespace {

// A nonzero result keeps the key out of the queue. Other keys take the result of the next hook.
LResult SwallowEscape(int, WParam virtualKey, LParam) {
    return virtualKey == VK_ESCAPE ? 1 : CallNextHook(0, virtualKey, 0);
}

bool gControlSeenByHook = false;
LResult NoteControl(int, WParam, LParam) {
    gControlSeenByHook = IsControlDown();
    return 0;
}

TEST_F(WindowFixture, AHookSwallowsTheKeysItRefusesAndPassesTheRest) {
    ASSERT_TRUE(SetKeyboardHook(SwallowEscape));
    EXPECT_FALSE(SetKeyboardHook(SwallowEscape)); // one hook at a time
    InjectKey(0x01, false, true);                 // escape
    InjectKey(0x1E, false, true);                 // A
    auto keys = DrainRange(WM_KEYFIRST, WM_KEYLAST);
    ASSERT_EQ(keys.size(), 1u);
    EXPECT_EQ(keys[0].wParam, WParam('A'));

    // With the hook gone the same escape arrives, so it was the hook that held it back earlier.
    ASSERT_TRUE(RemoveKeyboardHook());
    InjectKey(0x01, false, true);
    keys = DrainRange(WM_KEYDOWN, WM_KEYDOWN);
    EXPECT_EQ(keys.size(), 1u);
}

TEST_F(WindowFixture, TheHookSeesTheModifiersOfTheKeyItJudges) {
    ASSERT_TRUE(SetKeyboardHook(NoteControl));
    InjectKey(0x01, false, true, kInjectControl);
    Drain();
    EXPECT_TRUE(gControlSeenByHook);
    // The flag starts false, so the first key proves that the hook ran, and this one proves that
    // it reads fresh modifiers.
    InjectKey(0x01, false, true, 0);
    Drain();
    EXPECT_FALSE(gControlSeenByHook);
}

TEST_F(WindowFixture, RemovingARangeDropsOnlyThoseMessagesAndKeepsTheOrder) {
    // The two posted messages enclose the injected input, so the survivors show both what was
    // dropped and whether the order held.
    PostMessage(mWindow, WM_PAINT, 0, 0);
    InjectMouseMove(1, 2);
    InjectKey(0x1E, false, true);
    PostMessage(mWindow, WM_SIZE, 0, 0);
    RemoveMessages(WM_MOUSEFIRST, WM_MOUSELAST);
    RemoveMessages(WM_KEYFIRST, WM_KEYLAST);
    const auto m = Drain();
    std::vector<uint32_t> ids;
    for (const auto& message : m)
        if (message.window == mWindow)
            ids.push_back(message.message);
    EXPECT_EQ(ids, (std::vector<uint32_t>{WM_PAINT, WM_SIZE}));
}

TEST_F(WindowFixture, MessagesPostedFromAnotherThreadArrive) {
    std::thread poster([this] {
        for (int i = 0; i < 100; ++i)
            PostMessage(mWindow, MM_MCINOTIFY, 1, i);
    });
    // Joining before the drain means the 100 posts are finished, so the count can be exact.
    poster.join();
    const auto m = DrainRange(MM_MCINOTIFY, MM_MCINOTIFY);
    ASSERT_EQ(m.size(), 100u);
    EXPECT_EQ(m[99].lParam, 99);
}

TEST_F(WindowFixture, TheQuitMessageHasNoWindowAndDispatchesNowhere) {
    PostQuitMessage(3);
    const auto m = Drain();
    ASSERT_EQ(m.size(), 1u);
    EXPECT_EQ(m[0].message, WM_QUIT);
    EXPECT_EQ(m[0].window, nullptr);
    EXPECT_EQ(m[0].wParam, 3u);
    EXPECT_EQ(DispatchMessage(m[0]), 0);
}

TEST_F(WindowFixture, ATerminationSignalBecomesACloseRequestForTheMainWindow) {
    InstallQuitSignalHandlers();
    std::raise(SIGTERM);
    std::raise(SIGINT); // a second signal before the pump looks is the same request
    const auto m = DrainRange(WM_CLOSE, WM_CLOSE);
    ASSERT_EQ(m.size(), 1u);
    EXPECT_EQ(m[0].window, GetMainWindow());
    // Making the close request used up the pending signal, so none is left to take.
    EXPECT_FALSE(TakeQuitSignal());
}

uint32_t gLastMessageSeen = 0;
LResult NoteMessage(Window*, uint32_t message, WParam, LParam) {
    gLastMessageSeen = message;
    return 0;
}

TEST(Windows, DestroyingAWindowSendsDestroyAndDropsItsQueuedMessages) {
    ASSERT_TRUE(StartVideo());
    // Registering a name twice fails, so the guard lets this test run again while the class is
    // still registered.
    if (!IsClassRegistered("NoteWindow")) {
        ASSERT_TRUE(RegisterClass({0, NoteMessage, "NoteWindow"}));
    }

    Window* window = CreateWindow("NoteWindow", "Note", 0, 0, 0, 320, 240);
    ASSERT_NE(window, nullptr);
    PostMessage(window, WM_PAINT, 0, 0);
    DestroyWindow(window);
    EXPECT_EQ(gLastMessageSeen, WM_DESTROY);
    WindowMessage message;
    // The queue is read to its end. The destroyed window's pointer is compared but not followed.
    while (PeekMessage(message))
        EXPECT_NE(message.window, window);
}

TEST(Windows, AClassNameCanBeRegisteredOnlyOnceAndMustExistToMakeAWindow) {
    ASSERT_TRUE(StartVideo());
    if (!IsClassRegistered("Once")) {
        ASSERT_TRUE(RegisterClass({0, NoteMessage, "Once"}));
    }

    EXPECT_FALSE(RegisterClass({0, NoteMessage, "Once"}));
    EXPECT_EQ(GetLastError(), kErrorClassAlreadyExists);
    EXPECT_EQ(CreateWindow("NoSuchClass", "x", 0, 0, 0, 10, 10), nullptr);
    EXPECT_EQ(GetLastError(), kErrorClassDoesNotExist);
}

} // namespace
