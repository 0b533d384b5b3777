// The demo's cycling fountain in the real program at twice the normal speed: it erupts, stays
// active, collapses and lies dormant, and erupts again, the eruption and the collapse lasting
// as long as the basin's motions; a game saved in the middle of a dormant spell and loaded again
// takes the spell up with the time it had left, and the fountain erupts when that time has run
// out.

#include "tests/app/SteppedClockWalk.h"
#include "world/Fountain.h"
#include "world/ObjectDatabase.h"

#include <iterator>
#include <string>
#include <vector>

namespace {

using SM = ScreenManager;
using namespace walk;

constexpr float kTimeScale = 2.0f; // so a frame is 0.2 s of game time
constexpr int32_t kFountainId = 108;
// The fountain's spells as the scenario gives them; its timer runs down twice per tick.
constexpr float kActiveTime = 24.0f, kDormantTime = 16.0f;
constexpr float kFrameTime = 0.2f;

const Fountain* DemoFountain() {
    return gApplication.mObjects
               ? dynamic_cast<const Fountain*>(gApplication.mObjects->Find(kFountainId))
               : nullptr;
}

// The spells the fountain was seen in, each with the game time it was first seen.
struct Spell {
    uint32_t state;
    float clock;
};

class DemoFountainWalk : public SteppedClockWalkFixture {
protected:
    // Notes the fountain's spell when it changed since the last look.
    void Watch() {
        const Fountain* fountain = DemoFountain();
        if (fountain && (mSeen.empty() || mSeen.back().state != fountain->mState))
            mSeen.push_back({fountain->mState, ScriptClock()});
    }
    // The fountain's own log lines since the campaign's game began, in order: "erupting",
    // "active" and so on. The game behind the menu has its own copy of the fountain.
    std::vector<std::string> LoggedSpells() const {
        const std::string prefix = "Fountain " + std::to_string(kFountainId) + ": ";
        std::vector<std::string> spells;
        bool campaign = false;
        for (const std::string& line : LogLines()) {
            campaign = campaign || line.find("Mission01") != std::string::npos;
            if (campaign && line.rfind(prefix, 0) == 0)
                spells.push_back(line.substr(prefix.size()));
        }
        return spells;
    }

