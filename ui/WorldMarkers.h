#pragma once
// Markers drawn into the 3D view as lit lines: the turning octagon that rings a selected unit
// or a building's place (it hugs the ground), and the wireframe of an object's bounding box.

#include "common/math/Quat.h"
#include "common/math/Vector3.h"

#include <array>
#include <cstdint>
#include <functional>

class LineList;
class VObject;

namespace world_markers {

constexpr int kRingCorners = 8;
constexpr int kRingColours = 3; // 0 gold (selected, placeable), 1 and 2 red
constexpr float kRingLift = 4.0f;
constexpr float kSpinPerMillisecond = 0.001f * 0.1f;
constexpr int kBoxVertices = 24;

// The shared spin after the tick count moved to `now`: 0.1 radians a second, below 2 pi.
float AdvanceSpin(uint32_t now);
float GetSpin();
// The corners at the radius, turned by the angle about the up axis, each at the ground's
// height there plus the lift.
std::array<Vector3, kRingCorners> RingCorners(const Vector3& position, float radius, float angle,
                                              const std::function<float(float, float)>& height);
// The box's 12 edges as 24 line ends, turned by the orientation.
std::array<Vector3, kBoxVertices> BoxEdges(const Vector3& min, const Vector3& max,
                                           const Quat& orientation);

} // namespace world_markers

// The ring at the position, ground heights from the interface's world; colour index 0..2.
void DrawSelectionRing(const Vector3& position, float radius, int colourIndex);

// The world line list.
void ResetWorldLines();
void AddBox(const Vector3& min, const Vector3& max, const Quat& orientation);
// The object's model box, turned and moved with the object, in cyan.
void DrawObjectBox(const VObject& object);
// The shared list (for tests).
LineList& GetWorldLines();
