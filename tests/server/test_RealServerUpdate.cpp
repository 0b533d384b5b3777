/*
 * Runs whole server frames and checks which steps happen and in what order. The probes here and
 * the fixture's own hooks write into one shared log, so the order of its entries is the order of
 * the frame.
 */
#include "ServerTestSupport.h"

namespace {

// Writes each tick pass it gets into the step log.
class StepProbe : public TestUnit {
public:
    explicit StepProbe(StepLog& log) : mLog(log) {}
    int HandleMessage(int id, intptr_t arg1, intptr_t arg2) override {
        // Logging comes before the base class handles the message, so the entry marks when the
        // pass arrived.
        if (id == MsgTick)
            mLog.push_back(arg2 ? "viewpoint tick" : "tick");
        if (id == kMsgSecondTick)
            mLog.push_back("second pass");
        return TestUnit::HandleMessage(id, arg1, arg2);
    }
    StepLog& mLog;
};

class StepViewpoint : public TestViewpoint {
public:
    explicit StepViewpoint(StepLog& log) : mLog(log) {}
    int HandleMessage(int id, intptr_t arg1, intptr_t arg2) override {
        if (id == MsgTick && arg2)
            mLog.push_back("viewpoint tick");
        return TestViewpoint::HandleMessage(id, arg1, arg2);
    }
    StepLog& mLog;
};

using RealServerUpdateTest = ServerFixture;

TEST_F(RealServerUpdateTest, FrameRunsItsStepsInTheFixedOrder) {
    Add<StepProbe>(2, 1, mLog);
    Add<StepViewpoint>(3, 1, mLog);
    // The player has to be added and set up before the frame, because the viewpoint's own tick
    // depends on player 1 having a viewpoint.
    mServer.AddPlayer(1, -1, "Host");
    mServer.SetUpPlayers(1);
    ASSERT_NE(ViewpointOf(1), nullptr);
    // Drops whatever the setup logged, leaving one frame's steps.
    mLog.clear();
    mServer.Update(0.05f);
    // The viewpoint's own tick (arg2 1) comes first; in the pass to every object it is one
    // object among the others and ignores the tick without arg2.
    const StepLog expected = {"viewpoint tick", "terrain",     "tick",   "map knowledge",
                              "collisions",     "second pass", "script", "rebuild"};
    EXPECT_EQ(mLog, expected);
}

TEST_F(RealServerUpdateTest, VictoryCheckRunsOnlyInANetworkedGameOnTheGameScreen) {
    // The screen flag alone must not trigger the check; the second frame adds the networked flag.
    mEnvironment.mNetworkGameScreen = true;
    mServer.Update(0.05f);
    EXPECT_EQ(std::count(mLog.begin(), mLog.end(), "victory"), 0);
    mEnvironment.mNetworked = true;
    mLog.clear();
    mServer.Update(0.05f);
    // Calling back() on an empty log would be undefined, so this must stop the test first.
    ASSERT_FALSE(mLog.empty());
    EXPECT_EQ(mLog.back(), "victory");
}

TEST_F(RealServerUpdateTest, PausedGameDoesNotAdvance) {
    Add<StepProbe>(2, 1, mLog);
    mEnvironment.mPaused = true;
    mServer.Update(0.05f);
    EXPECT_TRUE(mLog.empty());
}

TEST_F(RealServerUpdateTest, RemovalsHappenInTheFrame) {
    Add(2, 1);
    mServer.SetUpPlayers(1);
    mServer.RemoveObject(0, 2);
    // RemoveObject only requests the removal: the object can still be found until the next Update.
    EXPECT_NE(mObjects.Find(2), nullptr);
    mServer.Update(0.05f);
    EXPECT_EQ(mObjects.Find(2), nullptr);
}

} // namespace
