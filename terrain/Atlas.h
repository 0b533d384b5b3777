#pragma once
// Stands between the terrain engine and the terrain file: resolves the file (expanding a
// Huffman-coded ".tgz" copy into the temporary folder), opens it, keeps the 3 x 3 block of
// quadrants round the viewer in nine cache slots, and answers which terrain texture set
// covers a point.

#include "common/math/Vector3.h"
#include "foundation/Filename.h"
#include "terrain/QuadrantFile.h"

#include <cstdint>
#include <memory>
#include <vector>

class Atlas {
public:
    static constexpr int kSlots = 9;
    static constexpr int kFreeSlot = 9999;

    Atlas();
    ~Atlas();
    Atlas(const Atlas&) = delete;
    Atlas& operator=(const Atlas&) = delete;

    // 0 on success, 1 on failure. textureMap holds textureMapSide² set indices + 1, rows from
    // the highest y down; empty when the scenario has no terrain textures. A map whose side is
    // not half the terrain's cells per side is refused.
    int Init(const char* fileName, std::vector<std::uint8_t> textureMap, int textureMapSide);
    bool ResolveFile(const char* fileName, Filename& resolved);

    // Moves the block round the viewpoint. records[s] receives the record of a quadrant newly
    // placed in slot s, changed[s] says which slots were loaded. True when any was.
    bool Update(const Vector3& viewpoint, const std::uint8_t* records[kSlots],
                std::uint8_t changed[kSlots]);

    int GetQuadrantSlot(int column, int row) const;
    bool IsCached(int column, int row) const;
    void GetSlotQuadrant(int slot, int& column, int& row) const;
    void GetViewQuadrant(int& column, int& row) const;
    int WorldToQuadrant(float coordinate) const;
    // The file's height at the point clamped onto the map; with `kept`, the file's kept height.
    float GetHeight(const Vector3& point, KeptFileHeight* kept = nullptr) const;
    int GetTextureIndex(const Vector3& point) const;

    const QuadrantFile* GetFile() const { return mFile.get(); }
    QuadrantFile* GetFile() { return mFile.get(); }
    bool IsInitialised() const { return mInitialised; }
    int GetWorldSize() const { return mWorldSize; }
    int GetQuadrantsPerSide() const { return mQuadrantsPerSide; }
    int GetCellsPerSide() const { return mCellsPerSide; }
    const Filename& GetExpandedFile() const { return mExpandedFile; }

    // The viewpoint's bounds, which the shell copies into the camera.
    float GetViewpointMinX() const { return mViewpointMinX; }
    float GetViewpointMinY() const { return mViewpointMinY; }
    float GetViewpointMaxX() const { return mViewpointMaxX; }
    float GetViewpointMaxY() const { return mViewpointMaxY; }

private:
    void DeleteExpandedFile();
    void ResetCache();
    void FreeSlot(int slot);

    std::int16_t mQuadrantIndex[64 * 64];
    std::int16_t mSlotColumn[kSlots];
    std::int16_t mSlotRow[kSlots];
    bool mInitialised = false;
    std::int16_t mFreeCount = kSlots;
    std::int16_t mFreeStack[kSlots];
    int mWorldSize = 0;
    int mQuadrantsPerSide = 0;
    int mCellsPerSide = 0;
    float mCurrentX = 0.0f, mCurrentY = 0.0f;
    std::unique_ptr<QuadrantFile> mFile;
    std::vector<std::uint8_t> mTextureMap;
    int mTextureMapSide = 0;
    float mViewpointMinX = 1024.0f, mViewpointMinY = 1024.0f;
    float mViewpointMaxX = 0.0f, mViewpointMaxY = 0.0f;
    Filename mExpandedFile;
};
