#pragma once
// A sound spec names a sound and, optionally, its attenuation distances: either a file name
// ("order.wav", distances 100 and 1500), or a name without a dot followed by "$min$max"
// ("runeacquire$50$1000" is runeacquire.wav, 50 and 1000; a missing number reads as 0).
// Specs come from scenario files and the console, so their length is bounded.

#include <cstdint>
#include <string>

constexpr int kMaxSoundSpecLength = 255;
// Names are kept in 32 characters with their terminator.
constexpr int kMaxSoundNameLength = 31;

constexpr float kDefaultSoundMinDistance = 100.0f;
constexpr float kDefaultSoundMaxDistance = 1500.0f;

struct SoundSpec {
    std::string name;
    int32_t minDistance = 0;
    int32_t maxDistance = 0;
};

// False, with a log line for the over-long ones, for a null or empty spec, a spec longer than
// kMaxSoundSpecLength or a name longer than kMaxSoundNameLength.
bool ParseSoundSpec(const char* spec, SoundSpec& parsed);
