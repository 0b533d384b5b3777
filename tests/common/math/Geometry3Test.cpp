/*
 * Checks the 3D geometry functions on small inputs whose answers can be worked out by hand:
 * planes, lines against planes, spheres, circles and boxes, and triangles and segments against
 * each other. The tests are independent of one another; tables of cases are run through one loop
 * where a function has many edge cases. Results that come back through reference parameters are
 * often preloaded with an impossible or different value, so that a write can be told from a
 * leftover. Where a call breaks a precondition, a LogCapture opened before it must hold the one
 * check it reports, so calls expected to be silent stay out of its scope or come first.
 */
#include "common/math/Geometry3.h"
#include "tests/common/math/MathTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <sstream>

namespace {
constexpr float kPi = std::numbers::pi_v<float>;
}

TEST(PlaneTest, ThroughThreePoints) {
    Plane plane;
    // The winding sets the normal's side: these points run clockwise seen from above, and the
    // normal comes out as +z. Swapping two points would turn it to −z.
    ASSERT_TRUE(plane.Set(Vector3(0, 0, 0), Vector3(0, 1, 0), Vector3(1, 0, 0)));
    ExpectNear(plane.n, Vector3(0, 0, 1), 0.0f);
    EXPECT_EQ(plane.d, 0.0f);
    ASSERT_TRUE(plane.Set(Vector3(0, 0, 5), Vector3(0, 1, 5), Vector3(1, 0, 5)));
    // d is minus the normal's dot product with a point of the plane, here −5 for z = 5, so
    // Distance is n·p + d: 7 − 5 = 2.
    EXPECT_FLOAT_EQ(plane.d, -5.0f);
    EXPECT_FLOAT_EQ(plane.Distance(Vector3(3, 4, 7)), 2.0f);
    // Points on one line have no plane. Set then returns false with the normal zeroed but d
    // untouched, so the plane must not be used after a failure.
    EXPECT_FALSE(plane.Set(Vector3(0, 0, 0), Vector3(1, 1, 1), Vector3(2, 2, 2)));
    ExpectNear(plane.n, ZeroVector, 0.0f);
    EXPECT_FLOAT_EQ(plane.d, -5.0f); // the old d stays
}

TEST(PlaneTest, Projections) {
    const Plane plane(Vector3(0, 0, 2), -10); // z = 5, normal not unit
    Vector3 foot;
    // With a normal of length 2 the step must be divided by its squared length: (2·9 − 10) / 4 =
    // 2, and 2·n takes 4 off z, from 9 to 5.
    plane.ProjectPoint(Vector3(1, 2, 9), foot);
    ExpectNear(foot, Vector3(1, 2, 5), 1e-6f);
    Plane(Vector3(0, 0, 1), -5).ProjectPointUnit(Vector3(1, 2, 9), foot);
    ExpectNear(foot, Vector3(1, 2, 5), 0.0f);
    // A zero normal gives no direction to move in, so the point comes back as it was instead of
    // being divided by zero.
    ExpectNear(ProjectPointOnPlane(Vector3(1, 2, 3), ZeroVector, 4), Vector3(1, 2, 3), 0.0f);
}

TEST(PlaneTest, StreamForms) {
    const Plane plane(Vector3(0, 0, 1), -5);
    // Pins the exact stored layout. A round trip alone would still pass if writer and reader
    // changed together, yet data already written would no longer load.
    EXPECT_EQ(BinaryHexOf(plane), "00000000000000000000803f0000a0c0");
    EXPECT_EQ(TextOf(plane), "<<0, 0, 1>, -5>");
    Plane back = BinaryRoundTrip(plane, Plane());
    ExpectNear(back.n, plane.n, 0.0f);
    EXPECT_EQ(back.d, -5.0f);
    // Reading text brings the normal to unit length and must scale d with it: both are divided by
    // 2 here. Scaling the normal alone would move the plane to z = 10.
    std::istringstream scaled("<<0, 0, 2>, -10>");
    Plane::ReadText(scaled, back);
    ExpectNear(back.n, Vector3(0, 0, 1), 0.0f);
    EXPECT_FLOAT_EQ(back.d, -5.0f); // still the plane z = 5
}

