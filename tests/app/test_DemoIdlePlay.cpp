// The demo left alone from the default start: the script's waves take army 1's hive. The
// player's only input is the time-scale key, pressed until the game runs at twice its speed.
// The clock is stepped from the first frame, so that the seed plays the same game every time:
// a first frame timed by the wall clock made the hive fall anywhere from 12 to over 15 minutes.

#include "tests/app/DemoInterfaceFixture.h"

namespace {

constexpr int kLostState = 2;
constexpr uint32_t kFifteenMinutesMs = 15 * 60 * 1000;

TEST_F(DemoInterfacePlay, DemoLostByIdling) {
    mSeed = 1;
    std::string script = "0 clock 200\n0 await time 1\n";
    for (int step = 0; step < 10; ++step)
        script += "0 key equals\n";
    script += "0 await state 2\n0 quit\n";
    ASSERT_TRUE(Play(script, kFifteenMinutesMs)) << "the hive still stood after 15 minutes";
    EXPECT_EQ(Value("state "), kLostState);
    EXPECT_EQ(Count("unit 35 "), 0) << "army 1's hive is gone";
}

} // namespace
