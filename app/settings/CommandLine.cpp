/*
 * Turns the start-up command line into CommandLineOptions and direct changes to Settings.
 * Parser::Run makes a fixed series of look-ups, each searching the whole line, so the order of
 * different options does not matter but the order of the look-ups does: a later one overrides what
 * an earlier one set. Each value passes through the one buffer mValue, which the next value
 * look-up overwrites, so it has to be used or copied at once.
 */
#include "app/settings/CommandLine.h"

#include "app/settings/Settings.h"
#include "foundation/Debugger.h"

#include <algorithm>
#include <cctype>
#include <climits>
#include <cstring>

namespace {

constexpr size_t kValueLimit = 255;
constexpr size_t kGameNameLength = 31;
// Campaign scenario names carry their mission number from the 8th character on.
constexpr size_t kMissionNumberOffset = 7;

bool IsValueChar(char c) {
    return std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '.';
}

bool IsSpace(char c) {
    return std::isspace(static_cast<unsigned char>(c)) != 0;
}

// True when `at` begins a word of `line`, allowing the word a leading '-', '/' or '"'.
bool StartsWord(const char* line, const char* at) {
    // Steps back over any run of these marks, then needs the start of the line or a space: in
    // "--server" the word counts, in "x-server" it does not.
    while (at > line && (at[-1] == '-' || at[-1] == '/' || at[-1] == '"'))
        --at;
    return at == line || IsSpace(at[-1]);
}

const char* FindOption(const char* line, const char* option) {
    // Goes on after a match inside a word, so "kav=server.kav server" still finds the second one.
    // Only the beginning is checked: "window" also matches "windowed".
    for (const char* at = std::strstr(line, option); at; at = std::strstr(at + 1, option))
        if (StartsWord(line, at))
            return at;
    return nullptr;
}

// Leading decimal digits, 0 when there are none; saturates rather than overflows.
int ParseNumber(const char* text) {
    long long value = 0;
    for (; std::isdigit(static_cast<unsigned char>(*text)); ++text) {
        value = value * 10 + (*text - '0');
        // Tested after each digit, so value stays within about ten times INT_MAX and the long long
        // cannot overflow.
        if (value > INT_MAX)
            return INT_MAX;
    }
    return static_cast<int>(value);
}

void LogLineWith(const char* text, const char* value) {
    gDebugger << text << value << '\n' << std::flush;
    gDebugger.Flush();
}

class Parser {
public:
    Parser(const char* line, Settings& settings, CommandLineOptions& options)
        : mLine(line), mSettings(settings), mOptions(options) {}

    void Run() {
        mOptions.rendererSoftwareOnly = true;
        if (Has("window"))
            mOptions.windowed = true;
        ReadRenderer();
        if (Has("suboptimal"))
            mOptions.suboptimal = true;
        if (Has("movies"))
            mOptions.playMovies = true;
        if (Has("loopback"))
            mOptions.loopbackOnly = true;
        ReadResolution();
        ReadPort("cport=", mSettings.ConnectPort);
        ReadPort("aport=", mSettings.AnnouncePort);
        // Fills in a complete set-up for a scenario, so it has to come before the options below,
        // which then change single parts of it: "kav=a.kav narmies=2" sets 4 armies here and ends
        // with 2.
        ReadScenario();
        if (Has("server")) {
            mOptions.gameName = std::string(mSettings.GameName);
            mOptions.host = true;
            mOptions.gameKind = 1;
        }
        // Comes after "server", so a line with both joins the given host instead of hosting.
        if (Value("addr=")) {
            mOptions.hostAddress = std::string(mValue);
            mOptions.startAtOnce = true;
            mOptions.host = false;
            mOptions.gameKind = 1;
        }
        if (Value("lang="))
            mSettings.Language = ParseNumber(mValue);
        ReadGameName();
        if (Value("narmies="))
            mOptions.armies = std::clamp(ParseNumber(mValue), 1, 4);
        if (Value("anima="))
            mOptions.startingAnima = std::clamp(ParseNumber(mValue), 0, 3);
        if (Has("defobjsoff"))
            mOptions.defaultObjects = 0;
        if (Value("vc="))
            mOptions.victoryConditions = std::clamp(ParseNumber(mValue), 0, 3);
        // No minus sign can reach this number, as '-' ends a value, so the -1 for no limit comes
        // only from ReadScenario.
        if (Value("timelimit="))
            mOptions.timeLimit = ParseNumber(mValue);
    }

private:
    bool Has(const char* option) const { return HasCommandLineOption(mLine, option); }
    bool Value(const char* key) { return GetCommandLineValue(mLine, key, mValue, kValueLimit); }

