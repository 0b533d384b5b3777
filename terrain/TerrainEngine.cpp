/*
 * Loads a terrain with its materials, advances its clouds, water and sky with time, and answers
 * route, height and normal questions from the terrain file. Load brings the atlas up before the
 * day/night cycle, which is initialised from it; until then the queries fall back to open, flat
 * ground. Update refreshes the detail value that Render uses and recolours the sky background from
 * the cycle. Materials are held as raw pointers and handed back to gRenderer when replaced or when
 * the engine goes.
 */
#include "terrain/TerrainEngine.h"

#include "common/renderer/Material.h"
#include "common/renderer/MaterialManager.h"
#include "common/renderer/Renderer.h"
#include "common/renderer/Viewport.h"
#include "foundation/Debugger.h"
#include "foundation/SaveGameFile.h"
#include "terrain/FootprintRoutes.h"
#include "terrain/TerrainConsole.h"
#include "terrain/TerrainSettings.h"

#include <algorithm>
#include <cstring>
#include <string>

float gTerrainDetail[kTerrainDetailCount] = {0.0f,  2.0f,  4.0f,  8.0f,  12.0f,
                                             16.0f, 20.0f, 24.0f, 28.0f, 32.0f};

// The new value reaches the engine at its next Update, and only if the index is the one that
// terrainLod selects.
void SetTerrainDetailValue(int index, float value) {
    if (index < 0 || index >= kTerrainDetailCount) {
        LogLine("*** Bad detail value.");
        return;
    }
    gTerrainDetail[index] = value;
}

namespace {

float CurrentDetail() {
    // A setting outside the table takes the nearest end: 12 reads entry 9, which is 32 unless it
    // was changed.
    return gTerrainDetail[std::clamp(gTerrainSettings.terrainLod, 0, kTerrainDetailCount - 1)];
}

// Up to the first NUL of a fixed-width name.
std::string FixedName(const char (&name)[32]) {
    // A name that fills all 32 bytes has no NUL, so the search must stop at the field's size.
    return std::string(name, strnlen(name, sizeof name));
}

} // namespace

TerrainEngine::TerrainEngine() : mDetailValue(CurrentDetail()) {
    mOrientation = Quat(0.0f, 0.0f, 0.0f, 1.0f);
    for (auto& mesh : mMeshes)
        mesh = std::make_unique<TerrainMesh>();
    for (auto& body : mWaterBodies)
        body = std::make_unique<WaterBody>();
    HandInTerrainConsoleCommands(this);
}

TerrainEngine::~TerrainEngine() {
    // The console commands were handed this engine in the constructor and must be taken back
    // before it is gone.
    TakeBackTerrainConsoleCommands(this);
    ReleaseMaterials();
}

// Gathers the water, cloud and texture set materials into one list, so that a pointer held in
// several places is released once.
void TerrainEngine::ReleaseMaterials() {
    std::vector<Material*> owned(mWaterMaterials);
    owned.push_back(mCloudMaterial);
    for (const TextureSet& set : mTextureSets)
        owned.insert(owned.end(), set.begin(), set.end());
    // std::unique removes only neighbouring duplicates, so the list has to be sorted first.
    std::sort(owned.begin(), owned.end());
    owned.erase(std::unique(owned.begin(), owned.end()), owned.end());
    for (Material* material : owned) {
        if (material)
            gRenderer.ReleaseMaterial(material);
    }
    mWaterMaterials.clear();
    mTextureSets.clear();
    mCloudMaterial = nullptr;
}

