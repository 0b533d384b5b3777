#pragma once
// Stands in for the system debugger output that every log record is also sent to.

namespace platform {

using DebugOutputSink = void (*)(const char* text);

// Sends a finished record to the debug output: stderr when QUORVANE_DEBUG_OUTPUT=1 is set
// in the environment, otherwise nowhere, unless a sink was installed.
void OutputDebugString(const char* text);

// Replaces the sink (null restores the default); tests use it to watch the output.
void SetDebugOutputSink(DebugOutputSink sink);

} // namespace platform
