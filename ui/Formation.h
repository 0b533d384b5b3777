#pragma once
// Where the units of a group order stand: the places of a formation round the target point,
// laid out in the camera's frame so that left and behind are as the player sees them.

#include "common/math/Vector3.h"

#include <cstdint>
#include <functional>
#include <vector>

enum FormationKind : int32_t {
    kFormationLine = 0,   // centred line, alternating left and right
    kFormationColumn = 1, // a line to one side
    kFormationSquare = 2, // a block of rows
    kFormationWedge = 3,  // a leader with a rank behind
    kFormationCircle = 4, // a ring round the point
};

// The largest block side; more units than its square make no block at all.
constexpr int32_t kMaxBlockSide = 15;

// One place per radius, in order, as offsets from the target point (z 0). `yaw` is the camera's
// heading about the up axis. Empty when the kind cannot place so many units (a block of more
// than 225); an unknown kind puts every unit on the point.
std::vector<Vector3> LayOutFormation(int32_t kind, const std::vector<float>& radii, float yaw);

// Whether a unit of the radius can stand at the point and walk there.
using OpenGroundTest = std::function<bool(const Vector3& point, float radius)>;

// How far round its place a unit's place on closed ground looks for open ground.
constexpr float kOpenPlaceReach = 1600.0f;

// The formation's places round the target point, as LayOutFormation lays them out; a place
// where its unit cannot stand (a building, a cliff, off the map), or in a pocket of open ground
// closed round away from the target point, moves to the nearest open point within
// kOpenPlaceReach that keeps clear of the other places and out of such pockets, nearest the
// target point of those equally near. With no such point within reach, the nearest open point
// that keeps clear of the others, pocket or not; with none of those either, the place stays.
// Where the straight way from the target point (or, on closed ground, from the open point
// nearest it) to the point found crosses closed ground, a point up to two rings farther out
// that it does not cross takes its place: the unit stands with its group, not behind a building.
// Given where the units stand, first the units share out the laid-out places (SharePlaces) so
// that they do not cross each other's way to them; without, each takes its own in order.
std::vector<Vector3> PlaceFormationOnGround(int32_t kind, const std::vector<float>& radii,
                                            float yaw, const Vector3& target,
                                            const OpenGroundTest& isOpen,
                                            const std::vector<Vector3>& standing = {});
