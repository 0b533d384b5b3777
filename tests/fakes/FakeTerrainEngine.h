#pragma once
// A terrain engine for the shell's tests: the real engine with no terrain file, whose queries
// and debug views record what the shell asked and answer as the test sets them. It has a
// day/night cycle of its own, as a loaded terrain would.

#include "terrain/TerrainEngine.h"

#include <string>
#include <vector>

class FakeTerrainEngine : public TerrainEngine {
public:
    struct LineSet {
        std::vector<Vector3> points;
        bool followsGround = false;
    };

    FakeTerrainEngine() { mDayNight = std::make_unique<DayNightCycle>(); }

    void Update(float seconds) override {
        mUpdatedSeconds += seconds;
        TerrainEngine::Update(seconds);
    }
    // Answers a pick with the point the test placed there.
    bool PickFrom(const Vector3&, const Vector3&, Vector3& hit) override {
        if (!mPickHits)
            return false;
        hit = mPickPoint;
        return true;
    }
    // The ground sees everything, is open up to a radius, and every route goes straight.
    bool LineOfSight(const Vector3&, const Vector3&, Vector3&) override { return false; }
    bool FindPath(const Vector3&, const Vector3& to, std::vector<Vector3>& path,
                  bool) const override {
        path.assign(1, to);
        return true;
    }
    bool IsPassable(const Vector3&, float radius, bool) const override {
        return radius <= mMaxPassableRadius;
    }
    bool ToggleObstacles() override { return mObstaclesOff = !mObstaclesOff; }

    void ClearLineSets() override {
        mLineSets.clear();
        TerrainEngine::ClearLineSets();
    }
    bool SetLineSet(int set, int count, const Vector3* points) override {
        Record(set, std::vector<Vector3>(points, points + count), false);
        return TerrainEngine::SetLineSet(set, count, points);
    }
    bool SetGroundLineSet(int set, int count, const Vector2* points) override {
        std::vector<Vector3> ground;
        for (int i = 0; i < count; ++i)
            ground.emplace_back(points[i].x, points[i].y, 0.0f);
        Record(set, ground, true);
        return TerrainEngine::SetGroundLineSet(set, count, points);
    }
    void ShowObstacleSetA() override { ++mObstacleSetAShown; }
    void ShowObstacleSetB() override { ++mObstacleSetBShown; }
    void SetWaves(const float amplitudes[2], const float frequencies[2],
                  const float phases[2]) override {
        for (int i = 0; i < 2; ++i) {
            mWaves[0][i] = amplitudes[i];
            mWaves[1][i] = frequencies[i];
            mWaves[2][i] = phases[i];
        }
    }
    void ForceHighDetail(const Vector3& from, const Vector3& to) override {
        mForcedFrom = from;
        mForcedTo = to;
    }
    bool DumpCullingImages(const char* prefix) override {
        mCullingDumpPrefix = prefix;
        return true;
    }

    // The sets handed out since the last clearing, with the points the shell gave them.
    std::vector<LineSet> LineSets() const {
        std::vector<LineSet> sets(size_t(GetDebugLines().GetSetCount()));
        for (size_t i = 0; i < sets.size() && i < mLineSets.size(); ++i)
            sets[i] = mLineSets[i];
        return sets;
    }

    bool mPickHits = false;
    Vector3 mPickPoint{0.0f, 0.0f, 0.0f};
    float mMaxPassableRadius = 1.0e30f; // tests lower it to make placements fail
    bool mObstaclesOff = false;
    int mObstacleSetAShown = 0, mObstacleSetBShown = 0;
    float mWaves[3][2] = {};
    Vector3 mForcedFrom{0.0f, 0.0f, 0.0f}, mForcedTo{0.0f, 0.0f, 0.0f};
    std::string mCullingDumpPrefix;
    float mUpdatedSeconds = 0.0f;

private:
    void Record(int set, std::vector<Vector3> points, bool followsGround) {
        if (set < 0)
            return;
        if (mLineSets.size() <= size_t(set))
            mLineSets.resize(size_t(set) + 1);
        mLineSets[size_t(set)] = {std::move(points), followsGround};
    }

    std::vector<LineSet> mLineSets;
};
