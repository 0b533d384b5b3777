// The shots' geometry: the spiral's six directions, the suck ray's rings and the beam's tail.

#include "units/ShotGeometry.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

namespace {

// Checks the plain geometry functions against points worked out by hand, with no world or shot
// behind them.
TEST(ShotGeometryTest, SpiralBallsLeaveSixtyDegreesApartAtFortyFiveDegreesUp) {
    for (int32_t ball = 0; ball < kSpiralBalls; ++ball) {
        const Vector3 d = SpiralBallDirection(ball, Quat());
        EXPECT_NEAR(d.Length(), 1.0f, 1e-5f);
        EXPECT_NEAR(d.z, std::sqrt(0.5f), 1e-5f) << ball;
        const float heading = std::atan2(d.y, d.x);
        const float expected = float(ball) * std::numbers::pi_v<float> / 3.0f;
        // The arc tangent gives headings between minus and plus half a turn, so 300 degrees comes
        // back as -60. The remainder drops whole turns before the comparison.
        EXPECT_NEAR(std::remainder(heading - expected, 2.0f * std::numbers::pi_v<float>), 0.0f,
                    1e-4f)
            << ball;
    }
    // A spiral turned upside down sends its balls downward.
    const Quat over(Vector3(1.0f, 0.0f, 0.0f), std::numbers::pi_v<float>);
    EXPECT_NEAR(SpiralBallDirection(2, over).z, -std::sqrt(0.5f), 1e-5f);
}

// The parameter is 1 - timer + ring / 3 without its whole part. For ring 1 at 0.25 that is 1.0833,
// which leaves 1/12.
TEST(ShotGeometryTest, SuckRingsRunFromTheHitPointToTheMuzzleAThirdApart) {
    struct Row {
        float timer;
        int32_t ring;
        float expected;
    };
    for (const Row& row : {Row{0.0f, 0, 0.0f}, Row{0.25f, 0, 0.75f}, Row{0.25f, 1, 1.0f / 12.0f},
                           Row{0.5f, 2, 1.0f / 6.0f}, Row{1.0f, 0, 0.0f}, Row{0.9f, 1, 0.4333333f}})
        EXPECT_NEAR(SuckRingParameter(row.timer, row.ring), row.expected, 1e-5f)
            << row.timer << " " << row.ring;
}

// The tail lies 100 units behind the head, so 250 gives 150. A head at 60 would put it at -40,
// behind the launch point, which is used instead.
TEST(ShotGeometryTest, ABeamNearItsLaunchPointDrawsFromThere) {
    const Vector3 launch(0.0f, 0.0f, 0.0f);
    const Vector3 forward(1.0f, 0.0f, 0.0f);
    EXPECT_EQ(BeamTail(Vector3(60.0f, 0.0f, 0.0f), forward, launch), launch);
    EXPECT_EQ(BeamTail(Vector3(250.0f, 0.0f, 0.0f), forward, launch), Vector3(150.0f, 0.0f, 0.0f));
}

} // namespace
