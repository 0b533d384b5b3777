#pragma once
// How each of the game's sounds is made: a few parameters chosen from the sound's name (clicks
// and tones for the interface, sweeps for charges and launches, noise bursts for impacts,
// seamless loops for the looping sounds), turned into 22050 Hz 16-bit mono samples.

#include <cstdint>
#include <string>
#include <vector>

constexpr uint32_t kSynthRate = 22050;

enum class Wave { Sine, Square, Saw };

struct SoundRecipe {
    float seconds = 0.2f;
    float startHz = 440.0f;
    float endHz = 440.0f;
    Wave wave = Wave::Sine;
    float noise = 0.0f;     // share of noise in the mix, 0..1
    float decay = 0.0f;     // exponential fall per second
    float tremoloHz = 0.0f; // amplitude wobble
    float secondHz = 0.0f;  // a second tone mixed in (0: none)
    int notes = 1;          // >1: the pitch steps up in this many notes (arpeggio)
    bool loops = false;     // whole cycles only, no fade: the end meets the start
    float level = 0.5f;     // peak, share of full scale
};

SoundRecipe RecipeFor(const std::string& fileName);
std::vector<int16_t> Synthesize(const SoundRecipe& recipe, uint32_t seed);
uint32_t SeedFor(const std::string& fileName);
