// A host and four clients as separate processes on loopback: two join (one by address, one
// from the LAN list), one finds the game full, one comes after the start; one of the two players
// is killed. The digests they leave must agree with what the host decided.

#include "tools/netplay/Netplay.h"
#include "tools/netplay/NetplayChecks.h"

#include <signal.h>

#include <string>
#include <vector>

using namespace netplay;

namespace {

constexpr uint32_t kDeadlineMs = 20000;

} // namespace

int RunSelfTest(const char* self, const std::string& folder) {
    Checks Check;
    const std::string announce = std::to_string(FreeLoopbackPort(true));
    auto path = [&](const char* file) { return folder + "/netplay_" + file; };
    for (const char* file : {"port", "host", "alpha", "beta", "gamma", "delta"})
        std::remove(path(file).c_str());

    std::vector<Process> processes;
    processes.push_back(Spawn(self, "host",
                              {"host", "--announce-port", announce, "--port-file", path("port"),
                               "--digest", path("host"), "--seconds", "9", "--script",
                               "2500:start,3000:pause,3400:resume,7000:end"}));
    std::string port;
    for (int wait = 0; wait < 500 && port.empty(); ++wait, Sleep(10))
        port = ValueOf("port " + ReadFile(path("port")), "port");
    while (!port.empty() && (port.back() == '\n'))
        port.pop_back();
    Check(!port.empty(), "the host listens");
    if (port.empty())
        return 1;
    auto client = [&](const char* name, std::vector<std::string> how, const char* seconds,
                      const char* script) {
        std::vector<std::string> arguments = {"join",  "--announce-port", announce,   "--name",
                                              name,    "--digest",        path(name), "--seconds",
                                              seconds, "--script",        script};
        arguments.insert(arguments.end(), how.begin(), how.end());
        processes.push_back(Spawn(self, name, arguments));
        return processes.back();
    };
    client("alpha", {"--port", port}, "10", "3700:order,3900:chat hello from alpha");
    Sleep(300);
    const Process beta = client("beta", {"--listed"}, "10", "");
    Sleep(1200);
    client("gamma", {"--port", port}, "3", "");
    Sleep(3000); // the game has started
    client("delta", {"--port", port}, "3", "");
    Sleep(1200);
    kill(beta.pid, SIGKILL);

    WaitForAll(processes, kDeadlineMs, Check);

    const std::string host = ReadFile(path("host"));
    const std::string alpha = ReadFile(path("alpha"));
    const std::string beta_ = ReadFile(path("beta"));
    const std::string gamma = ReadFile(path("gamma"));
    const std::string delta = ReadFile(path("delta"));
    const std::string alphaPlayer = ValueOf(alpha, "player");
    const std::string betaPlayer = ValueOf(beta_, "player");
    Check((alphaPlayer == "2" && betaPlayer == "3") || (alphaPlayer == "3" && betaPlayer == "2"),
          "both players joined, one by address and one from the list (" + alphaPlayer + ", " +
              betaPlayer + ")");
    Check(ValueOf(gamma, "error") == "FullDeck", "a third client is refused as full");
    Check(ValueOf(delta, "error") == "GameStarted", "a late client is refused as started");

    // Alpha's walkers reached the order's point on the host, and alpha sees the same.
    const std::string walker = "object " + alphaPlayer + "1 " + alphaPlayer;
    Check(Contains(host, walker + " 3000 3000"), "the host moved alpha's walker to its target");
    Check(Contains(alpha, walker + " 3000 3000"), "alpha sees its walker arrive");
    const std::string start0 = walker + " " + alphaPlayer + "000 100";
    Check(Contains(beta_, walker) && !Contains(beta_, start0),
          "beta saw alpha's walker move before it was killed");
    Check(Count(host, "object ") == Count(alpha, "object "), "alpha mirrors every object");

    Check(Contains(host, "chat " + alphaPlayer + ": hello from alpha"), "the host shows the chat");
    Check(Contains(beta_, "chat " + alphaPlayer + ": hello from alpha"), "beta gets the chat");
    Check(Count(alpha, "hello from alpha") == 1, "alpha does not get its own line back");
    Check(std::stoi("0" + ValueOf(alpha, "pauses")) >= 1 &&
              std::stoi("0" + ValueOf(beta_, "pauses")) >= 1,
          "the pause reached both players");

    Check(Contains(host, "record " + betaPlayer + " 0 0"), "the killed player's record is freed");
    // Released units remove themselves, on the host and through it on the clients.
    Check(!Contains(host, "object " + betaPlayer + "1 ") &&
              !Contains(alpha, "object " + betaPlayer + "1 "),
          "the killed player's units are released");
    Check(Contains(alpha, "PlayerDropped"), "alpha hears of the drop");
    Check(ValueOf(alpha, "screen") == "33",
          "the host's end of the game brings alpha to its end screen");
    return Check.Finish();
}
