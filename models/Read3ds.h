#pragma once
// Reads the triangle-mesh objects of a 3D Studio chunk file into one ModelData: one group per
// object, three fresh attribute records per triangle, and the faces' materials from the file's
// material blocks. Chunks are walked inside their parents' bounds; a chunk that is shorter
// than its header or runs past its parent ends the read, and any count or index that does not
// fit refuses the file.

#include "foundation/Filename.h"
#include "foundation/String.h"

#include <cstddef>
#include <cstdint>
#include <vector>

class Material;
class ModelData;

struct Mat3ds {
    String name;
    uint8_t ambient[3] = {};
    uint8_t diffuse[3] = {};
    uint8_t specular[3] = {};
    uint16_t shininess = 0;
    uint16_t transparency = 0;
    uint16_t shading = 0;
    char texture[20] = {}; // at most 19 characters and the NUL
};

struct MatGroup3ds {
    String name;
    std::vector<uint16_t> faces;
};

struct Object3ds {
    String name;
    std::vector<float> positions; // x, y, z a vertex
    std::vector<float> texCoords; // u, v a vertex
    std::vector<uint16_t> faces;  // (b, a, c, flags) a triangle, as stored
    float localAxes[12] = {1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0};
    uint8_t textureInfo[86] = {};
    std::vector<MatGroup3ds> groups; // file order

    int PositionCount() const { return int(positions.size() / 3); }
    int FaceCount() const { return int(faces.size() / 4); }
};

class Read3ds {
public:
    Read3ds() = default;
    virtual ~Read3ds() = default;

    // Finds the file, reads it and adds its objects to the model; false (model untouched) when
    // the file is missing or damaged.
    bool Read(const Filename& name, ModelData* model);
    // The chunk walk over a file's bytes; false for a damaged file.
    bool Parse(const uint8_t* data, size_t size);
    // Converts every object, last read first; false when faces would not fit a group's list.
    virtual bool BuildModelData(ModelData* model);
    bool AddObject(ModelData* model, const Object3ds& object);
    Material* GetMaterial(const String& materialName) const;
    void Clear();

    uint32_t mVersion = 0;
    uint32_t mMeshVersion = 0;
    float mMasterScale = 1.0f;
    Filename mFileName;
    std::vector<Mat3ds> mMaterials;  // file order; the last of a name wins
    std::vector<Object3ds> mObjects; // file order
};
