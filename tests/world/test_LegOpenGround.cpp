/*
 * Checks IsLegOpenFor against a table of legs over flat ground, where closure depends on x alone.
 */
#include "world/WorldGame.h"

#include <gtest/gtest.h>

#include <limits>

namespace {

// Ground closed for every walker in the band 100 <= x <= 200.
class BandGround : public WorldGround {
public:
    float GetFileHeight(float, float) const override { return 0.0f; }
    float GetWaterLevel() const override { return -1e30f; }
    bool IsPointVisible(const Vector3&) const override { return true; }
    // A NaN x fails both comparisons, so it counts as closed; a NaN y goes unnoticed here.
    bool IsOpenFor(const Vector3& point, float) const override {
        return point.x < 100.0f || point.x > 200.0f;
    }
};

struct LegCase {
    const char* name;
    Vector3 from, to;
    bool open;
};

constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();

// The last three refusals can't come from the band alone: a closed start may be left, as 150 to
// 250 shows, {50, NaN} reads as open, and -1e6 to -1e3 stays below 100 throughout.
const LegCase kLegs[] = {
    {"stays on open ground", {0, 0, 0}, {90, 50, 0}, true},
    {"crosses the band", {0, 0, 0}, {300, 0, 0}, false},
    {"ends just inside the band", {0, 0, 0}, {101, 0, 0}, false},
    {"walks out of the band", {150, 0, 0}, {250, 0, 0}, true},
    {"from a point that is no number", {kNaN, 0, 0}, {50, 0, 0}, false},
    {"to a point that is no number", {0, 0, 0}, {50, kNaN, 0}, false},
    {"longer than any map", {-1e6f, 0, 0}, {-1e3f, 0, 0}, false},
};

TEST(LegOpenGroundTest, ALegIsOpenUnlessItGoesFromOpenOntoClosedGround) {
    const BandGround ground;
    for (const LegCase& leg : kLegs)
        EXPECT_EQ(ground.IsLegOpenFor(leg.from, leg.to, 20.0f), leg.open) << leg.name;
}

} // namespace
