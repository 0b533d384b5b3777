/*
 * Checks an infinite line and a bounded segment against distances, closest points and merged
 * extents that can be worked out by hand. Most tests build a segment on or near the x axis, so
 * that projection, clamping and overlap reduce to arithmetic on one coordinate. Table-driven tests
 * loop over plain structs, and the merge test carries one segment through successive calls, so its
 * later expectations depend on the earlier ones. The last test pins the binary and text forms that
 * the stream functions write and read back.
 */
#include "common/math/Line3.h"
#include "common/math/Geometry3.h"
#include "tests/common/math/MathTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <sstream>

TEST(Line3Test, PointsAndDistances) {
    const Line3 line(Vector3(1, 0, 0), UnitY);
    ExpectNear(line.PointAt(2.5f), Vector3(1, 2.5f, 0), 0.0f);
    LogCapture log;
    // The offset from (1, 0, 0) is (3, 7, 4). The 7 runs along the line and drops out, leaving 9 +
    // 16 = 25.
    EXPECT_FLOAT_EQ(line.DistanceSquared(Vector3(4, 7, 4)), 25.0f);
    EXPECT_TRUE(log.records().empty());
    // A direction of length 2 breaks the unit-length precondition. That is logged as a single
    // check, and the call still returns.
    Line3(ZeroVector, Vector3(0, 2, 0)).DistanceSquared(Vector3(4, 7, 4));
    log.ExpectOneCheck("Line3.cpp", "mVector.IsUnit() == true");
}

TEST(Segment3Test, EqualityIgnoresDirection) {
    const Segment3 s(Vector3(1, 2, 3), Vector3(4, 5, 6));
    EXPECT_TRUE(s == Segment3(Vector3(4, 5, 6), Vector3(1, 2, 3)));
    // Equality has a tolerance: a start 0.00005 away still matches, while an end one unit away
    // does not.
    EXPECT_TRUE(s == Segment3(Vector3(1.00005f, 2, 3), Vector3(4, 5, 6)));
    EXPECT_TRUE(s != Segment3(Vector3(1, 2, 3), Vector3(4, 5, 7)));
    Vector3 start, end;
    s.Get(start, end);
    ExpectNear(start, s.GetStart(), 0.0f);
    ExpectNear(end, s.GetEnd(), 0.0f);
}

TEST(Segment3Test, ClosestPointTable) {
    const Segment3 s(Vector3(0, 0, 0), Vector3(10, 0, 0));
    struct Case {
        Vector3 p, closest;
        float distance;
    };
    const Case cases[] = {
        {{5, 3, 0}, {5, 0, 0}, 3},   {{-2, 1, 0}, {0, 0, 0}, std::sqrt(5.0f)},
        {{12, 0, 0}, {10, 0, 0}, 2}, {{10, 0, 4}, {10, 0, 0}, 4},
        {{5, 0, 0}, {5, 0, 0}, 0},
    };
    // For (-2, 1, 0) the projection falls before the start, so the result clamps to (0, 0, 0), at
    // distance sqrt(4 + 1).
    for (const Case& c : cases) {
        Vector3 result;
        EXPECT_FLOAT_EQ(s.ClosestPoint(c.p, result), c.distance) << c.p;
        ExpectNear(result, c.closest, 1e-6f);
    }
    // Both ends coincide, so there is no direction to project on. The distance is simply the one
    // to that point: 3 - 1 = 2.
    Vector3 result;
    EXPECT_FLOAT_EQ(
        Segment3(Vector3(1, 1, 1), Vector3(1, 1, 1)).ClosestPoint(Vector3(1, 1, 3), result), 2.0f);
}

TEST(Segment3Test, DistanceToSegmentTable) {
    struct Case {
        Segment3 a, b;
        float distance;
    };
    // Distances found separately by a search along one segment.
    const Case cases[] = {
        {{{0, 0, 0}, {2, 0, 0}}, {{1, -1, 1}, {1, 1, 1}}, 1.0f},         // skew, inside both
        {{{0, 0, 0}, {10, 0, 0}}, {{5, 1, 0}, {15, 1, 0}}, 1.0f},        // parallel
        {{{0, 0, 0}, {1, 0, 0}}, {{1, 1, 0}, {3, -1, 0}}, 0.707106781f}, // lines meet beyond
        {{{0, 0, 0}, {1, 0, 0}}, {{3, 0, 0}, {5, 0, 0}}, 2.0f},          // collinear apart
        {{{0, 0, 0}, {0, 0, 0}}, {{0, 3, 4}, {10, 3, 4}}, 5.0f},         // a point
    };
    // Each pair is measured in both orders, because the result must not depend on which segment is
    // the receiver. In the third case the lines cross at (2, 0, 0), past the end of the first
    // segment, so its end (1, 0, 0) is nearest: 1/sqrt(2) from the line x + y = 2.
    for (const Case& c : cases) {
        EXPECT_NEAR(c.a.DistanceToSegment(c.b), c.distance, 1e-6f) << c.b.mStart;
        EXPECT_NEAR(c.b.DistanceToSegment(c.a), c.distance, 1e-6f) << c.b.mStart;
    }
}

