/*
 * Raises SIGTRAP only while Linux reports a tracer, since without one the signal would by default
 * end the process.
 */
#include "platform/DebuggerBreak.h"

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace platform {
namespace {

bool IsDebuggerAttached() {
    FILE* status = std::fopen("/proc/self/status", "r");
    if (!status)
        return false;
    char line[256];
    bool attached = false;
    while (std::fgets(line, sizeof line, status)) {
        if (std::strncmp(line, "TracerPid:", 10) == 0) {
            // The label is 10 characters long, so "TracerPid:" followed by a tab and 1234 gives
            // 1234; 0 means no tracer.
            attached = std::atoi(line + 10) != 0;
            break;
        }
    }
    std::fclose(status);
    return attached;
}

} // namespace

void BreakIntoDebuggerIfAttached() {
    if (IsDebuggerAttached())
        std::raise(SIGTRAP);
}

} // namespace platform
