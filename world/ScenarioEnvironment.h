#pragma once
// The environment block of a scenario file: sky, clouds, water, waves, the day/night values and
// the music list, as 396 little-endian bytes. The reader and the scenario tool share it.

#include "terrain/DayNightCycle.h"

#include <array>
#include <cstdint>
#include <iosfwd>

struct ScenarioEnvironment {
    static constexpr int kBytes = 396;
    static constexpr int kMusicTracks = 16;

    std::uint32_t startSeconds = 0; // after noon
    DayNightValues dayNight;
    char cloudTexture[32] = {}; // ".bmp" is appended
    float reserved = 0.0f;
    float cloudScale = 1.0f;
    float cloudOffset[2] = {0.0f, 0.0f};
    float cloudHeight = -1.0f; // below 0: no clouds
    float cloudSpeed[2] = {0.0f, 0.0f};
    char waterMaterials[3][32] = {};
    float waveFirst[3] = {0.0f, 0.0f, 0.0f};
    float waveSecond[3] = {0.0f, 0.0f, 0.0f};
    std::uint8_t waterSettings[3][4] = {};
    std::array<std::int32_t, kMusicTracks> music{}; // -1 marks an empty entry

    ScenarioEnvironment() { music.fill(-1); }
};

// False on a short read.
bool ReadScenarioEnvironment(std::istream& file, ScenarioEnvironment& out);
void WriteScenarioEnvironment(std::ostream& file, const ScenarioEnvironment& environment);
