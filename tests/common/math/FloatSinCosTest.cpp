// The sine and cosine rounded to float by the short series: the bits of the library's, rounded
// to float, at every angle, the heading's half turns above all; the library answers where the
// series cannot be sure.

#include "common/math/FloatSinCos.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <initializer_list>
#include <limits>
#include <numbers>
#include <vector>

namespace {

std::uint32_t Bits(float value) {
    return std::bit_cast<std::uint32_t>(value);
}

void ExpectLibraryBits(double angle) {
    float sine = 0.0f, cosine = 0.0f;
    FloatSinCos(angle, sine, cosine);
    const float librarySine = float(std::sin(angle)), libraryCosine = float(std::cos(angle));
    if (std::isnan(librarySine)) {
        EXPECT_TRUE(std::isnan(sine) && std::isnan(cosine)) << angle;
        return;
    }
    EXPECT_EQ(Bits(sine), Bits(librarySine)) << std::hexfloat << angle;
    EXPECT_EQ(Bits(cosine), Bits(libraryCosine)) << std::hexfloat << angle;
}

// Each value with the doubles and floats either side of it.
std::vector<double> WithNeighbours(std::initializer_list<double> values) {
    std::vector<double> all;
    for (const double value : values) {
        const float f = float(value);
        for (const double v :
             {value, std::nextafter(value, -1e9), std::nextafter(value, 1e9), double(f),
              double(std::nextafter(f, -1e9f)), double(std::nextafter(f, 1e9f))})
            all.push_back(v);
    }
    return all;
}

TEST(FloatSinCos, GivesTheLibrarysBitsAtTheEdges) {
    constexpr double pi = std::numbers::pi;
    const std::vector<double> cases = WithNeighbours(
        {0.0, -0.0, 1e-300, 0x1p-30, float_sin_cos::kLeast, 0.001, 0.5, pi / 4.0, pi / 2.0,
         3.0 * pi / 4.0, pi, double(float(2.0 * pi)) / 2.0, 3.5, float_sin_cos::kMost, 4.0,
         5.0 * pi / 4.0, 2.0 * pi, -0.5, -pi / 2.0, -pi, 100.0, 1e10, 1e300,
         // where the nearest quarter turn is worked out: the series change at these
         0.78539816339744828, 2.3561944901923448, 3.9269908169872414,
         // the reduction near a quarter turn
         pi / 2.0 + 0x1p-31, pi / 2.0 - 0x1p-29, pi + 0x1p-31, pi - 0x1p-29});
    for (const double angle : cases)
        ExpectLibraryBits(angle);
    for (const double angle :
         {std::numeric_limits<double>::infinity(), -std::numeric_limits<double>::infinity(),
          std::numeric_limits<double>::quiet_NaN()})
        ExpectLibraryBits(angle);
}

// A heading's turn asks at half the heading, a float from 0 to a whole turn: a million of them
// from the series' least angle on, evenly by their bits.
TEST(FloatSinCos, GivesTheLibrarysBitsAtHeadingsRoundTheTurn) {
    const std::uint32_t first = Bits(float(float_sin_cos::kLeast));
    const std::uint32_t last = Bits(float(2.0 * std::numbers::pi) * 1.01f);
    int inRange = 0, inDoubt = 0;
    for (std::uint32_t bits = first; bits <= last; bits += 113) {
        const float heading = std::bit_cast<float>(bits);
        for (const double angle : {double(heading) / 2.0, double(heading)}) {
            float sine = 0.0f, cosine = 0.0f;
            const bool bySeries = float_sin_cos::TrySeries(angle, sine, cosine);
            if (angle < float_sin_cos::kLeast || angle > float_sin_cos::kMost) {
                ASSERT_FALSE(bySeries) << std::hexfloat << angle;
                continue;
            }
            ++inRange;
            if (!bySeries) {
                ++inDoubt;
                continue;
            }
            ASSERT_EQ(Bits(sine), Bits(float(std::sin(angle)))) << std::hexfloat << angle;
            ASSERT_EQ(Bits(cosine), Bits(float(std::cos(angle)))) << std::hexfloat << angle;
        }
    }
    // Near a float midpoint the library answers: rarely.
    EXPECT_LT(inDoubt, inRange / 1000);
}

TEST(FloatSinCos, TheSeriesLeavesARoundingInDoubtToTheLibrary) {
    // A double whose bits below float precision lie at the midpoint, and some places off it.
    const std::uint64_t base = std::bit_cast<std::uint64_t>(0.75) & ~float_sin_cos::kBelowFloat;
    struct Case {
        std::int64_t offMidpoint;
        bool sure;
    };
    const Case cases[] = {{0, false},
                          {1, false},
                          {-1, false},
                          {std::int64_t(float_sin_cos::kDoubt), false},
                          {-std::int64_t(float_sin_cos::kDoubt), false},
                          {std::int64_t(float_sin_cos::kDoubt) + 1, true},
                          {-std::int64_t(float_sin_cos::kDoubt) - 1, true},
                          {std::int64_t(float_sin_cos::kMidpoint) - 1, true},
                          {-std::int64_t(float_sin_cos::kMidpoint), true}};
    for (const Case& c : cases) {
        const double value = std::bit_cast<double>(
            base + std::uint64_t(std::int64_t(float_sin_cos::kMidpoint) + c.offMidpoint));
        EXPECT_EQ(float_sin_cos::RoundsSurely(value), c.sure) << c.offMidpoint;
        EXPECT_EQ(float_sin_cos::RoundsSurely(-value), c.sure) << c.offMidpoint;
    }
}

} // namespace
