#pragma once
// Up to 1000 sets of diagnostic lines drawn over the terrain (line-of-sight tests, normals,
// path tests, point sets, obstacles), each in the next colour of a seven-colour cycle.

#include "common/math/Vector3.h"
#include "common/renderer/Direct3DLitVertex.h"

#include <vector>

class TerrainDebugLines {
public:
    static constexpr int kMaxSets = 1000;
    static constexpr int kColorCount = 7;

    TerrainDebugLines() : mSets(kMaxSets) {}

    // The next set number, or -1 when all are handed out.
    int AllocLineSet();
    void ClearLineSets();
    // The pairs (p0, p1), (p1, p2), ... in the next colour of its cycle; false for a set not
    // handed out or fewer than 2 points (the set is then left empty).
    bool SetLineSet(int set, int count, const Vector3* points);
    // The points themselves, as one strip, in the next colour of the ground cycle.
    bool SetGroundPoints(int set, int count, const Vector3* points);

    int GetSetCount() const { return mCount; }
    const std::vector<Direct3DLitVertex>& GetSet(int set) const { return mSets[size_t(set)]; }
    static Color CycleColor(int index);

    std::vector<Direct3DLitVertex> mNormals;

private:
    bool Fill(int set, int count, const Vector3* points, bool pairs, int& cycle);

    std::vector<std::vector<Direct3DLitVertex>> mSets;
    int mCount = 0;
    int mLineCycle = 0;
    int mGroundCycle = 0;
};
