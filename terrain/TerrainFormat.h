#pragma once
// The terrain file's fixed layout: a 124-byte header, one 60604-byte record per quadrant, then
// a sequential section. All fields are little-endian.

#include <cstddef>
#include <cstdint>

namespace terrain_format {

constexpr int kHeaderBytes = 124;
constexpr int kRecordBytes = 60604;
constexpr int kQuadrantCells = 64;
constexpr int kVertexSide = 65;
constexpr int kVertexCount = kVertexSide * kVertexSide;
constexpr float kCellSize = 16.0f;
constexpr float kQuadrantSize = 1024.0f;
constexpr float kHeightStep = 2.0f;
constexpr float kVersion = 1.2f;
constexpr int kMinQuadrants = 3;
constexpr int kMaxQuadrants = 64;
constexpr int kLightDirections = 8;

// Quadtree: 7 levels, level L holds 4^L nodes starting at kLevelStart[L].
constexpr int kLevels = 7;
constexpr int kNodeCount = 5461;
constexpr int kLevelStart[kLevels] = {0, 1, 5, 21, 85, 341, 1365};

// Offsets inside a quadrant record.
constexpr std::size_t kOriginX = 0;
constexpr std::size_t kOriginY = 4;
constexpr std::size_t kBaseZ = 8;
constexpr std::size_t kNodes = 12;
constexpr std::size_t kNodeBytes = 8; // u16 high-y normal, u16 low-y normal, f32 error
constexpr std::size_t kHeights = 43700;
constexpr std::size_t kNormals = 47926;
constexpr std::size_t kLightMasks = 56376;

// The whole part of value limited to 0..last; NaN gives 0. Safe for any float.
inline int IndexIn(float value, int last) {
    if (!(value >= 0.0f))
        return 0;
    return value >= float(last) ? last : int(value);
}

inline std::size_t RecordOffset(int record) {
    return std::size_t(kHeaderBytes) + std::size_t(record) * kRecordBytes;
}

} // namespace terrain_format

// The header as stored: 31 four-byte fields.
struct TerrainFileHeader {
    std::int32_t columns = 0;
    std::int32_t rows = 0;
    std::int32_t quadrantSize = 0;
    std::int32_t recordSize = 0;
    float version = 0.0f;
    std::uint8_t reserved1[4] = {};
    std::uint8_t reserved2[4] = {};
    float lightDirections[terrain_format::kLightDirections][3] = {};
};
static_assert(sizeof(TerrainFileHeader) == terrain_format::kHeaderBytes);

// One spot of a quadrant where a water body is drawn; 9 bytes in the file.
struct WaterPatch {
    float x = 0.0f;
    float y = 0.0f;
    std::uint8_t body = 0; // water body 0..2
};
