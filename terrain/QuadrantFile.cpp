/*
 * Reads a terrain file, mapped or already in memory, and answers height, normal, facet, light and
 * water questions about it. Parse checks header and size, then reads the obstacle sets and water
 * patches that follow the fixed-size quadrant records; the records themselves are not copied but
 * read in place through mRecords. Point queries go through Locate, which yields a record, a cell
 * and an offset in the cell, and the fx > fy test then picks one of the cell's two triangles.
 * Without a loaded file the queries return null, zero or an upright vector.
 */
#include "terrain/QuadrantFile.h"

#include "foundation/Debugger.h"
#include "terrain/TerrainBytes.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstring>
#include <iterator>

using namespace terrain_format;

namespace {

constexpr std::size_t kPatchBytes = 9;

// Every file read takes the next, so that a facet of one file is never taken for another's.
std::atomic<std::uint32_t> gFilesRead{0};

float HeightAt(const std::uint8_t* record, int column, int row) {
    return float(record[kHeights + std::size_t(row) * kVertexSide + std::size_t(column)]) *
           kHeightStep;
}

float ReadF32(const std::uint8_t* at) {
    float value;
    std::memcpy(&value, at, sizeof value);
    return value;
}

} // namespace

QuadrantFile::~QuadrantFile() {
    Close(true);
}

bool QuadrantFile::Open(const char* fileName) {
    if (mLoaded)
        Close(true);
    gDebugger << "opening memory mapped file: " << fileName << '\n' << std::flush;
    gDebugger.Flush();
    LogLine("creating mapping... ");
    if (!mMapping.Open(fileName)) {
        gDebugger << "*** error opening file: " << fileName << '\n' << std::flush;
        gDebugger.Flush();
        return false;
    }
    if (!Parse(mMapping.GetData(), mMapping.GetSize())) {
        // Close releases the mapping only when mLoaded is set, which a failed Parse leaves false,
        // so it is released here.
        mMapping.Close();
        return false;
    }
    mMapped = true;
    return true;
}

bool QuadrantFile::OpenMemory(const std::uint8_t* data, std::size_t size) {
    if (mLoaded)
        Close(true);
    // The caller's bytes must stay in place until Close, as mRecords will point into them.
    return Parse(data, size);
}

bool QuadrantFile::Parse(const std::uint8_t* data, std::size_t size) {
    mObstacleSetA.Clear();
    mObstacleSetB.Clear();
    if (size < std::size_t(kHeaderBytes)) {
        gDebugger << "*** terrain file is too short for its header: " << size << " bytes" << '\n'
                  << std::flush;
        gDebugger.Flush();
        return false;
    }
    std::memcpy(&mHeader, data, sizeof mHeader);
    if (!CheckHeader(mHeader))
        return false;
    const std::size_t recordsEnd = RecordOffset(mHeader.columns * mHeader.rows);
    if (size < recordsEnd) {
        gDebugger << "*** terrain file holds " << size << " bytes, its header needs " << recordsEnd
                  << '\n'
                  << std::flush;
        gDebugger.Flush();
        return false;
    }
    mWorldSize = float(mHeader.columns) * kQuadrantSize;
    mCellsPerRow = mHeader.columns * kQuadrantCells;
    mCellsPerColumn = mHeader.rows * kQuadrantCells;
    mRecords = data + kHeaderBytes;
    // After a failure here the sets, patches and record pointer are reset, since the caller may
    // release the data and Open closes the mapping.
    if (!ReadSequentialSection(data + recordsEnd, size - recordsEnd)) {
        mObstacleSetA.Clear();
        mObstacleSetB.Clear();
        mWaterPatches.clear();
        mRecords = nullptr;
        mWaterLevel = -1.0f;
        return false;
    }
    LogLine("...file initialized");
    // Numbers start at 1, which leaves 0 for kept cells that belong to no file and for the facet
    // of no file.
    mSerial = ++gFilesRead;
    mLoaded = true;
    mNotReady = false;
    return true;
}

