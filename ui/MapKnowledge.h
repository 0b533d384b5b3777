#pragma once
// The local player's knowledge of the map, which the minimap and the big map draw: the coarse
// cells of the map ever explored, the buildings, fountains and other map objects seen (where
// they were first seen), and the creatures in sight now. It is interface state only: nothing
// here changes what units see or do, and nothing of it crosses the network.
//
// The map is cut into cells of 1024 units inside a 1024-unit rim; row 0 is the high-y edge.

#include "common/math/Vector3.h"
#include "world/SeenByAny.h"

#include <cstdint>
#include <map>
#include <vector>

class GameIntfHost;
class GameThing;
class InterfaceWorld;
class SaveGameFile;

// A map object as it was when first seen.
struct SeenObject {
    float x = 0.0f, y = 0.0f;
    uint32_t mapKind = 0;
    uint32_t ownerOrColour = 0; // the owner; a fountain's colour value instead
    int32_t flash = 0;          // milliseconds the maps still draw it flashing
};

struct SeenCreature {
    int32_t flash = 0;
    uint8_t pass = 0; // the scan pass that last saw it
};

class MapKnowledge {
public:
    static constexpr float kScanInterval = 1.5f;
    static constexpr int32_t kCellSize = 1024;
    static constexpr int32_t kRim = 1024;
    static constexpr int32_t kFlashMilliseconds = 2000;
    static constexpr float kRevealAllRadius = 1000000.0f;
    // The maps need a world of 2048 + 1024 k units with k at least 3.
    static constexpr float kSmallestMappedWorld = 2048.0f + 3.0f * kCellSize;
    // Map kinds the maps draw in their own way; kind 0 is never drawn.
    static constexpr uint32_t kWhiteMapKind = 3, kFountainMapKind = 5;

    MapKnowledge(GameIntfHost& host, InterfaceWorld& world, float worldSize);
    MapKnowledge(const MapKnowledge&) = delete;
    MapKnowledge& operator=(const MapKnowledge&) = delete;

    static bool IsMappedWorldSize(float worldSize);
    // How far an object sees for the maps: a creature or the viewpoint by its sight range and
    // night factor, a building by its sight record; other objects see nothing (negative).
    static float SightOf(const GameThing& object);

    // Called every frame: marks the viewpoint's cell, and every 1.5 s forgets what is gone,
    // scans what the local player and its sight-sharing allies see and drops creatures out of
    // sight. Missed scans are not made up.
    void Update(float elapsedSeconds);
    // The cell of the point, marked explored; null without cells.
    uint8_t* MarkExplored(const Vector3& position);
    // A creature in sight or a remembered object flashes on the maps for 2 s.
    void FlashObject(int32_t id);
    // Moves the camera to a clicked map point, or, when that is unexplored, to the middle of
    // the nearest explored cell facing it; nothing when no cell is explored.
    void GoToMapPoint(float x, float y, float z);

    // The remembered ids and the explored cells; the load takes fresh snapshots of the ids and
    // leaves the cells untouched unless the grid matches and every byte is there.
    bool Save(SaveGameFile& file) const;
    bool Load(SaveGameFile& file);

    // The cell of a world point, clamped into the grid (the rim belongs to the border cells).
    void CellOf(float x, float y, int32_t& column, int32_t& row) const;
    bool IsExplored(int32_t column, int32_t row) const;
    int32_t GetCellsAcross() const { return mAcross; }
    int32_t GetCellsDown() const { return mDown; }
    const std::vector<uint8_t>& GetCells() const { return mCells; }
    float GetWorldSize() const { return mWorldSize; }
    bool IsRevealAll() const;

    std::map<int32_t, SeenObject>& GetRemembered() { return mRemembered; }
    std::map<int32_t, SeenCreature>& GetVisibleCreatures() { return mCreatures; }
    const std::map<int32_t, SeenObject>& GetRemembered() const { return mRemembered; }
    const std::map<int32_t, SeenCreature>& GetVisibleCreatures() const { return mCreatures; }

    // Set when a cell becomes explored and after a reveal-all scan; each map clears its own
    // when it has rebuilt its fog.
    uint8_t mBigMapChanged = 1;
    uint8_t mMinimapChanged = 1;
    // The part of the map the big map shows (left, top, right, bottom as fractions), which the
    // minimap frames.
    float mViewRect[4] = {0.0f, 0.0f, 0.0f, 0.0f};

private:
    void RefreshRemembered();
    void Scan();
    void SweepCreatures();
    // What the lookers gathered by the scan see, taken into the maps.
    void AddSeen();
    void Remember(int32_t id, const GameThing& object);

    GameIntfHost& mHost;
    InterfaceWorld& mWorld;
    float mWorldSize;
    float mTimer = kScanInterval;
    uint8_t mPass = 1;
    int32_t mAcross = 0, mDown = 0;
    std::vector<uint8_t> mCells;
    std::map<int32_t, SeenObject> mRemembered;
    std::map<int32_t, SeenCreature> mCreatures;
    // One scan's lookers and what they see, kept for their storage.
    std::vector<SightCircle> mLookers;
    std::vector<int32_t> mSeenOthers, mSeenCreatures;
};