    std::vector<Spell> mSeen;
};

TEST_F(DemoFountainWalk, TheFountainCyclesAndASavedGameTakesItsSpellUpWithTheTimeLeft) {
    uint32_t savedState = 0;
    float savedTimer = -1.0f, savedClock = -1.0f, eruptedAgain = -1.0f;
    const std::vector<Step> steps = {
        {"main_menu", [] {}, SM::kMainMenu},
        {"campaign", [] { Press(kEnter); }, SM::kCampaign},
        {"loading", [] { Press(kEnter); }, SM::kLoading},
        {"game", [] { Press(kEnter); }, SM::kLoadedGame, true,
         [&](const Screenshot&) {
             const Fountain* fountain = DemoFountain();
             ASSERT_NE(fountain, nullptr);
             EXPECT_EQ(fountain->mFountainFlags, Fountain::kCycling);
             EXPECT_TRUE(fountain->mState == Fountain::Erupting ||
                         fountain->mState == Fountain::Active)
                 << "erupting as it came, or done";
         }},
        // A whole cycle, then into the next dormant spell, well before its end.
        {"cycle", [] { StartSteppedClock(kTimeScale); }, SM::kLoadedGame, false,
         [&](const Screenshot&) {
             // Every spell as the frames saw them, from the first active one on: the eruption
             // and the collapse last as long as the basin's motions, at the fountain's double
             // pace.
             const Fountain* fountain = DemoFountain();
             ASSERT_NE(fountain, nullptr);
             const float erupt = float(fountain->GetAnimationLastFrame(10)) / 35.0f;
             const float collapse = float(fountain->GetAnimationLastFrame(8)) / 35.0f;
             ASSERT_GT(erupt, 1.0f);
             ASSERT_GT(collapse, 1.0f);
             std::vector<Spell> spells;
             for (const Spell& spell : mSeen)
                 if (!spells.empty() || spell.state == Fountain::Active)
                     spells.push_back(spell);
             const struct {
                 uint32_t state;
                 float lasts; // until the next spell
             } expected[] = {{Fountain::Active, -1.0f},
                             {Fountain::Collapsing, collapse / 2.0f},
                             {Fountain::Dormant, kDormantTime / 2.0f},
                             {Fountain::Erupting, erupt / 2.0f},
                             {Fountain::Active, kActiveTime / 2.0f},
                             {Fountain::Collapsing, collapse / 2.0f},
                             {Fountain::Dormant, -1.0f}};
             ASSERT_EQ(spells.size(), std::size(expected));
             for (size_t i = 0; i < spells.size(); ++i) {
                 EXPECT_EQ(spells[i].state, expected[i].state) << i;
                 if (expected[i].lasts > 0.0f) {
                     EXPECT_NEAR(spells[i + 1].clock - spells[i].clock, expected[i].lasts,
                                 3 * kFrameTime)
                         << i;
                 }
             }
         },
         0, false,
         [&] {
             Watch();
             const Fountain* fountain = DemoFountain();
             int dormantSpells = 0;
             for (const Spell& spell : mSeen)
                 dormantSpells += spell.state == Fountain::Dormant;
             return fountain && dormantSpells == 2 && fountain->mState == Fountain::Dormant &&
                    fountain->mTimer < kDormantTime - 4.0f && fountain->mTimer > 6.0f;
         }},
        {"in_game_menu", [] { Press(kEscape); }, SM::kInGameMenu},
        {"save_page", [] { Down(2), Press(kEnter); }, SM::kSaveGame},
        {"save_name", [] { Down(1), Press(kEnter), Type("\x11\x1e\x26\x25"); }, SM::kSaveGame},
        {"saved_back_in_game",
         [&] {
             const Fountain* fountain = DemoFountain();
             savedState = fountain ? fountain->mState : 99;
             savedTimer = fountain ? fountain->mTimer : -1.0f;
             savedClock = ScriptClock();
             Press(kEnter);
         },
         SM::kLoadedGame},
        {"in_game_menu_again", [] { Press(kEscape); }, SM::kInGameMenu},
        {"load_page", [] { Down(3), Press(kEnter); }, SM::kLoadGame},
        {"loading_save", [] { Down(1), Press(kEnter); }, SM::kLoading},
        {"loaded_game", [] { Press(kEnter); }, SM::kLoadedGame, true,
         [&](const Screenshot&) {
             const Fountain* fountain = DemoFountain();
             ASSERT_NE(fountain, nullptr);
             EXPECT_EQ(fountain->mState, savedState) << "the same spell";
             // A few frames have run since the load, each taking twice its time off the timer.
             const float since = ScriptClock() - savedClock;
             EXPECT_GE(since, 0.0f);
             EXPECT_LT(since, 5.0f);
             EXPECT_NEAR(fountain->mTimer, savedTimer - 2.0f * since, 2 * kFrameTime);
             mSeen = {{fountain->mState, ScriptClock()}};
         }},
        {"erupted_again", [] {}, SM::kLoadedGame, false,
         [&](const Screenshot&) {
             EXPECT_NEAR(eruptedAgain, savedClock + savedTimer / 2.0f, 2 * kFrameTime)
                 << "the dormant spell ended when the time it had left ran out";
         },
         0, false,
         [&] {
             Watch();
             const Fountain* fountain = DemoFountain();
             if (!fountain || fountain->mState == Fountain::Dormant)
                 return false;
             eruptedAgain = ScriptClock();
             return true;
         }},
    };
    const WalkResult result = Walk(steps, "fountain_", "window", 4000);
    ASSERT_TRUE(result.failure.empty()) << result.failure;
    EXPECT_EQ(result.screensSeen, ExpectedScreens(steps));
    EXPECT_FALSE(mHitLimit);
    EXPECT_EQ(savedState, uint32_t(Fountain::Dormant));

    // The log tells every spell: the first eruption, a whole cycle, the next dormant spell, and
    // after the load (which takes the spell up without a line) the eruption that ends it.
    const std::vector<std::string> cycle = {"erupting",   "active",   "collapsing",
                                            "dormant",    "erupting", "active",
                                            "collapsing", "dormant",  "erupting"};
    std::vector<std::string> logged = LoggedSpells();
    ASSERT_GE(logged.size(), cycle.size());
    logged.resize(cycle.size());
    EXPECT_EQ(logged, cycle);
}

} // namespace
