/*
 * Decides whether two objects touch, and whether a line meets one, from the shape bits of the
 * collision type. TestContact screens the pair, and TestShapesOfAnyKind picks the test for the two
 * shapes and has the normal and depth filled in. Two boxes are compared by position, bounds and
 * orientation; the other pairs use the world collision centres and radii. The normal and depth
 * mean something only after a true answer. The ray tests choose by the same bits but report only
 * hit or miss.
 */
#include "world/CollisionShapes.h"

#include "common/math/Geometry3.h"
#include "common/math/Matrix33.h"
#include "world/GameThing.h"
#include "world/ObjectTypeBits.h"
#include "world/VObject.h"

#include <cmath>

namespace {

using collision_shapes::kNearlyCoincident;
constexpr float kBoxTolerance = 0.01f; // on every |R| entry and on the separation
constexpr float kRayReach = 32000.0f;
constexpr float kParallelEdges = 1e-6f; // squared sine below which two edges count as parallel

Vector3 Flattened(const Vector3& v) {
    return {v.x, v.y, 0.0f};
}

bool HasBits(const GameThing& object, int32_t bits) {
    return (object.s.mCollisionType & bits) != 0;
}

// The box and turn of an object with the box bit. Only visible objects carry a box; any other
// object's box is a point at its position.
void GetPlacedBox(const GameThing& object, const Boundbox*& box, const Quat*& orientation) {
    // Static, because the caller receives pointers to them that must outlive this call. The
    // pointers for a visible object lead into the object itself and hold only while it lives.
    static const Boundbox kPoint{Vector3::Zero(), Vector3::Zero()};
    static const Quat kUnturned;
    box = &kPoint;
    orientation = &kUnturned;
    if (object.ObjectTypeBits & type_bits::kVObject) {
        const auto& visible = static_cast<const VObject&>(object);
        box = &visible.mBounds;
        orientation = &visible.vs.mOrientation;
    }
}

bool BoxesOf(const GameThing& p, const GameThing& q, Vector3& normal, float& depth) {
    const Boundbox *pBox, *qBox;
    const Quat *pTurn, *qTurn;
    GetPlacedBox(p, pBox, pTurn);
    GetPlacedBox(q, qBox, qTurn);
    // The position goes in and not the collision centre: PlaceBox works out the box's own centre
    // from its bounds.
    return OrientedBoxesOverlap(*pBox, p.s.mPosition, *pTurn, *qBox, q.s.mPosition, *qTurn, normal,
                                depth);
}

bool SpheresOf(const GameThing& a, const GameThing& b) {
    return SpheresOverlap(a.mWorldCollisionCenter, a.GetCollisionRadius(), b.mWorldCollisionCenter,
                          b.GetCollisionRadius());
}

// cylinder's circle against sphere's.
bool CylinderMeetsSphere(const GameThing& cylinder, const GameThing& sphere) {
    return CylinderSphereOverlap(cylinder.mWorldCollisionCenter, cylinder.GetCollisionRadius(),
                                 cylinder.GetCenterHeight(), sphere.mWorldCollisionCenter,
                                 sphere.GetCollisionRadius());
}

// The horizontal normal from second toward first; false when their centres stand one above the
// other.
bool FlatNormal(const GameThing& first, const GameThing& second, Vector3& normal, float& depth) {
    // A difference of (3, 4, 10) gives a distance of 5 and the normal (0.6, 0.8, 0); radii of 4
    // and 3 then make the depth 2. On false neither output is written.
    Vector3 n = Flattened(first.mWorldCollisionCenter - second.mWorldCollisionCenter);
    const float d = std::sqrt(n.x * n.x + n.y * n.y);
    if (d < kNearlyCoincident)
        return false;
    normal = n / d;
    depth = first.GetCollisionRadius() + second.GetCollisionRadius() - d;
    return true;
}

// Answers true whatever the depth, so that it can end an && chain behind the test that found the
// overlap.
bool SeparationContact(const GameThing& first, const GameThing& second, Vector3& normal,
                       float& depth) {
    depth = SeparationNormal(first, second, normal);
    return true;
}

struct PlacedBox {
    Vector3 centre; // world
    Vector3 half;   // extents along the box's own axes
    Vector3 axis[3];
};

PlacedBox PlaceBox(const Boundbox& box, const Vector3& position, const Quat& orientation) {
    PlacedBox placed;
    // The bounds need not be centred on the position: min (-1, 0, 0) and max (3, 2, 2) give a
    // local centre of (1, 1, 1) and half extents of (2, 1, 1). The local centre is turned with the
    // box before the position is added.
    const Vector3 local = (box.min + box.max) / 2.0f;
    placed.half = box.max - local;
    const Matrix33 rotation(orientation); // rows: the images of the unit axes
    placed.centre = position + local * rotation;
    for (int i = 0; i < 3; ++i)
        placed.axis[i] = {rotation.m[i][0], rotation.m[i][1], rotation.m[i][2]};
    return placed;
}

float Component(const Vector3& v, int i) {
    return i == 0 ? v.x : (i == 1 ? v.y : v.z);
}

} // namespace

