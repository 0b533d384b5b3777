/*
 * Turns the name of a sound into synthesized samples. RecipeFor sorts the name into a family by
 * its beginning, then picks a recipe of pitch, wave shape, noise and fading by the words found in
 * it. Synthesize renders that recipe into 16-bit samples, one per frame, with noise drawn from a
 * seed that SeedFor can derive from the file name. The name tests run from top to bottom and the
 * first match wins, so their order is part of the result. Nothing is kept between calls.
 */
#include "SoundRecipes.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr double kTwoPi = 6.283185307179586;

bool Has(const std::string& name, const char* part) {
    return name.find(part) != std::string::npos;
}

// The grade digit of "runebattle2.wav" and the like, 1 when there is none.
int Grade(const std::string& name) {
    // Takes the first digit from 1 to 3 and passes over others, so "42" gives 2. The result is
    // never 0, which lets RecipeFor divide by it.
    for (char c : name)
        if (c >= '1' && c <= '3')
            return c - '0';
    return 1;
}

// RecipeFor sends only names that begin with an interface word, but the tests here look anywhere
// in the name: "chatclick" would get the click. Fields a recipe leaves out keep SoundRecipe's
// defaults.
SoundRecipe Interface(const std::string& name) {
    if (Has(name, "click"))
        return {.seconds = 0.03f,
                .startHz = 2000,
                .endHz = 2000,
                .noise = 0.15f,
                .decay = 120,
                .level = 0.45f};
    if (Has(name, "menuchange"))
        return {.seconds = 0.12f,
                .startHz = 660,
                .endHz = 990,
                .decay = 10,
                .notes = 2,
                .level = 0.45f};
    if (Has(name, "cancel"))
        return {.seconds = 0.15f, .startHz = 880, .endHz = 440, .decay = 8, .level = 0.45f};
    if (Has(name, "backbutton"))
        return {.seconds = 0.12f,
                .startHz = 700,
                .endHz = 500,
                .decay = 10,
                .notes = 2,
                .level = 0.45f};
    if (Has(name, "order"))
        return {.seconds = 0.1f,
                .startHz = 500,
                .endHz = 1000,
                .wave = Wave::Square,
                .decay = 12,
                .level = 0.3f};
    if (Has(name, "chat"))
        return {.seconds = 0.25f,
                .startHz = 1320,
                .endHz = 1320,
                .decay = 9,
                .secondHz = 1760,
                .level = 0.45f};
    if (Has(name, "minimap")) // an alert: a falling two-note warning with a hard edge
        return {.seconds = 0.35f,
                .startHz = 1175,
                .endHz = 880,
                .wave = Wave::Square,
                .decay = 5,
                .tremoloHz = 12,
                .notes = 2,
                .level = 0.4f};
    // nocando and anything else: a low refusing buzz
    return {.seconds = 0.25f,
            .startHz = 150,
            .endHz = 150,
            .wave = Wave::Square,
            .decay = 4,
            .level = 0.3f};
}

// The scenarios' ambient sounds: soft, long and mostly noise.
SoundRecipe Ambient(const std::string& name) {
    // Five notes between 2200 and 3400 Hz step by 300: 2200, 2500, 2800, 3100, 3400.
    if (Has(name, "birds")) // a few rising chirps
        return {.seconds = 1.2f,
                .startHz = 2200,
                .endHz = 3400,
                .noise = 0.05f,
                .decay = 1.5f,
                .tremoloHz = 9,
                .notes = 5,
                .level = 0.25f};
    if (Has(name, "water")) // lapping: low noise swelling twice a second
        return {.seconds = 2.5f,
                .startHz = 90,
                .endHz = 70,
                .noise = 0.85f,
                .decay = 0.6f,
                .tremoloHz = 1.6f,
                .level = 0.3f};
    // In one second 110, 165 and 2 Hz all finish whole cycles, so the tones and the tremolo meet
    // their own start when the sound repeats. Changing the length or a pitch should keep that.
    if (Has(name, "hum")) // a low steady drone that loops
        return {.seconds = 1.0f,
                .startHz = 110,
                .endHz = 110,
                .tremoloHz = 2,
                .secondHz = 165,
                .loops = true,
                .level = 0.25f};
    // wind and anything else: a slow gust of noise
    return {.seconds = 3.0f,
            .startHz = 60,
            .endHz = 40,
            .noise = 0.95f,
            .decay = 0.4f,
            .tremoloHz = 0.5f,
            .level = 0.25f};
}

