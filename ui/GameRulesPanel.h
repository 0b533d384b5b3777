#pragma once
// The panel of a networked game that lists the connected players and the game's rules, laid out
// as texts on a 640 x 480 screen; the caller scales them to its own.

#include <cstdint>
#include <string>
#include <vector>

class InterfaceServices;

struct GameRules {
    int32_t timeLimit = -1; // minutes; 255 or -1 none
    int32_t victoryConditions = 0;
    int32_t maxPlayers = 0;
    int32_t animaLevel = 0;
    std::string mapName;
};

struct RulesPlayer {
    int32_t number = 0;
    std::string name;
};

struct PanelText {
    int32_t x = 0, y = 0;
    std::string text;
    bool heading = false; // the title and the rules' heading
    // A player's row carries the army's emblem at (10, iconY); -1 for none.
    int32_t army = -1;
    int32_t iconY = 0;
};

// The connected players 1..4 with the host (1) and the local player marked, then the rules;
// the maximum players and the anima level only outside the game (the loading screen).
std::vector<PanelText> LayOutGameRules(const std::vector<RulesPlayer>& players, int32_t localPlayer,
                                       const GameRules& rules, bool inGame,
                                       InterfaceServices& strings);

// A localised format filled with a name: "%s" takes it, a format without one is followed by it.
std::string FormatWithName(const char* format, const char* name);
