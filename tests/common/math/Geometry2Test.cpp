#include "common/math/Geometry2.h"
#include "tests/common/math/MathTestSupport.h"

#include <gtest/gtest.h>

#include <array>
#include <bit>
#include <cmath>
#include <cstdint>
#include <numbers>
#include <random>
#include <vector>

namespace {
constexpr float kPi = std::numbers::pi_v<float>;
}

TEST(Geometry2Test, SegmentsIntersectTable) {
    struct Case {
        Vector2 p0, p1, q0, q1;
        int expected;
    };
    const Case cases[] = {
        {{0, 0}, {2, 2}, {0, 2}, {2, 0}, 1},      // crossing
        {{0, 0}, {1, 0}, {1, 0}, {2, 5}, 1},      // shared end point
        {{0, 0}, {2, 0}, {1, 0}, {1, 5}, 1},      // an end on the other's inside
        {{0, 0}, {2, 0}, {1, 0.001f}, {1, 5}, 0}, // just short of it
        {{0, 0}, {2, 0}, {1, 0}, {3, 0}, 2},      // collinear overlap
        {{0, 0}, {1, 0}, {1, 0}, {2, 0}, 2},      // collinear, end to end
        {{0, 0}, {1, 0}, {2, 0}, {3, 0}, 0},      // collinear apart: extent test
        {{0, 0}, {2, 2}, {1, 0}, {3, 2}, 0},      // parallel, extents overlapping
        {{0, 0}, {1, 1}, {2, 0}, {3, -5}, 0},
        {{1, 0}, {1, 0}, {0, 0}, {2, 0}, 2}, // a point on the segment
        {{1, 1}, {1, 1}, {0, 0}, {2, 0}, 0}, // a point off it
        {{2, 2}, {0, 0}, {2, 0}, {0, 2}, 1}, // reversed ends
    };
    for (const Case& c : cases) {
        EXPECT_EQ(SegmentsIntersect(c.p0, c.p1, c.q0, c.q1), c.expected)
            << c.p0 << c.p1 << c.q0 << c.q1;
        EXPECT_EQ(SegmentsIntersect(c.q0, c.q1, c.p0, c.p1), c.expected)
            << c.q0 << c.q1 << c.p0 << c.p1;
    }
}

TEST(Geometry2Test, SegmentIntersectionPointTable) {
    struct Case {
        Vector2 p0, p1, q0, q1;
        int expected;
        Vector2 point;
        float t;
    };
    // Points and parameters checked against a separate solution of p0 + t·u = q0 + s·v.
    const Case cases[] = {
        {{0, 0}, {2, 2}, {0, 2}, {2, 0}, 1, {1, 1}, 0.5f},
        {{0, 0}, {4, 0}, {1, -1}, {1, 3}, 1, {1, 0}, 0.25f},
        {{0, 0}, {1, 0}, {2, -1}, {2, 1}, 0, {2, 0}, 2.0f}, // the lines meet beyond p1
        {{0, 0}, {1, 0}, {1, 0}, {1, 1}, 1, {1, 0}, 1.0f},  // touching ends
        {{1, 2}, {5, -1}, {0, -3}, {4, 4}, 1, {2.3f, 1.025f}, 0.325f},
        // Short segments crossing squarely are not parallel.
        {{0, 0}, {0.001f, 0}, {0.0005f, -0.0005f}, {0.0005f, 0.0005f}, 1, {0.0005f, 0}, 0.5f},
    };
    for (const Case& c : cases) {
        Vector2 point(-9, -9);
        float t = -9;
        EXPECT_EQ(SegmentIntersectionPoint(c.p0, c.p1, c.q0, c.q1, point, t), c.expected) << c.p1;
        ExpectNear(point, c.point, 1e-6f);
        EXPECT_NEAR(t, c.t, 1e-6f);
    }
    Vector2 point(-9, -9);
    float t = -9;
    EXPECT_EQ(SegmentIntersectionPoint(Vector2(0, 0), Vector2(2, 0), Vector2(0, 1), Vector2(2, 1),
                                       point, t),
              2);
    ExpectNear(point, Vector2(-9, -9), 0.0f); // nothing written
    EXPECT_EQ(t, -9.0f);
    EXPECT_EQ(SegmentIntersectionPoint(Vector2(0, 0), Vector2(0, 0), Vector2(0, 1), Vector2(2, 1),
                                       point, t),
              2); // no direction at all
}

