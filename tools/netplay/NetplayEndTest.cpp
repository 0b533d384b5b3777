// The end of a network game in the real program, as three processes on loopback: a host and two
// clients that join it by address. Under a ten-minute time limit on a stepped clock the host
// announces the time left and ends the game as a draw on every machine; under the hive rule a
// client's runes act alike everywhere, and razed hives eliminate their players until the host
// is the last one standing. Every step waits for what the processes report in their digests.

#include "tools/netplay/Netplay.h"
#include "tools/netplay/NetplayGameRun.h"

#include <cctype>
#include <cstdlib>
#include <string>
#include <vector>

using namespace netplay;

namespace {

constexpr uint32_t kDeadlineMs = 200000; // only ends a run that went wrong

// The host opens its lobby, starts once both clients are in and then runs `game`; it quits
// once told to leave.
std::string HostScript(const std::string& game) {
    return "0 await screen 22\n"
           "0 await players 3\n"
           "500 key enter\n"
           "0 await screen 23\n" +
           game +
           "0 await file leave\n"
           "0 quit\n";
}

// The host's frames count as four seconds of game until the first announcement nears, then
// as one: the clock crosses each announcement point between two whole seconds.
const std::string kTimeLimitGame = "0 clock 4000\n"
                                   "0 await time 240\n"
                                   "0 clock 1000\n";

// The host stores the rune in army 2's hive; razes army 3's hive when told, then army 2's.
const std::string kHiveGame = "0 store 40 21\n"
                              "0 await file raze3\n"
                              "0 raze 22\n"
                              "0 await file raze2\n"
                              "0 raze 21\n";

const char* const kQuietClient = "0 await screen 23\n"
                                 "0 await file leave\n"
                                 "0 quit\n";

// Both clients use the rune by army 2's hive on army 2's crawler: twice the random level rise,
// then the level drop. The host refuses the client that is not army 2.
const char* const kRuneClient = "0 await screen 23\n"
                                "0 await stored 40\n"
                                "300 rune 4 30 40\n"
                                "0 rune 4 30 40\n"
                                "0 rune 3 30 40\n"
                                "0 await file leave\n"
                                "0 quit\n";

struct Machines {
    fs::path host, alpha, beta;
    std::vector<Process> processes;
};

// Starts the host with the options and, once its lobby is open, the two clients.
bool StartMachines(const char* program, const std::string& gameFolder, const std::string& work,
                   const char* prefix, const std::string& hostScript, const char* clientScript,
                   const std::string& hostOptions, Machines& machines, Checks& Check) {
    const fs::path game = fs::absolute(gameFolder);
    auto folder = [&](const char* name) {
        return fs::absolute(fs::path(work) / (std::string(prefix) + name));
    };
    machines.host = folder("host"), machines.alpha = folder("alpha"),
    machines.beta = folder("beta");
    if (!PrepareFolder(game, machines.host, hostScript.c_str()) ||
        !PrepareFolder(game, machines.alpha, clientScript) ||
        !PrepareFolder(game, machines.beta, clientScript)) {
        Check(false, "the runtime folders are copied");
        return false;
    }
    const std::string ports = " loopback cport=" + std::to_string(FreeLoopbackPort(false)) +
                              " aport=" + std::to_string(FreeLoopbackPort(true)) +
                              " netscript=events.txt digest=" + kDigestFile;
    const std::string binary = fs::absolute(program).string();
    setenv("SDL_VIDEODRIVER", "offscreen", 1);
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    auto start = [&](const char* name, const std::string& line, const fs::path& where) {
        machines.processes.push_back(
            Spawn(binary.c_str(), name, Words("window" + line), where.string()));
        Check(machines.processes.back().pid > 0, std::string("the ") + name + " starts");
    };
    start("host", " server kav=NetGame.kav narmies=3 " + hostOptions + ports, machines.host);
    if (!AwaitScreen(machines.host, "22", kDeadlineMs / 2)) {
        Check(false, "the host opens its lobby");
        return false;
    }
    start("client alpha", " addr=127.0.0.1" + ports, machines.alpha);
    start("client beta", " addr=127.0.0.1" + ports, machines.beta);
    return true;
}

// Lets every process leave and waits for them; prints what each showed last.
void Finish(Machines& machines, Checks& Check) {
    for (const fs::path& folder : {machines.host, machines.alpha, machines.beta})
        Release(folder, "leave");
    WaitForAll(machines.processes, kDeadlineMs, Check);
    for (const fs::path& folder : {machines.host, machines.alpha, machines.beta})
        std::printf("--- %s\n%s", folder.filename().c_str(), Digest(folder).c_str());
}

// Whether the line is the table's text with a number where its "%d" stands.
bool IsFilledText(const std::string& line, const std::string& text) {
    const size_t hole = text.find("%d");
    if (hole == std::string::npos)
        return false;
    const std::string before = text.substr(0, hole), after = text.substr(hole + 2);
    if (line.size() <= before.size() + after.size() || line.rfind(before, 0) != 0 ||
        line.compare(line.size() - after.size(), after.size(), after) != 0)
        return false;
    for (size_t i = before.size(); i < line.size() - after.size(); ++i)
        if (!std::isdigit(static_cast<unsigned char>(line[i])))
            return false;
    return true;
}

std::string Filled(const std::string& text, int number) {
    std::string line = text;
    const size_t hole = line.find("%d");
    return hole == std::string::npos ? line : line.replace(hole, 2, std::to_string(number));
}

// The digest's announcements of the time left, in the order shown.
std::vector<std::string> Announcements(const std::string& digest, const std::string& minutes,
                                       const std::string& seconds) {
    std::vector<std::string> shown;
    std::istringstream lines(digest);
    for (std::string line; std::getline(lines, line);) {
        if (line.rfind("chat ", 0) != 0)
            continue;
        line.erase(0, 5);
        if (IsFilledText(line, minutes) || IsFilledText(line, seconds))
            shown.push_back(line);
    }
    return shown;
}

std::string Joined(const std::vector<std::string>& lines) {
    std::string text;
    for (const std::string& line : lines)
        text += (text.empty() ? "" : " | ") + line;
    return text;
}

// The digest's line that begins with the words, or "".
std::string LineOf(const std::string& digest, const std::string& start) {
    std::istringstream lines(digest);
    for (std::string line; std::getline(lines, line);)
        if (line.rfind(start, 0) == 0)
            return line;
    return "";
}

int RunTimeLimitGame(const char* program, const std::string& game, const std::string& work) {
    Checks Check;
    Machines machines;
    if (!StartMachines(program, game, work, "timelimit_", HostScript(kTimeLimitGame), kQuietClient,
                       "timelimit=10", machines, Check)) {
        Finish(machines, Check);
        return Check.Finish();
    }
    for (const auto& [name, folder] :
         {std::pair{"the host", machines.host}, std::pair{"alpha", machines.alpha},
          std::pair{"beta", machines.beta}})
        Check(AwaitScreen(folder, "38", kDeadlineMs),
              std::string(name) + " reaches the end screen of a game without a winner");
    Finish(machines, Check);

    const std::string minutes = TableText(machines.host, "MinutesRemaining");
    const std::string seconds = TableText(machines.host, "SecondsRemaining");
    const std::vector<std::string> expected = {Filled(minutes, 5),  Filled(minutes, 4),
                                               Filled(minutes, 3),  Filled(minutes, 2),
                                               Filled(seconds, 60), Filled(seconds, 30)};
    for (const auto& [name, folder] :
         {std::pair{"the host", machines.host}, std::pair{"alpha", machines.alpha},
          std::pair{"beta", machines.beta}}) {
        const std::string digest = Digest(folder);
        const std::vector<std::string> shown = Announcements(digest, minutes, seconds);
        Check(shown == expected, std::string(name) + " shows the time left at 5, 4, 3 and 2 " +
                                     "minutes, 60 and 30 seconds (" + Joined(shown) + ")");
        Check(ValueOf(digest, "state") == "3", std::string(name) + " ends without a winner");
        Check(ValueOf(digest, "screen") == "38", std::string(name) + " stays on the end screen");
    }
    return Check.Finish();
}

int RunHiveGame(const char* program, const std::string& game, const std::string& work) {
    Checks Check;
    Machines machines;
    if (!StartMachines(program, game, work, "hives_", HostScript(kHiveGame), kRuneClient, "vc=0",
                       machines, Check)) {
        Finish(machines, Check);
        return Check.Finish();
    }
    const std::vector<fs::path> all = {machines.host, machines.alpha, machines.beta};
    // Two rises of 2 charges and a drop of 1 leave 4 of the rune's 9; the refused client's uses
    // spend nothing.
    const std::string spent = "rune 40 charges 4 store 21";
    for (const fs::path& folder : all)
        Check(AwaitDigest(
                  folder, [&](const std::string& text) { return Contains(text, spent); },
                  kDeadlineMs / 2),
              folder.filename().string() + " spends the rune's charges");
    const std::string level = LineOf(Digest(machines.host), "creature 30 ");
    std::printf("host: %s\n", level.c_str());
    Check(Contains(level, " doses 2"), "the two rises each gave the crawler a dose");
    Check(Count(ReadFile((machines.host / "QuorvaneTellmar.log").string()),
                "asked to use a rune that is not its own") == 3,
          "the host refuses each use to the client whose army does not own the rune");
    for (const fs::path& folder : {machines.alpha, machines.beta})
        Check(LineOf(Digest(folder), "creature 30 ") == level,
              folder.filename().string() + " has the crawler the host has (" +
                  LineOf(Digest(folder), "creature 30 ") + ")");

    Release(machines.host, "raze3");
    const fs::path& eliminated =
        ValueOf(Digest(machines.alpha), "player") == "3" ? machines.alpha : machines.beta;
    Check(AwaitDigest(
              eliminated, [](const std::string& text) { return ValueOf(text, "state") == "2"; },
              kDeadlineMs / 2),
          "army 3 loses with its hive");
    Check(ValueOf(Digest(machines.host), "screen") == "23", "the game goes on for the others");
    Release(machines.host, "raze2");
    Check(AwaitScreen(machines.host, "37", kDeadlineMs / 2), "the host is the last one standing");
    for (const fs::path& folder : {machines.alpha, machines.beta})
        Check(AwaitScreen(folder, "38", kDeadlineMs / 2),
              folder.filename().string() + " sees its defeat");
    Finish(machines, Check);

    Check(ValueOf(Digest(machines.host), "state") == "1", "the host won");
    for (const fs::path& folder : {machines.alpha, machines.beta})
        Check(ValueOf(Digest(folder), "state") == "2", folder.filename().string() + " lost");
    return Check.Finish();
}

} // namespace

int RunEndTest(const char* which, const char* program, const std::string& gameFolder,
               const std::string& work) {
    const std::string kind = which;
    if (kind == "timelimit")
        return RunTimeLimitGame(program, gameFolder, work);
    if (kind == "hives")
        return RunHiveGame(program, gameFolder, work);
    std::fprintf(stderr, "netplay: no end test \"%s\"\n", which);
    return 2;
}