TEST(Geometry3Test, LinesAndPlanes) {
    float t = -1;
    // The plane is z = 1, so t = (1 − 5) / 2 = −2. The line runs both ways, and t counts in
    // lengths of the direction given, not in units of distance.
    ExpectNear(IntersectLinePlane(Vector3(0, 0, 5), Vector3(0, 0, 2), UnitZ, -1, t),
               Vector3(0, 0, 1), 0.0f);
    EXPECT_FLOAT_EQ(t, -2.0f);
    t = -1;
    ExpectNear(IntersectLinePlane(Vector3(1, 2, 3), UnitX, UnitZ, 0, t), Vector3(1, 2, 3), 0.0f);
    EXPECT_EQ(t, 0.0f); // parallel: the origin, at t = 0

    Vector3 point;
    // Despite the name, a plane behind the origin counts as a hit, with a negative t. A caller
    // wanting only what lies ahead has to test t itself. The false below comes from a direction
    // parallel to the plane.
    EXPECT_TRUE(IntersectRayPlane(Vector3(0, 0, 5), UnitZ, Plane(UnitZ, 0), point, t));
    EXPECT_FLOAT_EQ(t, -5.0f);
    ExpectNear(point, ZeroVector, 0.0f);
    EXPECT_FALSE(IntersectRayPlane(Vector3(0, 0, 5), UnitX, Plane(UnitZ, 0), point, t));

    // Drops the point onto the line through the second argument along the third: t = 5·2 / 2² =
    // 2.5, and 2.5·2 gives x = 5.
    ExpectNear(ProjectAlongNormal(Vector3(5, 3, 0), ZeroVector, Vector3(2, 0, 0), t),
               Vector3(5, 0, 0), 1e-6f);
    EXPECT_FLOAT_EQ(t, 2.5f);
    EXPECT_FLOAT_EQ(TripleProduct(UnitX, UnitY, UnitZ), 1.0f);

    // The planes are x = 1, y = 2 and z = 3, written with one normal of length 2 and one pointing
    // down, so neither length nor sign may affect the point.
    EXPECT_TRUE(IntersectThreePlanes(Plane(Vector3(2, 0, 0), -2), Plane(UnitY, -2),
                                     Plane(Vector3(0, 0, -1), 3), point));
    ExpectNear(point, Vector3(1, 2, 3), 1e-6f);
    EXPECT_FALSE(IntersectThreePlanes(Plane(UnitX, 0), Plane(UnitX, 1), Plane(UnitY, 0), point));
}

