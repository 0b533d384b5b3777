/*
 * Reads a scenario file from front to back and builds the world from it: environment, terrain,
 * templates, script, then the object layers. ReadScenarioFile empties the old world first, lets
 * ReadSections do the reading, and empties everything again if a section fails. The sections
 * depend on their order, since the stream only moves forward and the objects need the terrain and
 * its extent. The context carries folders and settings in, and hands the terrain links, music and
 * map image name back.
 */
#include "world/ScenarioFile.h"

#include "common/math/Quat.h"
#include "common/renderer/ImageStream.h"
#include "foundation/Debugger.h"
#include "platform/FileSystem.h"
#include "terrain/TerrainEngine.h"
#include "world/ObjectDatabase.h"
#include "world/ScenarioExtent.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <fstream>
#include <vector>

namespace {

// The largest map the atlas takes is 64 quadrants of 64 cells a side; more texture records
// than a map byte can name are never useful.
constexpr std::uint32_t kMaxCellsPerSide = 64 * 64;
// A map byte of 0 means no texture, which leaves 1 to 255 for the records.
constexpr std::uint32_t kMaxTextureRecords = 255;

void Log(const char* text) {
    LogLine(text);
    gDebugger.Flush();
}

void Progress(int32_t stage, float fraction) {
    GetWorldShell().SetLoadingProgress(stage, fraction);
}

// A fixed name field, terminated within it.
bool ReadName(std::istream& file, std::string& out, std::size_t size) {
    // The extra zero byte ends a name that fills its field. A shorter name ends at its first zero,
    // and whatever follows in the field is dropped.
    std::vector<char> field(size + 1, '\0');
    if (!ReadBytes(file, field.data(), size))
        return false;
    out = field.data();
    return true;
}

// A zero word stands at the head of the file and after its sections. Any other value means that
// the previous reader took too many or too few bytes, so reading on would give nonsense.
bool ReadScenarioMarker(std::istream& file) {
    std::uint32_t marker = 0;
    if (!ReadU32(file, marker)) {
        Log("*** couldn't read KAV signature!");
        return false;
    }
    if (marker != 0) {
        Log(".KAV file signature is incorrect!");
        return false;
    }
    return true;
}

bool ReadEnvironmentSection(std::istream& file, ScenarioEnvironment& environment,
                            int32_t& scriptStartEntry, ScenarioReadContext& context) {
    std::string name;
    if (!ReadName(file, name, 32))
        return false;
    gDebugger << "reading " << name << '\n' << std::flush;
    std::uint32_t victoryCode = 0;
    if (!ReadI32(file, scriptStartEntry) || !ReadScenarioEnvironment(file, environment) ||
        !ReadU32(file, victoryCode))
        return false;
    // The victory code is read even when the caller passes no setting, because the stream has to
    // move past it.
    if (context.victorySetting)
        *context.victorySetting =
            ApplyVictoryCode(*context.victorySetting, context.gameKind, victoryCode);
    return true;
}

// Every map byte names a texture record (set index + 1) or none (0).
bool TextureMapFitsRecords(const std::vector<std::uint8_t>& map, std::uint32_t records) {
    // With 5 records the bytes 0 to 5 pass and a 6 fails the whole map.
    return std::all_of(map.begin(), map.end(), [&](std::uint8_t v) { return v <= records; });
}

bool ReadElevationSection(std::istream& file, std::unique_ptr<TerrainEngine>& terrain,
                          ScenarioReadContext& context) {
    Progress(0, 0.35f);
    std::string terrainName;
    std::uint32_t cellsPerRow = 0, cellsPerColumn = 0;
    if (!ReadName(file, terrainName, 256) || !ReadU32(file, cellsPerRow) ||
        !ReadU32(file, cellsPerColumn))
        return false;
    // The objects are placed on the terrain and mirrored by its size: there must be one.
    if (terrainName.empty()) {
        Log("*** the scenario names no terrain");
        return false;
    }
    // The map must be square. The upper limit also bounds the texture map below: 4096 cells a side
    // give 4096 * 4096 / 4 bytes, or 4 MB.
    if (cellsPerRow != cellsPerColumn || cellsPerRow == 0 || cellsPerRow > kMaxCellsPerSide) {
        LogPieces("*** bad terrain size in cells: ", cellsPerRow, " x ", cellsPerColumn);
        return false;
    }
    std::uint32_t recordCount = 0;
    if (!ReadU32(file, recordCount))
        return false;
    // Each record takes 420 bytes, the 32 of its name and 388 more. Comparing that with what is
    // left in the file stops a wrong count before memory is set aside for it.
    if (recordCount > kMaxTextureRecords ||
        !HasBytesLeft(file, std::int64_t(recordCount) * (32 + 388))) {
        LogPieces("*** bad terrain texture record count: ", recordCount);
        return false;
    }
    std::vector<TerrainTextureRecord> records(recordCount);
    for (TerrainTextureRecord& record : records) {
        std::string recordName;
        if (!ReadName(file, recordName, 32))
            return false;
        gDebugger << "reading " << recordName << '\n' << std::flush;
        if (!ReadI32(file, record.field) || !ReadBytes(file, record.names, sizeof record.names))
            return false;
        for (auto& material : record.names)
            material[31] = '\0';
    }
    Progress(0, 0.45f);
    std::uint32_t reserved = 0;
    if (!ReadU32(file, reserved))
        return false;
    // One byte covers a block of two by two cells. A terrain of 64 by 64 cells has 1024 of them,
    // in rows of 32, which is the cellsPerRow / 2 handed to Load.
    const std::size_t mapBytes = std::size_t(cellsPerRow) * cellsPerColumn / 4;
    if (!HasBytesLeft(file, std::int64_t(mapBytes)))
        return false;
    std::vector<std::uint8_t> textureMap(mapBytes);
    if (mapBytes > 0 && !ReadBytes(file, textureMap.data(), mapBytes))
        return false;
    if (!TextureMapFitsRecords(textureMap, recordCount)) {
        Log("*** the texture map names a texture record the scenario does not have");
        return false;
    }

    Log("Initializing terrain engine.");
    // The context's links point at the engine before it has loaded. If a later step fails,
    // ReadScenarioFile destroys the engine and resets both links.
    terrain = std::make_unique<TerrainEngine>();
    context.terrainLink.SetEngine(terrain.get());
    context.ground.SetEngine(terrain.get());
    Progress(0, 0.55f);
    const std::string path = context.terrainFolder + terrainName;
    // The texture map is moved into the engine and must not be used after this. Load answers 0 for
    // success.
    if (terrain->Load(path.c_str(), std::move(textureMap), int(cellsPerRow / 2), records) != 0)
        return false;
    const Atlas* atlas = terrain->GetAtlas();
    // The texture map was sized by the scenario's cell count, so a terrain file of another size
    // would not match it.
    if (!atlas || std::uint32_t(atlas->GetCellsPerSide()) != cellsPerRow) {
        LogPieces("*** the scenario gives the terrain ", cellsPerRow,
                  " cells a side, the terrain file has ", atlas ? atlas->GetCellsPerSide() : 0);
        return false;
    }
    Progress(0, 0.75f);
    terrain->SetViewpoint(Vector3(1500.0f, 1500.0f, 0.0f), Quat());
    if (!ReadScenarioMarker(file))
        return false;
    Progress(0, 0.9f);
    return true;
}

// The environment goes to the terrain engine and its day/night cycle in a fixed order.
// The water's three settings (texture scale, u speed, v speed) and its two waves. Values a
// file cannot mean (not finite) leave the engine's own, with a log line.
void ApplyWater(const ScenarioEnvironment& environment, TerrainEngine& terrain) {
    float settings[3];
    // The block keeps these settings as plain bytes; memcpy turns the twelve of them into three
    // floats without reading a byte array through a float pointer.
    std::memcpy(settings, environment.waterSettings, sizeof settings);
    const float amplitudes[2] = {environment.waveFirst[0], environment.waveSecond[0]};
    const float frequencies[2] = {environment.waveFirst[1], environment.waveSecond[1]};
    const float phases[2] = {environment.waveFirst[2], environment.waveSecond[2]};
    const auto finite = [](const float* values, int count) {
        return std::all_of(values, values + count, [](float v) { return std::isfinite(v); });
    };
    // The settings and the waves are tested apart, so a bad wave value does not cost the file its
    // good water settings.
    if (finite(settings, 3))
        terrain.SetWaterSettings(settings[0], settings[1], settings[2]);
    else
        Log("*** the water settings are not numbers: the defaults stay");
    // The waves are set together or not at all: one value that is not finite keeps the engine's
    // own for both.
    if (finite(amplitudes, 2) && finite(frequencies, 2) && finite(phases, 2))
        terrain.SetWaves(amplitudes, frequencies, phases);
    else
        Log("*** the wave values are not numbers: the defaults stay");
}

bool ApplyEnvironment(const ScenarioEnvironment& environment, TerrainEngine& terrain) {
    const int* sky = environment.dayNight.sky[0];
    // Only the first sky colour is used for the background. The mask keeps the low byte of each
    // channel, so 300 would become 44.
    terrain.SetBackgroundColor(sky[0] & 0xFF, sky[1] & 0xFF, sky[2] & 0xFF);
    const std::string cloud = std::string(environment.cloudTexture) + ".bmp";
    terrain.SetCloudMaterial(cloud.c_str(), nullptr);
    terrain.mCloudOffset[0] = environment.cloudOffset[0];
    terrain.mCloudOffset[1] = environment.cloudOffset[1];
    terrain.mCloudSpeed[0] = environment.cloudSpeed[0];
    terrain.mCloudSpeed[1] = environment.cloudSpeed[1];
    terrain.mCloudValues[0] = environment.reserved;
    terrain.mCloudValues[1] = environment.cloudScale;
    terrain.mCloudValues[2] = environment.cloudHeight;
    ApplyWater(environment, terrain);
    const char* water[3] = {environment.waterMaterials[0], environment.waterMaterials[1],
                            environment.waterMaterials[2]};
    terrain.SetWaterMaterials(3, water);
    DayNightCycle* cycle = terrain.GetDayNight();
    // The cycle takes its values before its time is set. Failure here fails the whole scenario,
    // unlike bad water values, which are only logged.
    if (!cycle || !cycle->Setup(environment.dayNight)) {
        Log("*** couldn't set up the day/night cycle");
        return false;
    }
    // The time is given as a fraction of the day counted from noon: 300 seconds into a day of 1200
    // is 0.25.
    cycle->SetTime(float(environment.startSeconds) / float(environment.dayNight.dayLength));
    return true;
}

// The folder is cut off before the extension. In "a.b/hill" the only dot belongs to the folder;
// cutting there first would lose the name, while this order gives "hill.bmp".
std::string MapImageName(const char* fileName) {
    std::string name = fileName;
    const std::size_t slash = name.find_last_of("\\/");
    if (slash != std::string::npos)
        name.erase(0, slash + 1);
    const std::size_t dot = name.rfind('.');
    if (dot != std::string::npos)
        name.erase(dot);
    return name + ".bmp";
}

bool ReadLayers(std::istream& file, ObjectDatabase& database) {
    Log("Reading KAV layers...");
    std::uint32_t layerCount = 0;
    if (!ReadU32(file, layerCount)) {
        Log("*** error reading numlayers from kav file");
        return false;
    }
    for (std::uint32_t i = 0; i < layerCount; ++i) {
        // The layer's name is read only to move past its 256 bytes. ReadInstances also gets the
        // layer's start and share of the whole: the third of four layers passes 0.5 and 0.25.
        std::string layerName;
        if (!ReadName(file, layerName, 256) ||
            !database.ReadInstances(file, float(i) / float(layerCount), 1.0f / float(layerCount))) {
            Log("*** error reading instances");
            return false;
        }
        if (!ReadScenarioMarker(file))
            return false;
    }
    return true;
}

// The sections in file order; false once one fails (its line is logged).
bool ReadSections(std::istream& file, ObjectDatabase& database,
                  std::unique_ptr<TerrainEngine>& terrain,
                  std::unique_ptr<ScenarioScriptSection>* script, bool readLayers, bool readScript,
                  ScenarioReadContext& context) {
    if (!ReadScenarioMarker(file))
        return false;
    std::uint32_t version = 0;
    if (!ReadU32(file, version)) {
        Log("*** couldn't read KAV version number.");
        return false;
    }
    if (version != kScenarioVersion) {
        Log(".KAV file version is incorrect!");
        return false;
    }
    Progress(0, 0.05f);
    // The environment comes before the terrain in the file but is applied to the terrain engine,
    // so it waits here until ReadElevationSection has made one.
    ScenarioEnvironment environment;
    int32_t scriptStartEntry = -1;
    if (!ReadEnvironmentSection(file, environment, scriptStartEntry, context)) {
        Log("*** couldn't read environment info!");
        return false;
    }
    context.music = environment.music;
    Progress(0, 0.15f);
    if (!ReadScenarioMarker(file))
        return false;
    Progress(0, 0.25f);
    if (!ReadElevationSection(file, terrain, context)) {
        Log("*** couldn't read elevation layer!");
        return false;
    }
    if (!ApplyEnvironment(environment, *terrain))
        return false;
    // Set before templates and layers are read, so the database has its terrain by the time
    // objects come in.
    database.SetTerrain(&context.terrainLink);
    float worldX = 0.0f, worldY = 0.0f;
    terrain->GetWorldSize(worldX, worldY);
    // Must come before the templates and layers, since MirrorScenarioY uses this extent for the
    // points in their records. The size is cut to a whole number.
    SetScenarioExtentY(int32_t(worldY));

    Log("Reading KAV templates...");
    if (!database.ReadTemplates(file)) {
        Log("*** error reading templates");
        return false;
    }
    if (!ReadScenarioMarker(file))
        return false;
    // The script lies between the templates and the layers. Without reading it the stream would
    // not stand at the layers, which is why ReadScenarioFile refuses layers without a script.
    if (readScript) {
        auto reader = MakeScenarioScript();
        const bool read = reader->Read(file, scriptStartEntry);
        if (script)
            *script = std::move(reader);
        if (!read)
            return false;
    }
    return !readLayers || ReadLayers(file, database);
}

} // namespace

