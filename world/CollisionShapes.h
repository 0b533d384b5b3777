#pragma once
// The narrow phase of the collision pass: each object's shape comes from the shape bits of its
// collision type (sphere, vertical cylinder, oriented box), and the pair test reports whether two
// objects touch, with a contact normal pointing from the second toward the first and how deep
// they overlap along it. Also the ray tests behind picking.

#include "common/math/Boundbox.h"
#include "common/math/Quat.h"
#include "common/math/Vector3.h"

class GameThing;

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
// The same for two objects already known to be collidable.
bool TestShapes(const GameThing& first, const GameThing& second, Vector3& normal, float& depth);

// Whether the line through origin along direction meets an active, collidable object's shape
// (box first, then sphere, then cylinder).
bool RayHitsObject(const GameThing& object, const Vector3& origin, const Vector3& direction);
// The line (both ways) against the vertical cylinder standing on base, height h.
bool RayHitsCylinder(const Vector3& base, float radius, float height, const Vector3& origin,
                     const Vector3& direction);
