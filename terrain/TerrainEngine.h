#pragma once
// The one terrain of a running scenario: it loads the terrain file through the atlas with its
// materials, keeps the 3 x 3 quadrant cache round the viewpoint, owns the day/night cycle,
// scrolls the clouds, keeps the sky colour, and saves its three values with a game.

#include "common/math/Matrix44.h"
#include "common/math/Quat.h"
#include "common/math/Vector3.h"
#include "terrain/Atlas.h"
#include "terrain/DayNightCycle.h"
#include "terrain/DrawnLeaves.h"
#include "terrain/KeptLeaf.h"
#include "terrain/PolygonClipper.h"
#include "terrain/PreparedMeshes.h"
#include "terrain/SquarePoints.h"
#include "terrain/TerrainDebugLines.h"
#include "terrain/TerrainMesh.h"
#include "terrain/WaterBody.h"

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <vector>

class FootprintRoutes;
class Material;
class SaveGameFile;

// Terrain detail values indexed by the "TerrainLOD" setting.
constexpr int kTerrainDetailCount = 10;
extern float gTerrainDetail[kTerrainDetailCount];
// Logs "*** Bad detail value." for an index outside the table.
void SetTerrainDetailValue(int index, float value);

// An 8-bit BMP with a grey palette; rows of side bytes padded to a multiple of 4.
bool WriteGreyBmp(const char* fileName, const std::uint8_t* pixels, int side);

// A scenario's terrain texture record: a 4-byte field, then 12 material names.
struct TerrainTextureRecord {
    std::int32_t field = 0;
    char names[12][32] = {};
};

// The queries and debug views the shell's console drives are virtual, so that the shell's tests
// can put a fake of this engine in its place.
class TerrainEngine {
public:
    static constexpr int kCullingImages = 7;
    using TextureSet = std::array<Material*, 12>;

    TerrainEngine();
    virtual ~TerrainEngine();
    TerrainEngine(const TerrainEngine&) = delete;
    TerrainEngine& operator=(const TerrainEngine&) = delete;

    // 0 on success, non-zero on failure. The texture map is used only with at least one
    // texture record (see Atlas::Init).
    int Load(const char* fileName, std::vector<std::uint8_t> textureMap, int textureMapSide,
             const std::vector<TerrainTextureRecord>& records);

    // Once a frame: remembers the eye and moves the quadrant cache round it.
    void SetViewpoint(const Vector3& eye, const Quat& orientation);
    virtual void Update(float seconds);

    Material* SetCloudMaterial(const char* materialName, const char* textureListName);
    bool SetBackgroundColor(int r, int g, int b);
    void SetWaterMaterials(int count, const char* const* names);

    // Three values: time of day, cloud offset 1, cloud offset 2. False when they cannot be
    // written or read; a failed read changes nothing.
    bool SaveState(SaveGameFile& file) const;
    bool LoadState(SaveGameFile& file);

    bool ToggleTransitions() { return mTransitions = !mTransitions; }
    bool ToggleNormals() { return mShowNormals = !mShowNormals; }
    bool ToggleBackfaceCulling();
    // The console's "Path": routes and passability honour the obstacles or not.
    virtual bool ToggleObstacles();

    // Routes and passability on the file's obstacle set A (useSetA) or B, the ends at ground
    // height; without a terrain file the ground is open everywhere.
    virtual bool FindPath(const Vector3& from, const Vector3& to, std::vector<Vector3>& path,
                          bool useSetA) const;
    virtual bool IsPassable(const Vector3& point, float radius, bool useSetA) const;
    // The same route round the footprints laid over the obstacle set as well.
    bool FindPathRound(FootprintRoutes& footprints, const Vector3& from, const Vector3& to,
                       std::vector<Vector3>& path, bool useSetA) const;
    // The terrain file that routes and passability are asked of; null while none is loaded.
    const QuadrantFile* GetLoadedFile() const;