// A setting of 3 takes the choice from the file; any other setting stays. For game kind 1 the
// codes 0 and 1 pass and a 7 becomes 2; for other kinds the result is 2 whatever the code. The
// result is never 3, so applying a second code changes nothing.
int32_t ApplyVictoryCode(int32_t setting, int32_t gameKind, std::uint32_t code) {
    if (setting != 3)
        return setting;
    if (gameKind == 1)
        return code <= 1 ? int32_t(code) : 2;
    return 2;
}

// Without an engine or an atlas every coordinate falls in quadrant 0, which fits the single
// quadrant that GetQuadrantsPerSide reports in that case.
int32_t TerrainWorldLink::WorldToQuadrant(float coordinate) const {
    const Atlas* atlas = mEngine ? mEngine->GetAtlas() : nullptr;
    return atlas ? atlas->WorldToQuadrant(coordinate) : 0;
}

// The answer is at least 1, even with no terrain.
int32_t TerrainWorldLink::GetQuadrantsPerSide() const {
    const Atlas* atlas = mEngine ? mEngine->GetAtlas() : nullptr;
    return atlas && atlas->GetQuadrantsPerSide() > 0 ? atlas->GetQuadrantsPerSide() : 1;
}

bool TerrainWorldLink::GetWorldSize(float& x, float& y) const {
    return mEngine && mEngine->GetWorldSize(x, y);
}

