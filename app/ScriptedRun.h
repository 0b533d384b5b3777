#pragma once
// A scripted run of the program, for tests that drive it as a player or run host and clients
// as separate processes: "netscript=<file>" replays timed events from a file in the runtime
// folder, and "digest=<file>" writes what the run ended with when the program ends.
//
// Each line of the script is "<milliseconds> <event>": the event runs that long after the one
// before it has run (after its last step, for an input event). Events:
//
// The player's input, put where the desktop's input arrives, one step a frame:
//   key <name>                          a key press and release: a letter or digit, f1..f12,
//                                       enter, escape, space, tab, backspace, up, down, left,
//                                       right, home, end, pageup, pagedown, insert, delete,
//                                       minus, equals, grave, comma, period, slash, backslash,
//                                       semicolon, apostrophe, leftbracket, rightbracket,
//                                       kp0..kp9, kpplus, kpminus, kpenter, ctrl, shift, alt,
//                                       ...; "ctrl+", "shift+" and "alt+" before a name hold
//                                       those keys round it: key ctrl+a, key shift+f1
//   press <name> | release <name>       only the press, or only the release (a held key)
//   type <text>                         the text, as typed into whatever has the keyboard
//   move <x> <y>                        the mouse moves to the point
//   click <x> <y> [mods]                a left click at the point; mods ("ctrl", "shift",
//   rclick <x> <y> [mods]               "ctrl+shift", ...) are held through it; rclick the
//   dclick <x> <y> [mods]               right button, dclick a left double click
//   drag <x0> <y0> <x1> <y1> [mods]     the left button pressed at the first point, held over
//   rdrag <x0> <y0> <x1> <y1> [mods]    half a second and released at the second (a box);
//                                       rdrag the right button
// Points are pixels of the game's own screen, from its top left corner.
//
// Waits: each holds the script until its condition holds.
//   await screen <id>                   that screen is current
//   await players <n>                   n players are in the hosted game, every one ready
//   await games <n>                     the LAN list shows n games
//   await file <name>                   the file exists
//   await stored <rune>                 the rune lies in a store here
//   await time <seconds>                the game clock has run that long, or the game is over
//   await for <seconds>                 the game clock has run that much longer since the
//                                       wait began, or the game is over
//   await state <n>                     the game state is n
//   await anima <kind> <n>              the local player holds n of anima kind 0, 1 or 2
//   await count <name> <n> [player]     the player (the local one without it) has n or more
//   await fewer <name> <n> [player]     objects, or fewer than n, of that instance or class
//                                       name
//   await gone <id>                     no object has that id
//   await digest <words>                a line of the digest holds the words
//
// The host's and the run's own:
//   drive <id> <x> <y>                  sends the actor with that id to the point (host only)
//   clock <ms>                          from now on every frame counts as that many ms (half
//                                       a second more where it would end near a whole second)
//   seed <n>                            the game's random numbers start again from n, so
//                                       that a run with a stepped clock repeats itself
//   store <rune> <hive>                 puts the rune into the hive's slots (host only)
//   rune <kind> <target> <rune>         the local player uses the rune on the target
//   raze <id>                           deals the object a fatal blow (host only)
//   shot <file>                         saves what the screen shows as a bitmap
//   quit                                writes the digest and ends the program
// Clock and seed lines at the head of the script, with no delay, take hold before the first
// frame: the scenario's load and first tick then draw from the seed on the stepped clock, and
// a seeded run plays the same game each time, whatever real time its frames take.
// Blank lines and lines that begin with '#' are skipped; a line that cannot be read is logged
// and skipped.
//
// The digest is rewritten every second, at the quit event and, without one, when the program
// ends. It holds "screen" (the last one before the program began to quit), "player",
// "networked", "state" (the game state) and "error" lines, a "chat" line for every chat and
// status line shown; then "time" (the game clock, ms), "day" (the time of day as a fraction
// of the day), an "anima <player> <kind 0> <kind 1> <kind 2>" line for each player in the
// game, "camera <x> <y> <z> <view direction> following <id>" and "selected <ids>"; then one line
// for every object of the world (ObjectDigest.h), one for every creature (its level and rune doses)
// and rune (its charges and store), and "unit <id> <player> <name> health <now>/<full> group <n>
// task <name>" for every player's visible object.

#include <cstdint>
#include <string>

// Hooks the run to the main loop: the script's events (none without a script file) and the
// digest, rewritten every second so that a run stopped from outside leaves its last state.
// False (logged) when the script cannot be read.
bool StartScriptedRun(const std::string& scriptFile, const std::string& digestFile);
// Writes the digest a last time and unhooks the run; nothing when no run was started.
void FinishScriptedRun();
