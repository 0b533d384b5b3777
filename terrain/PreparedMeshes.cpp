/*
 * Holds spare meshes, each tied to the record pointer and water level it was built from.
 * PrepareOne fills at most one spare per call and Take trades it for the caller's mesh, so mesh
 * objects circulate instead of being made anew.
 */
#include "terrain/PreparedMeshes.h"

#include <algorithm>

void PreparedMeshes::Clear() {
    // Mesh objects are kept; only their ties to records go.
    for (Spare& spare : mSpares) {
        spare.record = nullptr;
        if (!spare.mesh)
            spare.mesh = std::make_unique<TerrainMesh>();
    }
}

int PreparedMeshes::Find(const std::uint8_t* record, float waterLevel) const {
    for (int k = 0; k < kCount; ++k)
        if (record && mSpares[k].record == record && mSpares[k].waterLevel == waterLevel)
            return k;
    return -1;
}

bool PreparedMeshes::IsPrepared(const std::uint8_t* record, float waterLevel) const {
    return Find(record, waterLevel) >= 0;
}

bool PreparedMeshes::PrepareOne(const std::uint8_t* const* wanted, int count, const Atlas* atlas,
                                float waterLevel) {
    const auto isWanted = [&](const std::uint8_t* record) {
        return record && std::find(wanted, wanted + count, record) != wanted + count;
    };
    for (int i = 0; i < count; ++i) {
        if (!wanted[i] || Find(wanted[i], waterLevel) >= 0)
            continue;
        for (Spare& spare : mSpares) {
            // A wanted record built for another water level does not protect its spare, which may
            // be overwritten.
            if (spare.record && spare.waterLevel == waterLevel && isWanted(spare.record))
                continue;
            // Needed when Clear has not run, or Take was handed an empty pointer.
            if (!spare.mesh)
                spare.mesh = std::make_unique<TerrainMesh>();
            spare.mesh->Build(wanted[i], atlas, waterLevel);
            spare.record = wanted[i];
            spare.waterLevel = waterLevel;
            return true;
        }
        return false; // every spare holds a wanted quadrant
    }
    return false;
}

bool PreparedMeshes::Take(const std::uint8_t* record, float waterLevel,
                          std::unique_ptr<TerrainMesh>& mesh) {
    const int k = Find(record, waterLevel);
    if (k < 0)
        return false;
    std::swap(mSpares[k].mesh, mesh);
    // The mesh given back has been drawn and may carry forced detail: it is no longer a fresh
    // build of any record.
    mSpares[k].record = nullptr;
    return true;
}
