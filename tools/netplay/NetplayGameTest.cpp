// The real program as host and client, as separate processes on loopback: each runs offscreen
// in a copy of the runtime folder, replays a script of timed events and leaves a digest. The
// host waits in its lobby for the client, starts the game and drives its rover; the client must
// have caught up to the host's world and seen the rover move.

#include "tools/netplay/Netplay.h"
#include "tools/netplay/NetplayChecks.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

using namespace netplay;

namespace {

namespace fs = std::filesystem;

constexpr uint32_t kDeadlineMs = 90000;
constexpr const char* kRoverStart = "object 10 1 1300 1200";

const char* const kHostScript = "0 await screen 22\n"
                                "0 await players 2\n"
                                "500 key enter\n" // the lobby's selection is its start
                                "0 await screen 23\n"
                                "500 drive 10 2600 1200\n"
                                "8000 quit\n";
const char* const kClientScript = "0 await screen 23\n"
                                  "6000 quit\n";

// A copy of the runtime folder with the network game's map among its scenarios.
bool PrepareFolder(const fs::path& game, const fs::path& folder, const char* script) {
    std::error_code error;
    fs::remove_all(folder, error);
    fs::copy(game, folder, fs::copy_options::recursive, error);
    if (error)
        return false;
    fs::copy_file(game / "Tests" / "NetGame.kav", folder / "Scenarios" / "NetGame.kav",
                  fs::copy_options::overwrite_existing, error);
    std::ofstream(folder / "events.txt") << script;
    return !error;
}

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
    const fs::path host = fs::absolute(fs::path(work) / "netgame_host");
    const fs::path client = fs::absolute(fs::path(work) / "netgame_client");
    if (!PrepareFolder(game, host, kHostScript) || !PrepareFolder(game, client, kClientScript)) {
        Check(false, "the runtime folders are copied");
        return Check.Finish();
    }
    const std::string ports = " cport=" + std::to_string(FreeLoopbackPort(false)) +
                              " aport=" + std::to_string(FreeLoopbackPort(true));
    const std::string binary = fs::absolute(program).string();
    auto words = [](const std::string& line) {
        std::vector<std::string> list;
        std::istringstream in(line);
        for (std::string word; in >> word;)
            list.push_back(word);
        return list;
    };
    setenv("SDL_VIDEODRIVER", "offscreen", 1);
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    std::vector<Process> processes;
    processes.push_back(Spawn(binary.c_str(), "host",
                              words("window loopback server kav=NetGame.kav narmies=3" + ports +
                                    " netscript=events.txt digest=state.txt"),
                              host.string()));
    Sleep(1500); // the host reads its map and opens its lobby
    processes.push_back(Spawn(
        binary.c_str(), "client",
        words("window loopback addr=127.0.0.1" + ports + " netscript=events.txt digest=state.txt"),
        client.string()));
    Check(processes[0].pid > 0 && processes[1].pid > 0, "both programs start");
    WaitForAll(processes, kDeadlineMs, Check);

    const std::string hostState = ReadFile((host / "state.txt").string());
    const std::string clientState = ReadFile((client / "state.txt").string());
    std::printf("--- host\n%s--- client\n%s---\n", hostState.c_str(), clientState.c_str());
    Check(ValueOf(hostState, "screen") == "23", "the host started the network game");
    Check(ValueOf(clientState, "screen") == "23", "the client plays the host's game");
    Check(ValueOf(clientState, "player") == "2", "the client is player 2");
    Check(ValueOf(clientState, "networked") == "1", "the client's game is networked");
    Check(!ObjectLine(clientState, "11 2").empty(), "the client has its own rover");
    Check(Count(hostState, "object ") == Count(clientState, "object "),
          "the client mirrors every object of the host");
    const std::string hostRover = ObjectLine(hostState, "10 1");
    const std::string clientRover = ObjectLine(clientState, "10 1");
    Check(!hostRover.empty() && hostRover != kRoverStart, "the host's rover drove");
    Check(!clientRover.empty() && XOf(clientRover) > 1300 + 200,
          "the client saw the host's rover move (" + clientRover + ")");
    return Check.Finish();
}
