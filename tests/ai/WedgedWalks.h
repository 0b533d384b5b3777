#pragma once
// For the tests of walkers wedged between what stands on the demo's map: the ways they are sent,
// a peaceful world to send them in, and how long a walk takes and stands still.

#include "tests/ai/EconomyWorld.h"
#include "tests/world/WorldTestSupport.h"
#include "units/Creature.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <ostream>

// A way of a table of cases, printed by its name.
struct NamedWay {
    const char* name;
    Vector3 from, to;
};

inline void PrintTo(const NamedWay& way, std::ostream* out) {
    *out << way.name;
}

class WedgedWalkTest : public ::testing::TestWithParam<NamedWay> {
protected:
    void SetUp() override {
        ASSERT_TRUE(mWorld.Load()) << mLog.GetText();
        mWorld.SetPeace(true);
    }

    struct Walked {
        float took = 0.0f;    // seconds, till within two radii of the goal or the time ran out
        float longest = 0.0f; // seconds, the longest it stood
        Vector3 stoodAt;      // where it stood that long
    };

    // Orders the walker to the point and runs the world till it is there, for at most the time.
    Walked Walk(Creature& walker, const Vector3& to, float seconds) {
        constexpr float kStillSlack = 4.0f; // moving less than this counts as standing
        DemoWorld::OrderMove(1, {uint32_t(walker.s.mId)}, to);
        Walked walked;
        walked.stoodAt = walker.s.mPosition;
        float t = 0.0f, since = 0.0f;
        walked.took = mWorld.Run(seconds, [&] {
            t += DemoWorld::kFrameSeconds;
            if (DemoWorld::FlatDistance(walker.s.mPosition, walked.stoodAt) > kStillSlack)
                walked.stoodAt = walker.s.mPosition, since = t;
            walked.longest = std::max(walked.longest, t - since);
            return DemoWorld::FlatDistance(walker.s.mPosition, to) >
                   2.0f * walker.GetCollisionRadius();
        });
        return walked;
    }

    WorldLogCapture mLog;
    EconomyWorld mWorld;
};
