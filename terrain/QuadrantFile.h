#pragma once
// One terrain file, mapped read-only and read in place: quadrant records, heights, normals
// and light masks at any point, the light directions, both obstacle sets, the water level and
// the water patches of every quadrant.

#include "common/math/Vector3.h"
#include "foundation/DynamicArray.h"
#include "platform/MappedFile.h"
#include "terrain/KeptFileHeight.h"
#include "terrain/KeptFileNormal.h"
#include "terrain/ObstacleSet.h"
#include "terrain/TerrainFormat.h"

#include <cstddef>
#include <cstdint>
#include <vector>

class QuadrantFile {
public:
    QuadrantFile() = default;
    ~QuadrantFile();
    QuadrantFile(const QuadrantFile&) = delete;
    QuadrantFile& operator=(const QuadrantFile&) = delete;

    // Maps the named file and reads everything; false, with log lines, when it cannot be
    // mapped or is refused.
    bool Open(const char* fileName);
    // The same over bytes the caller keeps alive while the file is open.
    bool OpenMemory(const std::uint8_t* data, std::size_t size);
    void Close(bool freeGraphs);

    // Logs every mismatch; true when none.
    static bool CheckHeader(const TerrainFileHeader& header);

    // Column and row clamped to the map; null when nothing is loaded.
    const std::uint8_t* GetRecord(int column, int row) const;
    const std::uint8_t* GetRecordByNumber(int quadrant) const;
    Vector3 GetVertex(int column, int row, int quadrant) const;
    float GetHeight(float x, float y) const;
    float GetHeight(const Vector3& point) const { return GetHeight(point.x, point.y); }
    // The same height, kept with its cell when the point lies on the map (as KeepNormal keeps
    // the normal); a point of the kept cell is answered from it.
    float GetKeptHeight(float x, float y, KeptFileHeight& kept) const;
    Vector3 GetNormal(float x, float y) const;
    Vector3 GetNormal(const Vector3& point) const { return GetNormal(point.x, point.y); }
    // The triangle of a cell the point falls on, with the file it belongs to: every point of
    // one facet has one normal, and no two triangles or files share a facet. 0 when nothing is
    // loaded.
    std::uint64_t GetFacet(float x, float y) const;
    // The normal at the point, kept with its triangle when the point lies on the map (off it,
    // points share the edge cells' normals in ways the kept triangle does not describe).
    void KeepNormal(float x, float y, KeptFileNormal& kept) const;
    // Names the file read: no two reads share one. 0 when nothing is loaded.
    std::uint32_t GetSerial() const { return mLoaded ? mSerial : 0; }
    std::uint8_t GetLightMask(float x, float y) const;
    std::uint8_t GetLightMask(const Vector3& point) const { return GetLightMask(point.x, point.y); }
    Vector3 GetLightDirection(int k) const;
    const DynamicArray<WaterPatch>* GetWaterPatches(int quadrant) const;

    bool IsLoaded() const { return mLoaded; }
    int GetColumns() const { return mHeader.columns; }
    int GetRows() const { return mHeader.rows; }
    int GetCellsPerRow() const { return mCellsPerRow; }
    int GetCellsPerColumn() const { return mCellsPerColumn; }
    float GetWorldSize() const { return mWorldSize; }
    float GetWaterLevel() const { return mWaterLevel; }
    float GetReservedValue() const { return mReservedValue; }
    const TerrainFileHeader& GetHeader() const { return mHeader; }

    // Routes and passability against set A (useSetA) or set B; see PathSearch.cpp.
    bool FindPath(const Vector2& from, const Vector2& to, Polyline2& path, bool useSetA) const;
    bool IsPassable(const Vector2& point, float radius, bool useSetA) const;
    // Whether IsPassable holds all along the segment, shown at once (ObstacleSet::IsClearAlong);
    // false when it is not shown so.
    bool IsPassableAlong(const Vector2& a, const Vector2& b, float radius, bool useSetA) const;

    ObstacleSet mObstacleSetA;
    ObstacleSet mObstacleSetB;
    bool mUseObstacles = true; // flipped by the console's "Path"

private:
    // Where a point falls: quadrant record, cell, and its offsets inside the cell (0..16).
    struct CellSpot {
        const std::uint8_t* record;
        int cx, cy;
        float fx, fy;
    };
    bool Parse(const std::uint8_t* data, std::size_t size);
    bool ReadSequentialSection(const std::uint8_t* data, std::size_t size);
    // Worked out where it is asked (every height and normal asks); points off the map apart.
    CellSpot Locate(float x, float y) const;
    CellSpot LocateOffMap(float x, float y) const;
    bool IsOnMap(float x, float y) const {
        return x >= 0.0f && y >= 0.0f &&
               x < float(mHeader.columns) * terrain_format::kQuadrantSize &&
               y < float(mHeader.rows) * terrain_format::kQuadrantSize;
    }
    static Vector3 NormalOf(const CellSpot& spot);
    static void CornerHeights(const CellSpot& spot, float (&heights)[4]);
    // The cell's triangle's plane at offsets fx, fy, from the heights at its corners.
    static float HeightInCell(const float (&heights)[4], float fx, float fy);

    TerrainFileHeader mHeader;
    const std::uint8_t* mRecords = nullptr;
    float mReservedValue = 0.0f; // kept for the AI, which reads it as a height
    float mWaterLevel = -1.0f;
    std::vector<DynamicArray<WaterPatch>> mWaterPatches;
    float mWorldSize = 0.0f;
    int mCellsPerRow = 0;
    int mCellsPerColumn = 0;
    platform::MappedFile mMapping;
    bool mLoaded = false;
    bool mMapped = false;
    bool mNotReady = true;
    std::uint32_t mSerial = 0; // of the last file read, counting every file read here
};
