/*
 * Assembles a terrain file in memory and can save it to disk. The record setters copy values into
 * a zero-filled block at fixed offsets, so bytes left unset stay zero. Build joins header,
 * records, obstacle sets and water lists in file order, and WriteTo stores the result.
 */
#include "terrain/TerrainFileBuilder.h"

#include "terrain/TerrainBytes.h"

#include <cstdio>
#include <cstring>

using namespace terrain_format;

namespace {

// Row-major over 65 x 65 vertices, column and row each 0..64: column 1, row 2 gives 131, so its
// height byte is at 43831 and its normal at 48188.
std::size_t VertexIndex(int column, int row) {
    return std::size_t(row) * kVertexSide + std::size_t(column);
}

} // namespace

void QuadrantRecord::SetOrigin(float x, float y, float baseZ) {
    std::memcpy(&mBytes[kOriginX], &x, 4);
    std::memcpy(&mBytes[kOriginY], &y, 4);
    std::memcpy(&mBytes[kBaseZ], &baseZ, 4);
}

void QuadrantRecord::SetHeightByte(int column, int row, std::uint8_t height) {
    mBytes[kHeights + VertexIndex(column, row)] = height;
}

void QuadrantRecord::SetNormalIndex(int column, int row, std::uint16_t index) {
    std::memcpy(&mBytes[kNormals + 2 * VertexIndex(column, row)], &index, 2);
}

void QuadrantRecord::SetLightMask(int column, int row, std::uint8_t mask) {
    mBytes[kLightMasks + VertexIndex(column, row)] = mask;
}

void QuadrantRecord::SetNode(int node, std::uint16_t highYNormal, std::uint16_t lowYNormal,
                             float error) {
    // Node 5, the first of level 2, starts at byte 12 + 5 * 8 = 52.
    std::uint8_t* entry = &mBytes[kNodes + std::size_t(node) * kNodeBytes];
    std::memcpy(entry, &highYNormal, 2);
    std::memcpy(entry + 2, &lowYNormal, 2);
    std::memcpy(entry + 4, &error, 4);
}

TerrainFileHeader TerrainFileBuilder::MakeHeader(int columns, int rows) {
    TerrainFileHeader header;
    header.columns = columns;
    header.rows = rows;
    header.quadrantSize = kQuadrantCells;
    header.recordSize = kRecordBytes;
    header.version = kVersion;
    for (auto& direction : header.lightDirections) {
        direction[0] = direction[1] = 0.0f;
        direction[2] = 1.0f;
    }
    return header;
}

std::vector<std::uint8_t> TerrainFileBuilder::Build() const {
    ByteWriter writer;
    writer.Bytes(&header, sizeof header);
    for (const QuadrantRecord& record : records)
        writer.Bytes(record.GetBytes().data(), record.GetBytes().size());
    writer.F32(reservedValue);
    obstacleSetA.Write(writer);
    writer.F32(waterLevel);
    obstacleSetB.Write(writer);
    for (size_t q = 0; q < records.size(); ++q) {
        // A record without a list still gets a count of 0, keeping counts in step with records;
        // lists past the last record are left out.
        const std::vector<WaterPatch> none;
        const std::vector<WaterPatch>& patches = q < waterPatches.size() ? waterPatches[q] : none;
        writer.I32(std::int32_t(patches.size()));
        // Written field by field, since the struct's padding would break the 9-byte layout.
        for (const WaterPatch& patch : patches) {
            writer.F32(patch.x);
            writer.F32(patch.y);
            writer.U8(patch.body);
        }
    }
    return std::move(writer.Get());
}

bool TerrainFileBuilder::WriteTo(const std::string& hostPath) const {
    const std::vector<std::uint8_t> bytes = Build();
    std::FILE* file = std::fopen(hostPath.c_str(), "wb");
    if (!file)
        return false;
    const bool written = std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
    // fclose is called first so that the file is closed even after a short write; a failed flush
    // also gives false.
    return std::fclose(file) == 0 && written;
}
