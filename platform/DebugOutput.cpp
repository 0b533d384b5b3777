/*
 * Hands each log text to the installed sink, or to a default one that writes to stderr on request.
 */
#include "platform/DebugOutput.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace platform {
namespace {

void DefaultSink(const char* text) {
    // Read once, on the default sink's first use; later changes to the variable have no effect.
    static const bool toStderr = [] {
        const char* value = std::getenv("QUORVANE_DEBUG_OUTPUT");
        return value && std::strcmp(value, "1") == 0;
    }();
    if (toStderr)
        std::fputs(text, stderr);
}

DebugOutputSink gSink = nullptr;

} // namespace

void OutputDebugString(const char* text) {
    (gSink ? gSink : DefaultSink)(text ? text : "");
}

void SetDebugOutputSink(DebugOutputSink sink) {
    gSink = sink;
}

} // namespace platform
