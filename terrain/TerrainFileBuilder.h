#pragma once
// Lays out terrain files in memory, for the tools that make maps and the tests that need small
// hand-made ones. The game itself never writes terrain files.

#include "common/math/Vector3.h"
#include "terrain/ObstacleSet.h"
#include "terrain/TerrainFormat.h"

#include <cstdint>
#include <string>
#include <vector>

class QuadrantRecord {
public:
    QuadrantRecord() : mBytes(terrain_format::kRecordBytes, 0) {}

    void SetOrigin(float x, float y, float baseZ = 0.0f);
    void SetHeightByte(int column, int row, std::uint8_t height);
    void SetNormalIndex(int column, int row, std::uint16_t index);
    void SetLightMask(int column, int row, std::uint8_t mask);
    // Node number in level order (see terrain_format::kLevelStart).
    void SetNode(int node, std::uint16_t highYNormal, std::uint16_t lowYNormal, float error);

    const std::vector<std::uint8_t>& GetBytes() const { return mBytes; }

private:
    std::vector<std::uint8_t> mBytes;
};

struct TerrainFileBuilder {
    TerrainFileHeader header;            // columns and rows must match the records
    std::vector<QuadrantRecord> records; // row by row
    float reservedValue = 0.0f;
    ObstacleSet obstacleSetA;
    float waterLevel = -1.0f;
    ObstacleSet obstacleSetB;
    std::vector<std::vector<WaterPatch>> waterPatches; // one list per record

    // A header with the fixed fields filled in and every light direction straight up.
    static TerrainFileHeader MakeHeader(int columns, int rows);
    std::vector<std::uint8_t> Build() const;
    bool WriteTo(const std::string& hostPath) const;
};
