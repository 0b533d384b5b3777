// A frame's four sides in the plane without the products by zero: the bits of the turned
// offsets added to the centre wherever it answers, and no answer where the zeros decide.

#include "common/math/TurnedSides.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <numbers>
#include <random>

namespace {

constexpr float kInf = std::numeric_limits<float>::infinity();
const float kNaN = std::numeric_limits<float>::quiet_NaN();

std::uint32_t Bits(float value) {
    return std::bit_cast<std::uint32_t>(value);
}

// What the feet did before: each offset turned by the rows and added to the centre.
void TurnedOffsets(const RotationRows& rows, const Vector3& centre, float r, Vector2 (&sides)[4]) {
    const Vector3 offsets[] = {Vector3(0.0f, r, 0.0f), Vector3(0.0f, -r, 0.0f),
                               Vector3(-r, 0.0f, 0.0f), Vector3(r, 0.0f, 0.0f)};
    for (int i = 0; i < 4; ++i) {
        Vector3 turned;
        RotateWithRows(rows, offsets[i], turned);
        const Vector3 side = centre + turned;
        sides[i] = Vector2(side.x, side.y);
    }
}

// True when the sides were given; then they must be the turned offsets' bits.
bool ExpectSameBitsWhereAnswered(const RotationRows& rows, const Vector3& centre, float r) {
    Vector2 fast[4], plain[4];
    if (!TurnedSidesInPlane(rows, centre, r, fast))
        return false;
    TurnedOffsets(rows, centre, r, plain);
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(Bits(fast[i].x), Bits(plain[i].x)) << "side " << i << " r " << r;
        EXPECT_EQ(Bits(fast[i].y), Bits(plain[i].y)) << "side " << i << " r " << r;
    }
    return true;
}

TEST(TurnedSides, AMoversFramesGiveTheTurnedOffsetsBits) {
    const float pi = std::numbers::pi_v<float>;
    const Quat frames[] = {Quat::AboutZ(0.3f),
                           Quat::AboutZ(pi / 2.0f),
                           Quat::AboutZ(pi),
                           Quat::AboutZ(2.0f * pi - 1e-6f),
                           Quat::AboutZ(1e-30f),
                           RotationBetween(Vector3(0.0f, 0.0f, 1.0f), Vector3(0.3f, -0.2f, 0.93f)) *
                               Quat::AboutZ(4.0f),
                           Quat(0.1f, -0.2f, 0.3f, 0.9f), // not of norm 1
                           Quat(-0.5f, 0.5f, -0.5f, 0.5f),
                           Quat(1e-20f, 0.0f, 0.0f, 1e-20f), // its norm underflows: the identity's
                           Quat(3e18f, 1e18f, -2e18f, 1e18f)};
    const Vector3 centres[] = {Vector3(0.0f, 0.0f, 0.0f),      Vector3(-0.0f, -0.0f, 5.0f),
                               Vector3(1e-30f, -1e-30f, 0.0f), Vector3(4096.5f, 123.25f, 7.0f),
                               Vector3(1e7f, -1e7f, 0.0f),     Vector3(kNaN, 3.0f, 0.0f)};
    const float radii[] = {16.0f, 0.5f, -3.0f, 1e-45f, 1e30f};
    int answered = 0;
    for (const Quat& frame : frames)
        for (const Vector3& centre : centres)
            for (const float r : radii)
                answered +=
                    ExpectSameBitsWhereAnswered(ComputeRotationRowsOrIdentity(frame), centre, r);
    // A turn about the vertical by a heading off the axes gives products that are not zero:
    // about a third of the cases, the rest on the axes or at the far radii.
    EXPECT_GT(answered, 75);
}

TEST(TurnedSides, NoAnswerWhereAZeroOrANonFiniteValueDecides) {
    const RotationRows turned = ComputeRotationRowsOrIdentity(Quat::AboutZ(0.7f));
    RotationRows withInfinity = turned;
    withInfinity.m[0][2] = kInf;
    RotationRows withNaN = turned;
    withNaN.m[1][2] = kNaN;
    RotationRows withZero = turned;
    withZero.m[1][0] = -0.0f;
    RotationRows withHuge = turned;
    withHuge.m[0][0] = 3e38f; // its product overflows
    const struct {
        RotationRows rows;
        float r;
    } cases[] = {{ComputeRotationRowsOrIdentity(Quat()), 16.0f}, // the axes: products by zero
                 {turned, 0.0f},
                 {turned, -0.0f},
                 {turned, kInf},
                 {turned, kNaN},
                 {withInfinity, 16.0f},
                 {withNaN, 16.0f},
                 {withZero, 16.0f},
                 {withHuge, 16.0f}};
    for (const auto& c : cases) {
        Vector2 sides[4];
        EXPECT_FALSE(TurnedSidesInPlane(c.rows, Vector3(1.0f, 2.0f, 3.0f), c.r, sides)) << c.r;
    }
}

// Rows of any entries: zeros of both signs, values too small to be normal, huge and infinite
// ones, NaN.
TEST(TurnedSides, RowsOfAnyEntriesGiveTheTurnedOffsetsBitsWhereAnswered) {
    const float entries[] = {0.0f,   -0.0f,  1e-45f, -1e-45f, 1.17549435e-38f,
                             1e-30f, 0.5f,   -0.7f,  1.0f,    -1.0f,
                             3e38f,  -3e38f, kInf,   -kInf,   kNaN};
    const float norms[] = {1.0f, 0.999f, 1.0001f, 8.5e37f, 1e-30f};
    const float radii[] = {16.0f, -16.0f, 1e-45f, 0.25f, 1e30f, 3.0f};
    const Vector3 centres[] = {Vector3(0.0f, -0.0f, 0.0f), Vector3(-0.0f, 0.0f, 1.0f),
                               Vector3(250.0f, -31.5f, 2.0f), Vector3(1e-40f, 1e20f, 0.0f)};
    std::mt19937 random(11);
    std::uniform_int_distribution<std::size_t> entry(0, std::size(entries) - 1);
    int answered = 0;
    for (int i = 0; i < 20000; ++i) {
        RotationRows rows{};
        for (auto& row : rows.m)
            for (float& value : row)
                value = entries[entry(random)];
        rows.mInverseNorm = norms[std::size_t(i) % std::size(norms)];
        answered += ExpectSameBitsWhereAnswered(rows, centres[std::size_t(i / 5) % 4],
                                                radii[std::size_t(i / 20) % std::size(radii)]);
    }
    EXPECT_GT(answered, 200);
}

} // namespace
