// Debug lines over the terrain: line sets, obstacle outlines, the pick ray and the normals.

#include "common/renderer/Renderer.h"
#include "platform/graphics/Device3D.h"
#include "terrain/TerrainEngine.h"

#include <vector>

// Puts each point 2 units above the terrain height, so that the lines are not buried in the
// ground.
bool TerrainEngine::SetGroundLineSet(int set, int count, const Vector2* points) {
    std::vector<Vector3> ground;
    for (int i = 0; i < count && points; ++i)
        ground.emplace_back(points[i].x, points[i].y, GetHeight(points[i].x, points[i].y) + 2.0f);
    return mDebugLines.SetGroundPoints(set, count, ground.data());
}

// Takes two line sets a polygon, outline then children, and adds to what is already shown; the
// callers clear first.
void TerrainEngine::ShowObstacles(const ObstacleSet& set) {
    for (int i = 0; i < set.GetPolygonCount(); ++i) {
        const Polyline2& polygon = set.GetPolygon(i);
        std::vector<Vector2> points;
        for (int p = 0; p < polygon.GetPointCount(); ++p)
            points.push_back(polygon.GetPoint(p));
        SetGroundLineSet(AllocLineSet(), int(points.size()), points.data());
        // The child list drawn the same way, each index read as a point of this polygon.
        std::vector<Vector2> children;
        for (int c = 0; c < polygon.GetChildCount(); ++c) {
            const int index = polygon.GetChild(c);
            // An index outside the polygon is left out, and its neighbours in the list are then
            // joined directly.
            if (index >= 0 && index < polygon.GetPointCount())
                children.push_back(polygon.GetPoint(index));
        }
        SetGroundLineSet(AllocLineSet(), int(children.size()), children.data());
    }
}

void TerrainEngine::ShowObstacleSetA() {
    // Cleared before the file is checked, so without a file the old lines still go.
    ClearLineSets();
    if (mAtlas && mAtlas->GetFile())
        ShowObstacles(mAtlas->GetFile()->mObstacleSetA);
}

void TerrainEngine::ShowObstacleSetB() {
    ClearLineSets();
    if (mAtlas && mAtlas->GetFile())
        ShowObstacles(mAtlas->GetFile()->mObstacleSetB);
}

namespace {

// A strip needs two points to make a line. The vertices carry their own colours, and the device
// still transforms them.
void DrawStrip(const Direct3DLitVertex* vertices, std::size_t count) {
    if (count < 2 || !gRenderer.mDevice)
        return;
    gRenderer.mDevice->DrawPrimitive(platform::D3DPT_LINESTRIP, platform::D3DVT_LVERTEX, vertices,
                                     std::uint32_t(count), 0);
}

} // namespace

void TerrainEngine::DrawLineSets() {
    // Without the white material the lines are drawn with whichever one was set last.
    if (mWhiteMaterial)
        gRenderer.SetMaterial(mWhiteMaterial);
    for (int set = 0; set < mDebugLines.GetSetCount(); ++set)
        DrawStrip(mDebugLines.GetSet(set).data(), mDebugLines.GetSet(set).size());
}

// Draws two lines from the eye, one along the pick direction for 999 times its length and one to
// the last hit. A hit on the ray makes them overlap, and one off it shows as a second line.
void TerrainEngine::DrawPickRay() {
    if (mWhiteMaterial)
        gRenderer.SetMaterial(mWhiteMaterial);
    Direct3DLitVertex line[2]{};
    const Vector3 far = mPickEye + mPickDirection * 999.0f;
    for (const Vector3& end : {far, mLastHit}) {
        line[0].Set(mPickEye.x, mPickEye.y, mPickEye.z, 0.0f, 0.0f);
        line[1].Set(end.x, end.y, end.z, 0.0f, 0.0f);
        for (auto& v : line) {
            v.SetColor(Color(255, 255, 255, 255));
            v.SetSpecular(Color(255, 255, 255, 255));
        }
        DrawStrip(line, 2);
    }
}

// All the normals go out as one strip, so each vertex is joined to the next. With one vertex or
// none it returns before touching the material.
void TerrainEngine::DrawNormals() {
    if (mDebugLines.mNormals.size() <= 1)
        return;
    if (mWhiteMaterial)
        gRenderer.SetMaterial(mWhiteMaterial);
    DrawStrip(mDebugLines.mNormals.data(), mDebugLines.mNormals.size());
}
