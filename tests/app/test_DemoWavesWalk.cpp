// The demo's raider waves walked in the real program at twice the normal speed: the first wave
// comes out at the two gates and marches on army 1's hive round the lake; a game saved between
// the waves and loaded again goes on with its raiders and sends the next wave at the same script
// clock.

#include "tests/app/SteppedClockWalk.h"
#include "world/ObjectDatabase.h"

#include <cmath>
#include <map>
#include <vector>

namespace {

using SM = ScreenManager;
using namespace walk;

constexpr float kTimeScale = 2.0f; // so a frame is 0.2 s of game time
// The script's timers: the first wave after 45 s, then one a minute.
constexpr float kFirstWave = 45.0f, kWaveGap = 60.0f;
constexpr int32_t kPlayerHive = 35;
const Vector3 kGates[] = {{4550.0f, 3072.0f, 0.0f}, {3072.0f, 1600.0f, 0.0f}};
const Vector3 kLake(3400.0f, 2500.0f, 0.0f);
constexpr float kLakeRadius = 420.0f;
// How much nearer the hive a raider of the first wave is 15 s after it was sent: most of the way
// a straight walk would take it, with room for going round the runes and the crowds on its way.
constexpr float kMarchedIn15s = 900.0f;

float FlatDistance(const Vector3& a, const Vector3& b) {
    return std::hypot(a.x - b.x, a.y - b.y);
}

Vector3 HivePosition() {
    const GameThing* hive =
        gApplication.mObjects ? gApplication.mObjects->Find(kPlayerHive) : nullptr;
    return hive ? hive->s.mPosition : Vector3(-1.0f, -1.0f, 0.0f);
}

// Army 2's raiders in the world by id, with where they stand.
std::map<int32_t, Vector3> Raiders() {
    std::map<int32_t, Vector3> raiders;
    if (!gApplication.mObjects)
        return raiders;
    for (const GameThing* object : gApplication.mObjects->GetAllObjects())
        if (object->mName == "Raider" && object->s.mPlayerId == 2)
            raiders[object->s.mId] = object->s.mPosition;
    return raiders;
}

// How many of `sent` are not among `earlier`.
int NewcomersIn(const std::map<int32_t, Vector3>& sent, const std::map<int32_t, Vector3>& earlier) {
    int newcomers = 0;
    for (const auto& entry : sent)
        newcomers += earlier.count(entry.first) ? 0 : 1;
    return newcomers;
}

class DemoWavesWalk : public SteppedClockWalkFixture {
protected:
    // The raiders the script has sent: those the scenario did not place.
    std::map<int32_t, Vector3> Sent() const {
        std::map<int32_t, Vector3> sent = Raiders();
        for (const auto& [id, position] : mPlaced)
            sent.erase(id);
        return sent;
    }

