#pragma once
// The one terrain of a running scenario: it loads the terrain file through the atlas with its
// materials, keeps the 3 x 3 quadrant cache round the viewpoint, owns the day/night cycle,
// scrolls the clouds, keeps the sky colour, and saves its three values with a game.

#include "common/math/Matrix44.h"
#include "common/math/Quat.h"
#include "common/math/Vector3.h"
#include "terrain/Atlas.h"
#include "terrain/DayNightCycle.h"

#include <array>
#include <cstdint>
#include <iosfwd>
#include <memory>
#include <vector>

class Material;

// Terrain detail values indexed by the "TerrainLOD" setting.
constexpr int kTerrainDetailCount = 10;
extern float gTerrainDetail[kTerrainDetailCount];
// Logs "*** Bad detail value." for an index outside the table.
void SetTerrainDetailValue(int index, float value);

// A scenario's terrain texture record: a 4-byte field, then 12 material names.
struct TerrainTextureRecord {
    std::int32_t field = 0;
    char names[12][32] = {};
};

class TerrainEngine {
public:
    static constexpr int kCullingImages = 7;
    using TextureSet = std::array<Material*, 12>;

    TerrainEngine();
    ~TerrainEngine();
    TerrainEngine(const TerrainEngine&) = delete;
    TerrainEngine& operator=(const TerrainEngine&) = delete;

    // 0 on success, non-zero on failure. The texture map is used only with at least one
    // texture record (see Atlas::Init).
    int Load(const char* fileName, std::vector<std::uint8_t> textureMap, int textureMapSide,
             const std::vector<TerrainTextureRecord>& records);

    // Once a frame: remembers the eye and moves the quadrant cache round it.
    void SetViewpoint(const Vector3& eye, const Quat& orientation);
    void Update(float seconds);

    Material* SetCloudMaterial(const char* materialName, const char* textureListName);
    bool SetBackgroundColor(int r, int g, int b);
    void SetWaterMaterials(int count, const char* const* names);

    // Three values: time of day, cloud offset 1, cloud offset 2. False when they cannot be
    // written or read; a failed read changes nothing.
    bool SaveState(std::ostream& file) const;
    bool LoadState(std::istream& file);

    bool ToggleTransitions() { return mTransitions = !mTransitions; }
    bool ToggleNormals() { return mShowNormals = !mShowNormals; }
    bool ToggleBackfaceCulling();
    // The console's "Path": routes and passability honour the obstacles or not.
    bool ToggleObstacles();

    bool GetWorldSize(float& x, float& y) const;
    float GetFileHeight(float x, float y) const;
    float GetHeight(float x, float y) const { return GetFileHeight(x, y); }
    void GetFileNormal(float x, float y, Vector3& normal) const;
    float GetWaterLevel() const;

    Atlas* GetAtlas() { return mAtlas.get(); }
    const Atlas* GetAtlas() const { return mAtlas.get(); }
    DayNightCycle* GetDayNight() { return mDayNight.get(); }
    const DayNightCycle* GetDayNight() const { return mDayNight.get(); }
    const std::uint8_t* GetSlotRecord(int slot) const { return mSlotRecords[slot]; }
    int GetTextureSetCount() const { return int(mTextureSets.size()); }
    const TextureSet& GetTextureSet(int i) const { return mTextureSets[size_t(i)]; }
    const std::vector<std::uint8_t>& GetCullingImage(int level) const {
        return mCullingImages[level];
    }

    Vector3 mEye{0.0f, 0.0f, 0.0f};
    Quat mOrientation;
    Matrix44 mProjection;
    float mDetailValue;
    bool mTransitions = true;
    bool mBackfaceCulling = true;
    bool mViewChanged = true;
    bool mShowNormals = false;
    Vector3 mPickEye{0.0f, 0.0f, 0.0f};
    Vector3 mPickDirection{1.0f, 0.0f, 0.0f};
    Vector3 mLastHit{1.0f, 0.0f, 0.0f};
    float mCloudOffset[2] = {0.0f, 0.0f};
    float mCloudSpeed[2] = {0.0f, 0.0f};
    float mCloudValues[3] = {0.0f, 0.0f, 0.0f}; // set from the scenario, used by the drawing
    float mFogNear = 300.0f;
    float mFogFar = 350.0f;

private:
    void ReleaseMaterials();

    std::unique_ptr<Atlas> mAtlas;
    std::unique_ptr<DayNightCycle> mDayNight;
    const std::uint8_t* mSlotRecords[Atlas::kSlots] = {};
    std::vector<TextureSet> mTextureSets;
    std::vector<std::uint8_t> mCullingImages[kCullingImages];
    Material* mWhiteMaterial = nullptr;
    Material* mSkyMaterial = nullptr;
    Material* mCloudMaterial = nullptr;
    std::vector<Material*> mWaterMaterials;
};
