#pragma once
// The program's entry: the single-instance test and the restart loop.

// Exit codes.
inline constexpr int kExitNormal = 0;
inline constexpr int kExitAlreadyRunning = 1;
inline constexpr int kExitNoWindowClass = 2;
inline constexpr int kExitInitFailed = 5;

// Runs the program with the command line (the words after the program's name, joined by
// blanks) and returns its exit code.
int WinMain(const char* commandLine);

// True when another instance holds the lock "KESTRAVE"; otherwise this process now holds it.
bool CheckSingleInstance();
// Drops the lock taken by CheckSingleInstance.
void CloseSingleInstance();
