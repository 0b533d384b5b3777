// A four-army network game on the network map in the real program, as four processes on
// loopback: the host opens "Four Springs" under the hive rule, three clients join it by address,
// every machine plays on the map's own ground, and the three clients leave the game one after
// the other through their game menus. The hive rule then leaves the host the last army
// standing: it wins, and says so. Every step waits for what the processes report in their
// digests (app/ScriptedRun.h).

#include "platform/Ticks.h"
#include "tools/netplay/NetplayGameRun.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

using namespace netplay;

namespace {

constexpr uint32_t kDeadlineMs = 200000; // only ends a run that went wrong

// The host starts once all three clients are in, and quits once told to.
const char* const kHostScript = "0 await screen 22\n"
                                "0 await players 4\n"
                                "500 key enter\n"
                                "0 await screen 23\n"
                                "0 await file leave\n"
                                "0 quit\n";

// A client plays until told to go, then leaves through its game menu: Escape, "Leave game",
// "Yes"; it quits once back on the main menu and told to.
const char* const kClientScript = "0 await screen 23\n"
                                  "0 await file go\n"
                                  "0 key escape\n"
                                  "0 await screen 16\n"
                                  "300 key enter\n"
                                  "0 await screen 40\n"
                                  "300 key enter\n"
                                  "0 await screen 3\n"
                                  "0 await file leave\n"
                                  "0 quit\n";

// The runtime folder beside the test program, with the program built into it.
fs::path GameFolder() {
    std::error_code error;
    const fs::path program = fs::read_symlink("/proc/self/exe", error);
    for (fs::path dir = program.parent_path(); !dir.empty() && dir != dir.parent_path();
         dir = dir.parent_path())
        if (fs::exists(dir / "game" / "quorvane", error))
            return dir / "game";
    return {};
}

// A copy of the runtime folder with the events the process plays.
bool Prepare(const fs::path& game, const fs::path& folder, const char* script) {
    std::error_code error;
    fs::remove_all(folder, error);
    fs::create_directories(folder.parent_path(), error);
    fs::copy(game, folder, fs::copy_options::recursive, error);
    std::ofstream(folder / "events.txt") << script;
    return !error;
}

bool Passes(const fs::path& folder, const char* key, const std::string& value) {
    return AwaitDigest(
        folder, [&](const std::string& text) { return ValueOf(text, key) == value; }, kDeadlineMs);
}

} // namespace

TEST(NetworkMap, NetworkMapPlayedByFourArmiesToTheHostsVictory) {
    const fs::path game = GameFolder();
    if (game.empty() || !fs::exists(game / "Scenarios" / "Four_Springs.kav"))
        GTEST_SKIP() << "the program and its runtime folder are not built";
    const fs::path work = fs::temp_directory_path() / ("networkmap_" + std::to_string(getpid()));
    const std::vector<std::string> names = {"host", "alpha", "beta", "gamma"};
    std::vector<fs::path> folders;
    for (const std::string& name : names) {
        folders.push_back(work / name);
        ASSERT_TRUE(Prepare(game, folders.back(), name == "host" ? kHostScript : kClientScript))
            << name;
    }
    const std::string common = " loopback cport=" + std::to_string(FreeLoopbackPort(false)) +
                               " aport=" + std::to_string(FreeLoopbackPort(true)) +
                               " netscript=events.txt digest=" + kDigestFile;
    const std::string binary = (game / "quorvane").string();
    setenv("SDL_VIDEODRIVER", "offscreen", 1);
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    Checks check;
    std::vector<Process> processes;
    processes.push_back(Spawn(binary.c_str(), "host",
                              Words("window server kav=Four_Springs.kav narmies=4 vc=0" + common),
                              folders[0].string()));
    ASSERT_TRUE(AwaitScreen(folders[0], "22", kDeadlineMs)) << "the host opens its lobby";
    for (size_t i = 1; i < folders.size(); ++i)
        processes.push_back(Spawn(binary.c_str(), names[i], Words("window addr=127.0.0.1" + common),
                                  folders[i].string()));

    for (size_t i = 0; i < folders.size(); ++i)
        EXPECT_TRUE(AwaitScreen(folders[i], "23", kDeadlineMs)) << names[i] << " plays";
    // Each machine plays on the map: every army's hive stands in its corner ("object id army
    // x y"), each corner the first turned about the middle.
    const char* const hives[] = {"object 11 1 1700 1700", "object 31 2 4444 1700",
                                 "object 51 3 4444 4444", "object 71 4 1700 4444"};
    for (size_t i = 0; i < folders.size(); ++i) {
        const std::string digest = Digest(folders[i]);
        for (const char* hive : hives)
            EXPECT_TRUE(Contains(digest, hive)) << names[i] << ": " << hive << "\n" << digest;
        EXPECT_EQ(ValueOf(digest, "state"), "0") << names[i];
    }

    for (size_t i = 1; i < folders.size(); ++i) {
        Release(folders[i], "go");
        EXPECT_TRUE(AwaitScreen(folders[i], "3", kDeadlineMs)) << names[i] << " left";
        if (i + 1 < folders.size()) {
            EXPECT_EQ(ValueOf(Digest(folders[0]), "state"), "0") << "the game goes on";
        }
    }
    EXPECT_TRUE(Passes(folders[0], "screen", "37")) << "the host is the last army standing";
    EXPECT_EQ(ValueOf(Digest(folders[0]), "state"), "1") << "the host won";

    for (const fs::path& folder : folders)
        Release(folder, "leave");
    WaitForAll(processes, kDeadlineMs, check);
    for (size_t i = 0; i < folders.size(); ++i)
        std::printf("--- %s\n%s", names[i].c_str(), Digest(folders[i]).c_str());
    EXPECT_EQ(check.Finish(), 0);
    std::error_code error;
    fs::remove_all(work, error);
}
