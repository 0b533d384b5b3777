#pragma once
// The command line steers the start: display and renderer choices, a scenario to start at once,
// a game to host or join. Parsing fills a plain result; the options that belong to the settings
// are applied to them directly, and the application copies the rest into its own fields.
//
// The line is lower-cased first (values included). An option counts only where it starts a
// word, so a value such as "kav=observer.kav" does not also switch on "server". A word may be
// written with a leading '-' or '/'.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

class Settings;

struct CommandLineOptions {
    // Display and renderer; each applies to the application's flags word.
    bool windowed = false; // "window": clear the full-screen flag 0x2
    bool softwareRendering =
        false; // flag 0x4, always decided (from "hardware"/"software" or the settings)
    bool playMovies = false; // "movies": clear flag 0x100
    bool lowResolution =
        false;               // flag 0x200, always decided (from "lowres"/"hires" or the settings)
    bool suboptimal = false; // "suboptimal": force the reduced-detail mode on
    bool rendererSoftwareOnly = true; // the renderer's software-only byte; set by every parse
    // "loopback": a hosted game listens and announces, and a search listens, on 127.0.0.1 only,
    // so that tests run host and clients on one machine without reaching the network.
    bool loopbackOnly = false;

    // Game parameters: only those the line names are engaged; the application keeps its own
    // value for the others.
    std::optional<std::string> scenarioFile; // "kav="
    std::optional<int32_t> gameKind;         // 0 campaign, 1 network, 2 this machine alone
    std::optional<bool> host;
    std::optional<bool> campaign;
    std::optional<bool> startAtOnce;
    std::optional<bool> loadSavedGame;
    std::optional<int32_t> defaultObjects;    // "defobjsoff" gives 0
    std::optional<int32_t> startingAnima;     // "anima=", 0..3
    std::optional<int32_t> armies;            // "narmies=", 1..4
    std::optional<int32_t> victoryConditions; // "vc=", 0..3
    std::optional<int32_t> campaignMission;   // -1 when none
    std::optional<int32_t> timeLimit;         // "timelimit=", -1 when none
    std::optional<std::string> hostAddress;   // "addr="
    std::optional<std::string> gameName;      // "gname=" or, for "server", the settings' GameName
};

// Parses the line and applies "hardware", "software", "lowres", "hires", "cport=", "aport=" and
// "lang=" to the settings. Bad values are logged and their option ignored. Returns 0.
int ParseCommandLine(const char* commandLine, Settings& settings, CommandLineOptions& options);

// Finds `key` where it starts a word of the (already lower-cased) line and copies the value
// that follows: letters, digits, '_' and '.', at most `limit` characters into `out`, which holds
// limit + 1 bytes. True for a value of 1 to limit - 1 characters; otherwise out is empty and
// "ParseCommandLine has bad parameter!" is logged. An absent key is false without a log line.
bool GetCommandLineValue(const char* commandLine, const char* key, char* out, size_t limit = 255);

// True when the option starts a word of the (already lower-cased) line.
bool HasCommandLineOption(const char* commandLine, const char* option);
