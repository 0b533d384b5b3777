#pragma once
// Reads one SOB model file (the binary format of the game's units, buildings, effects and
// scenery) into a ModelData. The reader lives for one file and keeps that file's material
// table. Every count is checked against the bytes left and every index against what it names,
// so that a damaged file is refused whole.

#include "foundation/DynamicArray.h"
#include "foundation/String.h"

#include <cstdint>
#include <iosfwd>

class Material;
class ModelData;

struct SobTag {
    int32_t value = 0;
    int32_t type = 0;
    String label;
    int32_t version = 0; // 0 unless the label was "Version"
};

class ReadSOB {
public:
    static constexpr int32_t kHeaderTag = 8;
    static constexpr int32_t kMaterialTag = 2;
    static constexpr int32_t kGeometryTag = 7;

    ReadSOB() = default;
    virtual ~ReadSOB() = default;

    virtual bool ReadBeginModel(std::istream& stream);
    bool ReadTag(std::istream& stream, SobTag& tag);
    int32_t ReadHeaderTag(std::istream& stream);
    int32_t ReadGeometryTag(std::istream& stream);
    bool ReadMaterials(std::istream& stream);
    Material* ReadMaterial(std::istream& stream);
    bool ReadModel(std::istream& stream, ModelData* model, int32_t version);
    bool ReadPositions(std::istream& stream, ModelData* model);
    bool ReadAttributes(std::istream& stream, ModelData* model);
    bool ReadFaces(std::istream& stream, ModelData* model);
    bool ReadGroups(std::istream& stream, ModelData* model, int32_t version);

    // The whole file in order; false for anything out of place.
    bool Read(std::istream& stream, ModelData* model);

    DynamicArray<Material*> mMaterials{1};
};
