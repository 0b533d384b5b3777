#include "platform/BoxProcess.h"

#include <cerrno>
#include <csignal>
#include <ctime>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

namespace platform {
namespace {

constexpr long kPollNanoseconds = 20'000'000;
constexpr int kPollsBeforeKill = 50; // a child that ignores SIGTERM for a second gets SIGKILL

void Nap() {
    const timespec pause{0, kPollNanoseconds};
    nanosleep(&pause, nullptr);
}

// True once the child is reaped (or cannot be waited for at all).
bool Reaped(pid_t child) {
    int status = 0;
    pid_t result;
    do
        result = waitpid(child, &status, WNOHANG);
    while (result < 0 && errno == EINTR);
    return result != 0;
}

// The child leads its own process group, so this also ends whatever the box started (SDL shows
// its X11 box in a further child).
void EndGroup(pid_t child) {
    kill(-child, SIGTERM);
    for (int i = 0; i < kPollsBeforeKill; ++i) {
        if (Reaped(child))
            return;
        Nap();
    }
    kill(-child, SIGKILL);
    for (int i = 0; i < kPollsBeforeKill && !Reaped(child); ++i)
        Nap();
}

[[noreturn]] void RunChild(pid_t parent, BoxShower show, const char* text, const char* title,
                           MessageBoxIcon icon) {
    setpgid(0, 0);
    // The parent's quit handlers only raise a flag; here a signal must end the box.
    signal(SIGTERM, SIG_DFL);
    signal(SIGINT, SIG_DFL);
    sigset_t none;
    sigemptyset(&none);
    sigprocmask(SIG_SETMASK, &none, nullptr);
    // A parent killed outright (SIGKILL, or a signal before its handlers are in) takes the box
    // with it instead of leaving it on screen.
    prctl(PR_SET_PDEATHSIG, SIGTERM);
    if (getppid() != parent)
        _exit(0);
    show(text, title, icon);
    _exit(0);
}

} // namespace

BoxEnd RunBoxInChild(BoxShower show, const char* text, const char* title, MessageBoxIcon icon,
                     QuitRequested quitRequested) {
    const pid_t parent = getpid();
    const pid_t child = fork();
    if (child < 0)
        return BoxEnd::NoChild;
    if (child == 0)
        RunChild(parent, show, text, title, icon);
    setpgid(child, child); // also here, so a quit before the child runs still finds its group
    while (!Reaped(child)) {
        if (quitRequested()) {
            EndGroup(child);
            return BoxEnd::EndedByQuit;
        }
        Nap();
    }
    return BoxEnd::Dismissed;
}

} // namespace platform
