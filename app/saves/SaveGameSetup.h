#pragma once
// The game set-up at the head of every save file: how the saved game was started, so that a
// load starts the same scenario the same way before the world is restored over it. The
// Application fills one from its fields to save, and takes its fields from one on a load.
//
// The block also has room for the host address, which a save never carries: those bytes are
// written as zeros and ignored on reading, so a loaded game keeps whatever address it has.

#include <array>
#include <cstddef>
#include <cstdint>

struct SaveSetup {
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

constexpr std::size_t kSaveSetupSize = 632;
using SaveSetupBlock = std::array<uint8_t, kSaveSetupSize>;

SaveSetupBlock EncodeSaveSetup(const SaveSetup& setup);
// False, logged, and the set-up untouched when the block holds a value the game cannot use.
bool DecodeSaveSetup(const SaveSetupBlock& block, SaveSetup& setup);
