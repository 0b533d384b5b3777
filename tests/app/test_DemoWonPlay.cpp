// The demo won from the default start and the default settings through the player's input
// alone, on the big map (M): a plant built, an engineer and Stalkers made, a rune fetched to the
// hive and cast from its bar, and an army marched on army 2's hive until it falls. The same
// play wins whatever the random seed. The script waits for each thing it makes (units die in
// the fights later), so a run that wins has made them all.

#include "tests/app/DemoInterfaceFixture.h"

#include <string>

namespace {

constexpr int kWonState = 1;
constexpr uint32_t kTwentyFiveMinutesMs = 25 * 60 * 1000;
// The army marches at seven minutes; a hive that falls within a minute of that was no fight.
constexpr long kEightMinutesMs = 8 * 60 * 1000;

// Points of the 640 x 480 screen: the big map shows the whole field at about 13 world units a
// pixel, and the command bar's buttons sit in a row under the view.
std::string WinningPlay() {
    std::string script =
        R"(# The plant: both engineers (Ctrl+E), the build menu (B), its first button, a site
# between the two fountains east of the hive. The clock is stepped from the first frame, so
# the same seed plays the same game.
0 clock 200
0 await time 1
0 key m
0 key ctrl+e
300 key b
300 click 211 362
300 click 382 315
0 await count AnimaPlant 3
)";
    for (int step = 0; step < 10; ++step) // the time key, up to twice the speed
        script += "0 key equals\n";
    script += R"(# The battle rune in the grass before the hive: the rune key (R) and a click on it.
0 key ctrl+e
300 key r
300 click 369 273
# An engineer from the hive (its first button), then Stalkers from the green hall (its second).
0 await anima 0 40
0 click 359 292
300 click 211 362
0 await count AAA 3
# Asked again with the new engineer among them: a walk that ran into a building tries anew.
0 key ctrl+e
300 key r
300 click 369 273
0 await anima 0 60
0 await anima 1 20
0 click 351 281
)";
    for (int stalker = 0; stalker < 30; ++stalker)
        script += "300 click 248 362\n";
    script += R"(0 await count ABA 3
0 key ctrl+e
300 key r
300 click 369 273
# Once the rune is in the hive, its first spell (after the engineer, rune menu and
# upgrade buttons) on the mind lord in the north.
0 await stored 100
0 click 359 292
300 click 322 362
300 click 343 46
# After the first waves every fighter (Ctrl+W) forms group 1 and marches on the enemy hive;
# then, once a minute, the group is told to attack it (A and a click), which takes once the
# hive has been seen.
0 await time 420
0 key ctrl+w
300 key shift+1
300 click 589 292
)";
    for (int minute = 8; minute <= 24; ++minute)
        script += "0 await time " + std::to_string(minute * 60) +
                  "\n0 key 1\n300 key a\n300 click 589 292\n";
    script += R"(0 await state 1
0 quit
)";
    return script;
}

class DemoWonThroughTheInterface : public DemoInterfacePlay,
                                   public testing::WithParamInterface<uint32_t> {};

TEST_P(DemoWonThroughTheInterface, FromTheDefaultStart) {
    mSeed = GetParam();
    ASSERT_TRUE(Play(WinningPlay(), kTwentyFiveMinutesMs))
        << "not won within 25 minutes of game time";
    EXPECT_EQ(Value("state "), kWonState);
    EXPECT_GE(Value("time "), kEightMinutesMs) << "won too easily";
    EXPECT_EQ(Count("unit 36 "), 0) << "army 2's hive is gone";
    EXPECT_EQ(Count("unit 35 1 HiveBld1"), 1) << "army 1's still stands";
    EXPECT_EQ(Count("rune 100 charges 2 store 35"), 1) << "the rune was brought home and cast";
    bool dosed = false;
    for (const std::string& line : mDigest)
        dosed = dosed || (line.rfind("creature 250 level ", 0) == 0 && line.ends_with(" doses 1"));
    EXPECT_TRUE(dosed) << "the mind lord took the spell";
}

INSTANTIATE_TEST_SUITE_P(Seeds, DemoWonThroughTheInterface, testing::Values(1u, 2u, 3u, 4u, 5u));

} // namespace
