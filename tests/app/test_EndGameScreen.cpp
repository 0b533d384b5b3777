/*
 * Checks how scores count up after a game, first on bare reveal rows and then through the whole
 * screen. The helpers build made-up army records, from which the screen makes its rows; Tick or
 * Step uncovers one icon at a time, and the row's value climbs with it to its final value. A click
 * during the count finishes it at once, so tests that need final values, or need the next click to
 * act, click once beforehand. Time, keys and click points are passed in as plain numbers.
 */
#include "app/frontend/EndGameScreen.h"
#include "app/frontend/EndGameScreenLayout.h"
#include "app/frontend/EndGameScreenReveal.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// Only template 0 carries the flag bit, so the count that Creatures stores in classCounts[0] is
// the one that scores.
ClassTemplateInfo CreatureAtZero(int32_t index) {
    return {index == 0 ? 0x1000u : 0u, nullptr};
}

// Icon count and final value are set apart, so a test can pair a value with no icons or with far
// too many.
RevealRow Row(int64_t icons, int64_t finalValue) {
    RevealRow row;
    row.AddIcons(nullptr, icons);
    row.finalValue = finalValue;
    return row;
}

// Army numbers start at 1 and fill slot army - 1; no army is allied to army 1 unless a test
// replaces that function.
EndGameSources Sources(std::vector<std::pair<int32_t, ArmyStatistics>> armies) {
    EndGameSources sources;
    for (auto& [army, record] : armies) {
        sources.armies[army - 1].present = true;
        sources.armies[army - 1].name = "Player";
        sources.armies[army - 1].record = record;
    }
    sources.templates = CreatureAtZero;
    sources.alliedToArmy1 = [](int32_t) { return false; };
    return sources;
}

ArmyStatistics Creatures(int16_t count) {
    ArmyStatistics r;
    r.classCounts[0] = count;
    return r;
}

ArmyStatistics Kills(int32_t kills) {
    ArmyStatistics r;
    r.kills = kills;
    return r;
}

} // namespace

TEST(EndGameReveal, OneIconEveryMoreThan200Ms) {
    EndGameReveal reveal;
    reveal.Start({Row(2, 2000), Row(1, 1000)});
    EXPECT_FALSE(reveal.Tick(1000)); // only records the time
    EXPECT_FALSE(reveal.Tick(1200)); // exactly 200: not yet
    const auto first = reveal.Tick(1201);
    ASSERT_TRUE(first);
    EXPECT_EQ(first->row, 0);
    EXPECT_EQ(first->index, 0);
    EXPECT_EQ(reveal.GetValue(0), 1000);
    EXPECT_FALSE(reveal.Tick(1300));
    // The refused tick at 1300 did not restart the wait: 1402 is 201 after the icon at 1201.
    EXPECT_TRUE(reveal.Tick(1402));
    EXPECT_EQ(reveal.GetValue(0), 2000);
    const auto third = reveal.Tick(1603);
    ASSERT_TRUE(third);
    EXPECT_EQ(third->row, 1);
    EXPECT_TRUE(reveal.IsComplete());
    EXPECT_EQ(reveal.GetValueSum(), 3000);
    // Pacing survives the wrap of the tick counter.
    reveal.Start({Row(1, 1000)});
    reveal.Tick(0xFFFFFF00u);
    // Unsigned subtraction gives 0x10 - 0xFFFFFF00 = 0x110, or 272, which is over 200.
    EXPECT_TRUE(reveal.Tick(0x10u));
}

TEST(EndGameReveal, SmallScoreWithoutIconsStillShowsItsValue) {
    // A network army with total 5 gets no score icon (one per 10) but shows 5000.
    EndGameReveal reveal;
    reveal.Start({Row(0, 5000), Row(1, 15000)});
    // Row 0 has no icon to uncover, so this one step passes over it, setting its value, and lands
    // on row 1.
    const auto icon = reveal.Step();
    ASSERT_TRUE(icon);
    EXPECT_EQ(icon->row, 1);
    EXPECT_EQ(reveal.GetValue(0), 5000);
    EXPECT_EQ(reveal.GetValue(1), 15000);
    EXPECT_TRUE(reveal.IsComplete());
}

