/*
 * Keeps numbered sets of coloured vertices for the debug drawing. A caller takes a number from
 * AllocLineSet and fills that set through SetLineSet or SetGroundPoints, which both go through
 * Fill but differ in vertex layout and colour counter. ClearLineSets takes back the numbers, so
 * one held from before is refused until handed out anew.
 */
#include "terrain/TerrainDebugLines.h"

Color TerrainDebugLines::CycleColor(int index) {
    static constexpr int kColors[kColorCount][3] = {{255, 0, 0},    {0, 255, 0},   {0, 0, 255},
                                                    {255, 255, 0},  {0, 255, 255}, {255, 0, 255},
                                                    {255, 255, 255}};
    const int* c = kColors[index % kColorCount];
    return Color(c[0], c[1], c[2], 255);
}

int TerrainDebugLines::AllocLineSet() {
    if (mCount >= kMaxSets)
        return -1;
    return mCount++;
}

void TerrainDebugLines::ClearLineSets() {
    // Swapping with an empty vector gives up the storage, which clear() would keep; the colour
    // counters run on.
    for (auto& set : mSets)
        std::vector<Direct3DLitVertex>().swap(set);
    mCount = 0;
}

bool TerrainDebugLines::Fill(int set, int count, const Vector3* points, bool pairs, int& cycle) {
    if (set < 0 || set >= mCount)
        return false;
    std::vector<Direct3DLitVertex>& vertices = mSets[size_t(set)];
    vertices.clear();
    if (count < 2 || !points)
        return false;
    const Color color = CycleColor(cycle);
    // A refused call has returned by now and uses up no colour.
    cycle = (cycle + 1) % kColorCount;
    const auto add = [&](const Vector3& p) {
        Direct3DLitVertex v{};
        v.Set(p.x, p.y, p.z, 0.0f, 0.0f);
        v.SetColor(color);
        v.SetSpecular(color);
        vertices.push_back(v);
    };
    for (int i = 0; i < count; ++i) {
        // Inner points go in twice: 4 points give 6 vertices, three separate segments.
        if (pairs && i > 0 && i < count - 1) {
            add(points[i]);
            add(points[i]);
        } else {
            add(points[i]);
        }
    }
    return true;
}

bool TerrainDebugLines::SetLineSet(int set, int count, const Vector3* points) {
    return Fill(set, count, points, true, mLineCycle);
}

bool TerrainDebugLines::SetGroundPoints(int set, int count, const Vector3* points) {
    return Fill(set, count, points, false, mGroundCycle);
}
