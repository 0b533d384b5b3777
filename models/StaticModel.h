#pragma once
// A model built once from a ModelData into device-ready meshes: lit vertices and 16-bit
// triangles, one material a mesh, each mesh below the device's vertex limit for one draw call.
// Opaque meshes draw in the opaque pass, meshes of translucent materials in the translucent
// pass.

#include "common/renderer/Direct3DLitVertex.h"
#include "models/Model.h"
#include "models/VertexCopyMap.h"

#include <memory>
#include <vector>

struct Direct3DMesh {
    uint32_t mVertexCount = 0;
    std::vector<Direct3DLitVertex> mVertices;
    std::vector<uint16_t> mTriangles; // three indices a triangle
    uint32_t mTriangleCount = 0;
    Material* mMaterial = nullptr; // not owned
};

struct VertexMapping {
    int32_t mVertex = 0;
    int32_t mAttribute = 0;
    int32_t mLitVertex = 0;
};

class StaticModel : public Model {
public:
    StaticModel() = default;
    ~StaticModel() override;

    void ReleaseMeshes() override;
    bool Build(ModelData* model, FaceFilter filter) override;
    bool Render(uint32_t unused, uint32_t passes) override;
    bool Read(std::istream& stream) override;
    bool Write(std::ostream& stream) const override;
    void FlipFaceWinding() override;
    void ApplyLight(Light*, bool) override {}
    void ApplyLightNoStore(Light*) override {}
    void SetMaterial(Material* material) override;

    virtual bool Draw(const Direct3DMesh& mesh, Material* material);
    virtual void SetColor(Color color);
    // Resets the bounds to the positions of every lit vertex.
    void ComputeBounds();

    // The device's vertex limit for one draw call (at most 65535: indices are 16 bits) and
    // whether it is a hardware device; from the renderer's current device.
    static uint32_t DeviceVertexLimit();
    static bool DeviceIsHardware();

    const std::vector<std::unique_ptr<Direct3DMesh>>& OpaqueMeshes() const { return mOpaqueMeshes; }
    const std::vector<std::unique_ptr<Direct3DMesh>>& TranslucentMeshes() const {
        return mTranslucentMeshes;
    }

protected:
    // The build with optional copy maps (dynamic models pass them).
    bool BuildWithCopies(ModelData* model, FaceFilter filter, VertexCopyMap::Builder* vertexCopies,
                         VertexCopyMap::Builder* attributeCopies);
    void BuildMeshes(ModelData* model, Material* material, int firstFace, FaceFilter filter,
                     const std::vector<Material*>& faceMaterials, std::vector<uint8_t>& consumed,
                     VertexCopyMap::Builder* vertexCopies, VertexCopyMap::Builder* attributeCopies);

    std::vector<std::unique_ptr<Direct3DMesh>> mOpaqueMeshes;
    std::vector<std::unique_ptr<Direct3DMesh>> mTranslucentMeshes;
};
