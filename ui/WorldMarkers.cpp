/*
 * Builds the selection ring and the bounding box as coloured line lists and draws them through the
 * renderer. RingCorners and BoxEdges compute the points, and the drawing functions copy them into
 * two lists kept for the life of the program. The ring's angle is one shared state driven by the
 * tick count, so several rings turn together. The ring's corners are in world space, while the box
 * is built around the object's origin and moved by the matrix.
 */
#include "ui/WorldMarkers.h"

#include "common/math/Matrix43.h"
#include "common/renderer/LineList.h"
#include "common/renderer/Renderer.h"
#include "platform/Ticks.h"
#include "ui/InterfaceWorld.h"
#include "world/VObject.h"

#include <cmath>
#include <numbers>

namespace {

constexpr float kTwoPi = 2.0f * std::numbers::pi_v<float>;
constexpr float kDiagonal = 0.7071f;
constexpr Color kRingColourTable[world_markers::kRingColours] = {
    {255, 210, 0, 255}, {255, 0, 0, 255}, {255, 0, 0, 255}};
constexpr Color kBoxColour{0, 255, 255, 255};

struct Spin {
    float angle = 0.0f;
    uint32_t lastTick = 0;
    bool started = false;
};

Spin& TheSpin() {
    static Spin spin;
    return spin;
}

// The octagon's 16 line ends, one ring of eight segments.
LineList& Octagon() {
    static LineList octagon;
    return octagon;
}

LineList& WorldLines() {
    static LineList lines;
    return lines;
}

void SetLine(LineList& list, int32_t index, const Vector3& point, Color colour) {
    Direct3DLitVertex& vertex = list[index];
    vertex.SetPosition(point.x, point.y, point.z);
    vertex.SetColor(colour);
    vertex.SetSpecular(colour);
}

Material* WhiteMaterial() {
    return gRenderer.GetColorMaterial(255, 255, 255);
}

} // namespace

namespace world_markers {

float AdvanceSpin(uint32_t now) {
    Spin& spin = TheSpin();
    // The first call only notes the tick; counted from lastTick 0, it would turn the ring by the
    // whole tick count so far. Later, 4000 ms between calls add 0.4 radians.
    if (spin.started)
        spin.angle += float(platform::TickDifference(now, spin.lastTick)) * kSpinPerMillisecond;
    spin.started = true;
    spin.lastTick = now;
    if (spin.angle >= kTwoPi)
        spin.angle = std::fmod(spin.angle, kTwoPi); // also after a long pause
    return spin.angle;
}

float GetSpin() {
    return TheSpin().angle;
}

std::array<Vector3, kRingCorners> RingCorners(const Vector3& position, float radius, float angle,
                                              const std::function<float(float, float)>& height) {
    const float unit[kRingCorners][2] = {
        {1, 0},  {kDiagonal, kDiagonal},   {0, 1},  {-kDiagonal, kDiagonal},
        {-1, 0}, {-kDiagonal, -kDiagonal}, {0, -1}, {kDiagonal, -kDiagonal}};
    const float c = std::cos(angle), s = std::sin(angle);
    std::array<Vector3, kRingCorners> corners;
    for (int i = 0; i < kRingCorners; ++i) {
        const float x = unit[i][0] * radius, y = unit[i][1] * radius;
        Vector3& corner = corners[size_t(i)];
        corner.x = position.x + x * c - y * s;
        corner.y = position.y + x * s + y * c;
        // The height is asked after turning, at the corner's final x and y; without a height
        // function the ground counts as 0.
        corner.z = (height ? height(corner.x, corner.y) : 0.0f) + kRingLift;
    }
    return corners;
}

std::array<Vector3, kBoxVertices> BoxEdges(const Vector3& min, const Vector3& max,
                                           const Quat& orientation) {
    Vector3 corners[8];
    for (int i = 0; i < 8; ++i) {
        // Bit 0 of i picks x, bit 1 y and bit 2 z, so corner 5 is max x, min y, max z.
        const Vector3 corner((i & 1) ? max.x : min.x, (i & 2) ? max.y : min.y,
                             (i & 4) ? max.z : min.z);
        orientation.Rotate(corner, corners[i]);
    }
    // Corners differing in one bit share an edge.
    std::array<Vector3, kBoxVertices> ends;
    size_t n = 0;
    for (int i = 0; i < 8; ++i)
        for (int bit = 1; bit < 8; bit <<= 1)
            if (!(i & bit)) {
                // Only the end without the bit adds the edge, so none comes twice: corner 0 gives
                // edges to 1, 2 and 4, corner 7 gives none.
                ends[n++] = corners[i];
                ends[n++] = corners[i | bit];
            }
    return ends;
}

} // namespace world_markers

void DrawSelectionRing(const Vector3& position, float radius, int colourIndex) {
    using namespace world_markers;
    // Advanced for each ring drawn; rings drawn at the same tick add nothing more, so the speed
    // doesn't grow with their number.
    const float angle = AdvanceSpin(platform::GetTickCount());
    if (colourIndex < 0 || colourIndex >= kRingColours)
        colourIndex = 1;
    InterfaceWorld& world = GetInterfaceWorld();
    const auto corners = RingCorners(position, radius, angle, [&world](float x, float y) {
        return world.GetGroundHeight(x, y);
    });
    LineList& octagon = Octagon();
    if (!octagon.mAllocated && octagon.Allocate(2 * kRingCorners) != 0)
        return;
    for (int i = 0; i < kRingCorners; ++i) {
        SetLine(octagon, 2 * i, corners[size_t(i)], kRingColourTable[colourIndex]);
        // The modulo closes the ring: segment 7 runs from corner 7 to corner 0.
        SetLine(octagon, 2 * i + 1, corners[size_t((i + 1) % kRingCorners)],
                kRingColourTable[colourIndex]);
    }
    Material* material = WhiteMaterial();
    if (!material)
        return;
    gRenderer.SetMaterial(material);
    // The corners are world positions already, so no object's matrix may be left in place.
    gRenderer.SetWorldMatrix43(Matrix43());
    octagon.Draw();
}

void ResetWorldLines() {
    LineList& lines = WorldLines();
    lines.Clear();
    lines.Allocate(world_markers::kBoxVertices);
}

void AddBox(const Vector3& min, const Vector3& max, const Quat& orientation) {
    LineList& lines = WorldLines();
    // ResetWorldLines has to come first; without its 24 vertices the writes would run past the
    // list. The box starts at entry 0, so a second one replaces the first.
    if (lines.GetVertexCount() < uint32_t(world_markers::kBoxVertices))
        return;
    const auto ends = world_markers::BoxEdges(min, max, orientation);
    for (int i = 0; i < world_markers::kBoxVertices; ++i)
        SetLine(lines, i, ends[size_t(i)], kBoxColour);
}

void DrawObjectBox(const VObject& object) {
    ResetWorldLines();
    AddBox(object.mBounds.min, object.mBounds.max, object.vs.mOrientation);
    Material* material = WhiteMaterial();
    if (!material)
        return;
    gRenderer.SetMaterial(material);
    // The corners were turned but not moved, so the matrix brings only the position.
    gRenderer.SetWorldMatrix43(Matrix43(object.s.mPosition));
    WorldLines().Draw();
}

LineList& GetWorldLines() {
    return WorldLines();
}