// The buildings' own sounds ("bld..."): rumbles and chords that say what a building does.
SoundRecipe Building(const std::string& name) {
    if (Has(name, "build")) // stones grinding into place
        return {.seconds = 1.2f,
                .startHz = 70,
                .endHz = 140,
                .wave = Wave::Saw,
                .noise = 0.6f,
                .decay = 1.2f,
                .tremoloHz = 7,
                .level = 0.4f};
    // The three notes are 262, 392.5 and 523 Hz, over a steady second tone at 392.
    if (Has(name, "complete")) // a rising chord
        return {.seconds = 0.9f,
                .startHz = 262,
                .endHz = 523,
                .decay = 2,
                .secondHz = 392,
                .notes = 3,
                .level = 0.4f};
    if (Has(name, "death")) // a long crumbling fall
        return {.seconds = 2.0f,
                .startHz = 90,
                .endHz = 30,
                .wave = Wave::Saw,
                .noise = 0.8f,
                .decay = 1.4f,
                .tremoloHz = 11,
                .level = 0.6f};
    if (Has(name, "hurt")) // a dull knock on stone
        return {.seconds = 0.3f,
                .startHz = 160,
                .endHz = 70,
                .noise = 0.5f,
                .decay = 12,
                .level = 0.45f};
    if (Has(name, "select"))
        return {.seconds = 0.2f,
                .startHz = 220,
                .endHz = 330,
                .wave = Wave::Square,
                .decay = 8,
                .notes = 2,
                .level = 0.3f};
    if (Has(name, "workloop")) // machinery turning over
        return {.seconds = 1.0f,
                .startHz = 95,
                .endHz = 95,
                .wave = Wave::Saw,
                .noise = 0.25f,
                .tremoloHz = 6,
                .secondHz = 142.5f,
                .loops = true,
                .level = 0.3f};
    if (Has(name, "plantloop")) // anima bubbling up
        return {.seconds = 1.0f,
                .startHz = 440,
                .endHz = 440,
                .noise = 0.2f,
                .tremoloHz = 8,
                .secondHz = 660,
                .loops = true,
                .level = 0.25f};
    // Four equal steps: 300, 500, 700 and 900 Hz.
    if (Has(name, "produced")) // a pop and a rising call
        return {.seconds = 0.5f,
                .startHz = 300,
                .endHz = 900,
                .noise = 0.1f,
                .decay = 4,
                .notes = 4,
                .level = 0.4f};
    if (Has(name, "towerfire")) // a sharp crack
        return {.seconds = 0.35f,
                .startHz = 900,
                .endHz = 120,
                .wave = Wave::Square,
                .noise = 0.5f,
                .decay = 10,
                .level = 0.5f};
    if (Has(name, "minetick")) // the trigger's beeps
        return {.seconds = 0.6f,
                .startHz = 1800,
                .endHz = 1800,
                .wave = Wave::Square,
                .tremoloHz = 10,
                .level = 0.3f};
    // mine blasts and anything else: a heavy bang
    return {.seconds = 1.2f, .startHz = 80, .endHz = 25, .noise = 0.85f, .decay = 3, .level = 0.7f};
}

} // namespace

// A 32-bit FNV-1a hash, relying on unsigned wraparound. The same name gives the same seed, so a
// sound's noise is repeatable. Reading the characters as unsigned keeps bytes above 0x7F from
// being sign-extended.
uint32_t SeedFor(const std::string& fileName) {
    uint32_t hash = 2166136261u;
    for (unsigned char c : fileName)
        hash = (hash ^ c) * 16777619u;
    // Setting the lowest bit rules out zero, a state the noise generator in Synthesize could not
    // leave.
    return hash | 1u;
}

