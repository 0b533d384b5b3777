#pragma once
// The preferences the sound reads and the audio page changes. The shell's settings file holds
// them (Settings derives from this), so the sound library never sees the rest of the settings.

#include <cstdint>

struct SoundSettings {
    static constexpr int kSoundPathSize = 260;

    // Directories (NUL-terminated within their size).
    char SoundPath[kSoundPathSize];
    char TempPath[kSoundPathSize];
    int32_t MusicOn;
    int32_t SoundVolume; // 0..10
    uint8_t AmbientSound;
};
