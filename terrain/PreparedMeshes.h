#pragma once
// Quadrant meshes built before the viewer needs them, one a frame, so that the frame in which
// the viewer crosses into the next quadrant (three new quadrants, five at a corner) only swaps
// them in.
// A prepared mesh is exactly what a build at the crossing would give: it is built from the same
// record with the same water level and never drawn before it is taken.

#include "terrain/TerrainMesh.h"

#include <cstdint>
#include <memory>

class Atlas;

class PreparedMeshes {
public:
    // Near a corner: the five quadrants of crossing it, and one more for crossing either side.
    static constexpr int kCount = 7;

    // Forgets every prepared mesh (a new terrain file: the records are no longer its) and makes
    // the spares, so that no frame pays for making one.
    void Clear();
    // Builds the first of `wanted` that has no prepared mesh, into a spare that no wanted
    // record holds. True when it built one.
    bool PrepareOne(const std::uint8_t* const* wanted, int count, const Atlas* atlas,
                    float waterLevel);
    // Swaps the mesh prepared for the record into `mesh`; the mesh given back becomes a spare.
    // False (nothing changed) when none was prepared for it.
    bool Take(const std::uint8_t* record, float waterLevel, std::unique_ptr<TerrainMesh>& mesh);
    bool IsPrepared(const std::uint8_t* record, float waterLevel) const;

private:
    struct Spare {
        std::unique_ptr<TerrainMesh> mesh;
        const std::uint8_t* record = nullptr; // null: not prepared
        float waterLevel = 0.0f;
    };
    int Find(const std::uint8_t* record, float waterLevel) const;

    Spare mSpares[kCount];
};
