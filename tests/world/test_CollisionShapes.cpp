// The pair tests by shape, the response by who yields, and the ray tests.
#include "tests/world/CollisionTestSupport.h"
#include "world/CollisionResponse.h"
#include "world/CollisionShapes.h"
#include "world/Mover.h"

#include <cmath>
#include <cstring>
#include <utility>

namespace {

using namespace shape;

struct PairCase {
    const char* name;
    int32_t pType;
    Vector3 pAt;
    float pRadius;
    int32_t qType;
    Vector3 qAt;
    float qRadius;
    bool touch;
    // May have any length, since the test scales it to one before comparing. Zero stays zero,
    // which is what spheres on one centre must report, as no direction can be had from them.
    Vector3 normal; // from q toward p
    // Zero in a touching row means that normal and depth go unchecked. A negative depth is a legal
    // answer for a touching pair: the sphere over the cylinder has its centre sqrt(1 + 100 * 100)
    // = 100.005 away, and 2 - 100.005 gives -98.005.
    float depth;
};

// Boxes are cubes of half side 1 with the radius given; the tolerance on the turn makes a face
// reach 0.03 further. Every shape's centre stands 10 above its position, and cylinders 10 high.
const PairCase kPairs[] = {
    {"spheres 1.99 apart", S, {1.99f, 0, 0}, 1, S, {0, 0, 0}, 1, true, {1, 0, 0}, 0.01f},
    {"spheres exactly 2 apart", S, {2, 0, 0}, 1, S, {0, 0, 0}, 1, false, {}, 0},
    {"spheres on one centre", S, {5, 5, 5}, 1, S, {5, 5, 5}, 1, true, {0, 0, 0}, 2},
    {"sphere far above a cylinder",
     S,
     {0, 1, 100},
     1,
     C,
     {0, 0, 0},
     1,
     true,
     {0, 1, 100},
     -98.005f},
    {"sphere beside a cylinder", S, {3, 0, 0}, 1, C, {0, 0, 0}, 1, false, {}, 0},
    {"sphere against a box", S, {0, 2, 0}, 1, B, {0, 0, 0}, 1.5f, true, {0, 1, 0}, 0.5f},
    {"sphere clear of a box", S, {0, 3, 0}, 1, B, {0, 0, 0}, 1.5f, false, {}, 0},
    {"cylinders of different heights", C, {1.5f, 0, 0}, 1, C, {0, 0, 40}, 1, true, {}, 0},
    {"cylinders apart", C, {2.5f, 0, 0}, 1, C, {0, 0, 0}, 1, false, {}, 0},
    {"cylinder against a sphere high up", C, {0, 0, 0}, 2, S, {1, 0, 50}, 1, true, {}, 0},
    {"cylinder against a box", C, {0, 2, 0}, 1, B, {0, 0, 9}, 1.5f, true, {0, 1, 0}, 0.5f},
    {"cylinder on a box's centre", C, {0, 0, 0}, 1, B, {0, 0, 5}, 1.5f, false, {}, 0},
    {"box against a sphere", B, {0, 2, 0}, 1.5f, S, {0, 0, 0}, 1, true, {0, 1, 0}, 0.5f},
    {"box against a cylinder", B, {2, 0, 30}, 1.5f, C, {0, 0, 0}, 1, true, {1, 0, 0}, 0.5f},
    {"box beside a cylinder", B, {3, 0, 0}, 1.5f, C, {0, 0, 0}, 1, false, {}, 0},
    {"overlapping boxes", B, {1.5f, 0, 0}, 1.8f, B, {0, 0, 0}, 1.8f, true, {1, 0, 0}, 0.53f},
    {"boxes a hair apart", B, {2.035f, 0, 0}, 1.8f, B, {0, 0, 0}, 1.8f, true, {1, 0, 0}, -0.005f},
    {"boxes clearly apart", B, {2.5f, 0, 0}, 1.8f, B, {0, 0, 0}, 1.8f, false, {}, 0},
    {"box spheres that miss", B, {4, 0, 0}, 1.8f, B, {0, 0, 0}, 1.8f, false, {}, 0},
    {"no shape against a sphere",
     collision_bits::kCollidable,
     {0, 0, 0},
     1,
     S,
     {0, 0, 0},
     1,
     false,
     {},
     0},
    {"sphere against no shape",
     S,
     {0, 0, 0},
     1,
     collision_bits::kCollidable,
     {0, 0, 0},
     1,
     false,
     {},
     0},
    {"not collidable", collision_bits::kSphere, {0, 0, 0}, 1, S, {0, 0, 0}, 1, false, {}, 0},
};

TEST(CollisionShapes, EveryShapePairTouchesByItsOwnTest) {
    for (const PairCase& c : kPairs) {
        SCOPED_TRACE(c.name);
        Body p, q;
        p.Shape(c.pType, c.pAt, c.pRadius, 10.0f).Cube(1.0f);
        q.Shape(c.qType, c.qAt, c.qRadius, 10.0f).Cube(1.0f);
        // Values no row expects, so a contact that is reported without writing its normal and
        // depth fails the checks below.
        Vector3 normal(9, 9, 9);
        float depth = 99.0f;
        // An assertion rather than an expectation: a wrong answer ends the test here, and the rows
        // after it are not run.
        ASSERT_EQ(TestContact(&p, &q, normal, depth), c.touch);
        if (!c.touch || c.depth == 0.0f)
            continue;
        EXPECT_NEAR(depth, c.depth, 1e-3f);
        // The length is tested first because dividing the zero normal of coincident spheres by its
        // length would give NaN, and a comparison with NaN fails.
        const Vector3 expected =
            c.normal.LengthSquared() > 0 ? c.normal / c.normal.Length() : Vector3::Zero();
        EXPECT_NEAR(normal.x, expected.x, 1e-3f);
        EXPECT_NEAR(normal.y, expected.y, 1e-3f);
        EXPECT_NEAR(normal.z, expected.z, 1e-3f);
    }
    Vector3 normal;
    float depth;
    Body body;
    body.Shape(S, Vector3::Zero(), 1.0f);
    // A null on either side is answered as no contact, so it must be caught before either object
    // is read.
    EXPECT_FALSE(TestContact(nullptr, &body, normal, depth));
    EXPECT_FALSE(TestContact(&body, nullptr, normal, depth));
}

TEST(CollisionShapes, EveryPairOfShapeBitsMeetsAsTheWholeDispatchSays) {
    // The pair test answers spheres against spheres and boxes itself: for every mix of the three
    // shape bits on either side, at placements that touch, miss, stand one above the other or on
    // one centre, its answer and what it writes are the whole dispatch's, bit for bit.
    using namespace collision_bits;
    // With radii 1 and 1.5 two spheres meet below 2.5: the first offset is about 1.58 long and
    // touches, the second is 4 and misses. The 30 is along z alone, which parts spheres but leaves
    // cylinders one above the other.
    const Vector3 offsets[] = {{1.5f, 0.5f, 0.0f}, {4.0f, 0.0f, 0.0f},   {0.0f, 0.0f, 30.0f},
                               {0.0f, 0.0f, 0.0f}, {0.004f, 0.0f, 0.0f}, {1.0f, 1.0f, -2.0f}};
    int spheres = 0;
    // Counting from 0 to 7 runs through each mix of the three shape bits, no shape and several
    // shapes at once included. With six offsets that makes 8 * 8 * 6 = 384 placements.
    for (int32_t pShape = 0; pShape < 8; ++pShape)
        for (int32_t qShape = 0; qShape < 8; ++qShape)
            for (const Vector3& offset : offsets) {
                SCOPED_TRACE(::testing::Message() << pShape << "/" << qShape << " at " << offset.x
                                                  << "," << offset.y << "," << offset.z);
                Body p, q;
                p.Shape(pShape | kCollidable, Vector3(3, 4, 0) + offset, 1.0f, 10.0f).Cube(1.0f);
                q.Shape(qShape | kCollidable, Vector3(3, 4, 0), 1.5f, 10.0f).Cube(1.0f);
                Vector3 normal(9, 9, 9), wholeNormal(9, 9, 9);
                float depth = 99.0f, wholeDepth = 99.0f;
                const bool touch = TestShapes(p, q, normal, depth);
                ASSERT_EQ(touch, TestShapesOfAnyKind(p, q, wholeNormal, wholeDepth));
                // Compared as bytes, which tells 0 from -0 and would accept equal NaNs. Misses are
                // compared too: both sides start from the same filler values, so one that writes
                // on a miss while the other does not is found out.
                EXPECT_EQ(std::memcmp(&normal, &wholeNormal, sizeof(Vector3)), 0);
                EXPECT_EQ(std::memcmp(&depth, &wholeDepth, sizeof(float)), 0);
                // Counts touching placements in which p is a sphere and nothing else, whatever q
                // is. Without the count the loop could pass on misses alone.
                spheres += touch && pShape == kSphere;
            }
    EXPECT_GT(spheres, 10); // the spheres' own answer is exercised
}

TEST(CollisionShapes, ASphereContactIsTheSphereTestAndTheSeparationToTheBit) {
    // Spheres against spheres and boxes at distances all round the touching one, near-coincident
    // centres among them: touching exactly when the sphere test says so, with the separation's
    // normal and depth bit for bit.
    const int32_t kinds[][2] = {{S, S}, {S, B}, {B, S}};
    const float radii[][2] = {{1, 1}, {16, 40}, {0.3f, 2.5f}, {0, 0.004f}};
    for (const auto& kind : kinds)
        for (const auto& r : radii)
            for (int step = 0; step <= 64; ++step) {
                // Step 48 puts the centres the sum of the radii apart, before the small lift in z;
                // step 0 puts them together and step 64 a third beyond touching. For radii 16 and
                // 40 the steps run from 0 to about 74.7 around 56.
                const float along = (r[0] + r[1]) * float(step) / 48.0f;
                // 0.6 and -0.8 form a direction of length one, so the distance in the plane stays
                // equal to along. The lift of up to 0.004 in z matters for the pair of radii 0 and
                // 0.004, where it is as large as the touching distance itself.
                const Vector3 at(along * 0.6f, along * -0.8f, float(step % 5) * 0.001f);
                SCOPED_TRACE(::testing::Message() << kind[0] << "/" << kind[1] << " r " << r[0]
                                                  << "," << r[1] << " step " << step);
                Body p, q;
                p.Shape(kind[0], Vector3(3, 4, 0) + at, r[0], 10.0f).Cube(1.0f);
                q.Shape(kind[1], Vector3(3, 4, 0), r[1], 10.0f).Cube(1.0f);
                Vector3 normal(9, 9, 9);
                float depth = 99.0f;
                const bool touch = TestShapes(p, q, normal, depth);
                // The sphere test gets the world centres, not the positions, since a shape's
                // centre stands above its position.
                ASSERT_EQ(touch, SpheresOverlap(p.mWorldCollisionCenter, r[0],
                                                q.mWorldCollisionCenter, r[1]));
                if (!touch) {
                    // A miss must leave the caller's depth as it was.
                    EXPECT_EQ(depth, 99.0f);
                    continue;
                }
                Vector3 separation;
                // One call gives both halves of the expected answer: the depth is returned and the
                // normal is written to separation. The comparisons have no tolerance, so a
                // different order of the float operations can break them.
                EXPECT_EQ(depth, SeparationNormal(p, q, separation));
                EXPECT_EQ(normal.x, separation.x);
                EXPECT_EQ(normal.y, separation.y);
                EXPECT_EQ(normal.z, separation.z);
            }
}

TEST(CollisionShapes, TurnedBoxesMeetOnlyWhereTheirCornersReach) {
    // Eight long in x and one thick in y and z. At 3 away in y the turned stick covers y from -1
    // to 7 and crosses the other's -0.5 to 0.5; unturned it covers 2.5 to 3.5 and leaves a gap of
    // 2.
    const Boundbox stick(Vector3(-4, -0.5f, -0.5f), Vector3(4, 0.5f, 0.5f));
    const Quat quarter(Vector3(0, 0, 1), 3.14159265f / 2.0f);
    Vector3 normal;
    float depth = 0.0f;
    // Turned a quarter about z the stick points along y and reaches the other one 3 away.
    EXPECT_TRUE(
        OrientedBoxesOverlap(stick, {0, 3, 0}, quarter, stick, {0, 0, 0}, Quat(), normal, depth));
    EXPECT_FALSE(
        OrientedBoxesOverlap(stick, {0, 3, 0}, Quat(), stick, {0, 0, 0}, Quat(), normal, depth));
    // An eighth turn: the corner of a unit cube reaches 0.707 from its centre.
    const Boundbox cube(Vector3(-0.5f, -0.5f, -0.5f), Vector3(0.5f, 0.5f, 0.5f));
    // The turned corner and the other cube's face together reach 0.707 + 0.5 = 1.207. The two
    // distances, 1.15 and 1.25, lie on either side of that, with the upper one far enough out to
    // clear the tolerance as well.
    const Quat eighth(Vector3(0, 0, 1), 3.14159265f / 4.0f);
    EXPECT_TRUE(
        OrientedBoxesOverlap(cube, {1.15f, 0, 0}, eighth, cube, {0, 0, 0}, Quat(), normal, depth));
    EXPECT_FALSE(
        OrientedBoxesOverlap(cube, {1.25f, 0, 0}, eighth, cube, {0, 0, 0}, Quat(), normal, depth));
}

// A contact with A at y 0 and B at y 2, the normal pointing from A to B. A positive speed of A is
// toward B, and a positive speed of B is away from A.
struct ResponseCase {
    const char* name;
    int32_t aBits, bBits;
    uint32_t aClass;
    float aMass, bMass;
    float uA, uB; // speeds along the normal
    float depth;
    bool responds;
    // The pair is parted by 1.1 times the depth in all when one or both yield: at depth 1 each of
    // two yielding objects moves 0.55, and at depth 2 a lone yielding one moves the whole 2.2.
    // When neither yields, each moves 1.1 at depth 2.
    float aMoved, bMoved;   // along the normal
    // Two yielding objects trade speed elastically. For masses 1 and 3 at 5 and -5, A ends at ((1
    // - 3) * 5 + 2 * 3 * -5) / 4 = -10 and B at 0, which keeps the momentum of -10. A lone
    // yielding object loses its speed along the normal, and the other keeps its own.
    float uAAfter, uBAfter; // speeds along the normal
};

constexpr int32_t Y = collision_bits::kYields;
constexpr int32_t P = collision_bits::kShotProof;

// Shot-proof and projectile rows still count as answered though nothing moves or changes speed; a
// depth of zero is the one case that is refused.
const ResponseCase kResponses[] = {
    {"equal masses head on", Y, Y, 0, 1, 1, 5, -5, 1, true, -0.55f, 0.55f, -5, 5},
    {"moving apart still swap", Y, Y, 0, 1, 1, -5, 5, 1, true, -0.55f, 0.55f, 5, -5},
    {"the heavier keeps the shared speed", Y, Y, 0, 1, 3, 5, -5, 1, true, -0.55f, 0.55f, -10, 0},
    {"the lighter second bounces", Y, Y, 0, 3, 1, 5, -5, 1, true, -0.55f, 0.55f, 0, 10},
    {"against an immovable object", Y, Y, 0, 1, 1e9f, 5, 0, 1, true, -0.55f, 0.55f, -5, 0},
    {"only the first yields", Y, 0, 0, 1, 1, 3, 4, 2, true, -2.2f, 0, 0, 4},
    {"only the second yields", 0, Y, 0, 1, 1, 3, 4, 2, true, 0, 2.2f, 3, 0},
    {"neither yields", 0, 0, 0, 1, 1, 3, 4, 2, true, -1.1f, 1.1f, 3, 4},
    {"shot-proof", Y, Y | P, 0, 1, 1, 3, 4, 2, true, 0, 0, 3, 4},
    {"a projectile", Y, Y, type_bits::kProjectile, 1, 1, 3, 4, 2, true, 0, 0, 3, 4},
    {"no depth", Y, Y, 0, 1, 1, 3, 4, 0, false, 0, 0, 3, 4},
};

// The depth is handed in from the row and not measured from the placement, so it can vary while
// the objects stay where they are.
TEST(CollisionResponse, PushesApartAndTradesSpeedByWhoYields) {
    const Vector3 n(0, 1, 0);
    for (const ResponseCase& c : kResponses) {
        SCOPED_TRACE(c.name);
        Body a, b;
        a.Shape(S | c.aBits, {10, 0, 0}, 1);
        b.Shape(S | c.bBits, {10, 2, 0}, 1);
        a.ObjectTypeBits |= c.aClass;
        a.mMass = c.aMass;
        b.mMass = c.bMass;
        a.mVelocity = Vector3(7, c.uA, 0);
        b.mVelocity = Vector3(-7, c.uB, 0);
        ResponseResult r;
        ASSERT_EQ(ComputeCollisionResponse(a, b, n, c.depth, r), c.responds);
        if (!c.responds)
            continue;
        EXPECT_NEAR(r.positionA.y, c.aMoved, 1e-4f);
        // The answer holds positions, not shifts, so B's start at y 2 is added; A starts at y 0
        // and needs no such term.
        EXPECT_NEAR(r.positionB.y, 2 + c.bMoved, 1e-4f);
        EXPECT_NEAR(r.velocityA.y, c.uAAfter, 1e-3f);
        EXPECT_NEAR(r.velocityB.y, c.uBAfter, 1e-3f);
        // Motion across the normal is kept.
        EXPECT_FLOAT_EQ(r.velocityA.x, 7);
        EXPECT_FLOAT_EQ(r.velocityB.x, -7);
        EXPECT_FLOAT_EQ(r.positionA.x, 10);
    }
}

TEST(CollisionResponse, MoversAnswerBitForBitAsOtherObjectsOfTheSameMotion) {
    // A mover's velocity and mass are read from the mover itself, the others' through their
    // getters: every pairing of the two kinds must give the same answer to the bit.
    const Vector3 n(0.6f, 0.8f, 0);
    // Takes the common base so that both kinds get the same set-up; mass and velocity are left out
    // because each kind keeps them in a field of its own.
    const auto place = [](GameThing& object, int32_t bits, uint32_t kind, const Vector3& at) {
        object.s.mCollisionType = S | bits;
        object.s.mCollisionRadius = 1;
        object.ObjectTypeBits |= kind;
        object.SetPosition(at);
    };
    for (const ResponseCase& c : kResponses) {
        SCOPED_TRACE(c.name);
        Body bodyA, bodyB;
        Mover moverA, moverB;
        for (GameThing* a : {static_cast<GameThing*>(&bodyA), static_cast<GameThing*>(&moverA)})
            place(*a, c.aBits, c.aClass, {10, 0, 0});
        for (GameThing* b : {static_cast<GameThing*>(&bodyB), static_cast<GameThing*>(&moverB)})
            place(*b, c.bBits, 0, {10, 2, 0});
        bodyA.mMass = moverA.ms.mMass = c.aMass;
        bodyB.mMass = moverB.ms.mMass = c.bMass;
        bodyA.mVelocity = moverA.ms.mVelocity = Vector3(7, c.uA, 1);
        bodyB.mVelocity = moverB.ms.mVelocity = Vector3(-7, c.uB, -2);
        ResponseResult expected;
        // Two plain bodies give the reference answer, and the three pairings below put a mover in
        // the first place, the second or both.
        ASSERT_EQ(ComputeCollisionResponse(bodyA, bodyB, n, c.depth, expected), c.responds);
        const std::pair<const GameThing*, const GameThing*> pairings[] = {
            {&moverA, &moverB}, {&moverA, &bodyB}, {&bodyA, &moverB}};
        for (const auto& [a, b] : pairings) {
            // Starts as a copy of the reference, so in a row that is refused the parts still match
            // unless the call writes to its result.
            ResponseResult r = expected;
            ASSERT_EQ(ComputeCollisionResponse(*a, *b, n, c.depth, r), c.responds);
            const std::pair<Vector3, Vector3> parts[] = {{r.positionA, expected.positionA},
                                                         {r.velocityA, expected.velocityA},
                                                         {r.positionB, expected.positionB},
                                                         {r.velocityB, expected.velocityB}};
            for (const auto& [got, want] : parts)
                EXPECT_EQ(std::memcmp(&got, &want, sizeof(Vector3)), 0)
                    << (a == &moverA) << (b == &moverB);
        }
    }
}

TEST(CollisionResponse, AnObjectWithoutMotionOfItsOwnAnswersAsTheBaseDoes) {
    // The plain object has the base's velocity (none) and mass (immovable).
    Body a;
    // Given no mass, velocity or radius here: the first two come from the base, and the depth is
    // passed in.
    VObject b;
    a.Shape(S | Y, {10, 0, 0}, 1);
    b.s.mCollisionType = S | Y;
    b.s.mPosition = {10, 2, 0};
    a.mMass = 2;
    a.mVelocity = Vector3(1, 5, 0);
    ResponseResult r;
    // Against the immovable object A's 5 along the normal turns to -5 and B stays at rest. B is
    // pushed from 2 to 2.55 all the same, because the parting is shared out by who yields and not
    // by mass.
    ASSERT_TRUE(ComputeCollisionResponse(a, b, Vector3(0, 1, 0), 1, r));
    EXPECT_NEAR(r.velocityA.y, -5, 1e-3f);
    EXPECT_FLOAT_EQ(r.velocityA.x, 1);
    EXPECT_NEAR(r.velocityB.y, 0, 1e-6f);
    EXPECT_FLOAT_EQ(r.positionA.y, -0.55f);
    EXPECT_FLOAT_EQ(r.positionB.y, 2.55f);
}

TEST(CollisionRays, EachShapeIsHitByItsOwnTest) {
    Body sphere, cylinder, box, none;
    sphere.Shape(S, {10, 0, 5}, 1);
    cylinder.Shape(C, {10, 0, 0}, 1, 4); // stands from z 0 to 4
    // Half side 1 inside a radius of 2: the ray at y 1.5 passes within the radius but beyond the
    // face, so its miss shows that the box decides.
    box.Shape(B, {10, 0, 0}, 2).Cube(1);
    // The ray runs straight through this radius of 5 and must still miss, since no shape bit is
    // set.
    none.Shape(collision_bits::kCollidable, {10, 0, 0}, 5);
    const Vector3 alongX(1, 0, 0);
    EXPECT_TRUE(RayHitsObject(sphere, {0, 0, 5}, alongX));
    EXPECT_FALSE(RayHitsObject(sphere, {0, 0, 7}, alongX));
    EXPECT_TRUE(RayHitsObject(cylinder, {0, 0, 2}, alongX));
    EXPECT_FALSE(RayHitsObject(cylinder, {0, 0, 6}, alongX));
    EXPECT_TRUE(RayHitsObject(box, {0, 0.5f, 0.5f}, alongX));
    EXPECT_FALSE(RayHitsObject(box, {0, 1.5f, 0}, alongX));
    EXPECT_FALSE(RayHitsObject(none, {0, 0, 0}, alongX));
    // Repeats the ray that hit above, with the active flag as the sole change.
    sphere.s.mbActive = 0;
    EXPECT_FALSE(RayHitsObject(sphere, {0, 0, 5}, alongX));
}

TEST(CollisionRays, ACylinderIsHitAcrossItsSpanOrThroughIt) {
    // With height 5 the cylinder spans z 10 to 15. The steep ray is at 40 - 49 * 0.5 = 15.5 over
    // the near side and at 40 - 51 * 0.5 = 14.5 over the far one, so it goes in through the top.
    // Its direction is longer than one, so a hit may not depend on unit length. The two vertical
    // rays have no motion in the plane and are decided by whether the origin lies in the circle.
    const Vector3 base(0, 0, 10);
    struct Case {
        Vector3 origin, direction;
        bool hit;
    } cases[] = {
        {{-50, 0, 12}, {1, 0, 0}, true},     // level through the side
        {{-50, 0, 30}, {1, 0, 0}, false},    // level above
        {{-50, 0, 40}, {1, 0, -0.5f}, true}, // steep: enters above, leaves below
        {{-50, 5, 12}, {1, 0, 0}, false},    // misses the circle
        {{0.5f, 0, 100}, {0, 0, -1}, true},  // straight down through it
        {{5, 0, 100}, {0, 0, -1}, false},    // straight down beside it
    };
    for (const Case& c : cases)
        EXPECT_EQ(RayHitsCylinder(base, 1.0f, 5.0f, c.origin, c.direction), c.hit)
            << c.origin << " " << c.direction;
}

} // namespace
