#pragma once
// The ground of a loaded terrain as objects see it. The view tests come from the terrain's
// culling of the last frame drawn; until the terrain has drawn a frame every point counts as in
// view, so objects are not hidden by a culling that has not run yet.

#include "world/WorldGame.h"

class TerrainEngine;

class TerrainGround : public WorldGround {
public:
    explicit TerrainGround(const TerrainEngine* engine = nullptr) : mEngine(engine) {}
    void SetEngine(const TerrainEngine* engine) { mEngine = engine; }

    float GetFileHeight(float x, float y) const override;
    float GetHeight(float x, float y) const override;
    Vector3 GetNormal(float x, float y) const override;
    Vector3 GetFileNormal(float x, float y) const override;
    float GetWaterLevel() const override;
    bool IsNight() const override;
    bool IsPointVisible(const Vector3& point) const override;
    bool IsSegmentVisible(const Vector3& a, const Vector3& b) const override;
    bool LineOfSight(const Vector3& from, const Vector3& to, Vector3& hit) const override;
    bool FindPath(const Vector3& from, const Vector3& to, std::vector<Vector3>& path,
                  bool useSetA) const override;

private:
    bool HasCulled() const;

    const TerrainEngine* mEngine;
};
