/*
 * Checks the axis-aligned box with values small enough to work out by hand: growing and sorting
 * corners, containment, derived shapes, overlap of turned boxes and the stream forms, followed by
 * a table for the scalar helpers. Much rests on how an empty box is kept, with min above max, and
 * several tests ask what an operation makes of one. A tolerance of 0 is used where the float
 * arithmetic is exact, and 1e-6 where sines and cosines come in.
 */
#include "common/math/Boundbox.h"
#include "common/math/Scalar.h"
#include "tests/common/math/MathTestSupport.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <numbers>
#include <sstream>

namespace {
constexpr float kPi = std::numbers::pi_v<float>;
const Vector3 kHalfUnit(0.5f, 0.5f, 0.5f);
// Built from kHalfUnit, which must stay above it: constants of one source file are initialised in
// the order they are written.
const Boundbox kUnitCube(-1.0f * kHalfUnit, kHalfUnit);
} // namespace

// An empty box has its corners at the opposite extremes, so the first point added is both below
// min and above max and becomes both corners. The second point, (-1, 5, 3), lowers min in x,
// raises max in y and leaves z alone.
TEST(BoundboxTest, GrowsFromEmpty) {
    Boundbox box;
    EXPECT_TRUE(box.IsEmpty());
    EXPECT_EQ(box.min.x, FLT_MAX);
    EXPECT_EQ(box.max.z, -FLT_MAX);
    box.Add(Vector3(1, 2, 3));
    ExpectNear(box.min, Vector3(1, 2, 3), 0.0f);
    ExpectNear(box.max, Vector3(1, 2, 3), 0.0f);
    box.Add(Vector3(-1, 5, 3));
    ExpectNear(box.min, Vector3(-1, 2, 3), 0.0f);
    ExpectNear(box.max, Vector3(1, 5, 3), 0.0f);
    box.Reset();
    EXPECT_TRUE(box.IsEmpty());
}

// Sorting goes axis by axis: of the corners (1, 5, 0) and (3, 2, 0) only the y values change
// places. The constructor gets the other diagonal of the same box and has to arrive at the same
// corners.
TEST(BoundboxTest, SetSortsTheCorners) {
    Boundbox box;
    box.Set(Vector3(1, 5, 0), Vector3(3, 2, 0));
    ExpectNear(box.min, Vector3(1, 2, 0), 0.0f);
    ExpectNear(box.max, Vector3(3, 5, 0), 0.0f);
    const Boundbox made(Vector3(3, 2, 0), Vector3(1, 5, 0));
    EXPECT_TRUE(made == box);
    EXPECT_FALSE(made != box);
}

TEST(BoundboxTest, AddingAnEmptyBoxChangesNothing) {
    Boundbox box(Vector3(0, 0, 0), Vector3(1, 1, 1));
    // Were the empty box's corners taken in as ordinary points, this would stretch the box to
    // FLT_MAX on both sides.
    box.Add(Boundbox());
    ExpectNear(box.min, Vector3(0, 0, 0), 0.0f);
    ExpectNear(box.max, Vector3(1, 1, 1), 0.0f);
    // Reaches out only at x = -2 and y = 3, so just min.x and max.y may move.
    box.Add(Boundbox(Vector3(-2, 0.5f, 0.5f), Vector3(0.5f, 3, 0.5f)));
    ExpectNear(box.min, Vector3(-2, 0, 0), 0.0f);
    ExpectNear(box.max, Vector3(1, 3, 1), 0.0f);
    Boundbox empty;
    empty.Add(box);
    EXPECT_TRUE(empty == box);
}

