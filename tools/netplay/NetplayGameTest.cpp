// The real program as host and clients, as separate processes on loopback: each runs offscreen
// in a copy of the runtime folder, replays a script of timed events and leaves a digest. One
// client joins by address, one walks the menus to the LAN list and joins from there; the host
// waits in its lobby for both, starts the game, drives its rover and then ends the game for
// everyone. Both clients must have caught up to the host's world, seen the rover move and
// reached their end screens; a client that comes after the start is refused as started.

#include "tools/netplay/Netplay.h"
#include "tools/netplay/NetplayGameRun.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

using namespace netplay;

namespace {

constexpr uint32_t kDeadlineMs = 200000; // only ends a run that went wrong

const char* const kHostScript = "0 await screen 22\n"
                                "0 await players 3\n"
                                "500 key enter\n" // the lobby's selection is its start
                                "0 await screen 23\n"
                                "500 drive 10 2600 1200\n"
                                "15000 await file refused\n" // the late client has been turned away
                                "0 key escape\n"             // the in-game menu: end the game,
                                "1000 key enter\n"
                                "1000 key enter\n" // for everyone
                                "0 await screen 3\n"
                                "1000 quit\n";
const char* const kAddressScript = "0 await screen 23\n"
                                   "0 await screen 33\n"
                                   "1000 quit\n";
// Multiplayer, join a game, find a game, the first game found.
const char* const kListedScript = "0 await screen 3\n"
                                  "500 key down\n"
                                  "300 key enter\n"
                                  "0 await screen 8\n"
                                  "300 key down\n"
                                  "300 key enter\n"
                                  "0 await screen 19\n"
                                  "300 key enter\n"
                                  "0 await screen 20\n"
                                  "0 await games 1\n"
                                  "500 key enter\n"
                                  "0 await screen 23\n"
                                  "0 await screen 33\n"
                                  "1000 quit\n";
const char* const kLateScript = "0 await screen 35\n"
                                "500 quit\n";

// The object's line in a digest, without its position: "object <id> <owner>".
std::string ObjectLine(const std::string& digest, const char* idAndOwner) {
    std::istringstream lines(digest);
    for (std::string line; std::getline(lines, line);)
        if (line.rfind(std::string("object ") + idAndOwner + " ", 0) == 0)
            return line;
    return "";
}

int XOf(const std::string& objectLine) {
    std::istringstream words(objectLine);
    std::string word;
    int id = 0, owner = 0, x = 0;
    words >> word >> id >> owner >> x;
    return x;
}

} // namespace

int RunGameTest(const char* program, const std::string& gameFolder, const std::string& work) {
    Checks Check;
    const fs::path game = fs::absolute(gameFolder);
    auto folder = [&](const char* name) { return fs::absolute(fs::path(work) / name); };
    const fs::path host = folder("netgame_host"), byAddress = folder("netgame_address"),
                   listed = folder("netgame_listed"), late = folder("netgame_late");
    if (!PrepareFolder(game, host, kHostScript) ||
        !PrepareFolder(game, byAddress, kAddressScript) ||
        !PrepareFolder(game, listed, kListedScript) || !PrepareFolder(game, late, kLateScript)) {
        Check(false, "the runtime folders are copied");
        return Check.Finish();
    }
    const std::string ports = " loopback cport=" + std::to_string(FreeLoopbackPort(false)) +
                              " aport=" + std::to_string(FreeLoopbackPort(true)) +
                              " netscript=events.txt digest=state.txt";
    const std::string binary = fs::absolute(program).string();
    setenv("SDL_VIDEODRIVER", "offscreen", 1);
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    std::vector<Process> processes;
    auto start = [&](const char* name, const std::string& line, const fs::path& where) {
        processes.push_back(Spawn(binary.c_str(), name, Words("window" + line), where.string()));
        Check(processes.back().pid > 0, std::string("the ") + name + " starts");
    };
    start("host", " server kav=NetGame.kav narmies=3" + ports, host);
    Check(AwaitScreen(host, "22", kDeadlineMs / 2), "the host opens its lobby");
    start("client by address", " addr=127.0.0.1" + ports, byAddress);
    start("client from the list", ports, listed);
    // Once the game runs, one more client is too late.
    Check(AwaitScreen(byAddress, "23", kDeadlineMs / 2), "the game starts");
    start("late client", " addr=127.0.0.1" + ports, late);
    // The host ends the game only once the late client has been turned away: on a loaded
    // machine it can take longer to start than the host drives.
    AwaitScreen(late, "35", kDeadlineMs / 2);
    Release(host, "refused");
    WaitForAll(processes, kDeadlineMs, Check);

    const std::string hostState = ReadFile((host / "state.txt").string());
    for (const auto& [name, where] :
         {std::pair{"by address", byAddress}, std::pair{"from the list", listed}}) {
        const std::string state = ReadFile((where / "state.txt").string());
        const std::string client = std::string("the client ") + name;
        std::printf("--- %s\n%s", client.c_str(), state.c_str());
        Check(ValueOf(state, "screen") == "33",
              client + " reached its end screen when the host ended the game");
        const std::string player = ValueOf(state, "player");
        Check(player == "2" || player == "3", client + " is player 2 or 3 (" + player + ")");
        Check(!ObjectLine(state, "11 2").empty(), client + " has player 2's rover");
        Check(Count(state, "object ") >= 7, client + " caught up to the host's objects");
        const std::string rover = ObjectLine(state, "10 1");
        Check(!rover.empty() && XOf(rover) > 1300 + 100,
              client + " saw the host's rover move (" + rover + ")");
    }
    const std::string lateState = ReadFile((late / "state.txt").string());
    std::printf("--- host\n%s--- late client\n%s---\n", hostState.c_str(), lateState.c_str());
    Check(ValueOf(hostState, "screen") == "3", "the host ended the game and is back in its menu");
    Check(ValueOf(lateState, "screen") == "35" &&
              ValueOf(lateState, "error") == TableText(late, "GameStarted"),
          "the late client is refused as started");
    return Check.Finish();
}