// SegmentsMeetAt stands in for SegmentIntersectionPoint's "1" where only that and t matter:
// it must give the same answer and the same t, bit for bit, on every pair: touching ends,
// pairs all but parallel, near-parallel pairs far from the origin (where rounding decides) and
// segments of no length included.
TEST(Geometry2Test, SegmentsMeetAtAnswersAsSegmentIntersectionPoint) {
    std::vector<std::array<Vector2, 4>> pairs = {
        {{{0, 0}, {2, 2}, {0, 2}, {2, 0}}},
        {{{0, 0}, {1, 0}, {1, 0}, {1, 1}}},  // touching ends
        {{{0, 0}, {1, 0}, {2, -1}, {2, 1}}}, // beyond p1
        {{{0, 0}, {2, 0}, {0, 1}, {2, 1}}},  // parallel
        {{{0, 0}, {0, 0}, {0, 1}, {2, 1}}},  // no length
        {{{1, 1}, {1, 1}, {1, 1}, {1, 1}}},  // nothing but a point
        {{{0, 0}, {0.001f, 0}, {0.0005f, -0.0005f}, {0.0005f, 0.0005f}}},
        {{{0, 0}, {100, 0}, {0, -1e-7f}, {100, 1e-7f}}},   // crossing, but all but parallel
        {{{0, 0}, {0.5f, 0}, {0, -1e-6f}, {0.5f, 1e-6f}}}, // so, and short
    };
    std::mt19937 random(91);
    std::uniform_real_distribution<float> coordinate(1000.0f, 5000.0f), offset(-40.0f, 40.0f);
    for (int i = 0; i < 20000; ++i) {
        const Vector2 a(coordinate(random), coordinate(random));
        const Vector2 b = a + Vector2(offset(random), offset(random));
        const Vector2 shift(offset(random) * 0.01f, offset(random) * 0.01f);
        // A copy shifted a little, at times turned round; and a segment from the first's end.
        pairs.push_back({a, b, a + shift, b + shift});
        pairs.push_back({a, b, b + shift, a + shift});
        pairs.push_back({a, b, b, Vector2(coordinate(random), coordinate(random))});
        pairs.push_back({a, b, a + Vector2(offset(random), offset(random)),
                         b + Vector2(offset(random), offset(random))});
    }
    int meetings = 0, nearlyParallelMeetings = 0;
    for (const auto& [p0, p1, q0, q1] : pairs) {
        Vector2 point(-9, -9);
        float expectedT = -9.0f, t = -7.0f;
        const bool expected = SegmentIntersectionPoint(p0, p1, q0, q1, point, expectedT) == 1;
        ASSERT_EQ(SegmentsMeetAt(p0, p1, q0, q1, t), expected) << p0 << p1 << q0 << q1;
        if (!expected) {
            EXPECT_EQ(t, -7.0f) << "nothing written";
            continue;
        }
        ++meetings;
        const Vector2 u = p1 - p0, v = q1 - q0;
        nearlyParallelMeetings +=
            std::fabs(u.x * v.y - u.y * v.x) < 1e-3f * u.Length() * v.Length();
        ASSERT_EQ(std::bit_cast<std::uint32_t>(t), std::bit_cast<std::uint32_t>(expectedT));
        ASSERT_EQ(std::bit_cast<std::uint64_t>(PointAlong(p0, p1, t)),
                  std::bit_cast<std::uint64_t>(point));
    }
    // The sweep reaches both kinds of meeting it is there for.
    EXPECT_GT(meetings, 1000);
    EXPECT_GT(nearlyParallelMeetings, 5);
}

