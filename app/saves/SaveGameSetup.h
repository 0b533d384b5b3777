#pragma once
// The game set-up at the head of every save file: how the saved game was started, so that a
// load starts the same scenario the same way before the world is restored over it. The
// Application's own set-up is written as it is, and a load replaces it.
//
// The block also has room for the host address, which a save never carries: those bytes are
// written as zeros and ignored on reading, so a loaded game keeps whatever address it has.

#include "app/saves/GameSetup.h"

#include <array>
#include <cstddef>
#include <cstdint>

constexpr std::size_t kSaveSetupSize = 632;
using SaveSetupBlock = std::array<uint8_t, kSaveSetupSize>;

SaveSetupBlock EncodeSaveSetup(const GameSetup& setup);
// False, logged, and the set-up untouched when the block holds a value the game cannot use.
bool DecodeSaveSetup(const SaveSetupBlock& block, GameSetup& setup);
