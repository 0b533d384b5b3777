#pragma once
// The renderer-independent geometry of one model: positions shared by index, per-corner
// attributes, triangles, named face groups and the materials the faces use. The readers fill
// it, the managers clean and cache it, and the static and dynamic models build their meshes
// from it.

#include "common/math/Boundbox.h"
#include "common/math/Vector3.h"
#include "foundation/Color.h"
#include "foundation/DynamicArray.h"
#include "foundation/Filename.h"
#include "foundation/String.h"

#include <array>
#include <cstdint>
#include <iosfwd>
#include <vector>

class Material;
class ModelData;

struct VertexAttributes {
    float u = 0.0f, v = 0.0f;
    Vector3 normal{0.0f, 0.0f, 0.0f};
    Color color{100, 100, 100, 255};
    uint32_t stamp = 0; // the dynamic models' visit stamp; never stored

    // Texture coordinates and normal within the math library's epsilon; colour not compared.
    bool IsEqual(const VertexAttributes& other) const;
    void Write(std::ostream& stream) const;
    void Read(std::istream& stream);
};

struct Face {
    ModelData* owner = nullptr;
    int32_t group = -1;
    int32_t vertex[3] = {-1, -1, -1};
    int32_t attribute[3] = {-1, -1, -1};
    int32_t material = -1; // -1: drawn in the colour of corner 0
    Vector3 normal{0.0f, 0.0f, 1.0f};
    float planeD = 0.0f;

    const Vector3& CalculateNormal(Vector3& out);
    // The indexed material; without one (index -1, or a null entry) the solid-colour material
    // of corner 0's colour.
    Material* GetMaterial() const;
    void SetMaterial(Material* material);
    void SetVertexIndices(int a, int b, int c);
    void SetAttributeIndices(int a, int b, int c);
    void SetAttributeIndex(int corner, int index) { attribute[corner] = index; }
    int GetVertexIndex(int corner) const { return vertex[corner]; }
    int GetAttributeIndex(int corner) const { return attribute[corner]; }
    Vector3 GetCornerPosition(int corner) const;
    Vector3 GetCornerNormal(int corner) const;
    void SetCornerNormal(int corner, const Vector3& normal);
    VertexAttributes& GetCornerAttributes(int corner) const;
    void Write(std::ostream& stream) const;
    void Read(std::istream& stream);
};

struct Group {
    DynamicArray<unsigned short> faces{1};
    uint8_t initialised = 0;
    String name{"unnamed"};
    Vector3 centre{0.0f, 0.0f, 0.0f};
    Boundbox bounds;
    ModelData* owner = nullptr;
    int32_t value = 0;

    void Init(const char* groupName, int count);
    void Write(std::ostream& stream) const;
};

// Three 32-bit masks a face, one per axis: 32 bins over the model's bounds.
using FaceBinMask = std::array<uint32_t, 3>;

class ModelData {
public:
    ModelData();
    ModelData(const ModelData& other);
    ModelData& operator=(const ModelData& other);
    virtual ~ModelData();

    virtual void CalculateFaceNormals();
    virtual void CalculateVertexNormals();

    Vector3* SetVertex(int index, const Vector3& position);
    Vector3* SetVertexXYZ(int index, float x, float y, float z);
    Vector3* GetVertex(int index) { return &mPositions[index]; }
    VertexAttributes* GetVertexAttributes(int index) { return &mAttributes[index]; }
    Face* GetFace(int index) { return &mFaces[index]; }
    int AppendVertex(const Vector3& position) { return mPositions.Append(position); }

    int AddMaterial(Material* material) { return mMaterials.Append(material); }
    int FindOrAddMaterial(Material* material);
    Material* GetMaterial(int index) const;

    void ComputeBounds();
    void RemoveDegenerateFaces();
    void Clean();
    void Optimize();
    std::vector<FaceBinMask> BuildFaceBinMasks() const;

    // The cache form; Read refuses a wrong version and any count or index that does not fit.
    bool Write(std::ostream& stream) const;
    bool Read(std::istream& stream);

    // True when every face, group and index refers to something the model holds.
    bool IndicesAreValid() const;
    void PointOwnersHere();

    static constexpr float kCacheVersion = 2.1f;

    DynamicArray<Face> mFaces{1};
    DynamicArray<Vector3> mPositions{1};
    DynamicArray<VertexAttributes> mAttributes{1};
    DynamicArray<Group> mGroups{1};
    DynamicArray<Material*> mMaterials{1};
    Filename mFileName;
    Boundbox mBounds;
};

// Fills a model with an axis-aligned box centred on the origin: 8 corners, 6 face normals,
// 12 triangles, grey (100, 100, 100).
void CreateBoxModelData(float width, float height, float depth, ModelData* model);