    bool GetWorldSize(float& x, float& y) const;
    float GetFileHeight(float x, float y) const;
    void GetFileNormal(float x, float y, Vector3& normal) const;
    // The file normal kept with its triangle (see KeptFileNormal), and the file it names.
    void KeepFileNormal(float x, float y, KeptFileNormal& kept) const;
    // Both asked by every mover at every tick: answered here, without a call.
    std::uint32_t GetFileSerial() const {
        const QuadrantFile* file = mAtlas ? mAtlas->GetFile() : nullptr;
        return file ? file->GetSerial() : 0;
    }
    float GetWaterLevel() const {
        const QuadrantFile* file = mAtlas ? mAtlas->GetFile() : nullptr;
        return file ? file->GetWaterLevel() : -1.0f;
    }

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

    // --- Meshes round the viewpoint (TerrainMeshes.cpp) ---
    TerrainMesh& GetMesh(int slot) { return *mMeshes[size_t(slot)]; }
    void GetNormal(float x, float y, Vector3& normal) const;
    bool GetNodeNormal(const TerrainNode* node, const Vector3& point, int level,
                       Vector3& normal) const;
    bool GetNodeHeight(const TerrainNode* node, const Vector3& point, float& height,
                       int level) const;
    // The view matrix the terrain culls and draws with; SetViewpoint builds it from the
    // orientation, this sets it directly (tools and tests that look at a point).
    void SetViewpointMatrix(const Vector3& eye, const Matrix44& view);

    // --- Queries (TerrainQueries.cpp) ---
    float GetHeight(float x, float y) const;
    // The same height; `kept`, kept by the asker from one question to the next, spares the
    // search for the drawn piece of ground under a point near the last one.
    float GetHeight(float x, float y, KeptLeaf& kept) const;
    virtual bool LineOfSight(const Vector3& from, const Vector3& to, Vector3& hit);
    void SetPickRay(const Vector3& direction);
    bool Pick(const Vector3& direction, Vector3& hit) { return PickFrom(mEye, direction, hit); }
    // The first ground point on the ray of the pick length from origin.
    virtual bool PickFrom(const Vector3& origin, const Vector3& direction, Vector3& hit);
    bool IsPointVisible(const Vector3& point) const;
    // Whether any of the points is visible; points far off the view are turned away by the
    // bounds of the marked cells, without a look at the image.
    bool IsAnyPointVisible(std::span<const Vector3> points) const;
    // The same of SquarePoints: they share their coordinates, so each bound is tested once.
    bool IsSquareVisible(const Vector3& centre, float r) const;
    bool IsSegmentVisible(const Vector3& a, const Vector3& b) const;
    bool IsCellVisible(int level, int column, int row) const;
    bool IsCornerVisible(int level, float x, float y) const;
    bool IsNodeVisible(const TerrainNode* node, int level) const;
    void SampleHeightGrid(const Vector3& point, int columns, int rows, Vector3* grid) const;
    virtual void ForceHighDetail(const Vector3& first, const Vector3& second);
    void ForceHighDetailInQuadrant(int column, int row, const Vector3& first,
                                   const Vector3& second);

    // --- Frustum and culling images (TerrainCulling.cpp) ---
    void SetupFrustum();
    void SetProjection(float fieldOfViewDegrees, float aspect, float nearDistance,
                       float farDistance);
    void SetFootprint(const Vector3& eye, const Vector3& lowerLeft, const Vector3& lowerRight,
                      const Vector3& upperRight, const Vector3& upperLeft,
                      const Vector3& farCentre);
    bool BuildCullingImages();
    bool RasterizeFootprint();
    // Writes "<prefix><side>.bmp" for each image; false when one could not be written.
    virtual bool DumpCullingImages(const char* prefix);
    int GetCullingSize(int level) const { return mCullingSize[level]; }
    float GetCullingScale(int level) const { return mCullingScale[level]; }
    float GetCullingOriginX() const { return mCullingOrigin[0]; }
    float GetCullingOriginY() const { return mCullingOrigin[1]; }
    int GetOutline(int indices[5]) const;