// Returns the result of Atlas::Init, where 0 is success. The materials and culling images are set
// up before the file is read, so they are there even after a failure.
int TerrainEngine::Load(const char* fileName, std::vector<std::uint8_t> textureMap,
                        int textureMapSide, const std::vector<TerrainTextureRecord>& records) {
    gDebugger << "reading terrain from " << fileName << '\n' << std::flush;
    gDebugger.Flush();
    LogLine("creating materials");
    mWhiteMaterial = gRenderer.GetColorMaterial(255, 255, 255);

    LogLine("terrain textures from kav file");
    if (gRenderer.mMaterialManager)
        gRenderer.mMaterialManager->ReadTextureList("terrain.cxp");
    for (const TerrainTextureRecord& record : records) {
        TextureSet set{};
        for (int i = 0; i < 12; ++i)
            set[size_t(i)] = gRenderer.GetMaterial(FixedName(record.names[i]).c_str(), true);
        mTextureSets.push_back(set);
    }

    gRenderer.BuildPerspectiveMatrix(mProjection);
    // With row vectors, row 2 is multiplied by a point's z, so negating it turns the depth axis
    // round.
    for (float& entry : mProjection.m[2])
        entry = -entry;
    mPickEye = Vector3(0.0f, 0.0f, 0.0f);
    mPickDirection = mLastHit = Vector3(1.0f, 0.0f, 0.0f);

    LogLine("creating culling images");
    for (int k = 0; k < kCullingImages; ++k) {
        // The sides double from 3 to 192 over the seven images, all starting with no cell marked.
        const size_t side = size_t(3) << k;
        mCullingImages[k].assign(side * side, 0);
    }
    // The default bounds have left beyond right, which stands for no marked cell.
    SetFinestMarked({});

    LogLine("initializing map");
    // What was kept of an earlier terrain is dropped before the atlas reads the new one.
    std::fill(std::begin(mSlotRecords), std::end(mSlotRecords), nullptr);
    mPrepared.Clear();
    mDrawnLeaves.Forget();
    if (!mAtlas)
        mAtlas = std::make_unique<Atlas>();
    const int result = mAtlas->Init(
        fileName, records.empty() ? std::vector<std::uint8_t>() : std::move(textureMap),
        textureMapSide);
    // The day/night cycle reads the file's light directions: none from a file that failed.
    if (result != 0)
        return result;
    // Made once and kept over later loads; the atlas pointer it holds stays good because the atlas
    // is also created only once.
    if (!mDayNight) {
        mDayNight = std::make_unique<DayNightCycle>();
        mDayNight->Init(mAtlas.get());
        // A zero last entry is taken as a ramp that was never filled, and the cycle then gets
        // none.
        mDayNight->SetGammaRamp(gRenderer.mGammaRamp[255] ? gRenderer.mGammaRamp : nullptr);
    }
    return 0;
}

void TerrainEngine::Update(float seconds) {
    mDetailValue = CurrentDetail();
    SetWaterTime(seconds);
    for (int i = 0; i < 2; ++i) {
        float& offset = mCloudOffset[i];
        offset += seconds * mCloudSpeed[i];
        // A large offset restarts at 0 so that the loop below stays short; smaller ones drop by 5
        // until they are at most 5, as 12 becomes 7 and then 2.
        if (offset > 50.0f)
            offset = 0.0f;
        while (offset > 5.0f)
            offset -= 5.0f;
    }
    if (mDayNight) {
        mDayNight->SetShadowsOn(gTerrainSettings.shadowsOn);
        if (mSkyMaterial) {
            const int* sky = mDayNight->GetSkyColor();
            mSkyMaterial->SetColor(sky[0], sky[1], sky[2], 255);
            mSkyMaterial->SetSpecular(sky[0], sky[1], sky[2], 0);
            mSkyMaterial->Update();
            if (gRenderer.mCurrentViewport)
                gRenderer.mCurrentViewport->SetBackgroundMaterial(mSkyMaterial);
        }
    }
}

// The former material is released first, so a pointer returned by an earlier call must not be used
// afterwards. A null textureListName skips reading a list.
Material* TerrainEngine::SetCloudMaterial(const char* materialName, const char* textureListName) {
    if (mCloudMaterial)
        gRenderer.ReleaseMaterial(mCloudMaterial);
    if (textureListName && gRenderer.mMaterialManager)
        gRenderer.mMaterialManager->ReadTextureList(textureListName);
    mCloudMaterial = gRenderer.GetMaterial(materialName, true);
    return mCloudMaterial;
}

// The material is kept even when false is returned for want of a viewport. Once there is a
// day/night cycle, Update overwrites the colour with the sky's and sets the background itself.
bool TerrainEngine::SetBackgroundColor(int r, int g, int b) {
    if (mSkyMaterial)
        gRenderer.ReleaseMaterial(mSkyMaterial);
    mSkyMaterial = gRenderer.GetColorMaterial(r, g, b);
    if (!mSkyMaterial || !gRenderer.mCurrentViewport)
        return false;
    return gRenderer.mCurrentViewport->SetBackgroundMaterial(mSkyMaterial);
}

// Replaces the water materials and builds the water again. Null and empty names are skipped
// without leaving a gap, so "a", "", "c" give two materials, the second from "c".
void TerrainEngine::SetWaterMaterials(int count, const char* const* names) {
    for (Material* material : mWaterMaterials) {
        if (material)
            gRenderer.ReleaseMaterial(material);
    }
    mWaterMaterials.clear();
    if (count > 3)
        LogLine("hey! i can only handle 3 water materials...");
    for (int i = 0; i < std::min(count, 3); ++i) {
        if (!names[i] || !*names[i])
            continue;
        Filename list = (std::string(names[i]) + ".cxp").c_str();
        if (gRenderer.mMaterialManager)
            gRenderer.mMaterialManager->ReadTextureList(list);
        mWaterMaterials.push_back(
            gRenderer.GetMaterial((std::string(names[i]) + ".bmp").c_str(), true));
    }
    BuildWater();
}

