#pragma once
// The sound references a unit holds: each unit keeps its own reference to every sound it names,
// taken when it reads or copies them and given back when it goes.

#include <cstdint>
#include <span>

// Takes a reference to every sound named (0 is no sound).
void HoldSounds(std::span<const uint16_t> ids);
// Gives every reference back and clears the ids.
void ReleaseSounds(std::span<uint16_t> ids);
