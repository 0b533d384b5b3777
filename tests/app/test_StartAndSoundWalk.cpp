// The program's start and its sound, walked in the real program: a logo movie that cannot be
// read takes the failure path to the main menu, and a click on a menu item is heard at the
// audio output.

#include "tests/app/WalkFixture.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <set>
#include <string>
#include <vector>

namespace {

using SM = ScreenManager;
using walk::kEscape;
using walk::Press;

size_t CountLinesStartingWith(const std::vector<std::string>& lines, const std::string& start) {
    return std::count_if(lines.begin(), lines.end(),
                         [&](const std::string& line) { return line.rfind(start, 0) == 0; });
}

// Peak amplitude of the 16-bit samples in bytes [from, to).
int Peak(const std::string& bytes, size_t from, size_t to) {
    int peak = 0;
    for (size_t i = from & ~size_t(1); i + 1 < std::min(to, bytes.size()); i += 2) {
        int16_t sample;
        std::memcpy(&sample, bytes.data() + i, 2);
        peak = std::max(peak, std::abs(int(sample)));
    }
    return peak;
}

// Zeroes the samples of every sound in `soundsDir` but the menu's own, so that what the world
// behind the menu plays (random ambience, a launcher's rumble) cannot hide the click.
void SilenceTheWorldsSounds(const std::string& soundsDir) {
    static const std::set<std::string> menuSounds = {"click.wav", "menuchange.wav",
                                                     "backbutton.wav", "nocando.wav"};
    for (const auto& entry : std::filesystem::directory_iterator(soundsDir)) {
        if (entry.path().extension() != ".wav" || menuSounds.count(entry.path().filename()))
            continue;
        std::fstream file(entry.path(), std::ios::in | std::ios::out | std::ios::binary);
        std::string bytes((std::istreambuf_iterator<char>(file)), {});
        const size_t data = bytes.find("data");
        ASSERT_NE(data, std::string::npos) << entry.path();
        std::fill(bytes.begin() + std::min(bytes.size(), data + 8), bytes.end(), '\0');
        file.seekp(0);
        file.write(bytes.data(), std::streamsize(bytes.size()));
    }
}

class StartAndSoundWalk : public RuntimeWalkFixture {
protected:
    // Runs the game with its sound going into `output`, clicks a menu item and answers 0 when
    // the output is loud after the click and was quiet before it.
    int ClickAndListen(const std::string& output) {
        SilenceTheWorldsSounds(mDir.Path() + "/Sounds");
        setenv("SDL_AUDIODRIVER", "disk", 1);
        setenv("SDL_DISKAUDIOFILE", output.c_str(), 1);
        size_t clickedAt = 0;
        const std::vector<walk::Step> steps = walk::ThenQuitThroughTheCredits({
            {"main_menu", [] {}, SM::kMainMenu},
            {"clicked",
             [&] {
                 std::error_code error;
                 clickedAt = size_t(std::filesystem::file_size(output, error));
                 walk::ClickMenuItem("Options", false); // selects it, with a click
             },
             SM::kMainMenu, false, nullptr, 1000},
        });
        const WalkResult result = Walk(steps, "click_sound_");
        if (!result.failure.empty() || result.exitCode != 0 || mHitLimit) {
            std::fprintf(stderr, "walk: %s, exit %d, screens %zu\n", result.failure.c_str(),
                         result.exitCode, result.screensSeen.size());
            return 3;
        }
        std::ifstream in(output, std::ios::binary);
        const std::string bytes((std::istreambuf_iterator<char>(in)), {});
        const int before = Peak(bytes, 0, clickedAt), after = Peak(bytes, clickedAt, bytes.size());
        std::fprintf(stderr, "peak before the click %d, after %d\n", before, after);
        // The world behind the menu is silenced: before the click nothing is heard.
        return after > 3000 && before < 100 ? 0 : 4;
    }
};

TEST_F(StartAndSoundWalk, AnUnreadableLogoMovieIsTriedSixTimesThenTheMainMenuComes) {
    std::ofstream(mDir.Path() + "/Movies/Logo.avi", std::ios::binary | std::ios::trunc)
        << "RIFF not a movie at all";
    const std::vector<walk::Step> steps = walk::ThenQuitThroughTheCredits(
        {{"main_menu", [] {}, SM::kMainMenu, false, ExpectMenuPageText}});
    const WalkResult result = Walk(steps, "movie_failed_");
    ASSERT_TRUE(result.failure.empty()) << result.failure;
    EXPECT_EQ(result.screensSeen, walk::ExpectedScreens(steps));
    EXPECT_EQ(result.exitCode, 0);
    const std::vector<std::string> log = LogLines();
    EXPECT_EQ(CountLinesStartingWith(log, "Movie .\\Movies\\Logo.avi cannot be played"), 6u)
        << "one reason for each of the six attempts";
    EXPECT_EQ(CountLinesStartingWith(log, "mMovie could not open .\\Movies\\Logo.avi"), 1u);
    EXPECT_EQ(CountLinesStartingWith(log, "mMovie could not open .\\Movies\\Intro.avi"), 0u)
        << "the failure leads to the main menu, past the intro";
}

TEST_F(StartAndSoundWalk, AClickOnAMenuItemIsHeardAtTheAudioOutput) {
    // SDL's disk driver writes what the game plays into a file. The run goes apart, so that
    // the driver choice stays with it.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            const int heard = ClickAndListen(mDir.Path() + "/output.raw");
            mDir.Remove();
            std::exit(heard);
        },
        testing::ExitedWithCode(0), "");
}

} // namespace