    std::map<int32_t, Vector3> mPlaced;
};

TEST_F(DemoWavesWalk, WavesMarchOnTheHiveAndASavedGameSendsTheNextOnTime) {
    std::map<int32_t, Vector3> firstWave, afterLoad, spawnedAt;
    float savedClock = -1.0f, firstWaveClock = -1.0f, secondWaveClock = -1.0f;
    float frameBefore = -1.0f;
    // Remembers where each raider was first seen: the gate it came out at.
    auto watch = [&] {
        for (const auto& [id, position] : Sent())
            spawnedAt.try_emplace(id, position);
        if (firstWaveClock < 0.0f && !spawnedAt.empty())
            firstWaveClock = ScriptClock();
    };
    const std::vector<Step> steps = {
        {"main_menu", [] {}, SM::kMainMenu},
        {"campaign", [] { Press(kEnter); }, SM::kCampaign},
        {"loading", [] { Press(kEnter); }, SM::kLoading},
        {"game", [] { Press(kEnter); }, SM::kLoadedGame, true,
         [&](const Screenshot&) {
             mPlaced = Raiders();
             EXPECT_GE(ScriptClock(), 0.0f) << "the script runs";
             EXPECT_LT(ScriptClock(), kFirstWave);
         }},
        {"first_wave", [] { StartSteppedClock(kTimeScale); }, SM::kLoadedGame, false,
         [&](const Screenshot&) {
             firstWave = Sent();
             ASSERT_EQ(firstWave.size(), 2u) << "one raider at each gate";
             for (const auto& [id, position] : firstWave) {
                 SCOPED_TRACE(id);
                 const Vector3 start = spawnedAt[id];
                 float gateDistance = 1e9f;
                 for (const Vector3& gate : kGates)
                     gateDistance = std::min(gateDistance, FlatDistance(start, gate));
                 EXPECT_LT(gateDistance, 50.0f) << "came out at a gate";
                 EXPECT_LT(FlatDistance(position, HivePosition()),
                           FlatDistance(start, HivePosition()) - kMarchedIn15s)
                     << "marched on the hive";
                 EXPECT_GT(FlatDistance(position, kLake), kLakeRadius) << "round the lake";
             }
         },
         0, false,
         [&] {
             watch();
             return ScriptClock() >= kFirstWave + 15.0f;
         }},
        {"in_game_menu",
         [&] {
             savedClock = ScriptClock();
             Press(kEscape);
         },
         SM::kInGameMenu},
        {"save_page", [] { Down(2), Press(kEnter); }, SM::kSaveGame},
        {"save_name", [] { Down(1), Press(kEnter), Type("\x11\x1e\x26\x25"); }, SM::kSaveGame},
        {"saved_back_in_game", [] { Press(kEnter); }, SM::kLoadedGame},
        {"in_game_menu_again", [] { Press(kEscape); }, SM::kInGameMenu},
        {"load_page", [] { Down(3), Press(kEnter); }, SM::kLoadGame},
        {"loading_save", [] { Down(1), Press(kEnter); }, SM::kLoading},
        {"loaded_game", [] { Press(kEnter); }, SM::kLoadedGame, true,
         [&](const Screenshot&) {
             // A few frames have run since the load.
             EXPECT_GE(ScriptClock(), savedClock);
             EXPECT_LT(ScriptClock(), savedClock + 5.0f);
             afterLoad = Sent();
             EXPECT_EQ(afterLoad.size(), firstWave.size()) << "the first wave came back";
             for (const auto& [id, position] : afterLoad)
                 EXPECT_TRUE(firstWave.count(id)) << id;
         }},
        {"second_wave", [] {}, SM::kLoadedGame, false,
         [&](const Screenshot&) {
             // The wave's timer was started a minute after the first wave came: the second
             // comes in the frame whose script clock passes that time.
             const float due = firstWaveClock + kWaveGap;
             EXPECT_LT(frameBefore, due) << "the timer kept its time through the save";
             EXPECT_GE(secondWaveClock, due - 0.001f);
             const std::map<int32_t, Vector3> sent = Sent();
             EXPECT_EQ(NewcomersIn(sent, firstWave), 3) << "two at the east gate, one more";
             // The hive's defenders may have killed some of the first wave by now; those
             // still standing walk on.
             const Vector3 hive = HivePosition();
             for (const auto& [id, position] : afterLoad) {
                 const auto now = sent.find(id);
                 if (now == sent.end())
                     continue;
                 EXPECT_LE(FlatDistance(now->second, hive), FlatDistance(position, hive) + 1.0f)
                     << id << " walks on or stands at the hive";
             }
         },
         0, false,
         [&] {
             if (NewcomersIn(Sent(), firstWave) == 0) {
                 frameBefore = ScriptClock();
                 return false;
             }
             secondWaveClock = ScriptClock();
             return true;
         }},
    };
    const WalkResult result = Walk(steps, "waves_", "window", 4000);
    ASSERT_TRUE(result.failure.empty()) << result.failure;
    EXPECT_EQ(result.screensSeen, ExpectedScreens(steps));
    EXPECT_FALSE(mHitLimit);
    EXPECT_GE(savedClock, kFirstWave + 15.0f);
    EXPECT_LT(savedClock, kFirstWave + kWaveGap);
    EXPECT_GE(firstWaveClock, kFirstWave);
    EXPECT_LT(firstWaveClock, kFirstWave + 1.0f);
}

} // namespace