TEST(BoundboxTest, ContainmentAndIntersectionIncludeTheBounds) {
    const Boundbox box(Vector3(0, 0, 0), Vector3(2, 2, 2));
    struct Case {
        Vector3 p;
        bool contains, containsXZ;
    };
    // ContainsXZ leaves the height out, which is why the point at y = 100 is inside for it but not
    // for Contains.
    const Case cases[] = {
        {{1, 1, 1}, true, true},        {{2, 1, 1}, true, true},    // on a face
        {{0, 0, 0}, true, true},        {{1, 100, 1}, false, true}, // far above
        {{2.001f, 1, 1}, false, false}, {{1, 1, -0.001f}, false, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(box.Contains(c.p), c.contains) << c.p;
        EXPECT_EQ(box.ContainsXZ(c.p), c.containsXZ) << c.p;
    }
    EXPECT_TRUE(box.Intersects(Boundbox(Vector3(2, 0, 0), Vector3(3, 2, 2)))); // sharing a face
    EXPECT_TRUE(box.Intersects(Boundbox(Vector3(1, 1, 1), Vector3(3, 3, 3))));
    EXPECT_FALSE(box.Intersects(Boundbox(Vector3(2.01f, 0, 0), Vector3(3, 2, 2))));
    EXPECT_FALSE(box.Intersects(Boundbox())); // an empty box is nowhere
}

// Scaling by -1 turns x from 1..2 into min -1 and max -2. The size comes out as -2 - (-1) = -1,
// and even -1.5 is not contained, as it would have to be at least -1 and at most -2. Code that
// mirrors a box must sort the corners again.
TEST(BoundboxTest, ScaleDoesNotResortTheCorners) {
    Boundbox box(Vector3(1, 0, 0), Vector3(2, 1, 1));
    box.Scale(Vector3(-1, 1, 1));
    EXPECT_FLOAT_EQ(box.min.x, -1.0f);
    EXPECT_FLOAT_EQ(box.max.x, -2.0f);
    EXPECT_FLOAT_EQ(box.GetSizeX(), -1.0f);
    EXPECT_FALSE(box.Contains(Vector3(-1.5f, 0.5f, 0.5f)));
}

TEST(BoundboxTest, ExpandCentreAndSizes) {
    Boundbox box(Vector3(1, 2, 3), Vector3(3, 6, 11));
    Vector3 centre;
    box.GetCenter(centre);
    ExpectNear(centre, Vector3(2, 4, 7), 0.0f);
    EXPECT_FLOAT_EQ(box.GetSizeX(), 2.0f);
    EXPECT_FLOAT_EQ(box.GetSizeY(), 4.0f);
    EXPECT_FLOAT_EQ(box.GetSizeZ(), 8.0f);
    // Both corners move outwards by the amount, so each size grows by twice that: x from 2 to 4.
    box.Expand(Vector3(1, 1, 1));
    ExpectNear(box.min, Vector3(0, 1, 2), 0.0f);
    ExpectNear(box.max, Vector3(4, 7, 12), 0.0f);
    // Moves the box without changing its sizes 4, 6 and 10, which gives half of each on either
    // side of 0.
    box.CenterAtOrigin();
    ExpectNear(box.min, Vector3(-2, -3, -5), 0.0f);
    ExpectNear(box.max, Vector3(2, 3, 5), 0.0f);
}

TEST(BoundboxTest, BoundingSphere) {
    Vector3 centre;
    float radius = 0;
    Boundbox(Vector3(0, 0, 0), Vector3(2, 2, 2)).GetBoundingSphere(centre, radius);
    ExpectNear(centre, Vector3(1, 1, 1), 0.0f);
    // Half the diagonal: the corner lies (1, 1, 1) from the centre.
    EXPECT_FLOAT_EQ(radius, std::sqrt(3.0f));
    // centre and radius still hold the first answer here, so the zeros below show that an empty
    // box writes both.
    Boundbox().GetBoundingSphere(centre, radius); // empty: no overflow to infinity
    ExpectNear(centre, ZeroVector, 0.0f);
    EXPECT_EQ(radius, 0.0f);
}

// The capsule runs along the longest side, its radius is half the larger of the other two, and its
// ends are drawn in by the radius. For the 10 by 2 by 4 box the radius is 4 / 2 = 2 and the ends
// lie at x = 2 and 10 - 2 = 8; across the side of 2 the capsule sticks out of the box.
TEST(BoundboxTest, CapsuleTable) {
    struct Case {
        Boundbox box;
        Vector3 p0, p1;
        float radius;
    };
    const Case cases[] = {
        {{{0, 0, 0}, {10, 2, 4}}, {2, 1, 2}, {8, 1, 2}, 2},
        {{{-1, -1, -1}, {1, 1, 1}}, {0, 0, 0}, {0, 0, 0}, 1}, // cube: the ends meet
        {{{0, 0, 0}, {2, 10, 4}}, {1, 2, 2}, {1, 8, 2}, 2},   // along y
        {{{0, 0, 0}, {1, 3, 9}}, {0.5f, 1.5f, 1.5f}, {0.5f, 1.5f, 7.5f}, 1.5f}, // along z
        {{}, {0, 0, 0}, {0, 0, 0}, 0},                                          // empty
    };
    for (const Case& c : cases) {
        Vector3 p0, p1;
        // Starts at a value that no case expects, so a radius left unwritten is noticed, also for
        // the empty box.
        float radius = -1;
        c.box.GetCapsule(p0, p1, radius);
        ExpectNear(p0, c.p0, 0.0f);
        ExpectNear(p1, c.p1, 0.0f);
        EXPECT_FLOAT_EQ(radius, c.radius);
    }
}

TEST(BoundboxTest, CapsuleOfNanExtentsIsReported) {
    LogCapture log;
    Boundbox box(Vector3(0, 0, 0));
    // Written straight into the member, past any sorting. Every ordered comparison with NaN is
    // false, so no side can be found to be the longest.
    box.max = Vector3(NAN, NAN, NAN);
    Vector3 p0, p1;
    float radius = -1;
    box.GetCapsule(p0, p1, radius);
    log.ExpectOneCheck("Boundbox.cpp", "false");
    EXPECT_EQ(radius, 0.0f);
}

TEST(BoundboxTest, OrientedOverlapTable) {
    // The components are x, y, z, w with the sine and cosine of half the angle, hence pi / 8 for
    // 45°. The table below also uses the form with an axis and the full angle.
    const Quat tiltX(std::sin(kPi / 8), 0, 0, std::cos(kPi / 8)); // 45° about x
    const Quat tiltY(0, std::sin(kPi / 8), 0, std::cos(kPi / 8)); // 45° about y
    // A unit square turned by 45° reaches 0.7071 from its centre. Against a face at 0.5 contact
    // ends at 1.2071, between the cases 1.2 and 1.25; edge against edge it ends at 1.4142, between
    // 1.40 and 1.45. In the last case the centres are about 0.41 apart, so the cubes overlap
    // however they are turned.
    struct Case {
        Quat q1;
        Vector3 pos1;
        Quat q2;
        Vector3 pos2;
        bool overlap;
    };
    // The edge-on cases were checked separately by the distance between the boxes (alternating
    // projections): 0 at 1.40, 0.036 at 1.45, where no face axis separates them.
    const Case cases[] = {
        {{}, {0, 0, 0}, {}, {1.0f, 0, 0}, true}, // touching faces
        {{}, {0, 0, 0}, {}, {1.01f, 0, 0}, false},
        {{}, {0, 0, 0}, {UnitZ, kPi / 4}, {1.2f, 0, 0}, true}, // corner into a face
        {{}, {0, 0, 0}, {UnitZ, kPi / 4}, {1.25f, 0, 0}, false},
        {tiltX, {0, 0, 0}, tiltY, {0, 0, 1.40f}, true},  // edge across edge
        {tiltX, {0, 0, 0}, tiltY, {0, 0, 1.45f}, false}, // only x × y separates
        {{UnitZ, 0.3f}, {5, 5, 5}, {UnitX, 1.1f}, {5.3f, 4.8f, 5.2f}, true},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(kUnitCube.IntersectsOriented(c.q1, c.pos1, kUnitCube, c.q2, c.pos2), c.overlap)
            << c.pos2;
        // Asked again with the boxes exchanged, as the answer must not depend on which one comes
        // first.
        EXPECT_EQ(kUnitCube.IntersectsOriented(c.q2, c.pos2, kUnitCube, c.q1, c.pos1), c.overlap)
            << c.pos2;
    }
}

TEST(BoundboxTest, OrientedOverlapUsesTheBoxCentres) {
    // The position given to IntersectsOriented is where the box's own origin goes, not its centre,
    // so a box far from its origin swings round when turned.
    const Boundbox offset(Vector3(10, 0, 0), Vector3(11, 1, 1)); // centre (10.5, 0.5, 0.5)
    EXPECT_TRUE(
        offset.IntersectsOriented(Quat(), Vector3(0, 0, 0), offset, Quat(), Vector3(0.9f, 0, 0)));
    // Turned a half turn about z the box's centre moves to (−10.5, −0.5, 0.5).
    EXPECT_FALSE(offset.IntersectsOriented(Quat(UnitZ, kPi), Vector3(0, 0, 0), offset, Quat(),
                                           Vector3(0, 0, 0)));
    // The shift (21, 1, 0) is just the distance between (-10.5, -0.5, 0.5) and (10.5, 0.5, 0.5),
    // so the turned box lands on the other one again.
    EXPECT_TRUE(offset.IntersectsOriented(Quat(UnitZ, kPi), Vector3(21, 1, 0), offset, Quat(),
                                          Vector3(0, 0, 0)));
}

TEST(BoundboxTest, RotatedBounds) {
    const Boundbox box(Vector3(0, 0, 0), Vector3(2, 1, 1));
    Boundbox turned;
    box.GetRotatedBounds(Quat(UnitZ, kPi / 2), turned); // (x, y) → (−y, x)
    ExpectNear(turned.min, Vector3(-1, 0, 0), 1e-6f);
    ExpectNear(turned.max, Vector3(0, 2, 1), 1e-6f);
    box.GetRotatedBounds(Quat(UnitZ, kPi / 4), turned);
    // At 45° the corner (2, 0) goes to (2r, 2r), (0, 1) to (-r, r) and (2, 1) to (r, 3r), so the
    // lowest x, the highest x and the highest y come from three different corners.
    const float r = std::sqrt(0.5f);
    ExpectNear(turned.min, Vector3(-r, 0, 0), 1e-6f);
    ExpectNear(turned.max, Vector3(2 * r, 3 * r, 1), 1e-6f);
    // turned still holds the previous bounds, so it has to be made empty, not merely left alone.
    Boundbox().GetRotatedBounds(Quat(UnitZ, 1.0f), turned);
    EXPECT_TRUE(turned.IsEmpty());
}

TEST(BoundboxTest, StreamForms) {
    const Boundbox box(Vector3(1, 2, 3), Vector3(4, 5, 6));
    // Six floats of four bytes, min before max, lowest byte first: 1.0f is 0x3f800000 and appears
    // as 0000803f.
    EXPECT_EQ(BinaryHexOf(box), "0000803f0000004000004040000080400000a0400000c040");
    EXPECT_TRUE(BinaryRoundTrip(box, Boundbox()) == box);
    std::ostringstream text;
    text << box;
    EXPECT_EQ(text.str(), "Min: <1, 2, 3>  Max: <4, 5, 6>\n");
}

TEST(ScalarTest, Table) {
    // Halves go to the even neighbour, so 2.5 gives 2 but 3.5 gives 4.
    EXPECT_EQ(RoundToInt(2.5f), 2);
    EXPECT_EQ(RoundToInt(3.5f), 4);
    EXPECT_EQ(RoundToInt(-2.5f), -2);
    // The float just below one half: adding 0.5 in float arithmetic and cutting off would round
    // the sum up to 1 and give 1.
    EXPECT_EQ(RoundToInt(0.49999997f), 0);
    EXPECT_EQ(RoundToInt(-7.6f), -8);
    // RoundToInt also leaves its result in this global, so the check must follow the rounding of
    // -7.6 with no other rounding in between.
    EXPECT_EQ(gLastRoundedInt, -8);
    EXPECT_EQ(CompareFloats(2, 1), 1);
    EXPECT_EQ(CompareFloats(1, 1), 0);
    EXPECT_EQ(CompareFloats(1, 2), -1);
    // The two bounds may come in either order, and both belong to the range.
    EXPECT_TRUE(Between(2, 3, 1));
    EXPECT_TRUE(Between(3, 3, 3));
    EXPECT_FALSE(Between(0.999f, 1, 3));
    EXPECT_EQ(MinFloat(2, -1), -1);
    EXPECT_EQ(MinFloat(-1, 2), -1);
}
