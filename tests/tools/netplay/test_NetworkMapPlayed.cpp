// Four-army network games on the network map in the real program, as four processes on
// loopback: the host opens "Four Springs" under the hive rule, three clients join it by address
// and every machine plays on the map's own ground. In one the clients leave the game one after
// the other; in the other the host's player raises an army and razes the other hives, fighting
// the clients' units on the way. Either way the hive rule leaves the host the last army
// standing: it wins, and says so. Every step waits for what the processes report in their
// digests (app/ScriptedRun.h).

#include "platform/Ticks.h"
#include "tests/app/BigMapClicks.h"
#include "tools/netplay/NetplayGameRun.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <functional>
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

// The command bar's buttons under the big map: seven a row, the second row under the first.
std::string BarButton(int index) {
    return std::to_string(211 + 37 * (index % 7)) + " " + std::to_string(362 + 37 * (index / 7));
}

// The host's order of battle: each client's corner in turn, round the map. The army gathers on
// ground before the hive on the side it comes from, so that the units stand idle there and
// fight the corner's defenders as they see them; it strikes at the hive only once the corner's
// striders are dead, since units busy with an order do not turn on whoever hits them.
struct Assault {
    int army;
    int32_t hive;
    float hiveX, hiveY;
    float gatherX, gatherY;
};
constexpr Assault kAssaults[] = {{2, 31, 4444, 1700, 4200, 1750},
                                 {3, 51, 4444, 4444, 4400, 4200},
                                 {4, 71, 1700, 4444, 1950, 4400}};

// The clients' striders, which the host's army has to fight its way through.
constexpr int32_t kDefenders[] = {39, 40, 59, 60, 79, 80};

// Where the host's engineers raise the green hall, by its hive.
const float kHallX = 1950.0f, kHallY = 1400.0f;

// The hall picked on the big map and that many striders ordered from its second button.
std::string OrderStriders(int count) {
    std::string script = "0 click " + OnTheBigMap(kHallX, kHallY) + "\n";
    for (int strider = 0; strider < count; ++strider)
        script += "300 click " + BarButton(1) + "\n";
    return script;
}

// The host's player wins the game as a player would, on the big map from the default start:
// its engineers raise a green hall (Ctrl+E, the build menu's fifth button, a click on the
// site), the hall makes striders from the anima the corner's plants draw, and every warrior
// (Ctrl+W) marches on each client's corner in turn, fights its defenders and razes its hive,
// with more striders ordered for each march. From the start the host's clock is stepped and its
// random numbers start from a set seed, and the clients give no orders: the host's world plays
// the same on any machine.
std::string HostsConquest() {
    const std::string hall = OnTheBigMap(kHallX, kHallY);
    std::string script = "0 await screen 22\n"
                         "0 await players 4\n"
                         "500 key enter\n"
                         "0 await screen 23\n"
                         "0 clock 300\n"
                         "0 seed 51\n"
                         "0 key m\n"
                         "0 key ctrl+e\n"
                         "300 key b\n"
                         "300 click " +
                         BarButton(4) + "\n300 click " + hall +
                         "\n"
                         "0 await count GCritBld 1\n"
                         "0 await for 40\n" +
                         OrderStriders(8) + "0 await count ABA 10\n";
    for (const Assault& assault : kAssaults) {
        const std::string gather = OnTheBigMap(assault.gatherX, assault.gatherY);
        script += OrderStriders(6);
        script += "0 key ctrl+w\n0 click " + gather + "\n0 await for 45\n" +
                  "0 key ctrl+w\n0 click " + gather + "\n0 await for 15\n";
        script += "0 await fewer ABA 1 " + std::to_string(assault.army) + "\n";
        // The strike is ordered again for the stragglers; a hive that fell before the last
        // order leaves it a walk to its ground.
        for (int strike = 0; strike < 3; ++strike)
            script += std::string(strike ? "0 await for 20\n" : "") + "0 key ctrl+w\n0 click " +
                      OnTheBigMap(assault.hiveX, assault.hiveY) + "\n";
        script += "0 await gone " + std::to_string(assault.hive) + "\n";
    }
    // Clicks left over when the last hive fell may have moved the victory scene on: Left goes
    // from the scene to the statistics and does nothing there. The scene takes no input in its
    // first moments, so the key comes a while after the victory, and again in case it came too
    // soon.
    return script + "0 await state 1\n1000 key left\n1000 key left\n0 await screen 33\n" +
           "0 await file leave\n0 quit\n";
}

