#pragma once
// One log record from its pieces, for the save, index and campaign files' messages.

#include "foundation/Debugger.h"

template <typename... Pieces>
void LogSaveRecord(const Pieces&... pieces) {
    (gDebugger << ... << pieces) << '\n' << std::flush;
    gDebugger.Flush();
}
