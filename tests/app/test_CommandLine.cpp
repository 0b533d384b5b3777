/*
 * Feeds single command lines to the parser and compares what ends up in three places: the
 * Settings, the CommandLineOptions and the log. Most tests go through Parse, which builds fresh
 * settings and options for each line, so no table row can affect the next. The tables pair a line
 * with the full result expected of it, including the fields that must stay untouched.
 * GetCommandLineValue and HasCommandLineOption are also called directly, for buffer limits and
 * word starts.
 */
#include "app/settings/CommandLine.h"

#include "app/settings/Settings.h"
#include "tests/foundation/ContainerTestLog.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace {

// The number table expects ports 2346 and 2347 and language 0 wherever a line leaves them alone,
// so the settings here must not pick up values from a real file.
const char* const kNoFile = "no_such_directory_qv/QuorvaneDemo.ini";

struct Parsed {
    Settings settings{kNoFile};
    CommandLineOptions options;
    std::string log;
};

// The two display settings are set before parsing because the result depends on them: an empty
// line with useHardware 0 and resolution 1 must report software rendering and low resolution. The
// parser has to return 0 even for lines with bad values; those show up in the log instead.
Parsed Parse(const char* line, int useHardware = 1, int resolution = 0) {
    Parsed parsed;
    parsed.settings.UseHardware = useHardware;
    parsed.settings.Resolution = resolution;
    ContainerTestLog log;
    EXPECT_EQ(ParseCommandLine(line, parsed.settings, parsed.options), 0);
    // Copied into the result because the log collector goes out of scope on return.
    parsed.log = log.GetText();
    return parsed;
}

// Tests compare this with the entire log text, newline included, so a second message would fail
// them too.
constexpr const char* kBadParameter = "ParseCommandLine has bad parameter!\n";

// In each row softwareRendering agrees with UseHardware being 0 afterwards, and lowResolution with
// Resolution being 1. A change to one side of either pair must keep the other in step. For
// "software hardware", starting from 0, hardware ends up on, so UseHardware becomes 1 and software
// is false.
TEST(CommandLine, DisplayOptions) {
    const struct {
        const char* line;
        int useHardware, resolution; // settings before
        bool windowed, software, movies, lowRes, suboptimal;
        int useHardwareAfter, resolutionAfter;
    } cases[] = {
        {"", 1, 0, false, false, false, false, false, 1, 0},
        {"", 0, 1, false, true, false, true, false, 0, 1},
        {"window", 1, 0, true, false, false, false, false, 1, 0},
        {"-windowed", 1, 0, true, false, false, false, false, 1, 0},
        {"WINDOW Movies", 1, 0, true, false, true, false, false, 1, 0},
        {"software", 1, 0, false, true, false, false, false, 0, 0},
        {"software hardware", 0, 0, false, false, false, false, false, 1, 0},
        {"lowres", 1, 0, false, false, false, true, false, 1, 1},
        {"hires", 1, 1, false, false, false, false, false, 1, 0},
        {"hires lowres", 1, 0, false, false, false, true, false, 1, 1},
        {"suboptimal", 1, 0, false, false, false, false, true, 1, 0},
        // Values that contain option names switch nothing on.
        {"gname=window_war", 1, 0, false, false, false, false, false, 1, 0},
        {"kav=software_movies.kav", 1, 0, false, false, false, false, false, 1, 0},
        {"gname=lowres_hires", 1, 0, false, false, false, false, false, 1, 0},
    };
    for (const auto& c : cases) {
        const Parsed p = Parse(c.line, c.useHardware, c.resolution);
        EXPECT_EQ(p.options.windowed, c.windowed) << c.line;
        EXPECT_EQ(p.options.softwareRendering, c.software) << c.line;
        EXPECT_EQ(p.options.playMovies, c.movies) << c.line;
        EXPECT_EQ(p.options.lowResolution, c.lowRes) << c.line;
        EXPECT_EQ(p.options.suboptimal, c.suboptimal) << c.line;
        // Expected true in each row, whichever renderer was chosen, so it does not mirror
        // softwareRendering.
        EXPECT_TRUE(p.options.rendererSoftwareOnly) << c.line;
        EXPECT_EQ(p.settings.UseHardware, c.useHardwareAfter) << c.line;
        EXPECT_EQ(p.settings.Resolution, c.resolutionAfter) << c.line;
    }
}