TEST(Geometry2Test, ClipSegmentToRectTable) {
    const Vector2 lo(0, 0), hi(1, 1);
    struct Case {
        Vector2 p0, p1;
        bool visible;
        Vector2 c0, c1;
    };
    const Case cases[] = {
        {{-1, 0.5f}, {2, 0.5f}, true, {0, 0.5f}, {1, 0.5f}},
        {{0.2f, 0.2f}, {0.8f, 0.9f}, true, {0.2f, 0.2f}, {0.8f, 0.9f}}, // inside: unchanged
        {{-2, 0}, {-1, 1}, false, {}, {}},                              // wholly left
        {{-1, -1}, {2, 2}, true, {0, 0}, {1, 1}},                       // through the corners
        {{0.5f, 0.5f}, {0.5f, 0.5f}, true, {0.5f, 0.5f}, {0.5f, 0.5f}}, // a point inside
        {{3, 3}, {3, 3}, false, {}, {}},                                // a point outside
        {{0.5f, 2}, {0.5f, -1}, true, {0.5f, 1}, {0.5f, 0}},
        {{-1, 2}, {2, -1}, true, {0, 1}, {1, 0}}, // the diagonal touching two corners
    };
    for (const Case& c : cases) {
        Vector2 p0 = c.p0, p1 = c.p1;
        EXPECT_EQ(ClipSegmentToRect(p0, p1, lo, hi), c.visible) << c.p0 << c.p1;
        if (c.visible) {
            ExpectNear(p0, c.c0, 1e-6f);
            ExpectNear(p1, c.c1, 1e-6f);
        }
    }
    float tE = 0, tL = 1;
    EXPECT_FALSE(ClipT(0, 1, tE, tL)); // parallel and outside
    EXPECT_TRUE(ClipT(0, -1, tE, tL)); // parallel and inside
    EXPECT_TRUE(ClipT(2, 1, tE, tL));
    EXPECT_EQ(tE, 0.5f);
    EXPECT_TRUE(ClipT(-4, -3, tE, tL));
    EXPECT_EQ(tL, 0.75f);
    EXPECT_FALSE(ClipT(1, 0.9f, tE, tL));
}

TEST(Geometry2Test, PointInTriangleTable) {
    const Vector2 a(0, 0), b(2, 0), c(0, 2);
    struct Case {
        Vector2 p;
        bool inside;
    };
    const Case cases[] = {
        {{0.5f, 0.5f}, true}, {{0, 0}, true},      {{2, 0}, true},        {{1, 1}, true},
        {{1, 0}, true},       {{1.01f, 1}, false}, {{-0.001f, 1}, false}, {{3, 3}, false},
    };
    for (const Case& k : cases) {
        EXPECT_EQ(PointInTriangle(k.p, a, b, c), k.inside) << k.p;
        // The same triangle with a vertical first edge takes the other branch of the test.
        EXPECT_EQ(PointInTriangle(k.p, a, c, b), k.inside) << k.p;
        const Vector2 triangle[3] = {b, c, a};
        EXPECT_EQ(PointInTriangleArray(k.p, triangle), k.inside) << k.p;
    }
}

TEST(Geometry2Test, DegenerateTrianglesContainNothingAndAreReported) {
    {
        LogCapture log;
        EXPECT_FALSE(PointInTriangle(Vector2(1, 1), Vector2(0, 0), Vector2(1, 1), Vector2(2, 2)));
        log.ExpectOneCheck("Geometry2.cpp", "::_finite( (double)beta )");
    }
    {
        LogCapture log;
        EXPECT_FALSE(PointInTriangle(Vector2(0, 1), Vector2(0, 0), Vector2(0, 1), Vector2(0, 2)));
        log.ExpectOneCheck("Geometry2.cpp", "u2 != 0.0f");
    }
    LogCapture log;
    EXPECT_FALSE(PointInTriangle(Vector2(0.5f, 0), Vector2(0, 0), Vector2(0, 0), Vector2(1, 0)));
    log.ExpectOneCheck("Geometry2.cpp", "v1 != 0.0f");
}

