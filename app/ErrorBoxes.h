#pragma once
// Errors the user must see before the program ends or gives up.

// "Vorlanx : Major error!" box (after releasing a running renderer); also logged.
void ShowErrorBox(const char* text);
// Game data the program cannot run without is missing or damaged: shows the text (which names
// the file) and marks the start as failed, so that the program ends with kExitInitFailed.
void ReportMissingData(const char* text);
// True once ReportMissingData was called; cleared for a new pass.
bool MissingDataReported();
void ClearMissingDataReport();
// Once only: releases the renderer, shows the text in a "Fatal Error" box, stops in an
// attached debugger and ends the process with kFatalErrorExitCode.
[[noreturn]] void FatalError(const char* text);
// The allocator's new-handler.
[[noreturn]] void OutOfMemoryHandler();

// A fatal error is a failure, and the exit code says so.
inline constexpr int kFatalErrorExitCode = 3;
