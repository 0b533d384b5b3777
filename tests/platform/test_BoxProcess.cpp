#include "platform/BoxProcess.h"
#include "platform/MessageBox.h"
#include "platform/QuitSignals.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <chrono>
#include <csignal>
#include <sys/ioctl.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace {

using platform::BoxEnd;
using platform::MessageBoxIcon;
using platform::RunBoxInChild;
using Clock = std::chrono::steady_clock;

int gPidPipe[2] = {-1, -1};
Clock::time_point gQuitAt;
Clock::time_point gQuitAnsweredAt; // when QuitAfterAWhile first said yes

// Quits once the box has started its helper (on a busy machine that can take longer than the
// wait) and the wait is over; after 5 s it quits regardless, so a broken box cannot hang the test.
bool QuitAfterAWhile() {
    int written = 0;
    const bool helperStarted = ioctl(gPidPipe[0], FIONREAD, &written) == 0 &&
                               written >= static_cast<int>(2 * sizeof(pid_t));
    const auto now = Clock::now();
    const bool quit = (helperStarted && now >= gQuitAt) || now >= gQuitAt + std::chrono::seconds(5);
    if (quit && gQuitAnsweredAt == Clock::time_point())
        gQuitAnsweredAt = now;
    return quit;
}

bool NeverQuit() {
    return false;
}

// Stands for a box nobody clicks that has started a helper of its own, as SDL's X11 box does.
void BlockWithAHelper(const char*, const char*, MessageBoxIcon) {
    const pid_t helper = fork();
    if (helper == 0) {
        for (;;)
            pause();
    }
    const pid_t pids[2] = {getpid(), helper};
    if (write(gPidPipe[1], pids, sizeof pids) != sizeof pids)
        _exit(3);
    for (;;)
        pause();
}

void SignalParentThenBlock(const char*, const char*, MessageBoxIcon) {
    kill(getppid(), SIGTERM);
    for (;;)
        pause();
}

void ReturnAtOnce(const char*, const char*, MessageBoxIcon) {}

// Waits, within a bound, for a process that is (now) our child to end; true if a signal ended it.
bool EndsBySignal(pid_t pid) {
    for (int i = 0; i < 150; ++i) {
        int status = 0;
        const pid_t r = waitpid(pid, &status, WNOHANG);
        if (r == pid)
            return WIFSIGNALED(status);
        if (r < 0)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    kill(pid, SIGKILL);
    return false;
}

TEST(BoxProcess, AQuitEndsABoxNobodyClicksAndEverythingItStarted) {
    // The helper is orphaned when the box ends; as subreaper this test inherits and reaps it.
    ASSERT_EQ(prctl(PR_SET_CHILD_SUBREAPER, 1), 0);
    ASSERT_EQ(pipe(gPidPipe), 0);
    gQuitAt = Clock::now() + std::chrono::milliseconds(300);
    gQuitAnsweredAt = Clock::time_point();
    const auto start = Clock::now();
    const BoxEnd end = RunBoxInChild(BlockWithAHelper, "text", "title", MessageBoxIcon::Exclamation,
                                     QuitAfterAWhile);
    const auto ended = Clock::now();
    const auto took = ended - start;
    close(gPidPipe[1]); // so the read below cannot wait for ever
    pid_t pids[2] = {0, 0};
    const ssize_t got = read(gPidPipe[0], pids, sizeof pids);
    close(gPidPipe[0]);
    ASSERT_EQ(got, static_cast<ssize_t>(sizeof pids));

    EXPECT_EQ(end, BoxEnd::EndedByQuit);
    EXPECT_GE(took, std::chrono::milliseconds(300));
    // Ended by SIGTERM, not by the SIGKILL that follows a second later.
    EXPECT_LT(ended - gQuitAnsweredAt, std::chrono::milliseconds(900));
    errno = 0;
    EXPECT_EQ(kill(pids[0], 0), -1); // the box's process is gone and reaped
    EXPECT_EQ(errno, ESRCH);
    EXPECT_TRUE(EndsBySignal(pids[1]));
    prctl(PR_SET_CHILD_SUBREAPER, 0);
}

// The pending quit signal, noting when it was first seen.
bool QuitSignalSeen() {
    const bool pending = platform::QuitSignalPending();
    if (pending && gQuitAnsweredAt == Clock::time_point())
        gQuitAnsweredAt = Clock::now();
    return pending;
}

TEST(BoxProcess, ASigtermWhileTheBoxShowsEndsItAndIsLeftForTheNormalQuit) {
    platform::InstallQuitSignalHandlers();
    while (platform::TakeQuitSignal()) {
    }
    gQuitAnsweredAt = Clock::time_point();
    const BoxEnd end = RunBoxInChild(SignalParentThenBlock, "text", "title",
                                     MessageBoxIcon::Information, QuitSignalSeen);
    EXPECT_EQ(end, BoxEnd::EndedByQuit);
    // Ended by SIGTERM once the signal was seen, not by the SIGKILL a second later; the time the
    // child takes to start and signal (long on a busy machine) is not counted.
    ASSERT_NE(gQuitAnsweredAt, Clock::time_point());
    EXPECT_LT(Clock::now() - gQuitAnsweredAt, std::chrono::milliseconds(900));
    EXPECT_TRUE(platform::TakeQuitSignal()); // the event pump still turns it into a close
}

TEST(BoxProcess, AClickedBoxReturnsWithoutAQuit) {
    EXPECT_EQ(RunBoxInChild(ReturnAtOnce, "text", "title", MessageBoxIcon::Information, NeverQuit),
              BoxEnd::Dismissed);
}

} // namespace
