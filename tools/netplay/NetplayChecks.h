#pragma once
// What the tests across processes share: free loopback ports, digests read back, and checks
// that print PASS or FAIL lines and count the failures.

#include "platform/Ticks.h"
#include "platform/net/Sockets.h"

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

namespace netplay {

// A port on loopback that nothing holds right now: UDP on the loopback broadcast address for
// an announce port, TCP on 127.0.0.1 for a connect port.
inline uint16_t FreeLoopbackPort(bool datagram) {
    platform::net::SocketHandle probe =
        datagram ? platform::net::OpenDatagram() : platform::net::OpenStream();
    platform::net::Endpoint endpoint;
    platform::net::ParseDottedAddress(datagram ? "127.255.255.255" : "127.0.0.1", endpoint.address);
    platform::net::Bind(probe, endpoint);
    platform::net::GetSockName(probe, endpoint);
    platform::net::CloseSocket(probe);
    return endpoint.port;
}

inline std::string ReadFile(const std::string& path) {
    std::ifstream file(path);
    std::stringstream text;
    text << file.rdbuf();
    return text.str();
}

inline void Sleep(uint32_t milliseconds) {
    platform::SleepMilliseconds(milliseconds);
}

// The value after "<key> " on its line, or "".
inline std::string ValueOf(const std::string& digest, const std::string& key) {
    std::istringstream lines(digest);
    std::string line;
    while (std::getline(lines, line))
        if (line.rfind(key + " ", 0) == 0)
            return line.substr(key.size() + 1);
    return "";
}

inline bool Contains(const std::string& text, const std::string& piece) {
    return text.find(piece) != std::string::npos;
}

inline int Count(const std::string& text, const std::string& piece) {
    int count = 0;
    for (size_t at = text.find(piece); at != std::string::npos; at = text.find(piece, at + 1))
        ++count;
    return count;
}

class Checks {
public:
    void operator()(bool passed, const std::string& what) {
        std::printf("%s: %s\n", passed ? "PASS" : "FAIL", what.c_str());
        mFailures += passed ? 0 : 1;
    }
    // Prints the count; the process's exit code.
    int Finish() const {
        std::printf("%d failed\n", mFailures);
        return mFailures == 0 ? 0 : 1;
    }

private:
    int mFailures = 0;
};

struct Process {
    std::string name;
    pid_t pid = -1;
};

// Starts the program with the arguments, in the folder when one is given; pid -1 when it could
// not be started.
inline Process Spawn(const char* program, const std::string& name,
                     std::vector<std::string> arguments, const std::string& folder = "") {
    arguments.insert(arguments.begin(), program);
    std::vector<char*> argv;
    for (std::string& argument : arguments)
        argv.push_back(argument.data());
    argv.push_back(nullptr);
    Process process{name};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    if (!folder.empty())
        posix_spawn_file_actions_addchdir_np(&actions, folder.c_str());
    if (posix_spawn(&process.pid, program, &actions, nullptr, argv.data(), environ) != 0)
        process.pid = -1;
    posix_spawn_file_actions_destroy(&actions);
    return process;
}

// Waits for every process; one still running at the deadline is killed and fails the checks.
inline void WaitForAll(std::vector<Process>& processes, uint32_t deadlineMs, Checks& check) {
    const uint32_t start = platform::GetTickCount();
    for (Process& process : processes) {
        int status = 0;
        while (process.pid > 0 && waitpid(process.pid, &status, WNOHANG) == 0) {
            if (platform::TickDifference(platform::GetTickCount(), start) > deadlineMs) {
                kill(process.pid, SIGKILL);
                waitpid(process.pid, &status, 0);
                check(false, process.name + " ended in time");
                break;
            }
            Sleep(20);
        }
    }
}

} // namespace netplay
