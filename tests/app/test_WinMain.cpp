/*
 * Runs the program through the fixture's Run with a command line and a callback that is handed a
 * frame number. The callbacks look at gApplication while it is live, copy what they see into
 * locals of the test and usually end the run themselves with a quit request. Once Run has
 * returned, the tests judge those copies together with the exit code, the message boxes, the log
 * lines and the files left in the fixture's directory.
 */
#include "app/Application.h"
#include "app/MainLoop.h"
#include "app/StringTable.h"
#include "app/frontend/ScreenManager.h"
#include "app/settings/Settings.h"
#include "platform/window/EventInjection.h"
#include "tests/app/GameRunFixture.h"
#include "tests/app/NetworkTestPorts.h"

#include <algorithm>
#include <csignal>
#include <filesystem>
#include <fstream>

namespace {

// True when `expected` appear in `lines` in this order (other lines may come between).
bool InOrder(const std::vector<std::string>& lines, const std::vector<std::string>& expected) {
    // The search never goes back: for lines {A, B} and expected {B, A}, B is found at the end and
    // A is then not found, so the answer is false. An empty expected list gives true.
    auto at = lines.begin();
    for (const std::string& wanted : expected) {
        at = std::find(at, lines.end(), wanted);
        if (at == lines.end())
            return false;
        // Stepping past the match keeps one line from answering for two equal entries in a row.
        ++at;
    }
    return true;
}

const std::vector<std::string> kStartRecords = {"Initializing InputHandler",
                                                "Initializing string localization code.",
                                                "SetupSubsystems successful!"};

// The quit member is a plain function pointer, so the lambdas in the case list must capture
// nothing.
struct QuitCase {
    const char* name;
    void (*quit)();
};

class QuitPaths : public GameRunFixture, public testing::WithParamInterface<QuitCase> {};

TEST_P(QuitPaths, EndTheGameTheNormalWay) {
    uint32_t first = 0;
    void (*quit)() = GetParam().quit;
    const int exitCode = Run("window", [&first, quit](uint32_t frame) {
        // Zero stands for "no frame noted yet", so the count starts from the first nonzero frame
        // number handed in, whatever that is.
        if (first == 0)
            first = frame;
        // The equality makes the request once, on the third frame after the noted one. Frames
        // first to first + 3 are four calls, hence the lower bound of 4 below; the upper bound
        // leaves a few frames for the request to take effect.
        if (frame == first + 3)
            quit();
    });
    EXPECT_EQ(exitCode, kExitNormal);
    EXPECT_FALSE(mHitLimit) << "the quit request did not end the main loop";
    EXPECT_GE(mFramesRun, 4u);
    EXPECT_LT(mFramesRun, 10u);
    EXPECT_TRUE(InOrder(LogLines(), kStartRecords));
    EXPECT_TRUE(FileExists("QuorvaneDemo.ini")) << "the settings were not written at shutdown";
    EXPECT_TRUE(Boxes().empty());
}

// The last argument builds the test names from the name members, which therefore have to be unique
// and made of letters and digits.
INSTANTIATE_TEST_SUITE_P(Cases, QuitPaths,
                         testing::Values(QuitCase{"WindowClose",
                                                  [] { platform::InjectWindowClose(); }},
                                         QuitCase{"DesktopQuit", [] { platform::InjectQuit(); }},
                                         QuitCase{"Sigterm", [] { std::raise(SIGTERM); }},
                                         QuitCase{"Sigint", [] { std::raise(SIGINT); }}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(GameRunFixture, ASecondInstanceShowsTheBoxAndExitsWithOneWithoutOpeningTheLog) {
    bool held = false;
    // The test itself plays the first instance by holding the lock during the run. The name has to
    // be the one the program asks for, or the run would start as if alone.
    const auto firstInstance = platform::AcquireInstanceLock("KESTRAVE", held);
    ASSERT_NE(firstInstance, platform::kNoInstanceLock);
    const int exitCode = Run("window", [](uint32_t) {});
    // Released before the checks, because a failing ASSERT returns at once and would leave the
    // lock held for the tests that follow in this process.
    platform::ReleaseInstanceLock(firstInstance);
    EXPECT_EQ(exitCode, kExitAlreadyRunning);
    // An ASSERT, since the next lines index the first box.
    ASSERT_EQ(Boxes().size(), 1u);
    EXPECT_EQ(Boxes()[0].text, "An instance of this game is already running!");
    EXPECT_EQ(Boxes()[0].title, "Vorlanx : Major error!");
    EXPECT_EQ(mFramesRun, 0u);
    // Opening the log truncates it, so a refused second instance has to leave before that point or
    // it would wipe the log of the running one.
    EXPECT_FALSE(FileExists("QuorvaneTellmar.log"));
}

// A nextScreen of 0 means that the case makes no claim about mNextScreen; the test then skips that
// check.
struct FirstScreenCase {
    const char* name;
    const char* commandLine;
    int32_t screen;
    int32_t nextScreen;
};

class FirstScreen : public GameRunFixture, public testing::WithParamInterface<FirstScreenCase> {};

TEST_P(FirstScreen, FollowsWhatTheCommandLineAsksFor) {
    // The scenario the command line names: the demo under another name.
    std::filesystem::copy_file(mDir.Path() + "/Scenarios/Vorlanx.kav",
                               mDir.Path() + "/Scenarios/first.kav");
    int32_t screen = 0;
    // Network games stay on this machine, on ports of their own.
    const std::string commandLine = GetParam().commandLine + LoopbackPortWords();
    // Quit is requested from the very first frame, so the screen seen is the one the command line
    // led to, without any input. Should further frames still run, the last one's screen is kept.
    Run(commandLine.c_str(), [&](uint32_t) {
        screen = gApplication.mScreens->GetCurrentScreen();
        RequestQuit();
    });
    EXPECT_EQ(screen, GetParam().screen);
    if (GetParam().nextScreen) {
        EXPECT_EQ(gApplication.mNextScreen, GetParam().nextScreen);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, FirstScreen,
    // Without a logo movie to play the logo screen hands over to the main menu at once.
    testing::Values(FirstScreenCase{"LogoMovieOrMainMenu", "window", ScreenManager::kMainMenu, 0},
                    FirstScreenCase{"GameOnThisMachine", "window kav=first.kav",
                                    ScreenManager::kSinglePlayerGame, 0},
                    // A hosted game is read, hosted and waits in its lobby.
                    FirstScreenCase{"HostedGameWaitsInItsLobby", "window server kav=first.kav",
                                    ScreenManager::kLobby, ScreenManager::kLobby},
                    // A join first waits for the host to answer.
                    FirstScreenCase{"JoinedGame", "window addr=127.0.0.1",
                                    ScreenManager::kWaitingToJoin, 0}),
    [](const auto& info) { return std::string(info.param.name); });

// One call of Run covers both passes: the first frame asks for a restart and quits, and the same
// callback is then called again by the second pass. The variable pass tells the two apart, as the
// frame number is not used.
TEST_F(GameRunFixture, ARestartPassKeepsTheNewChoicesSkipsTheMoviesAndKeepsTheLock) {
    int pass = 1;
    int32_t secondPassScreen = 0;
    bool lockHeldInSecondPass = false;
    uint32_t secondPassFlags = 0;
    const int exitCode = Run("window", [&](uint32_t) {
        if (pass == 1) {
            // Each choice is looked for twice later: no hardware as kSoftwareRendering and as
            // UseHardware 0 in the file, resolution 1 as kLowResolution and as Resolution 1.
            gApplication.mNewHardware = 0;
            gApplication.mNewResolution = 1;
            gApplication.mNewAlpha = 0;
            // Set before RequestQuit, so that the quit is already marked as a restart when the
            // main loop ends.
            gRestartRequested = 1;
            pass = 2;
            RequestQuit();
            return;
        }
        secondPassScreen = gApplication.mScreens->GetCurrentScreen();
        secondPassFlags = gApplication.mFlags;
        bool held = false;
        // Asking for the lock a second time reports through held whether somebody has it already.
        // The probe is given back at once so that it does not outlast the question.
        const auto probe = platform::AcquireInstanceLock("KESTRAVE", held);
        lockHeldInSecondPass = held;
        platform::ReleaseInstanceLock(probe);
        RequestQuit();
    });
    EXPECT_EQ(exitCode, kExitNormal);
    EXPECT_EQ(pass, 2);
    EXPECT_EQ(secondPassScreen, ScreenManager::kMainMenu);
    EXPECT_TRUE(secondPassFlags & Application::kSoftwareRendering);
    EXPECT_TRUE(secondPassFlags & Application::kLowResolution);
    EXPECT_TRUE(lockHeldInSecondPass) << "another instance could start during the restart";

    const auto lines = LogLines();
    // The log was reopened, and so truncated, for the second pass.
    EXPECT_EQ(std::count(lines.begin(), lines.end(), "SetupSubsystems successful!"), 1);
    EXPECT_TRUE(InOrder(lines, {"use emulation = 1", "SetupSubsystems successful!"}));
    // Read back from the file, not from the live settings, so the checks cover what was really
    // saved.
    Settings written((mDir.Path() + "/QuorvaneDemo.ini").c_str());
    EXPECT_EQ(written.Resolution, 1);
    EXPECT_EQ(written.UseHardware, 0);
}

TEST_F(GameRunFixture, TheCommandLineReachesTheSavedSettings) {
    Run("window lowres", [](uint32_t frame) {
        // The close is injected again on every even frame until the run ends, so the test does not
        // hang on one particular frame.
        if (frame % 2 == 0)
            platform::InjectWindowClose();
    });
    Settings written((mDir.Path() + "/QuorvaneDemo.ini").c_str());
    EXPECT_EQ(written.Resolution, 1); // "lowres" reached the settings and they were saved
}

// Nobody listens where the join goes: the wait ends on the message screen with the join error,
// and the program still quits normally.
TEST_F(GameRunFixture, AJoinThatNobodyAnswersShowsTheJoinError) {
    int32_t screen = 0;
    std::string error;
    const std::string commandLine = "window addr=127.0.0.1" + LoopbackPortWords();
    const int exitCode = Run(commandLine.c_str(), [&](uint32_t) {
        screen = gApplication.mScreens->GetCurrentScreen();
        // Quit is requested only once the message screen is up. If it never comes, the run goes on
        // to the fixture's limit, and the mHitLimit check below fails.
        if (screen == ScreenManager::kMessage) {
            // Copied into a string while the message is showing, as the check comes only after the
            // program has shut down.
            error = gApplication.mLastError.GetText();
            RequestQuit();
        }
    });
    EXPECT_EQ(exitCode, kExitNormal);
    EXPECT_FALSE(mHitLimit);
    EXPECT_EQ(screen, ScreenManager::kMessage);
    EXPECT_EQ(error, GetString("ERR_TCPIPJoinGame"));
}

// A host whose connect port is taken cannot listen: the loading screen's failure shows the
// host error instead of a lobby nobody can reach.
TEST_F(GameRunFixture, AHostWhosePortIsTakenShowsTheHostError) {
    uint16_t port = 0;
    // The holder stays in scope until the end of the test, so the port is still taken when the
    // game tries to listen on it. The same port goes into cport= below.
    const nettest::RawSocket holder = nettest::RawSocket::Listener(port);
    std::filesystem::copy_file(mDir.Path() + "/Scenarios/Vorlanx.kav",
                               mDir.Path() + "/Scenarios/first.kav");
    int32_t screen = 0;
    // The ports are written out here instead of using LoopbackPortWords: the connect port must be
    // the taken one, while the announce port is a free one, so that only the former can make
    // hosting fail.
    const std::string commandLine =
        "window server kav=first.kav loopback cport=" + std::to_string(port) +
        " aport=" + std::to_string(FreeAnnouncePortForGame());
    Run(commandLine.c_str(), [&](uint32_t) {
        screen = gApplication.mScreens->GetCurrentScreen();
        RequestQuit();
    });
    EXPECT_EQ(screen, ScreenManager::kMessage);
    EXPECT_STREQ(gApplication.mLastError.GetText(), GetString("ERR_HostGameFailed"));
}

// A scripted run replays its events (a bad line is logged and skipped), takes a screenshot, quits
// by itself and leaves a digest of the screen it ended on.
TEST_F(GameRunFixture, AScriptedRunReplaysItsEventsAndLeavesADigest) {
    std::ofstream(mDir.Path() + "/events.txt") << "# the main menu, then the options\n"
                                                  "0 await screen 3\n"
                                                  "soon key enter\n"
                                                  "0 key down\n"
                                                  "0 key down\n"
                                                  "200 key enter\n"
                                                  "0 await screen 9\n"
                                                  "0 shot options.bmp\n"
                                                  "100 quit\n";
    // The callback does nothing, so the script's own quit line has to end the run.
    const int exitCode = Run("window netscript=events.txt digest=state.txt", [](uint32_t) {});
    EXPECT_EQ(exitCode, kExitNormal);
    EXPECT_FALSE(mHitLimit) << "the script quits by itself";
    std::ifstream digest(mDir.Path() + "/state.txt");
    std::string first;
    std::getline(digest, first);
    // Screen 9 is also what the script awaited before its shot, so the digest shows that the run
    // ended where the keys had led.
    EXPECT_EQ(first, "screen 9");
    std::ifstream shot(mDir.Path() + "/options.bmp", std::ios::binary);
    char magic[2] = {};
    // A BMP file begins with the letters BM. A missing or too short file fails the read, and the
    // letters are then not looked at.
    EXPECT_TRUE(shot.read(magic, 2) && magic[0] == 'B' && magic[1] == 'M') << "the shot was taken";
    const auto lines = LogLines();
    EXPECT_NE(std::find(lines.begin(), lines.end(),
                        "Scripted run: events.txt line 3 cannot be read; skipped"),
              lines.end());
}

} // namespace
