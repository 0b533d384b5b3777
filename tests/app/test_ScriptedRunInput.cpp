// The player's input of a scripted run: key names with their modifiers, the steps each input
// event sends, and a run of the real demo driven by keys, typed text, clicks and a box drag
// alone, whose digest shows what each did.

#include "app/ScriptedRunInput.h"
#include "foundation/Random.h"
#include "platform/window/EventInjection.h"
#include "platform/window/KeyboardState.h"
#include "tests/app/GameRunFixture.h"
#include "ui/GameIntf.h"

#include <chrono>
#include <filesystem>
#include <sstream>
#include <thread>
#include <vector>

namespace {

struct KeyCase {
    const char* name;
    bool known;
    uint8_t scanCode;
    bool extended;
    uint16_t modifiers;
};

constexpr uint16_t kCtrl = platform::kInjectControl, kShift = platform::kInjectShift,
                   kAlt = platform::kInjectAlt;

class ScriptKeys : public testing::TestWithParam<KeyCase> {};

TEST_P(ScriptKeys, NameTheKeyAndItsModifiers) {
    const KeyCase& c = GetParam();
    ScriptKey key;
    ASSERT_EQ(ParseScriptKey(c.name, key), c.known);
    if (!c.known)
        return;
    EXPECT_EQ(key.scanCode, c.scanCode);
    EXPECT_EQ(key.extended, c.extended);
    EXPECT_EQ(key.modifiers, c.modifiers);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ScriptKeys,
    testing::Values(KeyCase{"m", true, 0x32, false, 0}, KeyCase{"a", true, 0x1E, false, 0},
                    KeyCase{"0", true, 0x0B, false, 0}, KeyCase{"grave", true, 0x29, false, 0},
                    KeyCase{"ctrl+a", true, 0x1E, false, kCtrl},
                    KeyCase{"shift+f1", true, 0x3B, false, kShift},
                    KeyCase{"f10", true, 0x44, false, 0}, KeyCase{"f12", true, 0x58, false, 0},
                    KeyCase{"Ctrl+Shift+Tab", true, 0x0F, false, kCtrl | kShift},
                    KeyCase{"alt+enter", true, 0x1C, false, kAlt},
                    KeyCase{"down", true, 0x50, true, 0}, KeyCase{"kp2", true, 0x50, false, 0},
                    KeyCase{"pagedown", true, 0x51, true, 0},
                    KeyCase{"shift", true, 0x2A, false, 0}, KeyCase{"", false, 0, false, 0},
                    KeyCase{"hyper+a", false, 0, false, 0}, KeyCase{"ctrl+", false, 0, false, 0},
                    KeyCase{"f13", false, 0, false, 0}, KeyCase{"aa", false, 0, false, 0}));

struct StepsCase {
    const char* line; // verb, then words
    bool understood;
    size_t steps;
};

class InputSteps : public testing::TestWithParam<StepsCase> {};

TEST_P(InputSteps, OneThingTheDesktopSendsAFrame) {
    std::istringstream line(GetParam().line);
    std::string verb, rest;
    line >> verb >> std::ws;
    std::getline(line, rest);
    std::vector<std::string> words;
    std::istringstream restWords(rest);
    for (std::string word; restWords >> word;)
        words.push_back(word);
    std::vector<InputStep> steps;
    EXPECT_EQ(MakeInputSteps(verb, words, rest, steps), GetParam().understood);
    EXPECT_EQ(steps.size(), GetParam().understood ? GetParam().steps : steps.size());
}

INSTANTIATE_TEST_SUITE_P(
    Cases, InputSteps,
    testing::Values(StepsCase{"key ctrl+a", true, 2}, StepsCase{"press up", true, 1},
                    StepsCase{"release up", true, 1}, StepsCase{"key nosuchkey", false, 0},
                    StepsCase{"key a b", false, 0}, StepsCase{"move 10 20", true, 1},
                    StepsCase{"move 10", false, 0}, StepsCase{"click 10 20", true, 3},
                    StepsCase{"click 10 20 ctrl", true, 3}, StepsCase{"click 10 20 a", false, 0},
                    StepsCase{"click ten 20", false, 0}, StepsCase{"rclick 1 2", true, 3},
                    StepsCase{"dclick 1 2", true, 3}, StepsCase{"drag 0 0 100 100", true, 10},
                    StepsCase{"drag 0 0 100", false, 0}, StepsCase{"type Noon", true, 8},
                    StepsCase{"type", false, 0},
                    // A character no key types goes as its text alone.
                    StepsCase{"type Time 0.25", true, 18}, StepsCase{"type \xc3\xa9!", true, 3},
                    StepsCase{"shout 1 2", false, 0}));

// A box drag waits for the press to count as held before it moves.
TEST(InputSteps, ADragHoldsThePressBeforeItMoves) {
    std::vector<InputStep> steps;
    ASSERT_TRUE(MakeInputSteps("drag", {"0", "0", "9", "9"}, "0 0 9 9", steps));
    EXPECT_GE(steps[2].afterMs, 501u);
}

class ScriptedRunPlay : public GameRunFixture {
protected:
    void TearDown() override {
        platform::ResetKeyboardState();
        GameRunFixture::TearDown();
    }
    // The demo in this run's folder as "first.kav", with its models, and the script to play.
    void WriteDemoRun(const std::string& script) {
        namespace fs = std::filesystem;
        fs::copy(FindGameDirectory() + "/Models", mDir.Path() + "/Models",
                 fs::copy_options::recursive | fs::copy_options::overwrite_existing);
        fs::copy_file(mDir.Path() + "/Scenarios/Vorlanx.kav", mDir.Path() + "/Scenarios/first.kav");
        std::ofstream(mDir.Path() + "/events.txt") << script;
    }
    std::vector<std::string> Digest(const char* name) const {
        std::ifstream in(mDir.Path() + "/" + name);
        std::vector<std::string> lines;
        for (std::string line; std::getline(in, line);)
            lines.push_back(line);
        return lines;
    }
    static int CountWith(const std::vector<std::string>& lines, const std::string& prefix,
                         const std::string& part) {
        int count = 0;
        for (const std::string& line : lines)
            count += line.rfind(prefix, 0) == 0 && line.find(part) != std::string::npos;
        return count;
    }
    static std::string LineOf(const std::vector<std::string>& lines, const std::string& prefix) {
        for (const std::string& line : lines)
            if (line.rfind(prefix, 0) == 0)
                return line;
        return "";
    }
};

// A click on the big map selects the hive, a box drag and keys with modifiers select and form
// groups, and the console takes typed text: every one through the desktop's input path.
TEST_F(ScriptedRunPlay, KeysTextAndClicksReachTheGameAsThePlayersDo) {
    WriteDemoRun("0 await time 1\n"
                 "0 key m\n"
                 "300 click 359 293\n"
                 "0 await digest selected 35\n"
                 "0 key m\n"
                 "0 drag 0 0 639 330\n"
                 "0 key shift+2\n"
                 "0 await digest group 2\n"
                 "0 key space\n"
                 "0 key ctrl+a\n"
                 "0 key shift+1\n"
                 "0 await digest group 1\n"
                 "0 key grave\n"
                 "0 type Time 0.25\n"
                 "0 key enter\n"
                 "0 quit\n");
    const int exitCode = Run(
        "window kav=first.kav netscript=events.txt digest=state.txt", [](uint32_t) {}, 3000);
    EXPECT_EQ(exitCode, kExitNormal);
    EXPECT_FALSE(mHitLimit) << "the script quits by itself";
    const auto lines = Digest("state.txt");
    EXPECT_GT(CountWith(lines, "unit ", "group 1"), 0) << "Ctrl+A then Shift+1 formed no group";
    EXPECT_GT(CountWith(lines, "unit ", "group 2"), 0) << "the box selected nothing";
    EXPECT_NE(LineOf(lines, "camera "), "");
    // The day runs on from a quarter for the few seconds the run has left.
    const std::string day = LineOf(lines, "day ");
    ASSERT_FALSE(day.empty());
    EXPECT_GE(std::stof(day.substr(4)), 0.25f) << "the console did not take the typed text";
    EXPECT_LT(std::stof(day.substr(4)), 0.3f);
    EXPECT_NE(LineOf(lines, "time "), "");
    EXPECT_NE(LineOf(lines, "anima 1 "), "");
}

// The run's own clock and seed: "await for" holds for game time counted from where the wait
// began, on the stepped clock, and "seed" restarts the game's random numbers.
TEST_F(ScriptedRunPlay, AWaitForGameTimeCountsFromItsStartAndTheSeedRestartsTheRandomNumbers) {
    WriteDemoRun("0 await time 1\n"
                 "0 clock 300\n"
                 "0 await time 2\n"
                 "0 seed 4711\n"
                 "0 await for 5\n"
                 "0 quit\n");
    Random::Seed(1);
    const int exitCode = Run(
        "window kav=first.kav netscript=events.txt digest=state.txt", [](uint32_t) {}, 3000);
    EXPECT_EQ(exitCode, kExitNormal);
    EXPECT_EQ(Random::GetSeed(), 4711u);
    const std::string time = LineOf(Digest("state.txt"), "time ");
    ASSERT_FALSE(time.empty());
    // A stepped frame is at most 800 ms: the wait began by 2.8 s and ended within a frame of 5 s
    // after it.
    EXPECT_GE(std::stoi(time.substr(5)), 7000);
    EXPECT_LT(std::stoi(time.substr(5)), 2800 + 5000 + 800);
}

// A stepped clock counts no real time: a slow frame before the clock is stepped does not slip
// into the first step, and the first step makes the game time a whole step, so every frame
// after ends on a whole number of steps and half seconds.
TEST_F(ScriptedRunPlay, TheSteppedClockCountsNoRealTimeFromTheFrameBefore) {
    WriteDemoRun("0 clock 200\n"
                 "0 await time 3\n"
                 "0 quit\n");
    std::vector<uint32_t> gameTimes;
    const int exitCode = Run(
        "window kav=first.kav netscript=events.txt digest=state.txt",
        [&gameTimes](uint32_t) {
            // The frame the clock is stepped in takes its time before the script's turn.
            if (gameTimes.empty())
                std::this_thread::sleep_for(std::chrono::milliseconds(40));
            gameTimes.push_back(gApplication.mGameTime);
        },
        3000);
    EXPECT_EQ(exitCode, kExitNormal);
    ASSERT_GT(gameTimes.size(), 3u);
    for (size_t frame = 1; frame < gameTimes.size(); ++frame)
        EXPECT_EQ(gameTimes[frame] % 100, 0u) << "frame " << frame << " at " << gameTimes[frame];
}

// Under a stepped clock a box's held press counts the frames' steps, in the script and in the
// interface alike: the box closes at the same game time however long the frames really take.
TEST_F(ScriptedRunPlay, ASteppedRunsBoxClosesAtTheSameGameTimeHoweverSlowItsFrames) {
    WriteDemoRun("0 clock 300\n"
                 "0 await time 1\n"
                 "0 drag 0 0 639 330\n"
                 "0 key shift+2\n"
                 "0 await digest group 2\n"
                 "0 quit\n");
    std::vector<uint32_t> boxClosedAt;
    for (const int frameMs : {0, 60}) {
        SCOPED_TRACE(frameMs);
        uint32_t closedAt = 0;
        const int exitCode = Run(
            "window kav=first.kav netscript=events.txt digest=state.txt",
            [&closedAt, frameMs](uint32_t) {
                std::this_thread::sleep_for(std::chrono::milliseconds(frameMs));
                const GameIntf* intf = gApplication.mGameIntf;
                if (!closedAt && intf && !intf->mSelection.empty())
                    closedAt = gApplication.mGameTime;
            },
            3000);
        EXPECT_EQ(exitCode, kExitNormal);
        EXPECT_FALSE(mHitLimit) << "the box selected nothing";
        EXPECT_NE(closedAt, 0u);
        boxClosedAt.push_back(closedAt);
    }
    EXPECT_EQ(boxClosedAt[0], boxClosedAt[1]) << "the box held for real time, not for steps";
}

} // namespace