TEST(Geometry3Test, ClosestPointsOfLinesAndSegments) {
    float s = -1, t = -1;
    // The parameters are not clamped to the segments: x = 5 is 5/2 along the first, and y = 0 is
    // (0 − 3) / 4 = −0.75 along the second. The answer is for the endless lines through them.
    EXPECT_TRUE(ClosestPointsOfSegments(Vector3(0, 0, 0), Vector3(2, 0, 0), s, Vector3(5, 3, 1),
                                        Vector3(5, 7, 1), t));
    EXPECT_FLOAT_EQ(s, 2.5f);
    EXPECT_FLOAT_EQ(t, -0.75f);
    // The directions differ by a slope of only 0.002, which already counts as parallel. Both
    // parameters are then set to 0.
    EXPECT_FALSE(ClosestPointsOfSegments(Vector3(0, 0, 0), Vector3(2, 0, 0), s, Vector3(0, 1, 0),
                                         Vector3(5, 1.01f, 0), t));
    EXPECT_EQ(s, 0.0f);
    EXPECT_EQ(t, 0.0f);
    // A zero-length direction is parallel to everything, whatever the threshold.
    EXPECT_FALSE(
        ClosestPointsOfLines(Line3(ZeroVector, ZeroVector), s, Line3(ZeroVector, UnitX), t, 0.0f));

    // Parameters scale with the directions: x = 2 is 2/4 along the first line, and the second
    // climbs from y = −1 to 0 in steps of 0.5, so t = 2.
    EXPECT_TRUE(ClosestPointsOfLines(Line3(ZeroVector, Vector3(4, 0, 0)), s,
                                     Line3(Vector3(2, -1, 3), Vector3(0, 0.5f, 0)), t, 1e-8f));
    EXPECT_FLOAT_EQ(s, 0.5f);
    EXPECT_FLOAT_EQ(t, 2.0f);

    LogCapture log;
    // The same two lines with unit directions, so the parameters are now plain distances, 2 and 1.
    // The log must still be empty here, which is why the call with a long direction comes after.
    EXPECT_TRUE(ClosestPointsOfUnitLines(Line3(ZeroVector, UnitX), s,
                                         Line3(Vector3(2, -1, 3), UnitY), t, 1e-8f));
    EXPECT_FLOAT_EQ(s, 2.0f);
    EXPECT_FLOAT_EQ(t, 1.0f);
    EXPECT_TRUE(log.records().empty());
    ClosestPointsOfUnitLines(Line3(ZeroVector, Vector3(2, 0, 0)), s, Line3(ZeroVector, UnitY), t,
                             1e-8f);
    log.ExpectOneCheck("Geometry3.cpp", "line1.mVector.IsUnit() == true");
}

TEST(Geometry3Test, LineSphereTable) {
    struct Case {
        Vector3 origin, dir;
        bool hit;
        float t0, t1;
    };
    // The sphere has radius 2 about the origin. From x = −5 the roots are 5 − 2 = 3 and 5 + 2 = 7;
    // the grazing row has a direction of length 2, so its single touch at distance 5 is t = 2.5.
    const Case cases[] = {
        {{-5, 0, 0}, {1, 0, 0}, true, 3, 7},       // from outside: near root first
        {{0, 0, 0}, {1, 0, 0}, true, 2, -2},       // from inside: t0 ahead, t1 behind
        {{5, 0, 0}, {1, 0, 0}, false, 0, 0},       // sphere wholly behind
        {{-5, 3, 0}, {1, 0, 0}, false, 0, 0},      // miss
        {{-5, 2, 0}, {2, 0, 0}, true, 2.5f, 2.5f}, // grazing
        {{0, 0, 0}, {0, 0, 0}, false, 0, 0},       // no direction
    };
    for (const Case& c : cases) {
        float t0 = 99, t1 = 99;
        EXPECT_EQ(IntersectLineSphere(c.origin, c.dir, ZeroVector, 2, t0, t1), c.hit) << c.origin;
        // What a miss leaves in t0 and t1 is not pinned, so callers should read them only after a
        // true.
        if (c.hit) {
            EXPECT_FLOAT_EQ(t0, c.t0) << c.origin;
            EXPECT_FLOAT_EQ(t1, c.t1) << c.origin;
        }
    }
}

