#pragma once
// Errors the user must see before the program ends or gives up.

// "Vorlanx : Major error!" box (after releasing a running renderer); also logged.
void ShowErrorBox(const char* text);
// Once only: releases the renderer, shows the text in a "Fatal Error" box, stops in an
// attached debugger and ends the process with kFatalErrorExitCode.
[[noreturn]] void FatalError(const char* text);
// The allocator's new-handler.
[[noreturn]] void OutOfMemoryHandler();

// A fatal error is a failure, and the exit code says so.
inline constexpr int kFatalErrorExitCode = 3;
