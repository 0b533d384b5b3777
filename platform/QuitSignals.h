#pragma once
// SIGINT and SIGTERM ask the program to quit the normal way (settings written, clean shutdown)
// instead of killing it. The handler only raises a flag; the event pump turns it into a close
// request for the main window.

namespace platform {

void InstallQuitSignalHandlers();
// True once per signal received since the last call.
bool TakeQuitSignal();
// True while a signal waits to be taken; leaves it for TakeQuitSignal.
bool QuitSignalPending();

} // namespace platform