TEST(Geometry3Test, LineCircle) {
    float t0, t1, t;
    // Only x and y count, so the origin's height of 3 plays no part. The far root comes first
    // here, 5 + 1 = 6 and then 4, the reverse of the sphere test seen from outside.
    EXPECT_TRUE(IntersectLineCircle(Vector3(-5, 0, 3), UnitX, ZeroVector, 1, t0, t1));
    EXPECT_FLOAT_EQ(t0, 6.0f);
    EXPECT_FLOAT_EQ(t1, 4.0f);
    // The direction's z of 7 is ignored too, and the single result is the nearer root.
    EXPECT_TRUE(IntersectLineCircleNear(Vector3(-5, 0, 3), Vector3(1, 0, 7), ZeroVector, 1, t));
    EXPECT_FLOAT_EQ(t, 4.0f);
    EXPECT_FALSE(IntersectLineCircle(Vector3(-5, 2, 0), UnitX, ZeroVector, 1, t0, t1));
    // A vertical line: inside the circle all along, or outside it; never NaN roots.
    EXPECT_TRUE(
        IntersectLineCircle(Vector3(0.5f, 0, 10), Vector3(0, 0, -1), ZeroVector, 1, t0, t1));
    EXPECT_EQ(t0, 0.0f);
    EXPECT_EQ(t1, 0.0f);
    EXPECT_FALSE(IntersectLineCircle(Vector3(5, 0, 10), Vector3(0, 0, -1), ZeroVector, 1, t0, t1));
    EXPECT_FALSE(IntersectLineCircleNear(Vector3(5, 0, 10), Vector3(0, 0, -1), ZeroVector, 1, t));
}

TEST(Geometry3Test, LineOrientedBoxTable) {
    const Boundbox box(Vector3(-1, -1, -1), Vector3(1, 1, 1));
    // Longer along x so that a rotation shows: turned a quarter about z it reaches from y = −2 to
    // 2, and a line from y = −10 meets it at 8 and 12. Left unturned it would give 9 and 11.
    const Boundbox longBox(Vector3(-2, -1, -1), Vector3(2, 1, 1));
    struct Case {
        Boundbox box;
        Vector3 origin, dir, position;
        Quat orientation;
        Vector3 scale;
        bool hit;
        float tNear, tFar;
    };
    // The row behind the origin gives (9 − 20) / 2 = −5.5 and (11 − 20) / 2 = −4.5, so negative
    // parameters are hits and tNear is the smaller one. A negative scale swaps the box's ends, and
    // tNear must still be below tFar. The diagonal row misses because y has left the box at t = 1,
    // long before x enters it at t = 9.
    const Case cases[] = {
        {box, {0, 0, 0}, {1, 0, 0}, {10, 0, 0}, {}, {1, 1, 1}, true, 9, 11},
        {box, {0, 1, 0}, {1, 0, 0}, {10, 0, 0}, {}, {1, 1, 1}, true, 9, 11}, // grazing a face
        {box, {0, 1.01f, 0}, {1, 0, 0}, {10, 0, 0}, {}, {1, 1, 1}, false, 0, 0},
        {box, {20, 0, 0}, {2, 0, 0}, {10, 0, 0}, {}, {1, 1, 1}, true, -5.5f, -4.5f}, // behind
        {longBox, {0, -10, 0}, {0, 1, 0}, {0, 0, 0}, {UnitZ, kPi / 2}, {1, 1, 1}, true, 8, 12},
        {box, {-10, 0, 0}, {1, 0, 0}, {0, 0, 0}, {}, {2, 1, 1}, true, 8, 12},
        {box, {-10, 0, 0}, {1, 0, 0}, {0, 0, 0}, {}, {-2, 1, 1}, true, 8, 12}, // mirrored
        {box, {-10, 0, 0}, {1, 1, 0}, {0, 0, 0}, {}, {1, 1, 1}, false, 0, 0},
        {box, {0, 0, 0}, {0, 0, 0}, {0, 0, 0}, {}, {1, 1, 1}, false, 0, 0}, // no direction
        {Boundbox(), {0, 0, 0}, {1, 0, 0}, {0, 0, 0}, {}, {1, 1, 1}, false, 0, 0},
    };
    for (const Case& c : cases) {
        float tNear = 99, tFar = 99;
        EXPECT_EQ(IntersectLineOrientedBox(c.origin, c.dir, c.box, c.position, c.orientation,
                                           c.scale, tNear, tFar),
                  c.hit)
            << c.origin << c.dir;
        if (c.hit) {
            EXPECT_NEAR(tNear, c.tNear, 1e-5f) << c.origin << c.dir;
            EXPECT_NEAR(tFar, c.tFar, 1e-5f) << c.origin << c.dir;
        }
    }
}