TEST(Geometry2Test, TrianglesOverlapTable) {
    const Vector2 big[3] = {{0, 0}, {10, 0}, {0, 10}};
    const Vector2 inside[3] = {{1, 1}, {2, 1}, {1, 2}};
    const Vector2 apart[3] = {{20, 20}, {21, 20}, {20, 21}};
    const Vector2 crossing[3] = {{5, -1}, {6, 3}, {4, 3}};
    const Vector2 cornerTouch[3] = {{10, 0}, {12, 0}, {11, -1}};
    EXPECT_TRUE(TrianglesOverlap(big, inside)); // through the centroid test
    EXPECT_TRUE(TrianglesOverlap(inside, big));
    EXPECT_FALSE(TrianglesOverlap(big, apart));
    EXPECT_TRUE(TrianglesOverlap(big, crossing));
    EXPECT_TRUE(TrianglesOverlap(big, cornerTouch));
}

TEST(Geometry2Test, DistancesAndSides) {
    const Vector2 a(0, 0), b(2, 0);
    EXPECT_FLOAT_EQ(PointSegmentDistanceSquared(Vector2(0, 1), a, b), 1.0f);
    EXPECT_FLOAT_EQ(PointSegmentDistanceSquared(Vector2(-1, 0), a, b), 1.0f);
    EXPECT_FLOAT_EQ(PointSegmentDistanceSquared(Vector2(3, 0), a, b), 1.0f);
    EXPECT_FLOAT_EQ(PointSegmentDistanceSquared(Vector2(1, -3), a, b), 9.0f);
    EXPECT_FLOAT_EQ(PointSegmentDistanceSquared(Vector2(0, 2), a, Vector2(2, 2)), 2.0f);
    EXPECT_FLOAT_EQ(PointSegmentDistanceSquared(Vector2(3, 4), a, a), 25.0f);
    EXPECT_FLOAT_EQ(TriangleArea2(Vector2(0, 0), Vector2(2, 0), Vector2(0, 3)), 6.0f);
    EXPECT_FLOAT_EQ(TriangleArea2(Vector2(0, 0), Vector2(0, 3), Vector2(2, 0)), 6.0f);
    EXPECT_FLOAT_EQ(SignedLineDistance(Vector2(0, 0), Vector2(3, 2), Vector2(0, 1)), -2.0f);
    EXPECT_EQ(Side(Vector2(1, 0), Vector2(0, 1)), 1);
    EXPECT_EQ(Side(Vector2(0, 1), Vector2(1, 0)), -1);
    EXPECT_EQ(Side(Vector2(1, 2), Vector2(2, 4)), 0);
    EXPECT_TRUE(PointInRect(Vector2(1, 0), Vector2(0, 0), Vector2(1, 1)));
    EXPECT_FALSE(PointInRect(Vector2(1, 1.5f), Vector2(0, 0), Vector2(1, 1)));
}

