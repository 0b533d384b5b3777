// A host and four clients as separate processes on loopback: two join (one by address, one
// from the LAN list), one finds the game full, one comes after the start; one of the two players
// is killed. The digests they leave must agree with what the host decided.

#include "tools/netplay/Netplay.h"
#include "tools/netplay/NetplayChecks.h"

#include <signal.h>

#include <fstream>
#include <string>
#include <vector>

using namespace netplay;

namespace {

// Each step waits for what the processes report in their digests, so a busy machine only
// slows the test down; the deadlines are only there to end a test that went wrong.
constexpr uint32_t kStepDeadlineMs = 25000;
constexpr uint32_t kDeadlineMs = 60000;

// Waits (bounded) until the file's text satisfies the test; says whether it did.
template <typename Test>
bool Await(const std::string& path, Test test) {
    const uint32_t start = platform::GetTickCount();
    while (platform::TickDifference(platform::GetTickCount(), start) < kStepDeadlineMs) {
        if (test(ReadFile(path)))
            return true;
        Sleep(50);
    }
    return false;
}

void Touch(const std::string& path) {
    std::ofstream(path) << "go\n";
}

} // namespace

int RunSelfTest(const char* self, const std::string& folder) {
    Checks Check;
    const std::string announce = std::to_string(FreeLoopbackPort(true));
    auto path = [&](const char* file) { return folder + "/netplay_" + file; };
    for (const char* file :
         {"port", "host", "alpha", "beta", "gamma", "delta", "start", "end", "quit", "leave"})
        std::remove(path(file).c_str());

    std::vector<Process> processes;
    const std::string host = path("host"), alpha = path("alpha"), beta = path("beta");
    processes.push_back(
        Spawn(self, "host",
              {"host", "--announce-port", announce, "--port-file", path("port"), "--digest", host,
               "--seconds", "120", "--script",
               "0:await file " + path("start") + ",0:start,500:pause,400:resume,0:await file " +
                   path("end") + ",0:end,0:await file " + path("quit") + ",0:quit"}));
    std::string port;
    Await(path("port"), [&](const std::string& text) {
        port = ValueOf("port " + text, "port");
        return !port.empty();
    });
    while (!port.empty() && (port.back() == '\n'))
        port.pop_back();
    Check(!port.empty(), "the host listens");
    if (port.empty())
        return 1;
    auto client = [&](const char* name, std::vector<std::string> how, const std::string& script) {
        std::vector<std::string> arguments = {"join", "--announce-port", announce,   "--name",
                                              name,   "--digest",        path(name), "--seconds",
                                              "120",  "--script",        script};
        arguments.insert(arguments.end(), how.begin(), how.end());
        processes.push_back(Spawn(self, name, arguments));
        return processes.back();
    };
    const std::string leave = ",0:await file " + path("leave") + ",0:quit";
    client("alpha", {"--port", port},
           "0:await screen 23,1200:order,200:chat hello from alpha,0:await screen 33" + leave);
    const Process betaProcess = client("beta", {"--listed"}, "");
    auto player = [](const std::string& text) { return ValueOf(text, "player"); };
    Await(host, [&](const std::string& text) {
        return Contains(text, "record 2 ") && !Contains(text, "record 2 0 0") &&
               !Contains(text, "record 3 0 0") && Contains(text, "record 3 ");
    });
    Await(alpha, [&](const std::string& text) { return !player(text).empty(); });
    Await(beta, [&](const std::string& text) { return !player(text).empty(); });
    // Both players are in: a third one finds the game full while the lobby is still open.
    client("gamma", {"--port", port}, "0:await screen 35,0:quit");
    Await(path("gamma"), [](const std::string& text) { return !ValueOf(text, "error").empty(); });
    Touch(path("start"));
    Await(alpha, [](const std::string& text) { return ValueOf(text, "screen") == "23"; });
    client("delta", {"--port", port}, "0:await screen 35,0:quit");
    Await(path("delta"), [](const std::string& text) { return !ValueOf(text, "error").empty(); });
    // Beta stays until alpha's walker moved, the chat came and the pause reached it.
    const std::string alphaPlayer = player(ReadFile(alpha));
    const std::string walker = "object " + alphaPlayer + "1 " + alphaPlayer;
    const std::string start0 = walker + " " + alphaPlayer + "000 100";
    Await(beta, [&](const std::string& text) {
        return Contains(text, walker) && !Contains(text, start0) &&
               Contains(text, "hello from alpha") && ValueOf(text, "pauses") != "0" &&
               !ValueOf(text, "pauses").empty();
    });
    const std::string betaPlayer = player(ReadFile(beta));
    kill(betaProcess.pid, SIGKILL);
    // The host ends the game once the walker arrived and everyone heard of the drop.
    Await(host, [&](const std::string& text) {
        return Contains(text, walker + " 3000 3000") &&
               Contains(text, "record " + betaPlayer + " 0 0") &&
               !Contains(text, "object " + betaPlayer + "1 ");
    });
    Await(alpha, [&](const std::string& text) {
        return Contains(text, walker + " 3000 3000") && Contains(text, "PlayerDropped") &&
               !Contains(text, "object " + betaPlayer + "1 ");
    });
    Touch(path("end"));
    Await(alpha, [](const std::string& text) { return ValueOf(text, "screen") == "33"; });
    Touch(path("leave"));
    Touch(path("quit"));

    WaitForAll(processes, kDeadlineMs, Check);

    const std::string hostDigest = ReadFile(host);
    const std::string alphaDigest = ReadFile(alpha);
    const std::string betaDigest = ReadFile(beta);
    const std::string gamma = ReadFile(path("gamma"));
    const std::string delta = ReadFile(path("delta"));
    Check((alphaPlayer == "2" && betaPlayer == "3") || (alphaPlayer == "3" && betaPlayer == "2"),
          "both players joined, one by address and one from the list (" + alphaPlayer + ", " +
              betaPlayer + ")");
    Check(ValueOf(gamma, "error") == "FullDeck", "a third client is refused as full");
    Check(ValueOf(delta, "error") == "GameStarted", "a late client is refused as started");

    // Alpha's walkers reached the order's point on the host, and alpha sees the same.
    Check(Contains(hostDigest, walker + " 3000 3000"),
          "the host moved alpha's walker to its target");
    Check(Contains(alphaDigest, walker + " 3000 3000"), "alpha sees its walker arrive");
    Check(Contains(betaDigest, walker) && !Contains(betaDigest, start0),
          "beta saw alpha's walker move before it was killed");
    Check(Count(hostDigest, "object ") == Count(alphaDigest, "object "),
          "alpha mirrors every object");

    Check(Contains(hostDigest, "chat " + alphaPlayer + ": hello from alpha"),
          "the host shows the chat");
    Check(Contains(betaDigest, "chat " + alphaPlayer + ": hello from alpha"), "beta gets the chat");
    Check(Count(alphaDigest, "hello from alpha") == 1, "alpha does not get its own line back");
    // "0" first: a missing value reads as none. Appended, as "0" + a temporary makes GCC's
    // optimiser warn of an overlapping copy that cannot happen.
    Check(std::stoi(std::string("0").append(ValueOf(alphaDigest, "pauses"))) >= 1 &&
              std::stoi(std::string("0").append(ValueOf(betaDigest, "pauses"))) >= 1,
          "the pause reached both players");

    Check(Contains(hostDigest, "record " + betaPlayer + " 0 0"),
          "the killed player's record is freed");
    // Released units remove themselves, on the host and through it on the clients.
    Check(!Contains(hostDigest, "object " + betaPlayer + "1 ") &&
              !Contains(alphaDigest, "object " + betaPlayer + "1 "),
          "the killed player's units are released");
    Check(Contains(alphaDigest, "PlayerDropped"), "alpha hears of the drop");
    Check(ValueOf(alphaDigest, "screen") == "33",
          "the host's end of the game brings alpha to its end screen");
    return Check.Finish();
}
