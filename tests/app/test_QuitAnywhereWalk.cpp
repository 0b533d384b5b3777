// Quitting from every kind of screen in the real program: the window's close and SIGTERM each
// end the game the normal way (settings written, exit 0) at once, and nothing the frame would
// build on the way out replaces the quit screen.

#include "platform/window/EventInjection.h"
#include "tests/app/WalkFixture.h"

#include <chrono>
#include <csignal>
#include <filesystem>
#include <string>
#include <vector>

namespace {

using SM = ScreenManager;
using walk::Down;
using walk::kEnter;
using walk::Press;
using Clock = std::chrono::steady_clock;

enum class Place { FirstFrame, LogoMovie, FailedLoad, FailedJoin, Menus, Game, Credits };
enum class How { Close, Sigterm };

struct QuitCase {
    const char* name;
    Place place;
    How how;
};

class QuitAnywhereWalk : public RuntimeWalkFixture, public testing::WithParamInterface<QuitCase> {
protected:
    // The steps that lead to the place, each ending on the screen named.
    std::vector<walk::Step> StepsTo(Place place) {
        switch (place) {
        case Place::FirstFrame:
            return {};
        case Place::LogoMovie:
            return {{"logo_movie", [] {}, SM::kLogoMovie, false, nullptr, 200}};
        case Place::FailedJoin:
            return {{"join_failed", [] {}, SM::kMessage}};
        case Place::Menus:
            return {{"main_menu", [] {}, SM::kMainMenu},
                    {"options", [] { walk::ClickMenuItem("Options", true); }, SM::kOptions}};
        case Place::Credits:
            return {{"main_menu", [] {}, SM::kMainMenu},
                    {"credits", [] { walk::ClickMenuItem("Quit", true); }, SM::kCredits}};
        case Place::Game:
            return {{"main_menu", [] {}, SM::kMainMenu},
                    {"campaign", [] { Press(kEnter); }, SM::kCampaign},
                    {"loading", [] { Press(kEnter); }, SM::kLoading},
                    {"game", [] { Press(kEnter); }, SM::kLoadedGame, true}};
        case Place::FailedLoad: {
            std::vector<walk::Step> steps = StepsToADamagedSave();
            steps.push_back({"load_failed", [] { Down(1), Press(kEnter); }, SM::kMessage});
            return steps;
        }
        }
        return {};
    }
};

TEST_P(QuitAnywhereWalk, EndsTheGameAtOnceTheNormalWay) {
    const QuitCase& c = GetParam();
    const std::string settingsFile = mDir.Path() + "/QuorvaneDemo.ini";
    std::vector<walk::Step> steps = StepsTo(c.place);
    Clock::time_point quitAt;
    uint32_t frameAtQuit = 0;
    const How how = c.how;
    steps.push_back({"quit",
                     [&quitAt, &frameAtQuit, how, settingsFile] {
                         // Whatever the walk wrote so far goes: the way out must write it.
                         std::filesystem::remove(settingsFile);
                         quitAt = Clock::now();
                         frameAtQuit = gFrameCounter;
                         if (how == How::Close)
                             platform::InjectWindowClose();
                         else
                             std::raise(SIGTERM);
                     },
                     SM::kQuit, false, nullptr, 0, true});
    const char* commandLine = c.place == Place::FailedJoin ? "window addr=127.0.0.1" : "window";
    const WalkResult result =
        Walk(steps, (std::string("quit_") + c.name + "_").c_str(), commandLine);
    const auto took = Clock::now() - quitAt;
    ASSERT_TRUE(result.failure.empty()) << result.failure;
    EXPECT_FALSE(mHitLimit) << "the quit request did not end the main loop";
    EXPECT_EQ(result.exitCode, 0);
    EXPECT_EQ(result.screensSeen, walk::ExpectedScreens(steps));
    ASSERT_GE(result.screensVisited.size(), 1u);
    EXPECT_EQ(result.screensVisited.back(), SM::kQuit);
    if (c.place != Place::FirstFrame && c.place != Place::LogoMovie) {
        ASSERT_GE(result.screensVisited.size(), 2u);
        EXPECT_EQ(result.screensVisited[result.screensVisited.size() - 2],
                  steps[steps.size() - 2].expectedScreen)
            << "a screen came between the place and the quit";
    }
    // The request is handled before the next frame, which never runs: nothing is built over
    // the quit screen. (The release build is out within a second; the sanitizers and a busy
    // machine make this build's shutdown too slow to time here, so only a runaway is caught.)
    EXPECT_EQ(gFrameCounter, frameAtQuit) << "frames ran after the quit request";
    EXPECT_LT(took, std::chrono::seconds(60)) << "the way out hung";
    EXPECT_TRUE(std::filesystem::exists(settingsFile)) << "the settings were not written";
    EXPECT_TRUE(Boxes().empty());
}

std::vector<QuitCase> AllCases() {
    const std::pair<const char*, Place> places[] = {
        {"FirstFrame", Place::FirstFrame}, {"LogoMovie", Place::LogoMovie},
        {"FailedLoad", Place::FailedLoad}, {"FailedJoin", Place::FailedJoin},
        {"Menus", Place::Menus},           {"Game", Place::Game},
        {"Credits", Place::Credits}};
    static std::vector<std::string> names;
    std::vector<QuitCase> cases;
    names.reserve(2 * std::size(places));
    for (const auto& [name, place] : places) {
        names.push_back(std::string(name) + "_Close");
        cases.push_back({names.back().c_str(), place, How::Close});
        names.push_back(std::string(name) + "_Sigterm");
        cases.push_back({names.back().c_str(), place, How::Sigterm});
    }
    return cases;
}

INSTANTIATE_TEST_SUITE_P(Cases, QuitAnywhereWalk, testing::ValuesIn(AllCases()),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