    // --- Level of detail, occlusion and drawing (TerrainLevels.cpp, TerrainDrawing.cpp) ---
    std::uint32_t Render();
    void SelectAllLevels();
    int SelectLevels(TerrainNode* node, int level);
    void RunOcclusion();
    bool OccludeNode(TerrainNode* node, int level);
    bool TestNodeOcclusion(TerrainNode* node, int level, bool testOnly);
    void DrawMeshes();
    void DrawNodeTree(TerrainNode* node, int level);
    void DrawNode(TerrainNode* node, int level);
    void DrawQuad(TerrainNode* node);
    void DrawTransitionNode(TerrainNode* node, int level);
    void SelectNodeTexture(const TerrainNode* node);
    void DrawClouds(const Vector3& eye, const Vector3& ahead);
    float GetNodeError(const TerrainNode* node) const;
    bool IsNodeFacing(const TerrainNode* node) const;
    int GetTransitionDepths(const TerrainNode* node, int level) const;
    int GetEdgeDepth(const TerrainNode* node, int childIndex, int level) const;
    bool HasFinerNeighbour(const TerrainNode* node, int level) const;
    // Advances the frame stamp: 1..32767, then 1 again.
    void AdvanceFrameStamp();
    std::int16_t GetFrameStamp() const { return mFrameStamp; }
    // Levels written straight into the nodes are heeded from the next stamp set.
    void SetFrameStamp(std::int16_t stamp) {
        mFrameStamp = stamp;
        mDrawnLeaves.Forget();
    }
    std::uint32_t GetTriangleCount() const { return mTriangleCount; }
    // How many quadrant meshes have been built since the engine was made.
    std::uint32_t GetQuadrantBuildCount() const { return mQuadrantBuilds; }
    void SetCurrentSlot(int slot) { mCurrentSlot = slot; }

    // --- Water (TerrainWater.cpp) ---
    void SetWaterSettings(float textureScale, float uSpeed, float vSpeed);
    virtual void SetWaves(const float amplitudes[2], const float frequencies[2],
                          const float phases[2]);
    const float* GetWaterSettings() const { return mWaterSettings; } // scale, u, v speed
    const float* GetWaveAmplitudes() const { return mWaveAmplitudes; }
    const float* GetWaveFrequencies() const { return mWaveFrequencies; }
    const float* GetWavePhases() const { return mWavePhases; }
    void BuildWater();
    void SetWaterTime(float elapsed);
    void UpdateWater();
    void DrawWater();
    WaterBody* GetWaterBody(int k) { return mWaterBodies[size_t(k)].get(); }

    // --- Debug line sets and the pick ray (TerrainDebugDrawing.cpp) ---
    TerrainDebugLines& GetDebugLines() { return mDebugLines; }
    const TerrainDebugLines& GetDebugLines() const { return mDebugLines; }
    int AllocLineSet() { return mDebugLines.AllocLineSet(); }
    virtual void ClearLineSets() { mDebugLines.ClearLineSets(); }
    virtual bool SetLineSet(int set, int count, const Vector3* points) {
        return mDebugLines.SetLineSet(set, count, points);
    }
    virtual bool SetGroundLineSet(int set, int count, const Vector2* points);
    void ShowObstacles(const ObstacleSet& set);
    virtual void ShowObstacleSetA();
    virtual void ShowObstacleSetB();
    void DrawLineSets();
    void DrawPickRay();
    void DrawNormals();