    // With neither word the settings decide; with both, "hardware" wins.
    void ReadRenderer() {
        if (Has("hardware")) {
            mSettings.UseHardware = 1;
            mOptions.softwareRendering = false;
        } else if (Has("software")) {
            mSettings.UseHardware = 0;
            mOptions.softwareRendering = true;
        } else {
            mOptions.softwareRendering = mSettings.UseHardware == 0;
        }
    }

    void ReadResolution() {
        if (Has("lowres")) {
            mOptions.lowResolution = true;
            mSettings.Resolution = 1;
        } else if (Has("hires")) {
            mOptions.lowResolution = false;
            mSettings.Resolution = 0;
        } else {
            mOptions.lowResolution = (mSettings.Resolution & 1) != 0;
        }
    }

    void ReadPort(const char* key, int32_t& port) {
        if (!Value(key))
            return;
        const int value = ParseNumber(mValue);
        // ParseNumber gives 0 for text and INT_MAX for a huge number, so this one test refuses
        // both and the port keeps its value.
        if (value < 1 || value > 65535) {
            gDebugger << "ParseCommandLine: " << key << mValue << " is not a port; ignored\n"
                      << std::flush;
            gDebugger.Flush();
            return;
        }
        port = value;
    }

    void ReadScenario() {
        if (!Value("kav="))
            return;
        mOptions.scenarioFile = std::string(mValue);
        mOptions.gameKind = 2;
        mOptions.host = true;
        mOptions.campaign = false;
        mOptions.startAtOnce = true;
        mOptions.loadSavedGame = false;
        mOptions.defaultObjects = 1;
        mOptions.startingAnima = 0;
        mOptions.armies = 4;
        mOptions.victoryConditions = 3;
        mOptions.campaignMission = -1;
        mOptions.timeLimit = -1;
        mOptions.hostAddress = std::string();
        mOptions.gameName = std::string();
        if (Has("campaign")) {
            mOptions.gameKind = 0;
            mOptions.campaign = true;
            // Has leaves mValue alone, so it still holds the kav= value here.
            mOptions.campaignMission = MissionOf(mValue);
        }
    }

    // The mission number in a campaign scenario's name, less one; -1 when it has none.
    static int MissionOf(const char* fileName) {
        // Cut at the first dot, so digits of an extension do not count. "mission3.kav" has '3' as
        // its 8th character and gives 3 - 1 = 2.
        const std::string name(fileName, std::strcspn(fileName, "."));
        if (name.size() <= kMissionNumberOffset ||
            !std::isdigit(static_cast<unsigned char>(name[kMissionNumberOffset]))) {
            LogLineWith("ParseCommandLine: no mission number in ", fileName);
            return -1;
        }
        return ParseNumber(name.c_str() + kMissionNumberOffset) - 1;
    }

    void ReadGameName() {
        if (!Value("gname="))
            return;
        // Cut to 31 characters. A value cannot hold spaces, so an underscore stands for one:
        // "my_game" becomes "my game".
        std::string name(mValue, std::min(std::strlen(mValue), kGameNameLength));
        std::replace(name.begin(), name.end(), '_', ' ');
        mOptions.gameName = name;
    }

    const char* mLine;
    Settings& mSettings;
    CommandLineOptions& mOptions;
    char mValue[kValueLimit + 1] = {};
};

} // namespace

bool HasCommandLineOption(const char* commandLine, const char* option) {
    return commandLine && option && FindOption(commandLine, option) != nullptr;
}

bool GetCommandLineValue(const char* commandLine, const char* key, char* out, size_t limit) {
    out[0] = '\0';
    const char* at = commandLine && key ? FindOption(commandLine, key) : nullptr;
    if (!at)
        return false;
    const char* value = at + std::strlen(key);
    size_t length = 0;
    while (length < limit && IsValueChar(value[length])) {
        out[length] = value[length];
        ++length;
    }
    out[length] = '\0';
    // A value that reaches the limit may have been cut short, so it is refused like an empty one;
    // with 255 the longest accepted value has 254 characters.
    if (length >= 1 && length < limit)
        return true;
    out[0] = '\0';
    LogLine("ParseCommandLine has bad parameter!");
    return false;
}

int ParseCommandLine(const char* commandLine, Settings& settings, CommandLineOptions& options) {
    // Parser keeps a bare pointer into this copy, so the copy must outlive Run.
    std::string line = commandLine ? commandLine : "";
    for (char& c : line)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    Parser(line.c_str(), settings, options).Run();
    return 0;
}
