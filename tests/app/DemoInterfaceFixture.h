#pragma once
// Plays the demo in the real program from its default start through the player's input alone:
// a scripted run of keys and clicks, never the server or anima set by hand. The run's digest
// is read back and its game time printed.

#include "app/ScriptedRunDigest.h"
#include "app/frontend/ScreenManager.h"
#include "foundation/Random.h"
#include "tests/app/GameRunFixture.h"

#include <chrono>
#include <filesystem>
#include <functional>
#include <iostream>
#include <sstream>

class DemoInterfacePlay : public GameRunFixture {
protected:
    // Runs the demo with the script; false when it did not quit by itself before the game
    // clock passed the limit.
    bool Play(const std::string& script, uint32_t limitMs, const char* options = "") {
        namespace fs = std::filesystem;
        fs::copy(FindGameDirectory() + "/Models", mDir.Path() + "/Models",
                 fs::copy_options::recursive | fs::copy_options::overwrite_existing);
        fs::copy_file(mDir.Path() + "/Scenarios/Vorlanx.kav", mDir.Path() + "/Scenarios/first.kav");
        // A test's seed opens the script, so that the scenario's load and the first frame
        // draw from it.
        std::ofstream(mDir.Path() + "/events.txt")
            << (mSeed ? "0 seed " + std::to_string(mSeed) + "\n" : std::string()) << script;
        const auto started = std::chrono::steady_clock::now();
        const std::string commandLine =
            std::string("window kav=first.kav netscript=events.txt digest=state.txt ") + options;
        const int exitCode = Run(
            commandLine.c_str(),
            [this, limitMs](uint32_t) {
                if (mEachFrame)
                    mEachFrame();
                if (gApplication.mGameTime > limitMs && !mHitLimit) {
                    mHitLimit = true;
                    RequestQuit();
                }
            },
            8000);
        std::ifstream in(mDir.Path() + "/state.txt");
        for (std::string line; std::getline(in, line);)
            mDigest.push_back(line);
        const auto realSeconds = std::chrono::duration_cast<std::chrono::seconds>(
                                     std::chrono::steady_clock::now() - started)
                                     .count();
        std::cout << "game time " << Value("time ") / 1000 << " s, real time " << realSeconds
                  << " s\n";
        const bool ended = exitCode == kExitNormal && !mHitLimit;
        if (!ended) // where the script stood, and the last state of both armies
            for (const std::string& line : LogLines())
                if (line.find("Scripted run:") != std::string::npos)
                    std::cout << line << '\n';
        if (!ended)
            for (const std::string& line : mDigest)
                if (line.rfind("unit ", 0) == 0 && line.find(" 0/0 ") == std::string::npos)
                    std::cout << line << '\n';
        return ended;
    }
    int Count(const std::string& part) const {
        int count = 0;
        for (const std::string& line : mDigest)
            count += line.find(part) != std::string::npos;
        return count;
    }
    long Value(const std::string& prefix) const {
        for (const std::string& line : mDigest)
            if (line.rfind(prefix, 0) == 0)
                return std::stol(line.substr(prefix.size()));
        return -1;
    }

    std::vector<std::string> mDigest;
    std::function<void()> mEachFrame;
    uint32_t mSeed = 0; // 0: the clock's
};

// The lines of a digest that start with the prefix, in order.
inline std::vector<std::string> LinesOf(const std::string& digest, const std::string& prefix) {
    std::vector<std::string> lines;
    std::istringstream in(digest);
    for (std::string line; std::getline(in, line);)
        if (line.rfind(prefix, 0) == 0)
            lines.push_back(line);
    return lines;
}
