#pragma once
// What a library needs to give the console commands for what it owns, without knowing the
// console: the handler type, the words of the line being run, and the place to hand its
// handlers in. The console (app/console) keeps the one table of command names, in its order,
// and dispatches each line; a name whose handler a library has handed in runs that handler in
// place of the console's own.

using ConsoleHandler = bool (*)();

// The next blank- or tab-separated word of the line being dispatched; null when it is used up.
const char* NextConsoleWord();
// The next word as a number (atof), or as a decimal integer that saturates instead of wrapping;
// false, with the value untouched, when the line is used up.
bool NextConsoleFloat(float& value);
bool NextConsoleInt(int& value);
// Starts handing out the words of `line`, which is cut into words in place; null ends it.
void BeginConsoleWords(char* line);

// Hands in the handler of the named command, or with null takes it back. Names match without
// regard to case. False for an empty name.
bool SetConsoleHandler(const char* name, ConsoleHandler handler);
// The handler a library handed in for the name, or null.
ConsoleHandler FindConsoleHandler(const char* name);

// Commands that would let one machine change a shared game are refused while it is networked:
// the shell says when through this check; a library's handler asks it.
void SetConsoleRefusalCheck(bool (*refused)());
bool ConsoleRefusesSharedChange();