// Without a day/night cycle the time is written as 0, so the layout is the same three floats that
// LoadState reads in this order.
bool TerrainEngine::SaveState(SaveGameFile& file) const {
    file.WriteF32(mDayNight ? mDayNight->GetTime() : 0.0f);
    file.WriteF32(mCloudOffset[0]);
    file.WriteF32(mCloudOffset[1]);
    return !file.HasFailed();
}

bool TerrainEngine::LoadState(SaveGameFile& file) {
    float values[3] = {};
    for (float& value : values)
        file.ReadF32(value);
    // All three values are read before any is used; the time is read even without a cycle, so that
    // the cloud offsets stay in their places.
    if (file.HasFailed())
        return false;
    if (mDayNight)
        mDayNight->SetTime(values[0]);
    mCloudOffset[0] = values[1];
    mCloudOffset[1] = values[2];
    return true;
}

bool TerrainEngine::ToggleBackfaceCulling() {
    mBackfaceCulling = !mBackfaceCulling;
    LogLine(mBackfaceCulling ? "backface culling is on" : "backface culling is off");
    return mBackfaceCulling;
}

// The switch belongs to the terrain file, not to the engine. False means either that obstacles are
// now off or that there is no file.
bool TerrainEngine::ToggleObstacles() {
    QuadrantFile* file = mAtlas ? mAtlas->GetFile() : nullptr;
    if (!file)
        return false;
    return file->mUseObstacles = !file->mUseObstacles;
}

bool TerrainEngine::FindPath(const Vector3& from, const Vector3& to, std::vector<Vector3>& path,
                             bool useSetA) const {
    return RouteOnFile(to, path, [&](const QuadrantFile& file, Polyline2& route) {
        return file.FindPath(Vector2(from.x, from.y), Vector2(to.x, to.y), route, useSetA);
    });
}

bool TerrainEngine::FindPathRound(FootprintRoutes& footprints, const Vector3& from,
                                  const Vector3& to, std::vector<Vector3>& path,
                                  bool useSetA) const {
    return RouteOnFile(to, path, [&](const QuadrantFile& file, Polyline2& route) {
        return footprints.FindPath(file, Vector2(from.x, from.y), Vector2(to.x, to.y), route,
                                   useSetA);
    });
}

// An atlas may hold a file that is not loaded; that counts as no file here.
const QuadrantFile* TerrainEngine::GetLoadedFile() const {
    const QuadrantFile* file = mAtlas ? mAtlas->GetFile() : nullptr;
    return file && file->IsLoaded() ? file : nullptr;
}

// Runs the flat search and gives each point of the route the file's height. The path is replaced
// even when the search fails, by whatever points it left in the route, so callers must go by the
// result.
bool TerrainEngine::RouteOnFile(
    const Vector3& to, std::vector<Vector3>& path,
    const std::function<bool(const QuadrantFile&, Polyline2&)>& search) const {
    const QuadrantFile* file = GetLoadedFile();
    if (!file) {
        path.assign(1, to);
        return true;
    }
    Polyline2 route;
    const bool found = search(*file, route);
    path.clear();
    for (int i = 0; i < route.GetPointCount(); ++i) {
        const Vector2& point = route.GetPoint(i);
        path.emplace_back(point.x, point.y, GetFileHeight(point.x, point.y));
    }
    return found;
}

bool TerrainEngine::IsPassable(const Vector3& point, float radius, bool useSetA) const {
    const QuadrantFile* file = GetLoadedFile();
    // Without a loaded file every point is passable, in keeping with RouteOnFile, which then goes
    // straight to the goal.
    return !file || file->IsPassable(Vector2(point.x, point.y), radius, useSetA);
}

bool TerrainEngine::GetWorldSize(float& x, float& y) const {
    if (!mAtlas)
        return false;
    // The world is square, so one size serves both axes.
    x = y = float(mAtlas->GetWorldSize());
    return true;
}

float TerrainEngine::GetFileHeight(float x, float y) const {
    return mAtlas ? mAtlas->GetHeight(Vector3(x, y, 0.0f)) : 0.0f;
}

void TerrainEngine::GetFileNormal(float x, float y, Vector3& normal) const {
    const QuadrantFile* file = mAtlas ? mAtlas->GetFile() : nullptr;
    // Without a file the ground counts as level and the normal points straight up.
    normal = file ? file->GetNormal(x, y) : Vector3(0.0f, 0.0f, 1.0f);
}

void TerrainEngine::KeepFileNormal(float x, float y, KeptFileNormal& kept) const {
    if (const QuadrantFile* file = mAtlas ? mAtlas->GetFile() : nullptr)
        return file->KeepNormal(x, y, kept);
    // Resetting it keeps the asker from going on with a triangle of a file that is gone.
    kept = KeptFileNormal();
}
