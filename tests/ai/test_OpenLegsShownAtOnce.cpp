// A leg through open country is shown open at once, without its points looked at one by one:
// nothing closed lies near it. Over the demo with its buildings, legs anywhere (in the base,
// through its gaps, by the map's obstacles) for walkers of every width: whatever is shown open at
// once is open at every point along it, and the leg check answers as looking at every point does.

#include "terrain/FootprintRoutes.h"
#include "terrain/QuadrantFile.h"
#include "terrain/TerrainEngine.h"
#include "tests/ai/EconomyWorld.h"
#include "world/TerrainGround.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>

namespace {

class OpenLegsShownAtOnceTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(mWorld.Load()); }

    EconomyWorld mWorld; // the demo with its buildings
};

// The leg's points as the leg check looks at them, every `step`, and finer ones between.
template <class Each>
void ForPointsAlong(const Vector3& from, const Vector3& to, float step, const Each& each) {
    const Vector3 leg(to.x - from.x, to.y - from.y, 0.0f);
    const float length = std::sqrt(leg.x * leg.x + leg.y * leg.y);
    for (float along : {step, 0.5f})
        for (int i = 1, steps = std::max(1, int(std::ceil(length / along))); i <= steps; ++i)
            each(from + leg * (float(i) / float(steps)));
}

TEST_F(OpenLegsShownAtOnceTest, WhatIsShownOpenAtOnceIsOpenAtEveryPointAndLegsAnswerAsBefore) {
    const TerrainGround& ground = mWorld.GetGround();
    const QuadrantFile* file = mWorld.GetTerrain().GetLoadedFile();
    ASSERT_NE(file, nullptr);
    std::mt19937 random(71);
    std::uniform_real_distribution<float> unit(0.0f, 1.0f);
    int shownPassable = 0, shownOpen = 0, notShown = 0, closedLegs = 0;
    for (const float radius : {8.0f, 20.0f, 35.0f, 50.0f, 70.0f}) {
        const float step = std::max(6.0f, radius / 8.0f); // the leg check's own step
        const std::size_t clearance = TerrainGround::ClearanceFor(radius);
        const float margin = std::max(0.0f, radius - TerrainGround::kWalkerClearances[clearance]);
        FootprintRoutes routes;
        routes.SetFootprints(ground.GetFootprints(radius));
        for (int i = 0; i < 1500; ++i) {
            // Half in and round the base, half anywhere on the map.
            const Vector3 centre = i % 2 ? Vector3(1100.0f + 1000.0f * unit(random),
                                                   800.0f + 1000.0f * unit(random), 0.0f)
                                         : Vector3(100.0f + 2400.0f * unit(random),
                                                   100.0f + 2400.0f * unit(random), 0.0f);
            const float angle = 6.2831853f * unit(random), length = 5.0f + 200.0f * unit(random);
            const Vector3 from = centre;
            const Vector3 to = centre + Vector3(std::cos(angle), std::sin(angle), 0.0f) * length;
            const Vector2 a(from.x, from.y), b(to.x, to.y);
            const bool passable = file->IsPassableAlong(a, b, radius, true);
            const bool open = routes.IsOpenAlong(*file, a, b, margin);
            int wrong = 0;
            ForPointsAlong(from, to, step, [&](const Vector3& point) {
                const Vector2 at(point.x, point.y);
                wrong += passable && !file->IsPassable(at, radius, true);
                wrong += open && routes.Closes(*file, at, margin);
            });
            ASSERT_EQ(wrong, 0) << "(" << from.x << ", " << from.y << ") to (" << to.x << ", "
                                << to.y << ") radius " << radius;
            shownPassable += passable, shownOpen += open;
            if (!ground.IsOpenFor(from, radius))
                continue; // out of closed ground the leg is looked at as before
            bool everyPointOpen = true;
            const Vector3 leg(to.x - from.x, to.y - from.y, 0.0f);
            const int steps =
                std::max(1, int(std::ceil(std::sqrt(leg.x * leg.x + leg.y * leg.y) / step)));
            for (int s = 1; s <= steps && everyPointOpen; ++s)
                everyPointOpen = ground.IsOpenFor(from + leg * (float(s) / float(steps)), radius);
            ASSERT_EQ(ground.IsLegOpenFor(from, to, radius), everyPointOpen)
                << "(" << from.x << ", " << from.y << ") to (" << to.x << ", " << to.y
                << ") radius " << radius;
            notShown += !(passable && open);
            closedLegs += !everyPointOpen;
        }
    }
    // Both answers come often: the test weighs the quick one where it is given.
    EXPECT_GT(shownPassable, 2000);
    EXPECT_GT(shownOpen, 2000);
    EXPECT_GT(notShown, 500);
    EXPECT_GT(closedLegs, 200);
}

} // namespace
