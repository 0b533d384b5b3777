// The whole road of an interface sound, from the sound manager to the system's audio output:
// with SDL's disk driver the output lands in a file, so a menu click must leave audible samples
// there. It runs in a child process of its own, since the audio driver is chosen once per
// process.

#include "app/settings/Settings.h"
#include "platform/audio/Mixer.h"
#include "sound/SoundEffects.h"
#include "sound/SoundManager.h"
#include "tests/sound/test_SoundFixtures.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>

using namespace sound_test;

namespace {

enum Outcome {
    kHeard = 0,
    kNoDevice = 3,
    kNotDiskDriver = 4,
    kOutputStalled = 5,
    kSilent = 6,
};

int PlayClickThroughDiskDriver(const std::string& root) {
    const std::string output = root + "/output.raw";
    setenv("SDL_AUDIODRIVER", "disk", 1);
    setenv("SDL_DISKAUDIOFILE", output.c_str(), 1);
    std::filesystem::create_directories(root + "/Sounds");
    std::vector<int16_t> click(700);
    for (size_t i = 0; i < click.size(); ++i)
        click[i] = (i / 10) % 2 ? 12000 : -12000;
    WriteMonoWav(root + "/Sounds/click.wav", click);

    Settings settings("no-such-settings-file.ini");
    std::snprintf(settings.SoundPath, sizeof settings.SoundPath, "%s/Sounds/", root.c_str());
    std::snprintf(settings.TempPath, sizeof settings.TempPath, "%s/Temp", root.c_str());
    {
        SoundManager sound(&settings);
        if (!sound.Init(nullptr))
            return kNoDevice;
        platform::audio::AudioDevice* device = sound.GetDevice()->GetAudioDevice();
        if (std::strcmp(device->GetDriverName(), "disk") != 0)
            return kNotDiskDriver;
        // The menu's activation sound.
        const uint64_t before = device->GetMixer().GetFramesRendered();
        sound.PlaySound(gSoundClick);
        if (!device->GetMixer().WaitForFramesRendered(before + 8192, std::chrono::seconds(20)))
            return kOutputStalled;
    } // closing the output finishes the file

    const std::string bytes = ReadFile(output);
    for (size_t i = 0; i + 1 < bytes.size(); i += 2) {
        int16_t sample;
        std::memcpy(&sample, bytes.data() + i, 2);
        if (std::abs(sample) > 6000)
            return kHeard;
    }
    return kSilent;
}

} // namespace

TEST(SoundDiskOutput, AMenuClickReachesTheAudioOutput) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    TempDirectory root;
    EXPECT_EXIT(
        {
            const int heard = PlayClickThroughDiskDriver(root.Path());
            root.Remove();
            std::exit(heard);
        },
        testing::ExitedWithCode(kHeard), "");
}