TEST(Geometry3Test, PointInTriangle3) {
    const Vector3 a(0, 0, 0), b(2, 0, 0), c(0, 2, 0);
    // The point's height of 3 above the triangle does not matter: the test drops the axis the
    // normal mostly follows and works in the other two. It does not tell whether the point lies in
    // the plane.
    EXPECT_TRUE(PointInTriangle3(Vector3(0.5f, 0.5f, 3), a, b, c, UnitZ));
    EXPECT_TRUE(PointInTriangle3(Vector3(1, 1, 0), a, b, c, UnitZ)); // on the long edge
    EXPECT_FALSE(PointInTriangle3(Vector3(1.01f, 1, 0), a, b, c, UnitZ));
    // A triangle standing in the plane x = 1 is judged on y and z.
    EXPECT_TRUE(PointInTriangle3(Vector3(7, 0.5f, 0.5f), Vector3(1, 0, 0), Vector3(1, 2, 0),
                                 Vector3(1, 0, 2), UnitX));
    // A normal along −y drops y just as +y would, leaving x and z to decide.
    EXPECT_TRUE(PointInTriangle3(Vector3(0.5f, 7, 0.5f), Vector3(0, 1, 0), Vector3(2, 1, 0),
                                 Vector3(0, 1, 2), Vector3(0, -1, 0)));
    LogCapture log;
    // No component reaches 0.5. A unit normal has one of at least 1/√3, about 0.577, so only a
    // normal that is not unit length gets as far as this check.
    PointInTriangle3(Vector3(0.5f, 0.5f, 0), a, b, c, Vector3(0.4f, 0.4f, 0.4f));
    log.ExpectOneCheck("Geometry3.cpp", "triangleNormal.z >= 0.5f || triangleNormal.z <= -0.5f");
}

TEST(Geometry3Test, PolygonArea) {
    const Vector3 square[] = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}};
    const Vector3 triangle[] = {{0, 0, 0}, {2, 0, 0}, {0, 3, 0}};
    // A rectangle standing upright with sides √2 and 1. Its projection onto the xy plane has no
    // area, so a flat formula would give 0.
    const Vector3 tilted[] = {{0, 0, 0}, {1, 1, 0}, {1, 1, 1}, {0, 0, 1}};
    EXPECT_FLOAT_EQ(PolygonArea(4, square), 1.0f);
    EXPECT_FLOAT_EQ(PolygonArea(3, triangle), 3.0f);
    EXPECT_FLOAT_EQ(PolygonArea(4, tilted), std::sqrt(2.0f));
    {
        LogCapture log;
        EXPECT_EQ(PolygonArea(4, nullptr), 0.0f);
        log.ExpectOneCheck("Geometry3.cpp", "vertices");
    }
    LogCapture log;
    EXPECT_EQ(PolygonArea(0, square), 0.0f);
    log.ExpectOneCheck("Geometry3.cpp", "numVerts >= 3");
}

TEST(Geometry3Test, AnglesNeverNaN) {
    EXPECT_FLOAT_EQ(AngleBetween(UnitX, Vector3(0, 3, 0)), kPi / 2);
    EXPECT_FLOAT_EQ(AngleBetween(UnitX, Vector3(-2, 0, 0)), kPi);
    const Vector3 v(1, 4, 2);
    // The tolerance is wide because acos is steep near 1: a cosine one rounding step short, about
    // 6e-8, already gives an angle near 3.5e-4.
    EXPECT_NEAR(AngleBetween(v, v), 0.0f, 1e-3f);
    // A cosine past 1 by rounding is clamped rather than sent to acos.
    EXPECT_EQ(AngleBetweenUnit(Vector3(1.0000001f, 0, 0), Vector3(1.0000001f, 0, 0)), 0.0f);
    EXPECT_FLOAT_EQ(AngleBetweenUnit(Vector3(1.0000001f, 0, 0), Vector3(-1.0000001f, 0, 0)), kPi);
}

