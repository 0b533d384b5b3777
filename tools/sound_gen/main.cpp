// Writes the game's sound effects, all synthesised here: sound_gen <directory> <file names...>.
// The names come from the build; the tool refuses to run when they and the game's own effect
// table disagree, so the two lists cannot drift apart. The sounds that scenarios name are
// written with sound_gen --ambient <directory> <file names...>; each starts with "amb" (the
// ambience) or "bld" (the buildings).

#include "SoundRecipes.h"
#include "sound/SoundEffects.h"
#include "sound/SoundSpec.h"
#include "sound/WavFile.h"

#include <cstdio>
#include <filesystem>
#include <set>
#include <string>

namespace {

bool WriteSound(const std::string& path, const std::vector<int16_t>& samples) {
    WaveFile file;
    if (file.OpenWrite(path.c_str(), platform::audio::PcmFormat(kSynthRate, 1, 16)) != 0)
        return false;
    const int32_t bytes = int32_t(samples.size() * sizeof(int16_t));
    const bool written = file.Write(samples.data(), bytes) == bytes;
    return file.Close() && written;
}

} // namespace

int main(int argc, char** argv) {
    const bool ambient = argc > 1 && std::string(argv[1]) == "--ambient";
    const int first = ambient ? 2 : 1;
    if (argc < first + 2) {
        std::fprintf(stderr, "usage: sound_gen [--ambient] <directory> <file names...>\n");
        return 2;
    }
    const std::string directory = argv[first];
    std::set<std::string> asked(argv + first + 1, argv + argc);
    std::set<std::string> effects;
    for (const SoundEffect& effect : kSoundEffects) {
        SoundSpec spec;
        if (ParseSoundSpec(effect.spec, spec))
            effects.insert(spec.name);
    }
    if (ambient) {
        for (const std::string& name : asked) {
            const bool scenarioName = name.rfind("amb", 0) == 0 || name.rfind("bld", 0) == 0;
            if (!scenarioName || effects.count(name)) {
                std::fprintf(stderr, "sound_gen: %s is not an ambient sound name\n", name.c_str());
                return 1;
            }
        }
    } else if (asked != effects) {
        std::fprintf(stderr,
                     "sound_gen: the build's list of sounds differs from the effect table\n");
        return 1;
    }
    std::error_code error;
    std::filesystem::create_directories(directory, error);
    for (const std::string& name : asked) {
        const std::string path = directory + "/" + name;
        if (!WriteSound(path, Synthesize(RecipeFor(name), SeedFor(name)))) {
            std::fprintf(stderr, "sound_gen: cannot write %s\n", path.c_str());
            return 1;
        }
    }
    return 0;
}
