#pragma once
// A scripted run of the program, for tests that run host and clients as separate processes:
// "netscript=<file>" replays timed events from a file in the runtime folder, and
// "digest=<file>" writes what the run ended with when the program ends.
//
// Each line of the script is "<milliseconds> <event>": the event runs that long after the one
// before it has run. Events:
//   key enter | key escape | key down   a key press and release, as the desktop sends it
//   await screen <id>                   holds the script until that screen is current
//   await players <n>                   holds it until n players are in the hosted game and
//                                       every one of them is ready
//   await games <n>                     holds it until the LAN list shows n games
//   await file <name>                   holds it until the file exists
//   await stored <rune>                 holds it until the rune lies in a store here
//   await time <seconds>                holds it until the game clock has run that long
//   drive <id> <x> <y>                  sends the actor with that id to the point (host only)
//   clock <ms>                          from now on every frame counts as that many ms (half
//                                       a second more where it would end near a whole second)
//   store <rune> <hive>                 puts the rune into the hive's slots (host only)
//   rune <kind> <target> <rune>         the local player uses the rune on the target
//   raze <id>                           deals the object a fatal blow (host only)
//   quit                                writes the digest and ends the program
// Blank lines and lines that begin with '#' are skipped; a line that cannot be read is logged
// and skipped.
//
// The digest is rewritten every second, at the quit event and, without one, when the program
// ends. It holds "screen" (the last one before the program began to quit), "player",
// "networked", "state" (the game state) and "error" lines, a "chat" line for every chat and
// status line shown, then one line for every object of the world (ObjectDigest.h) and one for
// every creature (its level and rune doses) and rune (its charges and store).

#include <cstdint>
#include <string>

// Hooks the run to the main loop: the script's events (none without a script file) and the
// digest, rewritten every second so that a run stopped from outside leaves its last state.
// False (logged) when the script cannot be read.
bool StartScriptedRun(const std::string& scriptFile, const std::string& digestFile);
// Writes the digest a last time and unhooks the run; nothing when no run was started.
void FinishScriptedRun();