    bool mWireframe = false;
    // Kept for the console: the colour-mode value (0 or 1), the top-down view switch, and the
    // flag that asks for the meshes to be built again after a detail change.
    std::uint8_t mColorMode = 0;
    std::uint8_t mTopDown = 0;
    std::uint8_t mRebuild = 0;
    bool mRandomVariants = true;
    bool mDrawWaterOn = true;
    bool mShowPickRay = false;
    bool mShowLineSets = true;
    float mPickLength = 4096.0f;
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
    // Set from the scenario in its order, used by the drawing: a value kept as read, the cloud
    // texture scale, and the cloud height above the eye (negative: no clouds).
    float mCloudValues[3] = {0.0f, 0.0005f, -1.0f};
    float mFogNear = 300.0f;
    float mFogFar = 350.0f;

protected:
    std::unique_ptr<DayNightCycle> mDayNight;

private:
    // A route by the search on the loaded file, its points at ground height; the goal alone
    // without a file.
    bool RouteOnFile(const Vector3& to, std::vector<Vector3>& path,
                     const std::function<bool(const QuadrantFile&, Polyline2&)>& search) const;
    void ReleaseMaterials();
    void RebuildReloadedSlots(const std::uint8_t changed[Atlas::kSlots]);
    // Near a quadrant border, builds one of the quadrants the crossing would bring in.
    void PrepareQuadrantsAhead();
    void LinkSlotRoots();
    // The node drawn whole that holds a point well inside a cell of a built mesh, as the
    // descent from its root finds it; false for a point near a cell's edges or outside the
    // meshes.
    bool RememberedLeaf(const Vector3& point, int& slot, int& cell, DrawnLeaves::Leaf& leaf) const;
    // The node drawn whole over the cell of the built mesh, remembered or found by the descent
    // to the cell's middle (and then remembered); false where the descent finds none. `near`,
    // a leaf of the mesh remembered now, shortens the descent to a cell near it.
    bool LeafOfCell(int slot, int column, int row, DrawnLeaves::Leaf& leaf,
                    const DrawnLeaves::Leaf* near = nullptr) const;
    // The height by the remembered leaf; it is kept, when asked to be, as it was found.
    bool GetRememberedHeight(const Vector3& point, float& height, KeptLeaf* kept) const;
    float HeightAt(float x, float y, KeptLeaf* kept) const;
    // The height on the kept leaf, or on the leaf of another cell of the kept mesh (then kept),
    // when the point lies well inside a cell of that mesh and no mesh ahead of it in the search
    // could hold the point; false otherwise.
    bool HeightOnKept(const Vector3& point, KeptLeaf& kept, float& height) const;
    // A walker steps into the next cell every few steps: apart, so that the question on the
    // kept cell stays short.
    [[gnu::noinline]] bool HeightInNextCell(const Vector3& point, int column, int row,
                                            KeptLeaf& kept, float& height) const;
    // The built meshes (a bit each) whose squares lie a whole square's side, along x or y, off
    // every built mesh's before them: a point well inside a cell of one is in no earlier one.
    // Asked at every kept height: worked out again only when the drawn levels have changed.
    std::uint32_t SeparatedSlots() const {
        if (mSeparated.generation == mDrawnLeaves.GetGeneration())
            return mSeparated.slots;
        return WorkOutSeparatedSlots();
    }
    [[gnu::noinline]] std::uint32_t WorkOutSeparatedSlots() const;
    // Whether the point lies off the box round every built mesh's square by more than a
    // float's rounding of the squares' tests: no mesh holds it and the file answers for it.
    bool IsBeyondTheMeshes(const Vector3& point) const;
    bool GetRememberedNormal(const Vector3& point, Vector3& normal) const;
    // The mesh whose nodes hold the node; null for a node of none.
    const TerrainMesh* MeshHolding(const TerrainNode* node) const;
    // The drawn normal and height below a node of the mesh, as the descent from it finds them.
    bool NormalBelow(const TerrainMesh& mesh, const TerrainNode* node, const Vector3& point,
                     int level, Vector3& normal) const;
    bool HeightBelow(const TerrainMesh& mesh, const TerrainNode* node, const Vector3& point,
                     int level, float& height) const;
    bool QuadrantLineOfSight(int quadrant, const Vector3& from, const Vector3& to, Vector3& hit);
    Vector3 NodeCornerPoint(const TerrainNode* node, int corner) const;
    void FillLitVertex(Direct3DLitVertex& vertex, int column, int row, const Vector3& texOrigin,
                       int projection);
    void DrawFan(const Direct3DLitVertex* vertices, int count);
    void DrawNormalLine(const Direct3DLitVertex& vertex, int column, int row);