bool QuadrantFile::ReadSequentialSection(const std::uint8_t* data, std::size_t size) {
    ByteReader reader(data, size);
    // The order of the reads is the file's layout: a value, set A, the water level, set B, then
    // the patches of each quadrant. The chain stops at the first failure.
    if (!reader.F32(mReservedValue) || !mObstacleSetA.Read(reader) || !reader.F32(mWaterLevel) ||
        !mObstacleSetB.Read(reader)) {
        LogLine("*** terrain file is cut short before its water patches");
        return false;
    }
    const int quadrants = mHeader.columns * mHeader.rows;
    mWaterPatches.assign(std::size_t(quadrants), DynamicArray<WaterPatch>(1));
    for (int q = 0; q < quadrants; ++q) {
        std::int32_t count = 0;
        // The check comes before the loop, so its reads cannot run out: 10 patches need 90 bytes.
        // A negative count passes as no patches.
        if (!reader.I32(count) || (count > 0 && !reader.CanHold(count, kPatchBytes))) {
            gDebugger << "*** terrain file is cut short in the water patches of quadrant " << q
                      << '\n'
                      << std::flush;
            gDebugger.Flush();
            return false;
        }
        for (int i = 0; i < count; ++i) {
            WaterPatch patch;
            reader.F32(patch.x);
            reader.F32(patch.y);
            reader.U8(patch.body);
            // Tested after the patch's nine bytes are consumed, so that dropping it leaves the
            // reader at the next one.
            if (patch.body > 2) {
                gDebugger << "*** water patch of quadrant " << q << " names water body "
                          << int(patch.body) << "; dropped" << '\n'
                          << std::flush;
                gDebugger.Flush();
                continue;
            }
            mWaterPatches[std::size_t(q)].Append(patch);
        }
    }
    return true;
}

bool QuadrantFile::CheckHeader(const TerrainFileHeader& header) {
    bool ok = true;
    if (header.quadrantSize != kQuadrantCells) {
        LogLine("quadrant size has changed since this file was created");
        ok = false;
    }
    if (header.recordSize != kRecordBytes) {
        LogLine("quadrant format has changed since this file was created");
        ok = false;
    }
    if (header.version != kVersion) {
        gDebugger << "this file was created from version number " << header.version << '\n'
                  << std::flush;
        gDebugger.Flush();
        ok = false;
    }
    if (header.columns < kMinQuadrants || header.columns > kMaxQuadrants) {
        gDebugger << " this file has " << header.columns << " quadrants per row " << '\n'
                  << std::flush;
        gDebugger.Flush();
        ok = false;
    }
    if (header.rows < kMinQuadrants || header.rows > kMaxQuadrants) {
        gDebugger << " this file has " << header.rows << " rows" << '\n' << std::flush;
        gDebugger.Flush();
        ok = false;
    }
    return ok;
}

void QuadrantFile::Close(bool freeGraphs) {
    if (mLoaded) {
        mMapping.Close();
        mWaterPatches.clear();
        // The obstacle sets themselves stay until the next Parse clears them; only their graphs
        // go, and only when asked.
        if (freeGraphs) {
            mObstacleSetA.ClearGraphs();
            mObstacleSetB.ClearGraphs();
        }
    }
    mRecords = nullptr;
    mLoaded = mMapped = false;
    mNotReady = true;
}

const std::uint8_t* QuadrantFile::GetRecord(int column, int row) const {
    if (!mLoaded)
        return nullptr;
    column = std::clamp(column, 0, mHeader.columns - 1);
    row = std::clamp(row, 0, mHeader.rows - 1);
    return mRecords + std::size_t(row * mHeader.columns + column) * kRecordBytes;
}

const std::uint8_t* QuadrantFile::GetRecordByNumber(int quadrant) const {
    if (!mLoaded)
        return nullptr;
    quadrant = std::clamp(quadrant, 0, mHeader.columns * mHeader.rows - 1);
    return mRecords + std::size_t(quadrant) * kRecordBytes;
}

Vector3 QuadrantFile::GetVertex(int column, int row, int quadrant) const {
    const std::uint8_t* record = GetRecordByNumber(quadrant);
    if (!record)
        return Vector3(0.0f, 0.0f, 0.0f);
    column = std::clamp(column, 0, kQuadrantCells);
    row = std::clamp(row, 0, kQuadrantCells);
    return Vector3(ReadF32(record + kOriginX) + float(column) * kCellSize,
                   ReadF32(record + kOriginY) + float(row) * kCellSize,
                   HeightAt(record, column, row));
}

