#pragma once
// How a game is started: the scenario, the players' names, the kind of game and its rules. The
// Application keeps the set-up of the next or running game in one, the menus fill it in, and a
// save carries a copy at its head so that a load starts the same game the same way.

#include <cstddef>
#include <cstdint>

struct GameSetup {
    static constexpr std::size_t kPathSize = 260;
    static constexpr std::size_t kNameSize = 32;
    // Starting-anima choices index a table of this many rows.
    static constexpr int32_t kStartingAnimaChoices = 4;

    char scenarioFile[kPathSize] = {}; // texts are NUL-terminated, also after a load
    char localPlayerName[kNameSize] = {};
    char gameName[kNameSize] = {};
    int32_t gameKind = 0; // 1 network game; 0 or 2 a game on this machine alone
    int32_t victoryConditions = 3;
    int32_t campaignMission = -1;
    int32_t timeLimit = -1;
    uint8_t startAtOnce = 0;
    uint8_t host = 0;
    uint8_t campaign = 0;
    uint8_t loadSavedGame = 0;
    char savedGameFile[kPathSize] = {};
    int32_t defaultObjects = 1;
    int32_t startingAnima = 0; // 0..3
    int32_t armies = 4;
    uint8_t localGame = 0; // 1: set up for this machine alone; 0: to host or join
};