TEST(Geometry3Test, InsidePlanes) {
    // The unit cube's six faces, normals pointing in.
    const Plane planes[6] = {{UnitX, 0},         {-1.0f * UnitX, 1}, {UnitY, 0},
                             {-1.0f * UnitY, 1}, {UnitZ, 0},         {-1.0f * UnitZ, 1}};
    Vector3 points[8];
    // Stacks the points downwards in steps of 0.01: from 0.5 they reach 0.43, all inside, and from
    // −0.5 they reach −0.57, all beyond the bottom face.
    const auto place = [&](float z) {
        for (int i = 0; i < 8; ++i)
            points[i] = Vector3(0.5f, 0.5f, z - 0.01f * static_cast<float>(i));
    };
    place(0.5f);
    EXPECT_TRUE(PointsInsidePlanes(points, planes));
    place(-0.5f);
    EXPECT_FALSE(PointsInsidePlanes(points, planes));
    for (Vector3& p : points)
        p = Vector3(0.5f, 0.5f, -1e-4f); // exactly the tolerance below z = 0: outside
    EXPECT_FALSE(PointsInsidePlanes(points, planes));
    points[3].z = -0.5e-4f; // one point within the tolerance keeps the set in
    EXPECT_TRUE(PointsInsidePlanes(points, planes));

    EXPECT_TRUE(SphereInsidePlanes(Vector3(0.5f, 0.5f, 0.5f), 0.1f, planes));
    // The centre is 1 below the bottom face, so distance plus radius is exactly 0, which counts as
    // inside; at −1.01 it is −0.01 and the sphere is out.
    EXPECT_TRUE(SphereInsidePlanes(Vector3(0.5f, 0.5f, -1), 1, planes)); // touching
    EXPECT_FALSE(SphereInsidePlanes(Vector3(0.5f, 0.5f, -1.01f), 1, planes));
}

TEST(Geometry3Test, TrianglesCrossing) {
    // A lies in z = 0, B stands in y = 0; their chords on the x axis are [−0.5, 0.5] and
    // [−0.25, 0.25], worked out by hand.
    const Vector3 a0(-1, -1, 0), a1(1, -1, 0), a2(0, 1, 0);
    const Vector3 b0(-0.5f, 0, -1), b1(0.5f, 0, -1), b2(0, 0, 1);
    Segment3 segment;
    ASSERT_TRUE(IntersectTriangles(a0, a1, a2, b0, b1, b2, segment));
    EXPECT_TRUE(segment == Segment3(Vector3(-0.25f, 0, 0), Vector3(0.25f, 0, 0)))
        << segment.mStart << segment.mEnd;
    const Vector3 shift(2, 0, 0);
    // Moved by 2, B's chord runs from 1.75 to 2.25. The two planes still cross, but the chords no
    // longer share a point.
    EXPECT_FALSE(IntersectTriangles(a0, a1, a2, b0 + shift, b1 + shift, b2 + shift, segment));
    const Vector3 up(0, 0, 1);
    EXPECT_FALSE(IntersectTriangles(a0, a1, a2, a0 + up, a1 + up, a2 + up, segment)); // parallel
    EXPECT_FALSE(IntersectTriangles(a0, a0, a2, b0, b1, b2, segment));                // degenerate
}