// A port outside its range, an empty value or one that does not start with a digit keeps the
// default and is logged: 70000 leaves 2346 in place. The language is handled differently:
// 99999999999 is clamped to 2147483647, the largest 32-bit int, without a log line.
TEST(CommandLine, NumbersForTheSettings) {
    const struct {
        const char* line;
        int connectPort, announcePort, language;
        bool logged;
    } cases[] = {
        {"cport=3000 aport=3001 lang=2", 3000, 3001, 2, false},
        {"CPORT=4000", 4000, 2347, 0, false},
        {"cport=70000", 2346, 2347, 0, true},
        {"cport=0", 2346, 2347, 0, true},
        {"cport=", 2346, 2347, 0, true},
        {"aport=x12", 2346, 2347, 0, true},
        {"lang=99999999999", 2346, 2347, 2147483647, false},
        {"xcport=3000", 2346, 2347, 0, false}, // not at a word's start
    };
    for (const auto& c : cases) {
        const Parsed p = Parse(c.line);
        EXPECT_EQ(p.settings.ConnectPort, c.connectPort) << c.line;
        EXPECT_EQ(p.settings.AnnouncePort, c.announcePort) << c.line;
        EXPECT_EQ(p.settings.Language, c.language) << c.line;
        // Checks just whether something was logged; the exact wording is compared in
        // BadValuesAreLoggedAndIgnored.
        EXPECT_EQ(!p.log.empty(), c.logged) << c.line;
    }
}

TEST(CommandLine, AScenarioStartsAtOnceWithTheDefaultsOfAQuickGame) {
    const Parsed p = Parse("kav=Dunes_Of_Ash.KAV");
    EXPECT_EQ(p.options.scenarioFile, "dunes_of_ash.kav"); // the whole line is lower-cased
    EXPECT_EQ(p.options.gameKind, 2);
    EXPECT_EQ(p.options.host, true);
    EXPECT_EQ(p.options.campaign, false);
    EXPECT_EQ(p.options.startAtOnce, true);
    EXPECT_EQ(p.options.loadSavedGame, false);
    EXPECT_EQ(p.options.defaultObjects, 1);
    EXPECT_EQ(p.options.startingAnima, 0);
    EXPECT_EQ(p.options.armies, 4);
    EXPECT_EQ(p.options.victoryConditions, 3);
    EXPECT_EQ(p.options.campaignMission, -1);
    EXPECT_EQ(p.options.timeLimit, -1);
    // An empty optional does not compare equal to "", so these two checks require the strings to
    // be set and empty, not left out.
    EXPECT_EQ(p.options.hostAddress, "");
    EXPECT_EQ(p.options.gameName, "");
}

TEST(CommandLine, GameOptions) {
    // An empty {} means the line must leave that option unset, which differs from a set zero,
    // false or "". The "campaign" row shows it: without a scenario the word sets none of these
    // options.
    const struct {
        const char* line;
        std::optional<std::string> scenario;
        std::optional<int> gameKind;
        std::optional<bool> host, campaign;
        std::optional<int> mission, armies, anima, victory, timeLimit, defaultObjects;
        std::optional<std::string> address, gameName;
    } cases[] = {
        {"", {}, {}, {}, {}, {}, {}, {}, {}, {}, {}, {}, {}},
        // "server" and "campaign" inside a value are not options.
        {"kav=observer.kav", "observer.kav", 2, true, false, -1, 4, 0, 3, -1, 1, "", ""},
        {"kav=campaign2.kav", "campaign2.kav", 2, true, false, -1, 4, 0, 3, -1, 1, "", ""},
        {"kav=mission03.kav campaign", "mission03.kav", 0, true, true, 2, 4, 0, 3, -1, 1, "", ""},
        {"kav=short.kav campaign", "short.kav", 0, true, true, -1, 4, 0, 3, -1, 1, "", ""},
        {"campaign", {}, {}, {}, {}, {}, {}, {}, {}, {}, {}, {}, {}},
        {"server", {}, 1, true, {}, {}, {}, {}, {}, {}, {}, {}, "Your Name"},
        {"addr=10.0.0.7", {}, 1, false, {}, {}, {}, {}, {}, {}, {}, "10.0.0.7", {}},
        {"gname=Night_Raid", {}, {}, {}, {}, {}, {}, {}, {}, {}, {}, {}, "night raid"},
        {"gname=abcdefghijklmnopqrstuvwxyz0123456789",
         {},
         {},
         {},
         {},
         {},
         {},
         {},
         {},
         {},
         {},
         {},
         "abcdefghijklmnopqrstuvwxyz01234"},
        {"narmies=0 anima=9 vc=7 timelimit=30 defobjsoff",
         {},
         {},
         {},
         {},
         {},
         1,
         3,
         3,
         30,
         0,
         {},
         {}},
        {"narmies=3 anima=1 vc=0", {}, {}, {}, {}, {}, 3, 1, 0, {}, {}, {}, {}},
        {"kav=a.kav narmies=2", "a.kav", 2, true, false, -1, 2, 0, 3, -1, 1, "", ""},
    };
    // Expected rows to keep in mind: mission03.kav with campaign gives mission 2, as missions
    // count from zero, while short.kav has no number and gives -1. Out-of-range numbers are
    // clamped, so narmies=0 becomes 1, and anima=9 and vc=7 become 3. Underscores in a game name
    // turn into blanks, and the name is cut to 31 characters. An explicit narmies=2 wins over the
    // scenario default of 4.
    for (const auto& c : cases) {
        const Parsed p = Parse(c.line);
        EXPECT_EQ(p.options.scenarioFile, c.scenario) << c.line;
        EXPECT_EQ(p.options.gameKind, c.gameKind) << c.line;
        EXPECT_EQ(p.options.host, c.host) << c.line;
        EXPECT_EQ(p.options.campaign, c.campaign) << c.line;
        EXPECT_EQ(p.options.campaignMission, c.mission) << c.line;
        EXPECT_EQ(p.options.armies, c.armies) << c.line;
        EXPECT_EQ(p.options.startingAnima, c.anima) << c.line;
        EXPECT_EQ(p.options.victoryConditions, c.victory) << c.line;
        EXPECT_EQ(p.options.timeLimit, c.timeLimit) << c.line;
        EXPECT_EQ(p.options.defaultObjects, c.defaultObjects) << c.line;
        EXPECT_EQ(p.options.hostAddress, c.address) << c.line;
        EXPECT_EQ(p.options.gameName, c.gameName) << c.line;
    }
}