// Families are decided by prefix before any test looks inside the name, so "bldworkloop" goes to
// Building and does not reach the general "loop" test below.
SoundRecipe RecipeFor(const std::string& name) {
    static const char* const kInterface[] = {"cancel", "menuchange", "click",   "order",
                                             "chat",   "minimap",    "nocando", "backbutton"};
    for (const char* interfaceName : kInterface)
        if (name.rfind(interfaceName, 0) == 0)
            return Interface(name);

    if (name.rfind("amb", 0) == 0)
        return Ambient(name);
    if (name.rfind("bld", 0) == 0)
        return Building(name);

    const float grade = float(Grade(name));
    // Looping names are tested ahead of the event words, so "runeloop" gets the loop and not the
    // rune's three notes.
    if (Has(name, "stdy")) // a rattling loop
        return {.seconds = 0.5f,
                .startHz = 120,
                .endHz = 120,
                .wave = Wave::Saw,
                .noise = 0.4f,
                .tremoloHz = 20,
                .loops = true,
                .level = 0.35f};
    if (Has(name, "loop")) // a humming chord
        return {.seconds = 1.0f,
                .startHz = 330,
                .endHz = 330,
                .tremoloHz = 4,
                .secondHz = 495,
                .loops = true,
                .level = 0.35f};
    if (Has(name, "quake"))
        return {.seconds = 1.5f,
                .startHz = 45,
                .endHz = 30,
                .noise = 0.7f,
                .decay = 1.5f,
                .level = 0.6f};
    // A higher grade sounds longer, deeper and louder and fades more slowly. Grade 1 gives 0.35 s
    // from 220 Hz with decay 14 and level 0.5; grade 3 gives 0.55 s from about 73 Hz with decay
    // about 4.7 and level 0.6.
    if (Has(name, "impact") || Has(name, "creaturehit") || Has(name, "eat"))
        return {.seconds = 0.25f + 0.1f * grade,
                .startHz = 220 / grade,
                .endHz = 60,
                .noise = 0.75f,
                .decay = 14 / grade,
                .level = 0.45f + 0.05f * grade};
    if (Has(name, "chg"))
        return {.seconds = 0.6f, .startHz = 200, .endHz = 1200, .tremoloHz = 12, .level = 0.35f};
    if (Has(name, "lnch") || Has(name, "vulcanend"))
        return {.seconds = 0.35f,
                .startHz = 1200,
                .endHz = 300,
                .wave = Wave::Saw,
                .noise = 0.3f,
                .decay = 6,
                .level = 0.4f};
    // Grade 1 plays 330, 495 and 660 Hz, and grade 2 plays twice those. A second pitch of 0
    // switches the second tone off in Synthesize.
    if (Has(name, "rune"))
        return {.seconds = 0.45f,
                .startHz = 330 * grade,
                .endHz = 660 * grade,
                .decay = 3,
                .secondHz = Has(name, "mayhem") ? 110.0f : 0.0f,
                .notes = 3};
    if (Has(name, "teleport"))
        return {.seconds = 0.8f, .startHz = 300, .endHz = 2400, .decay = 1.5f, .tremoloHz = 30};
    if (Has(name, "underattack"))
        return {.seconds = 1.0f,
                .startHz = 880,
                .endHz = 660,
                .wave = Wave::Square,
                .notes = 4,
                .level = 0.3f};
    // The second tone stays at 73 Hz while the first sinks from 70 to 55, so the two beat at about
    // 3 Hz at first and faster towards the end.
    if (Has(name, "scary"))
        return {.seconds = 1.5f,
                .startHz = 70,
                .endHz = 55,
                .decay = 0.8f,
                .tremoloHz = 3,
                .secondHz = 73};
    // plantseed and the like: a soft pop
    return {.seconds = 0.15f, .startHz = 400, .endHz = 150, .noise = 0.2f, .decay = 20};
}

