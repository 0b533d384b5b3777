#pragma once
// The ground of a loaded terrain as objects see it. The view tests come from the terrain's
// culling of the last frame drawn; until the terrain has drawn a frame every point counts as in
// view, so objects are not hidden by a culling that has not run yet. Routes go round the
// obstacle polygons and round what stands in the game's database (buildings, building sites and
// the scenery that collides: trees, rocks, crystals, fountains, and for walkers wider than the
// narrowest class, or one that asks for a route round them, the runes lying free), laid over
// the polygons as footprints; passability is the polygons' alone. A wide walker's route keeps
// further off them than a narrow one's.

#include "terrain/FootprintRoutes.h"
#include "world/TerrainGroundRouteMemo.h"
#include "world/WorldGame.h"

#include <algorithm>
#include <cstdint>
#include <iterator>

class TerrainEngine;

class TerrainGround : public WorldGround {
public:
    explicit TerrainGround(const TerrainEngine* engine = nullptr) : mEngine(engine) {}
    void SetEngine(const TerrainEngine* engine) { mEngine = engine; }

    float GetFileHeight(float x, float y) const override;
    float GetHeight(float x, float y) const override;
    float GetKeptHeight(float x, float y, KeptLeaf& kept) const override;
    Vector3 GetNormal(float x, float y) const override;
    Vector3 GetFileNormal(float x, float y) const override;
    std::uint32_t GetFileSerial() const override;
    void KeepFileNormal(float x, float y, KeptFileNormal& kept) const override;
    float GetWaterLevel() const override;
    bool IsNight() const override;
    bool IsPointVisible(const Vector3& point) const override;
    bool IsAnyPointVisible(std::span<const Vector3> points) const override;
    bool IsSegmentVisible(const Vector3& a, const Vector3& b) const override;
    bool IsSquareVisible(const Vector3& centre, float r) const override;
    bool LineOfSight(const Vector3& from, const Vector3& to, Vector3& hit) const override;
    bool FindPath(const Vector3& from, const Vector3& to, std::vector<Vector3>& path, bool useSetA,
                  float walkerRadius = 0.0f) const override;
    bool FindPathRoundRunes(const Vector3& from, const Vector3& to, std::vector<Vector3>& path,
                            float walkerRadius) const override;
    bool IsPassable(const Vector3& point, float radius) const override;
    // Open where the walker's next route would not count the point closed: outside the
    // footprints as that route lays them, hulls of merged ones included.
    bool IsOpenFor(const Vector3& point, float walkerRadius) const override;
    bool IsRoomToStand(const Vector3& point, float walkerRadius) const override;
    // Out of closed ground, a leg must keep where the walker's body fits beside what stands there.
    bool IsLegOpenFor(const Vector3& from, const Vector3& to, float walkerRadius) const override;

    // A building's footprint keeps a walker this far beyond its collision radius, by the
    // walker's width: the first class whose widest walker is at least as wide (the last for
    // any wider one). The narrowest serves the common creatures and engineers, whose ways
    // between a base's buildings it leaves open; the wide ones would walk into the walls by it.
    // Each class has its own footprints, laid over the polygons when a walker of its width
    // first asks for a route.
    static constexpr float kWidestWalkers[] = {30.0f, 48.0f, 1e9f};
    static constexpr float kWalkerClearances[] = {20.0f, 54.0f, 142.0f};
    static constexpr std::size_t kClearanceCount = std::size(kWalkerClearances);
    static std::size_t ClearanceFor(float walkerRadius);
    // How much farther than the class's clearance a walker must keep off a footprint: the
    // narrowest class's margin is less than its widest walkers, and they must not touch.
    static float MarginBeyondClearance(std::size_t clearance, float walkerRadius) {
        return std::max(0.0f, walkerRadius - kWalkerClearances[clearance]);
    }
    // The footprints of what stands in the way as the next route of a walker of the
    // radius sees them.
    const std::vector<Footprint>& GetFootprints(float walkerRadius = 0.0f) const;
    // Whether routes go round the buildings' footprints (they do unless switched off).
    void SetRoundBuildings(bool round) { mRoundBuildings = round; }

private:
    bool HasCulled() const;
    // Whether the route's legs on closed ground, up to its first point on open ground, run
    // where the walker's body does not fit beside what stands there.
    bool LeavesClosedGroundBadly(const Vector3& from, const std::vector<Vector3>& path,
                                 float walkerRadius) const;
    // The way from the start to the nearest open ground, through the ground the walker's body
    // fits; false when none lies within WayOutReach.
    bool FindWayOut(const Vector3& from, float walkerRadius, std::vector<Vector3>& way) const;
    // A wide walker's class closes the ground round a base's buildings far out.
    static float WayOutReach(float walkerRadius) { return 320.0f + 2.0f * walkerRadius; }
    static float WayOutStep(float walkerRadius) { return std::max(6.0f, walkerRadius / 8.0f); }
    // The footprints of a set: a class's (0..kClearanceCount-1), or kNarrowestRoundRunes.
    FootprintRoutes& SyncFootprints(std::size_t set) const;
    // The narrowest class's clearance with the runes lying free in it.
    static constexpr std::size_t kNarrowestRoundRunes = kClearanceCount;
    static constexpr std::size_t kFootprintSets = kClearanceCount + 1;
    // FindPath on the set's footprints, led out of closed ground first by a way the body fits.
    // Answered from the memo when asked again over the same ground and footprints.
    bool FindPathOn(FootprintRoutes& routes, const Vector3& from, const Vector3& to,
                    std::vector<Vector3>& path, bool useSetA, float walkerRadius) const;
    bool SearchPathOn(FootprintRoutes& routes, const Vector3& from, const Vector3& to,
                      std::vector<Vector3>& path, bool useSetA, float walkerRadius) const;
    // Whether IsOpenFor holds all along the leg, shown at once: nothing closed lies near it (a
    // leg through open country needs no point of it looked at). False when not shown so.
    bool IsOpenAllAlong(const Vector3& from, const Vector3& to, float walkerRadius) const;

    const TerrainEngine* mEngine;
    mutable FootprintRoutes mFootprints[kFootprintSets];
    struct Synced {
        const ObjectDatabase* objects = nullptr;
        uint32_t revision = 0;
    };
    mutable Synced mSynced[kFootprintSets];
    mutable TerrainGroundRouteMemo mRouteMemo;
    bool mRoundBuildings = true;
};