[[gnu::always_inline]] inline QuadrantFile::CellSpot QuadrantFile::Locate(float x, float y) const {
    // On the map one truncation finds the cell, and the quadrant is its 64th part: scaling by
    // a power of two is exact, and so is taking the quadrant's corner off a point inside it.
    if (IsOnMap(x, y)) {
        // With cells of 16 and 64 of them to a quadrant, x = 1050 gives cellX 65, column 1, cell 1
        // in it, and an offset of 1050 - 1040 = 10. Callers must have checked mLoaded, as mRecords
        // is used directly.
        const int cellX = int(x * (1.0f / kCellSize)), cellY = int(y * (1.0f / kCellSize));
        const int column = cellX / kQuadrantCells, row = cellY / kQuadrantCells;
        return {mRecords + std::size_t(row * mHeader.columns + column) * kRecordBytes,
                cellX % kQuadrantCells, cellY % kQuadrantCells, x - float(cellX) * kCellSize,
                y - float(cellY) * kCellSize};
    }
    return LocateOffMap(x, y);
}

// Points off the map take the edge quadrant and cell, and the edge of that cell.
QuadrantFile::CellSpot QuadrantFile::LocateOffMap(float x, float y) const {
    const int column = IndexIn(x * (1.0f / kQuadrantSize), mHeader.columns - 1);
    const int row = IndexIn(y * (1.0f / kQuadrantSize), mHeader.rows - 1);
    CellSpot spot;
    spot.record = GetRecord(column, row);
    spot.cx = IndexIn((x - float(column) * kQuadrantSize) * (1.0f / kCellSize), kQuadrantCells - 1);
    spot.cy = IndexIn((y - float(row) * kQuadrantSize) * (1.0f / kCellSize), kQuadrantCells - 1);
    // The offset is held to the cell, so x = -40 gives column 0, cell 0 and fx 0: the height at
    // the terrain's edge carries on outwards.
    spot.fx = std::clamp(x - float(column * kQuadrantCells + spot.cx) * kCellSize, 0.0f, kCellSize);
    spot.fy = std::clamp(y - float(row * kQuadrantCells + spot.cy) * kCellSize, 0.0f, kCellSize);
    // A NaN coordinate passes through clamp and would make the height NaN.
    if (std::isnan(spot.fx) || std::isnan(spot.fy))
        spot.fx = spot.fy = 0.0f;
    return spot;
}

// The cell splits along its (0,0)-(16,16) diagonal; points on it take the high-y triangle.
// Each triangle's plane is interpolated along its edges, which stays exact however steep it is.
float QuadrantFile::HeightInCell(const float (&h)[4], float fx, float fy) {
    const float u = fx * (1.0f / kCellSize), v = fy * (1.0f / kCellSize);
    // With h = {10, 20, 30, 10}, the offset (8,4) has u = 0.5 and v = 0.25 and gives 10 + 5 + 2.5
    // = 17.5, while (4,8) gives 10 + 0 + 5 = 15. On the diagonal both formulas give h[0] + (h[2] -
    // h[0]) * u, so the triangles join without a step.
    if (fx > fy)
        return h[0] + (h[1] - h[0]) * u + (h[2] - h[1]) * v;
    return h[0] + (h[3] - h[0]) * v + (h[2] - h[3]) * u;
}

void QuadrantFile::CornerHeights(const CellSpot& s, float (&heights)[4]) {
    // Round the cell: (0,0), (1,0), (1,1), (0,1). HeightInCell relies on this order, with 0 and 2
    // on the diagonal.
    heights[0] = HeightAt(s.record, s.cx, s.cy);
    heights[1] = HeightAt(s.record, s.cx + 1, s.cy);
    heights[2] = HeightAt(s.record, s.cx + 1, s.cy + 1);
    heights[3] = HeightAt(s.record, s.cx, s.cy + 1);
}

float QuadrantFile::GetHeight(float x, float y) const {
    if (!mLoaded)
        return 0.0f;
    const CellSpot s = Locate(x, y);
    float heights[4];
    CornerHeights(s, heights);
    return HeightInCell(heights, s.fx, s.fy);
}

