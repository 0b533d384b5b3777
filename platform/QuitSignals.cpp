/*
 * Turns SIGINT and SIGTERM into one flag that the program polls; signals arriving before it is
 * taken merge into one.
 */
#include "platform/QuitSignals.h"

#include <csignal>

namespace platform {
namespace {

volatile std::sig_atomic_t gQuitSignalled = 0;

extern "C" void OnQuitSignal(int) {
    gQuitSignalled = 1;
}

} // namespace

void InstallQuitSignalHandlers() {
    struct sigaction action {};
    action.sa_handler = OnQuitSignal;
    sigemptyset(&action.sa_mask);
    // Restarts many interrupted system calls instead of failing them with EINTR.
    action.sa_flags = SA_RESTART;
    sigaction(SIGINT, &action, nullptr);
    sigaction(SIGTERM, &action, nullptr);
}

bool QuitSignalPending() {
    return gQuitSignalled != 0;
}

bool TakeQuitSignal() {
    if (!gQuitSignalled)
        return false;
    gQuitSignalled = 0;
    return true;
}

} // namespace platform