// A client's player joins and gives no orders: its units defend its corner by themselves.
const char* const kDefendingClientScript = "0 await screen 23\n"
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
bool Prepare(const fs::path& game, const fs::path& folder, const std::string& script) {
    std::error_code error;
    fs::remove_all(folder, error);
    fs::create_directories(folder.parent_path(), error);
    fs::copy(game, folder, fs::copy_options::recursive, error);
    std::ofstream(folder / "events.txt") << script;
    return !error;
}

// The words every machine of one game starts with, on free loopback ports, headless.
std::string CommonArguments() {
    setenv("SDL_VIDEODRIVER", "offscreen", 1);
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    return " loopback cport=" + std::to_string(FreeLoopbackPort(false)) +
           " aport=" + std::to_string(FreeLoopbackPort(true)) +
           " netscript=events.txt digest=" + kDigestFile;
}

// The host of a four-army game on the map under the hive rule.
Process SpawnHost(const std::string& binary, const fs::path& folder, const std::string& common) {
    return Spawn(binary.c_str(), "host",
                 Words("window server kav=Four_Springs.kav narmies=4 vc=0" + common),
                 folder.string());
}

const std::vector<std::string> kNames = {"host", "alpha", "beta", "gamma"};

// Each machine's copy of the runtime folder under work, with its army's script (1 the host's);
// fewer folders when one cannot be made.
std::vector<fs::path> PrepareAll(const fs::path& game, const fs::path& work,
                                 const std::function<std::string(int)>& script) {
    std::vector<fs::path> folders;
    for (const std::string& name : kNames) {
        if (!Prepare(game, work / name, script(int(folders.size()) + 1)))
            break;
        folders.push_back(work / name);
    }
    return folders;
}

// Waits for every program to end and prints their digests; the failures the checks counted.
int FinishAll(std::vector<Process>& processes, const std::vector<fs::path>& folders,
              const fs::path& work, Checks& check) {
    WaitForAll(processes, kDeadlineMs, check);
    for (size_t i = 0; i < folders.size(); ++i)
        std::printf("--- %s\n%s", kNames[i].c_str(), Digest(folders[i]).c_str());
    const int failures = check.Finish();
    std::error_code error;
    fs::remove_all(work, error);
    return failures;
}

bool Passes(const fs::path& folder, const char* key, const std::string& value) {
    return AwaitDigest(
        folder, [&](const std::string& text) { return ValueOf(text, key) == value; }, kDeadlineMs);
}

} // namespace

// Both games start alike: four copies of the runtime folder with each machine's script, and the
// host started and waiting in its lobby; each test then brings its clients in.
class NetworkMap : public testing::Test {
protected:
    void SetUp() override {
        mGame = GameFolder();
        if (mGame.empty() || !fs::exists(mGame / "Scenarios" / "Four_Springs.kav"))
            GTEST_SKIP() << "the program and its runtime folder are not built";
        mWork = fs::temp_directory_path() / ("networkmap_" + std::to_string(getpid()));
        mBinary = (mGame / "quorvane").string();
        mCommon = CommonArguments();
    }

    // False (with the failure said) when a folder cannot be made or the lobby does not open.
    bool StartHost(const std::function<std::string(int)>& script) {
        mFolders = PrepareAll(mGame, mWork, script);
        if (mFolders.size() != kNames.size()) {
            ADD_FAILURE() << "cannot copy the runtime folder under " << mWork;
            return false;
        }
        mProcesses.push_back(SpawnHost(mBinary, mFolders[0], mCommon));
        const bool lobby = AwaitScreen(mFolders[0], "22", kDeadlineMs);
        EXPECT_TRUE(lobby) << "the host opens its lobby";
        return lobby;
    }

