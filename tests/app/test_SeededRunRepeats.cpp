// A script that opens with a seed and a stepped clock plays the same game each time, however
// long its frames take in real time: two programs, each started afresh (so each seeds its
// generator from its own wall clock first) and run side by side, end in the same world. The
// scenario's first tick throws its debris with the script's seed, and the camera, flown ahead
// on a held key, moves by the frames' steps.

#include "tests/app/NetworkPrograms.h"

namespace {

constexpr const char* kScript = "0 seed 4711\n"
                                "0 clock 200\n"
                                "0 await time 1\n"
                                "0 press up\n"
                                "1600 release up\n"
                                "0 await time 12\n"
                                "0 quit\n";

TEST(SeededSteppedRun, TwoRunsOfOneScriptEndInTheSameWorld) {
    GameProgram first("Ana"), second("Ana");
    if (!first.IsReady() || !second.IsReady())
        GTEST_SKIP() << "the runtime folder has not been built";
    // The game's own executable each time: a fork would share this process's generator.
    first.Start("kav=Vorlanx.kav", kScript, "detect_leaks=0");
    second.Start("kav=Vorlanx.kav", kScript, "detect_leaks=0");
    ASSERT_TRUE(WaitFor([&] { return first.Reap() && second.Reap(); }, 120))
        << "a run did not quit by itself";

    const std::vector<std::string> a = first.Digest(), b = second.Digest();
    ASSERT_FALSE(a.empty());
    ASSERT_EQ(first.DigestValue("state "), "0") << "the game was still on";
    EXPECT_GE(std::stoi(first.DigestValue("time ")), 12000);
    const std::string camera = first.DigestValue("camera ");
    EXPECT_NE(camera, "") << "the digest shows the camera";
    size_t objects = 0;
    for (const std::string& line : a)
        objects += line.rfind("object -", 0) == 0; // the debris and the other local objects
    EXPECT_GT(objects, 0u);
    ASSERT_EQ(a.size(), b.size());
    for (size_t i = 0; i < a.size(); ++i)
        EXPECT_EQ(a[i], b[i]) << "line " << i;
}

} // namespace
