// The sound files the build synthesises into the game folder: one for every effect, each a
// playable, audible WAV file. Skipped when the game data has not been built.

#include "sound/SoundEffects.h"
#include "sound/SoundSpec.h"
#include "sound/WavFile.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <vector>

TEST(SoundEffectFiles, EveryEffectHasAnAudibleFileInTheGameFolder) {
    // Tests run in the build folder; the game's data is laid out in its "game" folder.
    const std::filesystem::path sounds = std::filesystem::current_path() / "game" / "Sounds";
    if (!std::filesystem::exists(sounds / "click.wav"))
        GTEST_SKIP() << "the game data has not been generated in " << sounds;
    for (const SoundEffect& effect : kSoundEffects) {
        SoundSpec spec;
        ASSERT_TRUE(ParseSoundSpec(effect.spec, spec));
        const std::string path = (sounds / spec.name).string();
        WaveFile file;
        WaveFormat format;
        const int32_t size = file.OpenRead(path.c_str(), format);
        ASSERT_GT(size, 0) << path;
        EXPECT_TRUE(platform::audio::IsPlayableFormat(format)) << path;
        EXPECT_EQ(format.samplesPerSecond, 22050u) << path;
        std::vector<int16_t> samples(size_t(size) / 2);
        ASSERT_EQ(file.Read(samples.data(), size), size) << path;
        int peak = 0;
        for (int16_t s : samples)
            peak = std::max(peak, std::abs(int(s)));
        EXPECT_GT(peak, 3000) << path;
        EXPECT_LE(samples.size(), 22050u * 2) << path; // effects are short
    }
}