TEST(EndGameReveal, LongRowsAreCappedAndStillReachTheirValue) {
    EndGameReveal reveal;
    // The final value needs more than 32 bits, and with the icons capped one icon no longer stands
    // for 1000.
    reveal.Start({Row(2'000'000'000, 2'000'000'000'000)});
    int32_t steps = 0;
    while (reveal.Step())
        ++steps;
    EXPECT_EQ(steps, EndGameReveal::kMaxIconsPerRow);
    EXPECT_EQ(reveal.GetValue(0), 2'000'000'000'000);
}

TEST(EndGameReveal, IconsSqueezeToFitLongRows) {
    EXPECT_EQ(RevealIconX(26, 588, 3, 5, 20), 26 + 3 * 22);
    // 100 icons of 20: (588 - 20) / 99 = 5 apart.
    EXPECT_EQ(RevealIconX(26, 588, 99, 100, 20), 26 + 99 * 5);
    // The spacing would come to (10 - 20) / 5 = -2, so it is held at 0.
    EXPECT_EQ(RevealIconX(26, 10, 5, 6, 20), 26); // wider than the row: stacked, not reversed
}

TEST(EndGameScreen, CampaignOfTwelveCreaturesEndsWithRank1) {
    EndGameScreen screen(true, true, Sources({{1, Creatures(12)}}), 640, 480);
    EXPECT_STREQ(screen.GetRankTitleKey(), "EndGameRank0");
    uint32_t now = 0;
    // The first tick only records the time; each later one, 201 after the last, uncovers one
    // creature worth 1000.
    screen.Tick(now);
    for (int i = 0; i < 9; ++i)
        screen.Tick(now += 201);
    EXPECT_EQ(screen.GetDisplayedValue(0), 9000); // the title follows the count
    EXPECT_STREQ(screen.GetRankTitleKey(), "EndGameRank0");
    for (int i = 0; i < 3; ++i)
        screen.Tick(now += 201);
    EXPECT_EQ(screen.GetDisplayedValue(0), 12000);
    EXPECT_TRUE(screen.GetReveal().IsComplete());
    EXPECT_STREQ(screen.GetRankTitleKey(), "EndGameRank1");
}

TEST(EndGameScreen, CampaignSumsArmiesAlliedToArmy1) {
    EndGameSources sources = Sources({{1, Kills(3)}, {2, Kills(4)}, {3, Kills(100)}});
    sources.alliedToArmy1 = [](int32_t army) { return army == 2; };
    EndGameScreen screen(false, true, sources, 640, 480);
    // Armies 1 and 2 give 3 + 4 = 7; the 100 kills of army 3, which is not allied, stay out.
    EXPECT_EQ(screen.GetScores(1).kills, 7);
}

TEST(EndGameScreen, CampaignWithoutArmy1StartsFinished) {
    EndGameScreen screen(true, true, Sources({{2, Kills(4)}}), 640, 480);
    EXPECT_TRUE(screen.GetReveal().IsComplete());
}

TEST(EndGameScreen, ClickDuringRevealCompletesItAndStays) {
    std::vector<EndGameScreen::Sound> sounds;
    EndGameScreen screen(true, true, Sources({{1, Kills(5)}}), 640, 480,
                         [&](EndGameScreen::Sound s) { sounds.push_back(s); });
    const int32_t menuY = 430, menuX = 10;
    // The point lies on the menu button, yet this click is spent on finishing the count; only a
    // repeat of it leaves for the menu.
    EXPECT_EQ(screen.Click(menuX, menuY), EndGameScreen::Action::None);
    EXPECT_TRUE(screen.GetReveal().IsComplete());
    EXPECT_EQ(screen.GetDisplayedValue(2), 5000);
    EXPECT_EQ(sounds, std::vector{EndGameScreen::Sound::MenuChange});
    EXPECT_EQ(screen.Click(menuX, menuY), EndGameScreen::Action::Menu);
    EXPECT_EQ(screen.Click(630, menuY), EndGameScreen::Action::Replay);
    EXPECT_EQ(screen.Click(320, menuY), EndGameScreen::Action::None);
    EXPECT_EQ(screen.Key(28), EndGameScreen::Action::Replay);
    EXPECT_EQ(screen.Key(1), EndGameScreen::Action::Menu);
}

TEST(EndGameScreen, NetworkTab0ShowsEveryArmysTotalAndRank) {
    // Army 1 (local) total 10; army 3 total 4, too small for a score icon.
    EndGameScreen screen(true, false, Sources({{1, Kills(10)}, {3, Kills(4)}}), 640, 480);
    EXPECT_STREQ(screen.GetRankTitleKey(), "EndGameRank1"); // the final score, at once
    screen.Click(0, 0);
    EXPECT_EQ(screen.GetDisplayedValue(0), 10000);
    EXPECT_EQ(screen.GetDisplayedValue(2), 4000); // army 3 keeps its own row
    // The key that replays a campaign returns to the menu in a network game.
    EXPECT_EQ(screen.Key(28), EndGameScreen::Action::Menu);
}

TEST(EndGameScreen, TabsWrapAndARevisitedTabShowsAtOnce) {
    std::vector<EndGameScreen::Sound> sounds;
    EndGameScreen screen(true, false, Sources({{1, Kills(3)}}), 640, 480,
                         [&](EndGameScreen::Sound s) { sounds.push_back(s); });
    screen.Key(203);
    EXPECT_EQ(screen.GetTab(), 5);
    EXPECT_EQ(screen.GetRankTitleKey(), nullptr);
    screen.Key(205);
    EXPECT_EQ(screen.GetTab(), 0);
    EXPECT_TRUE(screen.GetReveal().IsComplete()); // tab 0 was shown before
    EXPECT_EQ(screen.GetDisplayedValue(0), 3000);
    screen.Key(205);
    EXPECT_FALSE(screen.GetReveal().IsComplete()); // tab 1 is new: counts up
    // The kills tab by its header, then the previous-tab arrow.
    screen.Click(0, 0);
    const EndGameLayout layout(640, 480);
    EXPECT_EQ(layout.TabHeaderAt(350, 60), 3);
    // The click at (0, 0) above ended tab 1's count; without it this click would be spent on that
    // instead of changing the tab.
    screen.Click(350, 60);
    EXPECT_EQ(screen.GetTab(), 3);
    screen.Click(0, 0);
    EXPECT_EQ(screen.GetDisplayedValue(0), 3000);
    screen.Click(20, 30);
    EXPECT_EQ(screen.GetTab(), 2);
}