float QuadrantFile::GetKeptHeight(float x, float y, KeptFileHeight& kept) const {
    // The offsets in the cell as the look-up takes them: the cell's corner off the point.
    if (kept.Holds(GetSerial(), x, y))
        return HeightInCell(kept.heights, x - kept.x0, y - kept.y0);
    // Cleared before the look-up, so that on the paths that keep nothing the old cell is not used
    // again.
    kept.file = 0;
    if (!mLoaded)
        return 0.0f;
    const CellSpot s = Locate(x, y);
    float heights[4];
    CornerHeights(s, heights);
    // Off the map the look-up clamps its offsets, which plain subtraction of the kept corner would
    // not repeat, so such cells are not kept.
    if (IsOnMap(x, y)) {
        kept.KeepCell(mSerial, x, y);
        std::copy(std::begin(heights), std::end(heights), std::begin(kept.heights));
    }
    return HeightInCell(heights, s.fx, s.fy);
}

Vector3 QuadrantFile::GetNormal(float x, float y) const {
    return mLoaded ? NormalOf(Locate(x, y)) : Vector3(0.0f, 0.0f, 1.0f);
}

void QuadrantFile::KeepNormal(float x, float y, KeptFileNormal& kept) const {
    kept.file = 0;
    if (!mLoaded) {
        kept.normal = Vector3(0.0f, 0.0f, 1.0f);
        return;
    }
    const CellSpot s = Locate(x, y);
    kept.normal = NormalOf(s);
    if (!IsOnMap(x, y))
        return;
    // The cell's corner as the look-up found it: its offsets in the cell are taken off it.
    kept.KeepCell(mSerial, x, y);
    // The same test NormalOf makes, kept because the normal holds for only one triangle of the
    // cell.
    kept.lowY = s.fx > s.fy;
}

Vector3 QuadrantFile::NormalOf(const CellSpot& s) {
    const float h00 = HeightAt(s.record, s.cx, s.cy);
    const float h11 = HeightAt(s.record, s.cx + 1, s.cy + 1);
    Vector3 normal;
    if (s.fx > s.fy) {
        // The cross product of the edges (16, 0, d1) and (16, 16, d2), which points up as its z is
        // 256. With d1 = d2 = 16 it is (-256, 0, 256), leaning back from a slope that rises with
        // x.
        const float d1 = HeightAt(s.record, s.cx + 1, s.cy) - h00, d2 = h11 - h00;
        normal = Vector3(-kCellSize * d1, kCellSize * (d1 - d2), kCellSize * kCellSize);
    } else {
        const float d2 = h11 - h00, d3 = HeightAt(s.record, s.cx, s.cy + 1) - h00;
        normal = Vector3(kCellSize * (d3 - d2), -kCellSize * d3, kCellSize * kCellSize);
    }
    normal.Normalize();
    return normal;
}

std::uint64_t QuadrantFile::GetFacet(float x, float y) const {
    if (!mLoaded)
        return 0;
    const CellSpot s = Locate(x, y);
    const auto record = std::uint64_t(s.record - mRecords) / kRecordBytes;
    const std::uint64_t triangle = s.fx > s.fy ? 1 : 0;
    // Bit 0 is the triangle, bits 1 to 6 the cell's column, 7 to 12 its row, then the quadrant
    // from 13 and the file from 40. Six bits hold cells 0 to 63. File 1, quadrant 2, cx 3, cy 4
    // and the low-y triangle give 2^40 + 16384 + 512 + 6 + 1.
    return std::uint64_t(mSerial) << 40 | record << 13 | std::uint64_t(s.cy) << 7 |
           std::uint64_t(s.cx) << 1 | triangle;
}

std::uint8_t QuadrantFile::GetLightMask(float x, float y) const {
    if (!mLoaded)
        return 0;
    const CellSpot s = Locate(x, y);
    // The masks are laid out by vertex position like the heights; a cell takes the one at its
    // (0,0) corner.
    return s.record[kLightMasks + std::size_t(s.cy) * kVertexSide + std::size_t(s.cx)];
}

Vector3 QuadrantFile::GetLightDirection(int k) const {
    if (!mLoaded || k < 0 || k >= kLightDirections)
        return Vector3(0.0f, 0.0f, 1.0f);
    const float* d = mHeader.lightDirections[k];
    return Vector3(d[0], d[1], d[2]);
}

const DynamicArray<WaterPatch>* QuadrantFile::GetWaterPatches(int quadrant) const {
    // Close empties mWaterPatches, so an unloaded file gives null without a test of mLoaded. The
    // pointer lasts until the next open or close.
    if (quadrant < 0 || std::size_t(quadrant) >= mWaterPatches.size())
        return nullptr;
    return &mWaterPatches[std::size_t(quadrant)];
}