// The GameOptions table does not compare startAtOnce, so the joining case is checked here,
// together with a port given on the same line.
TEST(CommandLine, JoiningAddsStartAtOnce) {
    const Parsed p = Parse("addr=192.168.1.20 cport=2400");
    EXPECT_EQ(p.options.startAtOnce, true);
    EXPECT_EQ(p.settings.ConnectPort, 2400);
}

// The value -1 is refused for timelimit on the line, although a scenario start itself uses -1 as
// its default.
TEST(CommandLine, BadValuesAreLoggedAndIgnored) {
    const struct {
        const char* line;
        const char* log;
    } cases[] = {
        {"kav=", kBadParameter},
        {"kav=-x.kav", kBadParameter},
        {"timelimit=-1", kBadParameter},
        {"kav=short.kav campaign", "ParseCommandLine: no mission number in short.kav\n"},
        {"cport=99999", "ParseCommandLine: cport=99999 is not a port; ignored\n"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Parse(c.line).log, c.log) << c.line;
    // A refused value does not end the parsing: the empty kav= leaves the scenario unset, and the
    // window after it still counts.
    const Parsed p = Parse("kav= window");
    EXPECT_FALSE(p.options.scenarioFile.has_value());
    EXPECT_TRUE(p.options.windowed);
}

// The limit includes the terminating zero: 5 has room for "abcd" but not for "abcde". A value that
// is too long is refused outright and leaves an empty string, never a shortened one. A backslash
// ends the value, so "my_map.kav\\dir" yields "my_map.kav".
TEST(GetCommandLineValue, CopiesValueCharactersUpToTheLimit) {
    char out[256];
    EXPECT_TRUE(GetCommandLineValue("x kav=my_map.kav\\dir", "kav=", out));
    EXPECT_STREQ(out, "my_map.kav");
    EXPECT_TRUE(GetCommandLineValue("kav=abcd", "kav=", out, 5));
    EXPECT_STREQ(out, "abcd");

    ContainerTestLog log;
    EXPECT_FALSE(GetCommandLineValue("kav=abcde", "kav=", out, 5)); // limit reached
    EXPECT_STREQ(out, "");
    const std::string longValue = "kav=" + std::string(300, 'a');
    EXPECT_FALSE(GetCommandLineValue(longValue.c_str(), "kav=", out));
    EXPECT_STREQ(out, "");
    // One record for each of the two values that were too long. The absent name below must not add
    // a third.
    EXPECT_EQ(log.GetRecords().size(), 2u);

    EXPECT_FALSE(GetCommandLineValue("nothing here", "kav=", out)); // absent: no log line
    EXPECT_EQ(log.GetRecords().size(), 2u);
}

// A word may start at the beginning of the line or after a blank, tab, slash or quote. Only the
// start is tested, so "windowed" also satisfies "window". A dash inside a value does not start a
// word, which keeps "kav=a-server" from turning on the server.
TEST(HasCommandLineOption, MatchesOnlyAtTheStartOfAWord) {
    const struct {
        const char* line;
        const char* option;
        bool found;
    } cases[] = {
        {"window", "window", true},           {"a  window", "window", true},
        {"\twindow", "window", true},         {"/window", "window", true},
        {"\"window\"", "window", true},       {"windowed", "window", true},
        {"nowindow", "window", false},        {"kav=observer.kav", "server", false},
        {"x=server", "server", false},        {"kav=a-server", "server", false},
        {"kav=a.kav server", "server", true}, {"", "window", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(HasCommandLineOption(c.line, c.option), c.found) << c.line;
    // A null line counts as having no options.
    EXPECT_FALSE(HasCommandLineOption(nullptr, "window"));
}

TEST(CommandLine, LoopbackKeepsNetworkGamesOnThisMachine) {
    const struct {
        const char* line;
        bool loopback;
    } cases[] = {
        {"", false},
        {"server loopback kav=a.kav", true},
        {"-LOOPBACK addr=127.0.0.1", true},
        {"gname=loopback", false}, // a value, not the option
    };
    for (const auto& c : cases)
        EXPECT_EQ(Parse(c.line).options.loopbackOnly, c.loopback) << c.line;
}

} // namespace