// Builds each sample in a fixed order: pitch, wave, second tone, noise, tremolo, envelope, level.
// The seed must not be zero, or the noise becomes a constant -1.
std::vector<int16_t> Synthesize(const SoundRecipe& recipe, uint32_t seed) {
    // At least one frame, so that the division for progress has a divisor and the result is not
    // empty.
    const uint32_t frames = std::max<uint32_t>(1, uint32_t(recipe.seconds * kSynthRate));
    std::vector<int16_t> samples(frames);
    uint32_t noiseState = seed;
    // Phases are counted in cycles and kept in 0..1. Adding each sample's share of a cycle lets
    // the pitch change without a jump in the wave.
    double phase = 0.0, secondPhase = 0.0;
    for (uint32_t i = 0; i < frames; ++i) {
        const double t = double(i) / kSynthRate;
        const double progress = double(i) / frames;
        double hz = recipe.startHz + (recipe.endHz - recipe.startHz) * progress;
        // Replaces the glide with equal steps, the last of them at endHz. With three notes from
        // 330 to 660 Hz, progress 0.4 gives note 1 and 495 Hz. The test also keeps the divisor
        // notes - 1 above zero.
        if (recipe.notes > 1) {
            const int note = std::min(recipe.notes - 1, int(progress * recipe.notes));
            hz = recipe.startHz +
                 (recipe.endHz - recipe.startHz) * double(note) / double(recipe.notes - 1);
        }
        phase += hz / kSynthRate;
        phase -= std::floor(phase);
        double tone = 0.0;
        switch (recipe.wave) {
        case Wave::Sine:
            tone = std::sin(kTwoPi * phase);
            break;
        case Wave::Square:
            tone = phase < 0.5 ? 0.8 : -0.8;
            break;
        case Wave::Saw:
            tone = 2.0 * phase - 1.0;
            break;
        }
        // The second tone is a sine whatever the main wave is; the weights add up to 1, so the mix
        // stays within -1..1.
        if (recipe.secondHz > 0.0f) {
            secondPhase += recipe.secondHz / kSynthRate;
            secondPhase -= std::floor(secondPhase);
            tone = 0.6 * tone + 0.4 * std::sin(kTwoPi * secondPhase);
        }
        // One xorshift step per sample, taken even when the recipe has no noise. Dividing the
        // state by 2^31 and subtracting 1 maps it to the range -1 to 1.
        noiseState ^= noiseState << 13;
        noiseState ^= noiseState >> 17;
        noiseState ^= noiseState << 5;
        const double noise = double(noiseState) / 2147483648.0 - 1.0;
        // A crossfade, not a sum: noise 0.85 leaves the tone 15 percent.
        double value = (1.0 - recipe.noise) * tone + recipe.noise * noise;
        // The factor swings between 1 and 0.5, starting at 1, so tremolo only ever lowers the
        // level and never silences the sound.
        if (recipe.tremoloHz > 0.0f)
            value *= 0.75 + 0.25 * std::cos(kTwoPi * recipe.tremoloHz * t);
        // Decay is a rate per second: at 120 the click is down to about 3 percent after its 0.03
        // s, and at 0 the level holds.
        double envelope = std::exp(-recipe.decay * t);
        // Loops skip the ramps, because fading to zero at both ends would leave a dip at every
        // repeat.
        if (!recipe.loops) {
            // Short ramps at both ends keep the edges from clicking.
            const double ramp = 0.004 * kSynthRate;
            // Each ramp lasts 4 ms, and the first and last samples come out exactly 0. In a sound
            // shorter than 8 ms the ramps cross before either reaches 1.
            envelope *= std::min({1.0, double(i) / ramp, double(frames - 1 - i) / ramp});
        }
        // Clamping comes before scaling, so a level that pushes the value past 1 flattens the peak
        // and cannot overflow 16 bits.
        samples[i] =
            int16_t(std::lround(std::clamp(value * envelope * recipe.level, -1.0, 1.0) * 32767.0));
    }
    return samples;
}