bool SpheresOverlap(const Vector3& centre1, float radius1, const Vector3& centre2, float radius2) {
    const float reach = radius1 + radius2;
    return (centre1 - centre2).LengthSquared() < reach * reach;
}

bool CylinderSphereOverlap(const Vector3& cylinderCentre, float cylinderRadius, float,
                           const Vector3& sphereCentre, float sphereRadius) {
    return SpheresOverlap(Flattened(cylinderCentre), cylinderRadius, Flattened(sphereCentre),
                          sphereRadius);
}

bool CylindersOverlap(const Vector3& centre1, float radius1, float height1, const Vector3& centre2,
                      float radius2, float height2) {
    const Vector3 flat1 = Flattened(centre1), flat2 = Flattened(centre2);
    if (!SpheresOverlap(flat1, radius1, flat2, radius2))
        return false;
    return std::fabs(flat1.z - flat2.z) < (height1 + height2) / 2.0f;
}

float SeparationNormal(const GameThing& first, const GameThing& second, Vector3& normal) {
    const Vector3 n = first.mWorldCollisionCenter - second.mWorldCollisionCenter;
    const float d = n.Length();
    normal = d >= kNearlyCoincident ? n / d : Vector3::Zero();
    // The distance is the full one in space and the result is not clamped. After a test that looks
    // only at the horizontal plane it can be negative: radii 2 and 3 with centres 10 apart give
    // -5.
    return first.GetCollisionRadius() + second.GetCollisionRadius() - d;
}

