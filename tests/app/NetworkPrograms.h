#pragma once
// Real programs on loopback: each is the game's entry in a process of its own, with its own
// runtime folder, instance lock and settings, driven by a scripted run (app/ScriptedRun.h) and
// watched through the digest it rewrites every second.

#include "app/WinMain.h"
#include "platform/MessageBox.h"
#include "platform/SingleInstance.h"
#include "tests/app/GameDirectory.h"
#include "tests/app/NetworkTestPorts.h"
#include "tests/platform/TempDirectory.h"

#include <gtest/gtest.h>

#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

class GameProgram {
public:
    // A runtime folder with the start data, the demo scenario and a settings file that names
    // the player.
    explicit GameProgram(const std::string& playerName) {
        namespace fs = std::filesystem;
        const std::string game = FindGameDirectory();
        std::error_code error;
        mReady = !game.empty() && fs::exists(game + "/Scenarios/Vorlanx.kav");
        for (const fs::directory_entry& entry : fs::directory_iterator(game, error))
            if (mReady && entry.path().filename() != "quorvane")
                fs::copy(entry.path(), mDir.Path() + "/" + entry.path().filename().string(),
                         fs::copy_options::recursive | fs::copy_options::overwrite_existing, error);
        mReady = mReady && !error;
        std::ofstream(mDir.Path() + "/QuorvaneDemo.ini")
            << "[QuorvaneTellmar]\nPlayerName=" << playerName << "\n";
    }
    ~GameProgram() { Stop(); }
    bool IsReady() const { return mReady; }
    const std::string& Path() const { return mDir.Path(); }

    // Starts the program with the script (lines of "<ms> <event>") and a digest. With sanitizer
    // options the game's own executable is started instead of a fork of this process: the
    // sanitizer reads its options once, when a program starts, so a fork keeps the test's.
    void Start(const std::string& commandLine, const std::string& script,
               const char* extraAsanOptions = nullptr) {
        std::ofstream(Path() + "/events.txt") << script;
        const std::string line = "window netscript=events.txt digest=digest.txt " + commandLine;
        const std::string dir = Path();
        const std::string executable = FindGameDirectory() + "/quorvane";
        std::fflush(nullptr);
        mPid = fork();
        if (mPid != 0)
            return;
        std::filesystem::current_path(dir);
        if (extraAsanOptions) {
            const char* now = std::getenv("ASAN_OPTIONS");
            const std::string options =
                std::string(now ? now : "") + (now ? ":" : "") + extraAsanOptions;
            setenv("ASAN_OPTIONS", options.c_str(), 1);
            std::vector<std::string> words = {executable};
            std::istringstream split(line);
            for (std::string word; split >> word;)
                words.push_back(word);
            std::vector<char*> arguments;
            for (std::string& word : words)
                arguments.push_back(word.data());
            arguments.push_back(nullptr);
            execv(executable.c_str(), arguments.data());
            _exit(127);
        }
        platform::SetInstanceLockDirectory(dir.c_str());
        platform::SetMessageBoxSink([](const char*, const char*) {});
        _exit(WinMain(line.c_str()));
    }
    pid_t Pid() const { return mPid; }

    // The digest's lines (empty before the first one is written).
    std::vector<std::string> Digest() const {
        std::ifstream in(Path() + "/digest.txt");
        std::vector<std::string> lines;
        for (std::string line; std::getline(in, line);)
            lines.push_back(line);
        return lines;
    }
    bool DigestHas(const std::string& line) const {
        for (const std::string& found : Digest())
            if (found == line)
                return true;
        return false;
    }
    // The first digest line that starts with `prefix`, without it; empty when none.
    std::string DigestValue(const std::string& prefix) const {
        for (const std::string& found : Digest())
            if (found.rfind(prefix, 0) == 0)
                return found.substr(prefix.size());
        return {};
    }
    std::string Log() const {
        std::ifstream in(Path() + "/QuorvaneTellmar.log");
        return std::string(std::istreambuf_iterator<char>(in), {});
    }
    void Touch(const char* name) const { std::ofstream(Path() + "/" + name) << "go\n"; }

    // Asks the program to end (SIGTERM, as a desktop would) and waits for it; its exit code.
    int Stop() {
        if (mPid <= 0)
            return mExit;
        for (int tries = 0; tries < 200 && !Reap(); ++tries) {
            if (tries == 0 || tries == 100)
                kill(mPid, tries == 0 ? SIGTERM : SIGKILL);
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        return mExit;
    }
    // True once the program has ended by itself.
    bool Reap() {
        if (mPid <= 0)
            return true;
        int status = 0;
        if (waitpid(mPid, &status, WNOHANG) != mPid)
            return false;
        mExit = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
        mPid = -1;
        return true;
    }

private:
    TempDirectory mDir;
    bool mReady = false;
    pid_t mPid = -1;
    int mExit = -1;
};

// Waits, polling, until `done` holds or `seconds` pass.
inline bool WaitFor(std::function<bool()> done, double seconds) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (std::chrono::steady_clock::now() < deadline) {
        if (done())
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    return done();
}

// The host's and the joiners' command lines on one pair of free ports.
struct LoopbackGame {
    uint16_t connect = FreeConnectPort();
    uint16_t announce = FreeAnnouncePortForGame();
    std::string Ports() const {
        return " loopback cport=" + std::to_string(connect) + " aport=" + std::to_string(announce);
    }
    std::string Host(const char* rules) const {
        return std::string("server kav=Vorlanx.kav ") + rules + Ports();
    }
    std::string Join() const { return "addr=127.0.0.1" + Ports(); }
};
