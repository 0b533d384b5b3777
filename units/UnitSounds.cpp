/*
 * Takes and returns sound references by id, skipping 0; release zeroes each id, so repeating it
 * does nothing.
 */
#include "units/UnitSounds.h"

#include "world/WorldSound.h"

void HoldSounds(std::span<const uint16_t> ids) {
    WorldSound& sound = GetWorldSound();
    for (uint16_t id : ids)
        if (id)
            sound.LoadSound(id);
}

void ReleaseSounds(std::span<uint16_t> ids) {
    WorldSound& sound = GetWorldSound();
    for (uint16_t& id : ids) {
        if (id)
            sound.UnloadSound(id);
        id = 0;
    }
}
