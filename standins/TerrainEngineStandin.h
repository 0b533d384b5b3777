#pragma once
// Stand-in for the terrain engine until the terrain subsystem lands: a flat world with a
// day/night phase, whose saved state is the three values the real one keeps.

#include "common/math/Matrix43.h"
#include "common/math/Vector3.h"
#include "foundation/SaveGameFile.h"

#include <algorithm>
#include <string>
#include <vector>

class TerrainEngine {
public:
    virtual ~TerrainEngine() = default;
    int Render() { return 0; }
    void SetViewpoint(const Matrix43& view, const Vector3& eye) {
        mView = view;
        mEye = eye;
    }
    void AdvanceDayNight(float seconds) { mDayNightSeconds += seconds; }
    void Update(float seconds) { mUpdatedSeconds += seconds; }

    // Debug views and queries the console drives. The flat world is passable everywhere, sees
    // everything and answers a pick with the point tests place there.
    struct LineSet {
        std::vector<Vector3> points;
        bool followsGround = false;
    };
    bool Pick(const Vector3& origin, const Vector3& direction, Vector3& hit) const {
        (void)origin, (void)direction;
        if (!mPickHits)
            return false;
        hit = mPickPoint;
        return true;
    }
    // True when the terrain blocks the view; hit is where.
    bool LineOfSight(const Vector3& from, const Vector3& to, Vector3& hit) const {
        (void)from, (void)to, (void)hit;
        return false;
    }
    Vector3 GetNormal(const Vector3&) const { return Vector3(0.0f, 0.0f, 1.0f); }
    Vector3 GetFileNormal(const Vector3&) const { return Vector3(0.0f, 0.0f, 1.0f); }
    bool FindPath(const Vector3& start, const Vector3& goal, std::vector<Vector3>& path) const {
        (void)start;
        path.assign(1, goal);
        return true;
    }
    bool IsPassable(const Vector3&, float radius, bool) const {
        return radius <= mMaxPassableRadius;
    }
    void ClearLineSets() { mLineSets.clear(); }
    int AllocLineSet() {
        mLineSets.emplace_back();
        return int(mLineSets.size()) - 1;
    }
    void SetLineSet(int set, const Vector3* points, int count) {
        FillLineSet(set, points, count, false);
    }
    void SetGroundLineSet(int set, const Vector3* points, int count) {
        FillLineSet(set, points, count, true);
    }
    void ToggleTransitions() { mTransitions ^= 1; }
    void ToggleBackfaceCulling() { mBackfaceCulling ^= 1; }
    void ToggleNormals() { mNormals ^= 1; }
    void ShowObstacleSetA() { ++mObstacleSetAShown; }
    void ShowObstacleSetB() { ++mObstacleSetBShown; }
    void SetWaves(const float (&pairs)[3][2]) {
        std::copy(&pairs[0][0], &pairs[0][0] + 6, &mWaves[0][0]);
    }
    void ForceHighDetail(const Vector3& from, const Vector3& to) {
        mForcedFrom = from;
        mForcedTo = to;
    }
    void DumpCullingImages(const char* prefix) { mCullingDumpPrefix = prefix; }
    void SetTerrainDetailValue(int index, float value) {
        mDetailIndex = index;
        mDetailValue = value;
    }
    void SetTime(float time) { mTimeOfDay = std::clamp(time, 0.0f, 0.99f); }

    uint8_t mWire = 0, mPickRay = 0, mCCM = 0, mTopDown = 0, mRebuild = 0, mPathDisplay = 0;
    uint8_t mTransitions = 1, mBackfaceCulling = 1, mNormals = 0, mDayNightSwitch = 0;
    float mFogStart = 300.0f, mFogEnd = 350.0f;
    bool mPickHits = false;
    float mMaxPassableRadius = 1.0e30f; // tests lower it to make placements fail
    Vector3 mPickPoint = Vector3::Zero();
    std::vector<LineSet> mLineSets;
    int mObstacleSetAShown = 0, mObstacleSetBShown = 0;
    float mWaves[3][2] = {};
    Vector3 mForcedFrom = Vector3::Zero(), mForcedTo = Vector3::Zero();
    std::string mCullingDumpPrefix;
    int mDetailIndex = -1;
    float mDetailValue = 0.0f;

    Matrix43 mView;
    Vector3 mEye = Vector3::Zero();
    float mDayNightSeconds = 0.0f;
    float mUpdatedSeconds = 0.0f;
    float mTimeOfDay = 0.25f;
    float mCloudOffsetX = 0.0f;
    float mCloudOffsetY = 0.0f;

    // The terrain's section of a save: the time of day and the two cloud offsets. A load that
    // fails leaves the terrain as it was.
    bool SaveState(SaveGameFile& file) const {
        file.WriteF32(mTimeOfDay);
        file.WriteF32(mCloudOffsetX);
        file.WriteF32(mCloudOffsetY);
        return !file.HasFailed();
    }
    bool LoadState(SaveGameFile& file) {
        float values[3] = {};
        for (float& value : values)
            file.ReadF32(value);
        if (file.HasFailed())
            return false;
        mTimeOfDay = values[0];
        mCloudOffsetX = values[1];
        mCloudOffsetY = values[2];
        return true;
    }

private:
    void FillLineSet(int set, const Vector3* points, int count, bool followsGround) {
        if (set < 0 || set >= int(mLineSets.size()) || count < 0)
            return;
        mLineSets[size_t(set)].points.assign(points, points + count);
        mLineSets[size_t(set)].followsGround = followsGround;
    }
};