bool OrientedBoxesOverlap(const Boundbox& box1, const Vector3& position1, const Quat& orientation1,
                          const Boundbox& box2, const Vector3& position2, const Quat& orientation2,
                          Vector3& normal, float& depth) {
    const PlacedBox a = PlaceBox(box1, position1, orientation1);
    const PlacedBox b = PlaceBox(box2, position2, orientation2);
    float r[3][3], absR[3][3];
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) {
            // Column j is box 2's axis j seen in box 1's frame, which lets the projections below
            // work in that one frame.
            r[i][j] = a.axis[i].Dot(b.axis[j]);
            absR[i][j] = std::fabs(r[i][j]) + kBoxTolerance;
        }
    const Vector3 between = b.centre - a.centre;
    const float t[3] = {between.Dot(a.axis[0]), between.Dot(a.axis[1]), between.Dot(a.axis[2])};
    const auto ea = [&](int i) { return Component(a.half, i); };
    const auto eb = [&](int i) { return Component(b.half, i); };

    // Lower than a real separation would be, so the first axis tried replaces it.
    float largest = -1e30f;
    // The cross product of two parallel edges is no axis at all: it can never separate, and its
    // tolerance alone would pass for the depth of every deeper overlap, so it is not kept.
    const auto separated = [&](float distance, float reach, bool isAxis = true) {
        // The gap between the two boxes' shadows on the axis: positive when they are apart,
        // negative when they overlap. The largest value belongs to the axis closest to separating
        // them.
        const float s = std::fabs(distance) - reach;
        if (isAxis && s > largest)
            largest = s;
        return s > kBoxTolerance;
    };
    // The reach is box 1's own half extent plus box 2's three extents projected on the axis. The
    // first separating axis ends the whole test, leaving normal and depth unwritten.
    for (int i = 0; i < 3; ++i) // box 1's axes
        if (separated(t[i], ea(i) + eb(0) * absR[i][0] + eb(1) * absR[i][1] + eb(2) * absR[i][2]))
            return false;
    for (int j = 0; j < 3; ++j) { // box 2's axes
        // The offset t is in box 1's frame, so it is projected on box 2's axis through column j of
        // r.
        const float distance = t[0] * r[0][j] + t[1] * r[1][j] + t[2] * r[2][j];
        if (separated(distance,
                      ea(0) * absR[0][j] + ea(1) * absR[1][j] + ea(2) * absR[2][j] + eb(j)))
            return false;
    }
    for (int i = 0; i < 3; ++i) { // the cross products, a_i x b_j
        const int i1 = (i + 1) % 3, i2 = (i + 2) % 3;
        for (int j = 0; j < 3; ++j) {
            const int j1 = (j + 1) % 3, j2 = (j + 2) % 3;
            // In box 1's frame a_0 x b_j is (0, -r[2][j], r[1][j]), so its product with t needs
            // only two terms; i1 and i2 rotate the same formula to the other axes. The extents
            // along a_i and b_j are at right angles to the axis and drop out of the reach.
            const float distance = t[i2] * r[i1][j] - t[i1] * r[i2][j];
            const float reach = ea(i1) * absR[i2][j] + ea(i2) * absR[i1][j] + eb(j1) * absR[i][j2] +
                                eb(j2) * absR[i][j1];
            // For two unturned boxes with half extents of 1, a_0 x b_0 has distance 0 and reach
            // 0.04; kept, it would make every deeper overlap 0.04 deep.
            const bool isAxis = CrossProduct(a.axis[i], b.axis[j]).LengthSquared() > kParallelEdges;
            if (separated(distance, reach, isAxis))
                return false;
        }
    }
    // Unturned boxes with half extents of 1, their centres 1.5 apart along x, have a largest
    // separation of 1.5 - 2.03 = -0.53, so the depth is 0.53: the true 0.5 plus the tolerance.
    depth = -largest;
    // Taken between the box centres, not the object positions. Unlike FlatNormal, one box straight
    // above the other still counts as a contact, with a zero normal.
    const Vector3 flat = Flattened(a.centre - b.centre);
    const float length = std::sqrt(flat.x * flat.x + flat.y * flat.y);
    normal = length < kNearlyCoincident ? Vector3::Zero() : flat / length;
    return true;
}

bool TestContact(const GameThing* first, const GameThing* second, Vector3& normal, float& depth) {
    if (!first || !second || !first->IsCollidable() || !second->IsCollidable())
        return false;
    return TestShapes(*first, *second, normal, depth);
}