TEST(Geometry3Test, ClipLineThroughACornerFindsTheWholeChord) {
    const Vector3 a(0, 0, 0), b(2, 0, 0), c(0, 2, 0);
    Segment3 chord;
    // The line starts at corner b, where two edges meet, so both are hit at the same point. Taking
    // those two hits as the chord would give it no length; the far end lies on the edge x = 0.
    ASSERT_TRUE(ClipLineToTriangle(Line3(b, Normalized(Vector3(-1, 0.5f, 0))), a, b, c, chord));
    EXPECT_TRUE(chord == Segment3(b, Vector3(0, 1, 0))) << chord.mStart << chord.mEnd;
    ASSERT_TRUE(ClipLineToTriangle(Line3(Vector3(0.5f, -1, 0), UnitY), a, b, c, chord));
    EXPECT_TRUE(chord == Segment3(Vector3(0.5f, 0, 0), Vector3(0.5f, 1.5f, 0)));
    // Touching only at a corner is no chord.
    EXPECT_FALSE(ClipLineToTriangle(Line3(b, Normalized(Vector3(1, 1, 0))), a, b, c, chord));
    EXPECT_FALSE(ClipLineToTriangle(Line3(Vector3(5, 5, 0), UnitX), a, b, c, chord));
}

TEST(Geometry3Test, OverlapCollinearSegmentsTable) {
    struct Case {
        Segment3 a, b;
        bool overlap;
        Segment3 result;
    };
    // The result follows a's direction even when b is reversed. Sharing one end counts as an
    // overlap of no length, but an a that itself has no length gives false, as it has no direction
    // to measure along.
    const Case cases[] = {
        {{{0, 0, 0}, {4, 0, 0}}, {{2, 0, 0}, {6, 0, 0}}, true, {{2, 0, 0}, {4, 0, 0}}},
        {{{0, 0, 0}, {4, 0, 0}}, {{6, 0, 0}, {2, 0, 0}}, true, {{2, 0, 0}, {4, 0, 0}}},
        {{{0, 0, 0}, {4, 0, 0}}, {{1, 0, 0}, {3, 0, 0}}, true, {{1, 0, 0}, {3, 0, 0}}},
        {{{1, 0, 0}, {3, 0, 0}}, {{0, 0, 0}, {4, 0, 0}}, true, {{1, 0, 0}, {3, 0, 0}}},
        {{{0, 0, 0}, {4, 0, 0}}, {{5, 0, 0}, {6, 0, 0}}, false, {}},
        {{{0, 0, 0}, {2, 2, 2}}, {{1, 1, 1}, {3, 3, 3}}, true, {{1, 1, 1}, {2, 2, 2}}},
        {{{0, 0, 0}, {4, 0, 0}}, {{4, 0, 0}, {6, 0, 0}}, true, {{4, 0, 0}, {4, 0, 0}}}, // touch
        {{{0, 0, 0}, {0, 0, 0}}, {{0, 0, 0}, {6, 0, 0}}, false, {}},
        // Nearly along x: a tiny y step must not blow up the position along the segment.
        {{{0, 0, 0}, {1, 1e-7f, 0}},
         {{0.5f, 1e-6f, 0}, {2, 0, 0}},
         true,
         {{0.5f, 0, 0}, {1, 0, 0}}},
    };
    for (const Case& c : cases) {
        Segment3 result;
        EXPECT_EQ(OverlapCollinearSegments(c.a, c.b, result), c.overlap) << c.a.mEnd << c.b.mEnd;
        if (c.overlap) {
            EXPECT_TRUE(result == c.result) << result.mStart << result.mEnd;
        }
    }
    // The ratio is taken on the direction's largest component: x gives 0.5, whereas y would give
    // 1e-6 / 1e-7 = 10.
    EXPECT_FLOAT_EQ(RatioAlong(Vector3(0.5f, 1e-6f, 0), Vector3(1, 1e-7f, 0)), 0.5f);
    EXPECT_FLOAT_EQ(RatioAlong(Vector3(0, -3, 6), Vector3(0, -1, 2)), 3.0f);
    EXPECT_EQ(RatioAlong(Vector3(1, 2, 3), ZeroVector), 0.0f);
}
