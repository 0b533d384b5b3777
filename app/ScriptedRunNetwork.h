#pragma once
// The scripted run's events and digest lines for network games, beside the general ones of
// ScriptedRun.cpp. Events:
//   chat <words...>          opens the chat line with its key, types the words (lower-case
//                            letters, digits and spaces) and sends them with Enter
//   chord ctrl <letter>      Control held down around the letter's key, as a player presses it
//   walk <id> <dx> <dy>      the local player orders the unit to walk that far from where it
//                            stands here, as the command bar does (a client's goes to the host)
//   click item <text...>     a double click on the menu page's item with that text
//   alliance <a> <b> <flags> the host sets both players' alliance words
// Digest lines: "name <player> <name>" for every player present, "selected <count>" and
// "creaturelist <count>" (the local player's creatures, as the creature list shows them) and,
// on the statistics screen of a multiplayer game, "results <army> <name> <score>" for each row.

#include <iosfwd>
#include <string>
#include <vector>

// False when the verb is not one of these.
bool RunNetworkEvent(const std::string& verb, const std::vector<std::string>& words);
void DescribeNetworkGame(std::ostream& text);
// Presses the left button on the current page's item with this text, as a player with the
// mouse: one press selects it, a second in the same series (a double click) activates it. False
// when the page has no such item.
bool ClickMenuItemWithText(const char* text, bool activate);