bool TestShapesOfAnyKind(const GameThing& p, const GameThing& q, Vector3& normal, float& depth) {
    const bool pBox = HasBits(p, collision_bits::kBox), qBox = HasBits(q, collision_bits::kBox);
    const bool pCyl = HasBits(p, collision_bits::kCylinder);
    const bool qCyl = HasBits(q, collision_bits::kCylinder);
    const bool pSph = HasBits(p, collision_bits::kSphere);
    const bool qSph = HasBits(q, collision_bits::kSphere);

    // The order of the shape tests matters for objects with several bits: box comes before
    // cylinder, and cylinder before sphere.
    if (pBox) {
        // Bounding spheres first; when they miss, only a cylinder can still touch.
        if (qBox && SpheresOf(p, q))
            return BoxesOf(p, q, normal, depth);
        // Skipped when q has a box too, since the same two spheres have just missed.
        if (!qBox && qSph && SpheresMeet(p, q, normal, depth))
            return true;
        // The arguments are swapped because the cylinder goes first, and the box takes part as its
        // bounding circle. FlatNormal keeps the order p, q, so the normal still points from q
        // toward p.
        return qCyl && CylinderMeetsSphere(q, p) && FlatNormal(p, q, normal, depth);
    }
    if (pCyl) {
        if (qCyl)
            return CylindersOverlap(p.mWorldCollisionCenter, p.GetCollisionRadius(),
                                    p.GetCenterHeight(), q.mWorldCollisionCenter,
                                    q.GetCollisionRadius(), q.GetCenterHeight()) &&
                   SeparationContact(p, q, normal, depth);
        if (qSph)
            return CylinderMeetsSphere(p, q) && SeparationContact(p, q, normal, depth);
        if (qBox)
            return CylinderMeetsSphere(p, q) && FlatNormal(p, q, normal, depth);
    }
    // A sphere; a cylinder comes here only against an object of no shape, which nothing touches.
    if (!pSph)
        return false;
    if (qCyl)
        return CylinderMeetsSphere(q, p) && SeparationContact(p, q, normal, depth);
    if (qBox || qSph)
        return SpheresMeet(p, q, normal, depth);
    return false;
}

bool RayHitsObject(const GameThing& object, const Vector3& origin, const Vector3& direction) {
    if (!object.s.mbActive || !object.IsCollidable())
        return false;
    float t0 = 0.0f, t1 = 0.0f;
    // The first shape bit found decides alone: an object with box and cylinder bits whose box is
    // missed is not tried as a cylinder.
    if (HasBits(object, collision_bits::kBox)) {
        const Boundbox* box;
        const Quat* orientation;
        GetPlacedBox(object, box, orientation);
        return IntersectLineOrientedBox(origin, direction, *box, object.s.mPosition, *orientation,
                                        Vector3(1.0f, 1.0f, 1.0f), t0, t1);
    }
    if (HasBits(object, collision_bits::kSphere))
        return IntersectLineSphere(origin, direction, object.mWorldCollisionCenter,
                                   object.GetCollisionRadius(), t0, t1);
    if (HasBits(object, collision_bits::kCylinder))
        return RayHitsCylinder(object.s.mPosition, object.GetCollisionRadius(),
                               object.GetCenterHeight(), origin, direction);
    return false;
}

bool RayHitsCylinder(const Vector3& base, float radius, float height, const Vector3& origin,
                     const Vector3& direction) {
    // The values t0 and t1 are used as fractions of this long vector, not of direction.
    const Vector3 reach = direction * kRayReach;
    float t0 = 0.0f, t1 = 0.0f;
    if (!IntersectLineCircle(origin, reach, base, radius, t0, t1))
        return false;
    // A vertical line inside the circle runs through the whole height.
    if (reach.x == 0.0f && reach.y == 0.0f)
        return reach.z != 0.0f;
    // The line has a horizontal part from here on, so these are its heights where it crosses the
    // circle.
    const float z0 = origin.z + reach.z * t0;
    const float z1 = origin.z + reach.z * t1;
    const float bottom = base.z, top = base.z + height;
    const auto within = [&](float z) { return bottom <= z && z <= top; };
    // Both ends of the span count as inside. For a span of 0 to 10, crossings at -5 and 15 pass
    // through the cylinder and hit, while 12 and 15 both lie above it and miss.
    if (within(z0) || within(z1))
        return true;
    // Both outside: a hit only when they lie on opposite sides of the span.
    return (z0 > top) != (z1 > top);
}
