#pragma once
// The console's command table and dispatcher. The in-game interface hands each typed line to
// ExecuteConsoleCommand; handlers pull their arguments from the same line with
// NextConsoleWord, so one line is dispatched at a time. The table holds every command, in its
// order; a library that owns what a command acts on hands its handler in through
// foundation/ConsoleCommand.h, and that handler then runs in place of the table's own.

#include "foundation/ConsoleCommand.h"

#include <string>
#include <string_view>
#include <vector>

struct ConsoleCommand {
    ConsoleHandler handler; // null in the terminating entry
    const char* name;
};

inline constexpr int kConsoleCommandCount = 104;
inline constexpr int kConsoleScanLimit = 512;
inline constexpr const char* kConsoleTerminatorName = "DontUseMeAsACommand";

// The commands in table order, then the terminating entry.
extern const ConsoleCommand kConsoleCommandTable[kConsoleCommandCount + 1];

// Runs the command named by the line's first word (case-insensitive) and returns its result;
// false for an empty line, an unknown name, or a refused or failed command. The line is cut
// into words in place.
bool ExecuteConsoleCommand(char* line);
// The same for a line that must stay as it is: a copy is dispatched.
bool ExecuteConsoleCommand(const char* line);

// Runs each line of a script in turn and returns the results; blank lines count as commands
// (they give false) so that results line up with the script's lines.
std::vector<bool> RunConsoleScript(std::string_view script);
