#pragma once
// The narrow phase of the collision pass: each object's shape comes from the shape bits of its
// collision type (sphere, vertical cylinder, oriented box), and the pair test reports whether two
// objects touch, with a contact normal pointing from the second toward the first and how deep
// they overlap along it. Also the ray tests behind picking.

#include "common/math/Boundbox.h"
#include "common/math/Quat.h"
#include "common/math/Vector3.h"
#include "world/GameThing.h"
#include "world/ObjectTypeBits.h"

#include <cmath>

namespace collision_shapes {
constexpr float kNearlyCoincident = 0.01f; // closer centres give no normal
} // namespace collision_shapes

// |c1 - c2|^2 < (r1 + r2)^2: touching spheres do not overlap.
bool SpheresOverlap(const Vector3& centre1, float radius1, const Vector3& centre2, float radius2);
// The circles of both in the horizontal plane overlap; the cylinder's height takes no part.
bool CylinderSphereOverlap(const Vector3& cylinderCentre, float cylinderRadius,
                           float cylinderHeight, const Vector3& sphereCentre, float sphereRadius);
// The circles overlap and the vertical test passes. The vertical distance is taken between the
// flattened centres, so it is 0: two cylinders whose heights sum to more than 0 overlap whenever
// their circles do.
bool CylindersOverlap(const Vector3& centre1, float radius1, float height1, const Vector3& centre2,
                      float radius2, float height2);

// The unit normal from second's collision centre toward first's ((0, 0, 0) when the centres are
// closer than 0.01) and the depth: the sum of the radii less the distance.
float SeparationNormal(const GameThing& first, const GameThing& second, Vector3& normal);

// Separating-axis test over 15 axes of two boxes placed by position and orientation. The depth
// is the least separation found (negative for boxes a hair apart); the normal is the horizontal
// direction from box 2's centre to box 1's.
bool OrientedBoxesOverlap(const Boundbox& box1, const Vector3& position1, const Quat& orientation1,
                          const Boundbox& box2, const Vector3& position2, const Quat& orientation2,
                          Vector3& normal, float& depth);

// The pair test by shape; false for null or non-collidable objects.
bool TestContact(const GameThing* first, const GameThing* second, Vector3& normal, float& depth);
// The same for two objects already known to be collidable, whatever their shapes.
bool TestShapesOfAnyKind(const GameThing& first, const GameThing& second, Vector3& normal,
                         float& depth);

// The sphere test, and the separation when the spheres meet: worked out as the two apart, the
// centres' difference and the radii asked once for both.
inline bool SpheresMeet(const GameThing& first, const GameThing& second, Vector3& normal,
                        float& depth) {
    const float reach = first.GetCollisionRadius() + second.GetCollisionRadius();
    const Vector3 n = first.mWorldCollisionCenter - second.mWorldCollisionCenter;
    const float squared = n.LengthSquared();
    if (!(squared < reach * reach))
        return false;
    const float d = std::sqrt(squared);
    normal = d >= collision_shapes::kNearlyCoincident ? n / d : Vector3::Zero();
    depth = reach - d;
    return true;
}

// What TestShapesOfAnyKind answers, to the bit. Nearly every pair of the collision pass is a
// sphere (neither box nor cylinder) against a sphere or a box, which meet as spheres: answered
// here, without a call.
inline bool TestShapes(const GameThing& first, const GameThing& second, Vector3& normal,
                       float& depth) {
    using namespace collision_bits;
    const int32_t firstShape = first.s.mCollisionType & (kSphere | kCylinder | kBox);
    const int32_t secondShape = second.s.mCollisionType & (kSphere | kCylinder | kBox);
    if (firstShape == kSphere &&
        (secondShape == kSphere || secondShape == kBox || secondShape == (kSphere | kBox)))
        return SpheresMeet(first, second, normal, depth);
    return TestShapesOfAnyKind(first, second, normal, depth);
}

// Whether the line through origin along direction meets an active, collidable object's shape
// (box first, then sphere, then cylinder).
bool RayHitsObject(const GameThing& object, const Vector3& origin, const Vector3& direction);
// The line (both ways) against the vertical cylinder standing on base, height h.
bool RayHitsCylinder(const Vector3& base, float radius, float height, const Vector3& origin,
                     const Vector3& direction);