    std::unique_ptr<TerrainMesh> mMeshes[Atlas::kSlots];
    PreparedMeshes mPrepared;
    int mCurrentSlot = 0;
    std::int16_t mFrameStamp = 0;
    mutable DrawnLeaves mDrawnLeaves;
    struct Separated {
        std::uint64_t generation = 0; // of mDrawnLeaves, which every change of the meshes forgets
        std::uint32_t slots = 0;
    };
    mutable Separated mSeparated;
    struct MeshBox {
        std::uint64_t generation = 0; // of mDrawnLeaves, as above
        double left = 0.0, right = 0.0, bottom = 0.0, top = 0.0;
    };
    mutable MeshBox mMeshBox;
    std::uint32_t mTriangleCount = 0;
    std::uint32_t mQuadrantBuilds = 0;
    int mBoundSet = -1;
    float mLodThreshold = 8.0f;
    Matrix44 mViewMatrix;
    Matrix44 mInverseView;
    Matrix44 mFrustumProjection;
    Matrix44 mViewProjection;
    float mHalfFov = -1.0f, mNear = 1.0f, mFar = 500.0f, mAspect = 1.0f;
    float mFootprint[5][2] = {};
    int mOutlineCount = 0;
    int mOutlineIndex[5] = {};
    float mEyeGround[2] = {0.0f, 0.0f};
    float mGroundDirection[2] = {1.0f, 0.0f};
    // The finest image's marked cells lie within these columns and rows; none marked: empty.
    struct MarkedBounds {
        int left = 1, right = 0, bottom = 1, top = 0;
    };
    MarkedBounds mFinestMarked;
    // The marked cells' bounds on the ground, a cell wider on every side than any rounding of a
    // point's cell: a point outside lies in no marked cell. Set with the bounds.
    struct NearBox {
        float left = 0.0f, right = 0.0f, bottom = 0.0f, top = 0.0f;
    };
    NearBox mFinestNear;
    void SetFinestMarked(const MarkedBounds& marked);
    int mCullingSize[kCullingImages] = {};
    float mCullingScale[kCullingImages] = {};
    float mCullingOrigin[2] = {0.0f, 0.0f};
    bool mTraceEdgeLists = false;
    PolygonClipper mClipper;
    std::vector<float> mHorizon;                 // one entry a viewport column, and one more
    std::vector<platform::TLVertex> mCloudStrip; // two a row, rows from the viewport height
    std::uint32_t mVariantState = 1;
    std::unique_ptr<WaterBody> mWaterBodies[3];
    float mWaterSettings[3] = {1.0f, 0.125f, 0.125f};
    float mWaveAmplitudes[2] = {1.0f, 1.0f}, mWaveFrequencies[2] = {2.9f, 1.5f},
          mWavePhases[2] = {0.0f, 0.5f};
    float mWaterTime = 0.0f;
    bool mWaterBuiltWithGrid = true;
    TerrainDebugLines mDebugLines;

    std::unique_ptr<Atlas> mAtlas;
    const std::uint8_t* mSlotRecords[Atlas::kSlots] = {};
    std::vector<TextureSet> mTextureSets;
    std::vector<std::uint8_t> mCullingImages[kCullingImages];
    Material* mWhiteMaterial = nullptr;
    Material* mSkyMaterial = nullptr;
    Material* mCloudMaterial = nullptr;
    std::vector<Material*> mWaterMaterials;
};