TEST(Segment3Test, Merge) {
    Segment3 s(Vector3(0, 0, 0), Vector3(4, 0, 0));
    // The argument runs backwards, from 6 to 2. It overlaps 0 to 4, so the union is 0 to 6.
    EXPECT_TRUE(s.Merge(Segment3(Vector3(6, 0, 0), Vector3(2, 0, 0))));
    EXPECT_TRUE(s == Segment3(Vector3(0, 0, 0), Vector3(6, 0, 0)));
    // A segment wholly inside still counts as merged, but must not shrink the receiver.
    EXPECT_TRUE(s.Merge(Segment3(Vector3(1, 0, 0), Vector3(2, 0, 0))));
    EXPECT_TRUE(s == Segment3(Vector3(0, 0, 0), Vector3(6, 0, 0)));
    EXPECT_TRUE(s.Merge(Segment3(Vector3(6, 0, 0), Vector3(7, 0, 0)))); // touching
    EXPECT_TRUE(s == Segment3(Vector3(0, 0, 0), Vector3(7, 0, 0)));
    // A gap of one unit on either side refuses the merge, and a refused merge leaves the receiver
    // as it was.
    EXPECT_FALSE(s.Merge(Segment3(Vector3(8, 0, 0), Vector3(9, 0, 0))));
    EXPECT_FALSE(s.Merge(Segment3(Vector3(-2, 0, 0), Vector3(-1, 0, 0))));
    EXPECT_TRUE(s == Segment3(Vector3(0, 0, 0), Vector3(7, 0, 0)));
    // Tiny sideways deviations, here 1e-7 and 1e-6, must not stop two nearly collinear segments
    // from merging.
    Segment3 slanted(Vector3(0, 0, 0), Vector3(1, 1e-7f, 0));
    EXPECT_TRUE(slanted.Merge(Segment3(Vector3(0.5f, 1e-6f, 0), Vector3(2, 0, 0))));
    EXPECT_TRUE(slanted == Segment3(Vector3(0, 0, 0), Vector3(2, 0, 0)));
}

TEST(Segment3Test, IsCollinearWith) {
    const Segment3 s(Vector3(0, 0, 0), Vector3(1, 0, 0));
    EXPECT_TRUE(s.IsCollinearWith(Segment3(Vector3(2, 0, 0), Vector3(5, 0, 0)), 0.01f, 0.01f));
    EXPECT_TRUE(s.IsCollinearWith(Segment3(Vector3(5, 0, 0), Vector3(2, 0, 0)), 0.01f, 0.01f));
    EXPECT_FALSE(
        s.IsCollinearWith(Segment3(Vector3(2, 0.5f, 0), Vector3(5, 0.5f, 0)), 0.01f, 0.01f));
    // An offset of 0.05 passes with 0.01 as both tolerances, while 0.5 fails above, so the plain
    // offset is not what is held against 0.01. The squares, 0.0025 and 0.25, do lie on either side
    // of it.
    EXPECT_TRUE(
        s.IsCollinearWith(Segment3(Vector3(2, 0.05f, 0), Vector3(5, 0.05f, 0)), 0.01f, 0.01f));
    EXPECT_FALSE(s.IsCollinearWith(Segment3(Vector3(0, 0, 0), Vector3(1, 1, 0)), 0.01f, 0.01f));
}

TEST(Segment3Test, StreamForms) {
    const Segment3 s(Vector3(1, 2, 3), Vector3(-4, 5.5f, 6));
    // Six floats, start before end, low byte first: 1 is 0x3F800000 and appears as 0000803f.
    EXPECT_EQ(BinaryHexOf(s), "0000803f0000004000004040000080c00000b0400000c040");
    const std::string text = TextOf(s);
    EXPECT_EQ(text, "[<1, 2, 3>, <-4, 5.5, 6>]");
    const Segment3 back = BinaryRoundTrip(s, Segment3());
    ExpectNear(back.mStart, s.mStart, 0.0f);
    ExpectNear(back.mEnd, s.mEnd, 0.0f);
    Segment3 fromText;
    // The extra character shows that reading stops right after the closing bracket and consumes
    // nothing beyond it.
    std::istringstream textIn(text + "x");
    Segment3::ReadText(textIn, fromText);
    ExpectNear(fromText.mStart, s.mStart, 0.0f);
    ExpectNear(fromText.mEnd, s.mEnd, 0.0f);
    EXPECT_EQ(textIn.get(), 'x');
}