TEST(Geometry2Test, SegmentIntersectsCircleTable) {
    struct Case {
        Vector2 a, b, n, centre;
        float r;
        bool hits;
    };
    const Case cases[] = {
        // An axis-aligned segment whose computed foot misses the flat bounding box by an ulp.
        {{0, 0.1f}, {10, 0.1f}, {0, 1}, {5, 0.7f}, 1, true},
        {{0, 0.1f}, {10, 0.1f}, {0, 1}, {5, 2}, 1, false},       // too far from the line
        {{0, 0.1f}, {10, 0.1f}, {0, 1}, {11, 0.5f}, 1, false},   // past the end
        {{0, 0.1f}, {10, 0.1f}, {0, 1}, {10.5f, 0.5f}, 1, true}, // the end inside the circle
        {{3, -5}, {3, 5}, {1, 0}, {3.9f, 2}, 1, true},           // vertical
        {{0, 0}, {4, 4}, {-0.707106781f, 0.707106781f}, {2, 3}, 0.5f, false},
        {{0, 0}, {4, 4}, {-0.707106781f, 0.707106781f}, {2, 2.5f}, 0.5f, true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(SegmentIntersectsCircle(c.a, c.b, c.n, c.centre, c.r), c.hits) << c.centre;
}

TEST(Geometry2Test, AnglesNeverNaN) {
    EXPECT_EQ(AngleBetween2(Vector2(1, 4), Vector2(1, 4)), 0.0f);
    EXPECT_FLOAT_EQ(AngleBetween2(Vector2(1, 0), Vector2(0, 3)), kPi / 2);
    EXPECT_FLOAT_EQ(AngleBetween2(Vector2(2, 0), Vector2(-1, 0)), kPi);
    LogCapture log;
    AngleBetween2Unit(Vector2(1, 0), Vector2(0, 2));
    log.ExpectOneCheck("Geometry2.cpp", "v2.IsUnit()");
}

TEST(Geometry2Test, ClosestPointOnLineAndSegment) {
    const Vector2 a(0, 0), b(2, 0);
    Vector2 point;
    float t;
    ClosestPointOnLine2(Vector2(1, 1), a, b, point, t);
    ExpectNear(point, Vector2(1, 0), 0.0f);
    EXPECT_FLOAT_EQ(t, 0.5f);
    ClosestPointOnLine2(Vector2(3, 1), a, b, point, t);
    ExpectNear(point, Vector2(3, 0), 0.0f);
    EXPECT_FLOAT_EQ(t, 1.5f);
    ClosestPointOnSegment(Vector2(3, 1), a, b, point, t, 0.0f, 1.0f);
    ExpectNear(point, Vector2(2, 0), 0.0f);
    EXPECT_FLOAT_EQ(t, 1.0f);
    ClosestPointOnSegment(Vector2(-3, 1), a, b, point, t, 0.1f, 0.9f);
    ExpectNear(point, Vector2(0.2f, 0), 1e-7f);
    EXPECT_FLOAT_EQ(t, 0.1f);
    // p on a: the point is a + tMin·(b − a), and t says so.
    ClosestPointOnSegment(a, a, b, point, t, 0.1f, 0.9f);
    ExpectNear(point, Vector2(0.2f, 0), 1e-7f);
    EXPECT_FLOAT_EQ(t, 0.1f);

    LogCapture log;
    ClosestPointOnLine2(Vector2(1, 1), a, a, point, t);
    log.ExpectOneCheck("Geometry2.cpp", "!::IsZero( segmentLength )");
    ExpectNear(point, a, 0.0f); // no direction: a, not NaN
    EXPECT_EQ(t, 0.0f);
}

TEST(Geometry2Test, RelativeBearingTable) {
    struct Case {
        Vector2 from;
        float heading;
        Vector2 to;
        float bearing;
    };
    // atan2 of the offset less the heading, wrapped to (−π, π], worked out separately.
    const Case cases[] = {
        {{0, 0}, 0, {0, 1}, kPi / 2},         {{0, 0}, 0, {1, 0}, 0},
        {{0, 0}, kPi / 2, {0, 1}, 0},         {{0, 0}, kPi / 2, {1, 0}, -kPi / 2},
        {{1, 1}, 0.3f, {-2, 4}, 2.05619449f},
    };
    for (const Case& c : cases)
        EXPECT_NEAR(RelativeBearing(c.from, c.heading, c.to), c.bearing, 1e-6f) << c.to;
}
