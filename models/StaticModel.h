#pragma once
// A model built once from a ModelData into device-ready meshes: lit vertices and 16-bit
// triangles, one material a mesh, each mesh below the device's vertex limit for one draw call.
// Opaque meshes draw in the opaque pass, meshes of translucent materials in the translucent
// pass. All the meshes' vertices lie in one block and all their triangles in another.

#include "common/renderer/Direct3DLitVertex.h"
#include "models/Model.h"
#include "models/VertexCopyMap.h"

#include <memory>
#include <span>
#include <vector>

struct Direct3DMesh {
    uint32_t mVertexCount = 0;
    std::span<Direct3DLitVertex> mVertices; // in the model's block
    std::span<uint16_t> mTriangles;         // three indices a triangle, in the model's block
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
    // A mesh made and not yet placed in the model's blocks: its own vertices and triangles,
    // and for each vertex the source position and attribute it was made from.
    struct MeshParts {
        std::vector<Direct3DLitVertex> vertices;
        std::vector<uint16_t> triangles;
        std::vector<VertexMapping> mappings;
        uint32_t triangleCount = 0;
        Material* material = nullptr;
        bool translucent = false;
    };
    // Places the meshes in the model's blocks, in their order, entering each vertex made from
    // a source position and attribute in the copy maps (when given).
    void PlaceMeshes(std::span<const MeshParts> parts, VertexCopyMap::Builder* vertexCopies,
                     VertexCopyMap::Builder* attributeCopies);
    // What a build works in, kept from one build to the next on each thread: models are built
    // whenever an object with one appears in play, and its lists would grow anew every time.
    struct BuildScratch;
    void BuildMeshes(ModelData* model, Material* material, int firstFace, FaceFilter filter,
                     BuildScratch& scratch);
    bool ReadMeshes(std::istream& stream, std::vector<MeshParts>& parts);

    std::vector<std::unique_ptr<Direct3DMesh>> mOpaqueMeshes;
    std::vector<std::unique_ptr<Direct3DMesh>> mTranslucentMeshes;
    std::vector<Direct3DLitVertex> mVertexBlock;
    std::vector<uint16_t> mTriangleBlock;
};