    void SpawnClient(size_t i) {
        mProcesses.push_back(Spawn(mBinary.c_str(), kNames[i],
                                   Words("window addr=127.0.0.1" + mCommon), mFolders[i].string()));
    }

    // Tells every machine to leave and checks that each ended cleanly.
    void TearDown() override {
        if (mProcesses.empty())
            return;
        for (const fs::path& folder : mFolders)
            Release(folder, "leave");
        EXPECT_EQ(FinishAll(mProcesses, mFolders, mWork, mCheck), 0);
    }

    fs::path mGame, mWork;
    std::string mBinary, mCommon;
    std::vector<fs::path> mFolders;
    std::vector<Process> mProcesses;
    Checks mCheck;
};

TEST_F(NetworkMap, NetworkMapPlayedByFourArmiesToTheHostsVictory) {
    ASSERT_TRUE(StartHost([](int army) { return army == 1 ? kHostScript : kClientScript; }));
    for (size_t i = 1; i < mFolders.size(); ++i)
        SpawnClient(i);

    for (size_t i = 0; i < mFolders.size(); ++i)
        EXPECT_TRUE(AwaitScreen(mFolders[i], "23", kDeadlineMs)) << kNames[i] << " plays";
    // Each machine plays on the map: every army's hive stands in its corner ("object id army
    // x y"), each corner the first turned about the middle.
    const char* const hives[] = {"object 11 1 1700 1700", "object 31 2 4444 1700",
                                 "object 51 3 4444 4444", "object 71 4 1700 4444"};
    for (size_t i = 0; i < mFolders.size(); ++i) {
        const std::string digest = Digest(mFolders[i]);
        for (const char* hive : hives)
            EXPECT_TRUE(Contains(digest, hive)) << kNames[i] << ": " << hive << "\n" << digest;
        EXPECT_EQ(ValueOf(digest, "state"), "0") << kNames[i];
    }

    for (size_t i = 1; i < mFolders.size(); ++i) {
        Release(mFolders[i], "go");
        EXPECT_TRUE(AwaitScreen(mFolders[i], "3", kDeadlineMs)) << kNames[i] << " left";
        if (i + 1 < mFolders.size()) {
            EXPECT_EQ(ValueOf(Digest(mFolders[0]), "state"), "0") << "the game goes on";
        }
    }
    EXPECT_TRUE(Passes(mFolders[0], "screen", "37")) << "the host is the last army standing";
    EXPECT_EQ(ValueOf(Digest(mFolders[0]), "state"), "1") << "the host won";
}

// The host's army, grown in play, fights through each client's defenders and razes their
// hives: every client sees its defeat, the host its victory.
TEST_F(NetworkMap, NetworkMapPlayedToTheHostsVictoryByTheArmyItRaised) {
    ASSERT_TRUE(
        StartHost([](int army) { return army == 1 ? HostsConquest() : kDefendingClientScript; }));
    // The march takes the corners in turn whichever client plays which army.
    for (size_t i = 1; i < mFolders.size(); ++i)
        SpawnClient(i);
    for (size_t i = 0; i < mFolders.size(); ++i)
        EXPECT_TRUE(AwaitScreen(mFolders[i], "23", kDeadlineMs)) << kNames[i] << " plays";

    for (size_t i = 1; i < mFolders.size(); ++i)
        EXPECT_TRUE(Passes(mFolders[i], "state", "2")) << kNames[i] << " lost";
    EXPECT_TRUE(Passes(mFolders[0], "state", "1")) << "the host won";
    EXPECT_TRUE(Passes(mFolders[0], "screen", "33")) << "the host's statistics after its victory";
    const std::string hostDigest = Digest(mFolders[0]);
    EXPECT_TRUE(Contains(hostDigest, "object 11 ")) << "the host's hive still stands\n"
                                                    << hostDigest;
    EXPECT_TRUE(Contains(hostDigest, " 1 GCritBld health")) << "the hall it raised";
    for (int32_t defender : kDefenders)
        EXPECT_FALSE(Contains(hostDigest, "object " + std::to_string(defender) + " "))
            << "the defender " << defender << " fell in the fight";
}
