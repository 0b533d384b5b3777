// The demo played in the real program from the default start and the default settings, through
// the player's input alone: scripted keys and clicks, never the server or anima set by hand.

#include "tests/app/DemoInterfaceFixture.h"

namespace {

// On the big map (M) a click on the hive selects it and its bar's first button makes an
// engineer; a click on the green hall selects it and its bar offers the Stalker, which it makes
// once the plants have gathered the green and blue anima it costs.
TEST_F(DemoInterfacePlay, TheHiveAndTheHallProduceFromTheDefaultStart) {
    ASSERT_TRUE(Play("0 await time 1\n"
                     "0 key m\n"
                     "0 clock 100\n"
                     "0 await anima 0 40\n"
                     "0 click 359 293\n"
                     "300 click 211 362\n"
                     "0 await count AAA 3\n"
                     "0 await anima 0 60\n"
                     "0 await anima 1 20\n"
                     "0 click 351 281\n"
                     "300 click 248 362\n"
                     "0 await count ABA 3\n"
                     "0 quit\n",
                     180000))
        << "the hive or the hall made nothing in three minutes of game time";
    EXPECT_EQ(Count(" 1 AAA health"), 3);
    EXPECT_EQ(Count(" 1 ABA health"), 3);
}

} // namespace
