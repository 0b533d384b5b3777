// A host and four clients as separate processes on loopback: two join (one by address, one
// from the LAN list), one finds the game full, one comes after the start; one of the two players
// is killed. The digests they leave must agree with what the host decided.

#include "platform/Ticks.h"
#include "platform/net/Sockets.h"
#include "tools/netplay/Netplay.h"

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

extern char** environ;

namespace {

constexpr uint32_t kDeadlineMs = 20000;

struct Process {
    std::string name;
    pid_t pid = -1;
};

Process Spawn(const char* self, const std::string& name, std::vector<std::string> arguments) {
    arguments.insert(arguments.begin(), self);
    std::vector<char*> argv;
    for (std::string& argument : arguments)
        argv.push_back(argument.data());
    argv.push_back(nullptr);
    Process process{name};
    if (posix_spawn(&process.pid, self, nullptr, nullptr, argv.data(), environ) != 0)
        process.pid = -1;
    return process;
}

std::string ReadFile(const std::string& path) {
    std::ifstream file(path);
    std::stringstream text;
    text << file.rdbuf();
    return text.str();
}

uint16_t FreeAnnouncePort() {
    platform::net::SocketHandle probe = platform::net::OpenDatagram();
    platform::net::Endpoint endpoint;
    platform::net::ParseDottedAddress("127.255.255.255", endpoint.address);
    platform::net::Bind(probe, endpoint);
    platform::net::GetSockName(probe, endpoint);
    platform::net::CloseSocket(probe);
    return endpoint.port;
}

void Sleep(uint32_t milliseconds) {
    platform::SleepMilliseconds(milliseconds);
}

// The value after "<key> " on its line, or "".
std::string ValueOf(const std::string& digest, const std::string& key) {
    std::istringstream lines(digest);
    std::string line;
    while (std::getline(lines, line))
        if (line.rfind(key + " ", 0) == 0)
            return line.substr(key.size() + 1);
    return "";
}

bool Contains(const std::string& text, const std::string& piece) {
    return text.find(piece) != std::string::npos;
}

int Count(const std::string& text, const std::string& piece) {
    int count = 0;
    for (size_t at = text.find(piece); at != std::string::npos; at = text.find(piece, at + 1))
        ++count;
    return count;
}

int gFailures = 0;

void Check(bool passed, const std::string& what) {
    std::printf("%s: %s\n", passed ? "PASS" : "FAIL", what.c_str());
    gFailures += passed ? 0 : 1;
}

} // namespace

int RunSelfTest(const char* self, const std::string& folder) {
    const std::string announce = std::to_string(FreeAnnouncePort());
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

    const uint32_t start = platform::GetTickCount();
    for (Process& process : processes) {
        int status = 0;
        while (process.pid > 0 && waitpid(process.pid, &status, WNOHANG) == 0) {
            if (platform::TickDifference(platform::GetTickCount(), start) > kDeadlineMs) {
                kill(process.pid, SIGKILL);
                waitpid(process.pid, &status, 0);
                Check(false, process.name + " ended in time");
                break;
            }
            Sleep(20);
        }
    }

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
    std::printf("%d failed\n", gFailures);
    return gFailures == 0 ? 0 : 1;
}
