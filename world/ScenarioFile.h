#pragma once
// Reads a ".kav" scenario in one pass: the environment, the terrain with its texture records and
// texture map, the class templates, the scenario script and the layers of object instances.
// Each section goes to the part of the game that owns it.

#include "world/ScenarioEnvironment.h"
#include "world/ScenarioScriptSection.h"
#include "world/TerrainGround.h"
#include "world/WorldLinks.h"

#include <array>
#include <cstdint>
#include <memory>
#include <string>

class ObjectDatabase;
class TerrainEngine;

// The terrain engine as the object database sees it: quadrants and world size.
class TerrainWorldLink : public WorldTerrain {
public:
    void SetEngine(const TerrainEngine* engine) { mEngine = engine; }
    int32_t WorldToQuadrant(float coordinate) const override;
    int32_t GetQuadrantsPerSide() const override;
    bool GetWorldSize(float& x, float& y) const override;

private:
    const TerrainEngine* mEngine = nullptr;
};

// What the caller tells the reader and what the reader hands back besides the terrain, the
// script and the objects. It must outlive the database's use of the terrain link.
struct ScenarioReadContext {
    std::string scenarioFolder = ".\\Scenarios\\"; // the campaign's folder in a campaign
    std::string terrainFolder = ".\\Terrain\\";
    // The game's victory-condition setting; the file's code changes it only when it is 3.
    int32_t* victorySetting = nullptr;
    int32_t gameKind = 0;

    // Filled in by the read.
    std::array<int32_t, ScenarioEnvironment::kMusicTracks> music{};
    std::string mapImage; // the big map: the file name with its extension replaced by "bmp"
    TerrainWorldLink terrainLink;
    // The terrain as objects stand on it; the game installs it with SetWorldGround.
    TerrainGround ground;
};

// Scenario files of this version are read; others are refused.
constexpr std::uint32_t kScenarioVersion = 9;

// 1 on success, 0 on failure (logged). The database is emptied first, so a failed read leaves
// no objects or templates behind; the terrain is installed in the database through the
// context's link. With readLayers the instances are read, with readScript the script section;
// the layers follow the script in the file, so layers without the script are refused.
int ReadScenarioFile(const char* fileName, ObjectDatabase* database,
                     std::unique_ptr<TerrainEngine>& terrain,
                     std::unique_ptr<ScenarioScriptSection>* script, bool readLayers,
                     bool readScript, ScenarioReadContext& context);

// The victory rule: applies only while the setting is 3.
int32_t ApplyVictoryCode(int32_t setting, int32_t gameKind, std::uint32_t code);
