#pragma once
// The ground of a loaded terrain as objects see it. The view tests come from the terrain's
// culling of the last frame drawn; until the terrain has drawn a frame every point counts as in
// view, so objects are not hidden by a culling that has not run yet. Routes go round the
// obstacle polygons and round the standing buildings (and building sites) of the game's
// database, laid over the polygons as footprints; passability is the polygons' alone.

#include "terrain/FootprintRoutes.h"
#include "world/WorldGame.h"

#include <cstdint>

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
    bool IsPassable(const Vector3& point, float radius) const override;

    // A building's footprint keeps walkers this far beyond its collision radius: the widest
    // creature's radius.
    static constexpr float kWalkerClearance = 20.0f;
    // The footprints of the database's buildings as the next route sees them.
    const std::vector<Footprint>& GetFootprints() const;
    // Whether routes go round the buildings' footprints (they do unless switched off).
    void SetRoundBuildings(bool round) { mRoundBuildings = round; }

private:
    bool HasCulled() const;
    void SyncFootprints() const;

    const TerrainEngine* mEngine;
    mutable FootprintRoutes mFootprints;
    mutable const ObjectDatabase* mSyncedObjects = nullptr;
    mutable uint32_t mSyncedRevision = 0;
    bool mRoundBuildings = true;
};