int ReadScenarioFile(const char* fileName, ObjectDatabase* database,
                     std::unique_ptr<TerrainEngine>& terrain,
                     std::unique_ptr<ScenarioScriptSection>* script, bool readLayers,
                     bool readScript, ScenarioReadContext& context) {
    gDebugger << "Reading KAV file " << (fileName ? fileName : "") << '\n' << std::flush;
    Progress(0, 0.0f);
    if (!fileName || !database)
        return 0;
    // A stale world would shift template indices and let FindTemplate return old copies.
    database->SetTerrain(nullptr);
    // The objects go before the terrain engine, and the links drop their pointers to it right
    // after. All this happens before the file is opened, so a missing file also leaves an empty
    // world, whereas a null name or database returned earlier and changed nothing.
    database->DeleteAllObjects();
    terrain.reset();
    context.terrainLink.SetEngine(nullptr);
    context.ground.SetEngine(nullptr);
    context.music.fill(-1);
    context.mapImage.clear();
    if (readLayers && !readScript) {
        Log("*** the layers of a scenario cannot be read without its script");
        return 0;
    }

    std::ifstream file(platform::ResolvePath(context.scenarioFolder + fileName), std::ios::binary);
    if (!file) {
        gDebugger << "Cannot open .KAV file " << fileName << '\n' << std::flush;
        gDebugger.Flush();
        return 0;
    }
    if (!ReadSections(file, *database, terrain, script, readLayers, readScript, context)) {
        gDebugger.Flush();
        // Nothing half-read stays behind.
        database->SetTerrain(nullptr);
        // The same teardown as at the start, so after a failure the caller finds no objects and a
        // null terrain.
        database->DeleteAllObjects();
        terrain.reset();
        context.terrainLink.SetEngine(nullptr);
        context.ground.SetEngine(nullptr);
        return 0;
    }
    // Set only after every section has been read; on failure the name stays empty.
    context.mapImage = MapImageName(fileName);
    return 1;
}
