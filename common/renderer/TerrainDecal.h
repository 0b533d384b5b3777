#pragma once
// A textured mesh draped over the terrain cells of a rectangle, following every cell corner: a
// game object's large shadow. Built once per placement, drawn as one triangle strip per row of
// cells. The terrain quadrants under it are told to keep their full detail there.

#include "common/math/Vector3.h"
#include "common/renderer/Direct3DLitVertex.h"
#include "foundation/String.h"

#include <cstdint>

class Material;

class TerrainDecal {
public:
    // Corners in each direction, at most.
    static constexpr std::int32_t kMaxCorners = 18;

    TerrainDecal() = default;
    ~TerrainDecal();
    TerrainDecal(const TerrainDecal&) = delete;
    TerrainDecal& operator=(const TerrainDecal&) = delete;

    // False, and the decal draws nothing, when the texture is missing.
    bool SetMaterial(const String& name);
    // Lays the mesh over the cell corners nearest the two corners (at most kMaxCorners each
    // way from the first); empty when they span fewer than two corners in either direction.
    void Build(const Vector3& firstCorner, const Vector3& secondCorner);
    void Draw();
    // Tells the terrain quadrants under the decal's corners about its extent.
    void UpdateQuadrants();
    // Pending when any corner quadrant is not in the terrain's cache.
    void CheckQuadrants();

    const Direct3DLitVertex* GetVertices() const { return mVertices; }
    std::int32_t GetVertexCount() const { return mVerticesPerStrip * mStripCount; }

    std::int32_t mColumns = 0; // corners, 2..kMaxCorners, or 0 when empty
    std::int32_t mRows = 0;
    std::int32_t mVerticesPerStrip = 0;     // 2 x columns
    std::int32_t mStripCount = 0;           // rows - 1
    Direct3DLitVertex* mVertices = nullptr; // owned; strip after strip
    Material* mMaterial = nullptr;          // not owned
    Vector3 mExtentMin{0.0f, 0.0f, 0.0f};
    Vector3 mExtentMax{0.0f, 0.0f, 0.0f};
    std::uint16_t mMinQuadrantColumn = 0;
    std::uint16_t mMinQuadrantRow = 0;
    std::uint16_t mMaxQuadrantColumn = 0;
    std::uint16_t mMaxQuadrantRow = 0;
    bool mQuadrantsPending = false;

private:
    void Clear();
};
