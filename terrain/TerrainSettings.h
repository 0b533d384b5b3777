#pragma once
// The settings the terrain reads, filled by the application from its settings file.

#include <string>

struct TerrainSettings {
    std::string terrainPath = ".\\Terrain\\"; // "TerrainPath"
    std::string tempPath = ".\\";             // "TempPath": where a ".tgz" terrain expands
    int terrainLod = 3;                       // "TerrainLOD": index into the detail table
    bool shadowsOn = true;                    // "TerrainShadowsOn"
};

extern TerrainSettings gTerrainSettings;
