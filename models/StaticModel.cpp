/*
 * Turns a model's faces into indexed meshes, one or more per material, and draws, edits, saves and
 * loads them. BuildWithCopies walks the faces and has BuildMeshes gather each material's into
 * scratch parts; PlaceMeshes then copies the parts into one vertex block and one triangle block,
 * which the meshes view through spans. Read fills the same kind of parts from a stream and joins
 * the path at PlaceMeshes. Opaque and translucent meshes stay in separate lists, which Render
 * draws in separate passes.
 */
#include "models/StaticModel.h"

#include "common/renderer/Material.h"
#include "common/renderer/Renderer.h"
#include "common/renderer/Texture.h"
#include "models/BinaryStream.h"
#include "models/ModelData.h"

#include <algorithm>
#include <unordered_map>

namespace {

constexpr uint32_t kMaxIndexedVertices = 65535;
// BuildMeshes ends a mesh after the face that brings it within three vertices of the limit. With
// 6, a triangle of three new pairs ends its mesh at once (3 + 3 >= 6), so even the lowest limit
// has room for a whole triangle.
constexpr uint32_t kMinVertexLimit = 6;

// No material counts as opaque: such faces still get a mesh, which Draw passes over.
bool IsTranslucent(const Material* material) {
    return material &&
           (material->mAlpha < 255 || (material->mTexture && material->mTexture->mHasAlpha));
}

uint64_t PairKey(int32_t vertex, int32_t attribute) {
    // The inner casts to 32 bits keep a negative attribute from spreading its sign over the vertex
    // half: vertex 2 with attribute -1 gives 0x00000002FFFFFFFF.
    return uint64_t(uint32_t(vertex)) << 32 | uint32_t(attribute);
}

// The numbers of a mesh's (position, attribute) pairs in the order first met. An attribute
// has few pairs (most often one), so a chain per attribute finds them without a hash node per
// pair; a pair whose attribute lies outside the model's still gets its number.
class PairNumbers {
public:
    int32_t NumberOf(int32_t vertex, int32_t attribute, std::vector<VertexMapping>& mappings) {
        // The next number is the next place in mappings, so a pair's number serves directly as its
        // vertex index in the mesh.
        const auto number = int32_t(mappings.size());
        if (attribute < 0 || size_t(attribute) >= mHeads.size()) {
            const auto [at, added] = mOutside.try_emplace(PairKey(vertex, attribute), number);
            if (added)
                mappings.push_back({vertex, attribute, number});
            return at->second;
        }
        int32_t& head = mHeads[size_t(attribute)];
        for (int32_t m = head; m >= 0; m = mNext[size_t(m)])
            if (mappings[size_t(m)].mVertex == vertex)
                return m;
        mappings.push_back({vertex, attribute, number});
        mNext.push_back(head);
        head = number;
        return number;
    }

    // Ready for a model of so many attributes, with no pairs.
    void Reset(int attributes) {
        mHeads.assign(size_t(std::max(attributes, 0)), -1);
        mNext.clear();
        mOutside.clear();
    }

    // Forgets the mesh's pairs, before the next mesh.
    void Clear(const std::vector<VertexMapping>& mappings) {
        for (const VertexMapping& mapping : mappings)
            if (mapping.mAttribute >= 0 && size_t(mapping.mAttribute) < mHeads.size())
                mHeads[size_t(mapping.mAttribute)] = -1;
        mNext.clear();
        mOutside.clear();
    }

private:
    std::vector<int32_t> mHeads; // the attribute's last pair, -1 for none
    std::vector<int32_t> mNext;  // by pair number: the attribute's pair before it
    std::unordered_map<uint64_t, int32_t> mOutside;
};

} // namespace

// Working storage that BuildWithCopies keeps per thread, so that later builds reuse its capacity.
// Because it is shared, a face filter must not start another build on the same thread: that would
// reset the parts and consumed marks of the one in progress.
struct StaticModel::BuildScratch {
    std::vector<uint8_t> consumed;
    std::vector<Material*> faceMaterials;
    // The meshes made, the first partCount of parts; the rest keep their room for later builds.
    std::vector<MeshParts> parts;
    size_t partCount = 0;
    PairNumbers pairs;
    std::vector<VertexMapping> mappings;
    std::vector<int> meshFaces;        // the faces a mesh takes, in order
    std::vector<int32_t> cornerLookup; // their corners' mapping numbers

    // The reference holds only until the next call, which may move the parts as the vector grows.
    MeshParts& NextPart() {
        if (partCount == parts.size())
            parts.emplace_back();
        MeshParts& part = parts[partCount++];
        part.vertices.clear();
        part.triangles.clear();
        part.mappings.clear();
        return part;
    }
};

StaticModel::~StaticModel() {
    StaticModel::ReleaseMeshes();
}

uint32_t StaticModel::DeviceVertexLimit() {
    const DeviceRecord* device = gRenderer.GetCurrentDevice();
    uint32_t limit =
        device && device->mDesc.maxVertexCount ? device->mDesc.maxVertexCount : kMaxIndexedVertices;
    // No device, or a reported maximum of 0, gives 65535. A reported 4 is raised to 6 and 100000
    // is lowered to 65535, which keeps vertex indices within 16 bits.
    return std::clamp(limit, kMinVertexLimit, kMaxIndexedVertices);
}

bool StaticModel::DeviceIsHardware() {
    return gRenderer.IsHardwareDevice();
}

// The meshes' spans point into the two blocks, so meshes and blocks have to go together.
void StaticModel::ReleaseMeshes() {
    mOpaqueMeshes.clear();
    mTranslucentMeshes.clear();
    mVertexBlock = {};
    mTriangleBlock = {};
}

bool StaticModel::Build(ModelData* model, FaceFilter filter) {
    return BuildWithCopies(model, filter, nullptr, nullptr);
}

bool StaticModel::BuildWithCopies(ModelData* model, FaceFilter filter,
                                  VertexCopyMap::Builder* vertexCopies,
                                  VertexCopyMap::Builder* attributeCopies) {
    StaticModel::ReleaseMeshes(); // the copy maps being filled stay
    mBounds.Reset();
    if (!model)
        return false;
    const int faceCount = model->mFaces.GetCount();
    thread_local BuildScratch scratch;
    scratch.consumed.assign(size_t(faceCount), 0);
    scratch.partCount = 0;
    std::vector<Material*>& faceMaterials = scratch.faceMaterials;
    faceMaterials.resize(size_t(faceCount));
    // Looked up once here, since BuildMeshes compares every remaining face's material again for
    // each material and each split.
    for (int f = 0; f < faceCount; ++f)
        faceMaterials[size_t(f)] = model->mFaces.GetData()[f].GetMaterial();
    // The first face not yet consumed that passes the filter starts a group, and BuildMeshes takes
    // the matching faces from there on. It need not look back: earlier faces of that material are
    // already consumed or filtered out. Meshes thus follow the order in which materials first
    // appear.
    for (int f = 0; f < faceCount; ++f) {
        if (scratch.consumed[size_t(f)])
            continue;
        const Face& face = model->mFaces.GetData()[f];
        if (filter && !filter(model, face.group))
            continue;
        Material* material = faceMaterials[size_t(f)];
        if (material) {
            if (material->mTexture && material->mTexture->mHasColorKey)
                mColorKeyed = 1;
            if (IsTranslucent(material))
                mTranslucent = 1;
        }
        BuildMeshes(model, material, f, filter, scratch);
    }
    // Placing waits until all parts are made, so the totals are known and the blocks are sized
    // just once. A model with no accepted faces still counts as built, with no meshes.
    PlaceMeshes({scratch.parts.data(), scratch.partCount}, vertexCopies, attributeCopies);
    mBuilt = 1;
    mName = model->mFileName;
    return true;
}

void StaticModel::BuildMeshes(ModelData* model, Material* material, int start, FaceFilter filter,
                              BuildScratch& scratch) {
    const bool translucent = IsTranslucent(material);
    // On a device that is not hardware, each two-sided face is written twice, the second time with
    // reversed winding. The triangle count covers both; the vertices are shared.
    const bool doubled = material && material->mTwoSided && !DeviceIsHardware();
    const uint32_t limit = DeviceVertexLimit();
    const int faceCount = model->mFaces.GetCount();
    Face* faces = model->mFaces.GetData();
    VertexAttributes* attributes = model->mAttributes.GetData();
    const Vector3* positions = model->mPositions.GetData();

    const std::vector<Material*>& faceMaterials = scratch.faceMaterials;
    std::vector<uint8_t>& consumed = scratch.consumed;
    std::vector<VertexMapping>& mappings = scratch.mappings;
    PairNumbers& mappingOf = scratch.pairs;
    std::vector<int>& meshFaces = scratch.meshFaces;
    std::vector<int32_t>& cornerLookup = scratch.cornerLookup;
    mappings.clear();
    mappingOf.Reset(model->mAttributes.GetCount());
    for (;;) {
        mappingOf.Clear(mappings);
        mappings.clear();
        meshFaces.clear();
        cornerLookup.clear();
        bool more = false;
        int f = start;
        uint32_t triangles = 0;
        for (; f < faceCount; ++f) {
            if (consumed[size_t(f)] || faceMaterials[size_t(f)] != material)
                continue;
            const Face& face = faces[f];
            if (filter && !filter(model, face.group))
                continue;
            triangles += doubled ? 2 : 1;
            meshFaces.push_back(f);
            for (int c = 0; c < 3; ++c) {
                cornerLookup.push_back(
                    mappingOf.NumberOf(face.vertex[c], face.attribute[c], mappings));
                // This writes into the model's own attributes, not a copy, and must come before
                // the vertex loop below, which copies the colours. An attribute shared by two
                // translucent materials ends with the later one's alpha, while vertices already
                // copied keep the earlier.
                if (translucent)
                    attributes[face.attribute[c]].color.SetAlpha(material->mAlpha);
            }
            // Tested after the face is added, so a face is never divided between meshes. Below
            // this mark a mesh has at most limit - 4 vertices, and three more bring it to limit -
            // 1: with 65535 that is 65534 at most, highest index 65533.
            if (mappings.size() + 3 >= limit) {
                more = true;
                break;
            }
        }
        // After a break, f is the last face taken, so the next mesh starts one later; when the
        // loop ran out, f is already faceCount and the minimum holds it there.
        const int end = std::min(f + 1, faceCount);

        MeshParts& mesh = scratch.NextPart();
        mesh.vertices.resize(mappings.size());
        mesh.triangleCount = triangles;
        mesh.triangles.reserve(size_t(triangles) * 3);
        mesh.material = material;
        mesh.translucent = translucent;
        for (size_t j = 0; j < mappings.size(); ++j) {
            Direct3DLitVertex& vertex = mesh.vertices[j];
            const Vector3& p = positions[mappings[j].mVertex];
            const VertexAttributes& a = attributes[mappings[j].mAttribute];
            vertex.Set(p.x, p.y, p.z, a.u, a.v);
            vertex.SetColor(a.color);
            vertex.SetSpecular(Color(0, 0, 0, 255));
            // Only positions that a mesh uses enter the bounds; those of filtered faces do not
            // widen them.
            mBounds.Add(p);
        }
        mesh.mappings = mappings;
        for (size_t k = 0; k < meshFaces.size(); ++k) {
            const int32_t* corner = &cornerLookup[k * 3];
            mesh.triangles.insert(mesh.triangles.end(),
                                  {uint16_t(corner[0]), uint16_t(corner[1]), uint16_t(corner[2])});
            if (doubled)
                mesh.triangles.insert(
                    mesh.triangles.end(),
                    {uint16_t(corner[0]), uint16_t(corner[2]), uint16_t(corner[1])});
            consumed[size_t(meshFaces[k])] = 1;
        }
        if (!more || end >= faceCount)
            break;
        start = end;
    }
}

void StaticModel::PlaceMeshes(std::span<const MeshParts> parts,
                              VertexCopyMap::Builder* vertexCopies,
                              VertexCopyMap::Builder* attributeCopies) {
    size_t vertices = 0, triangles = 0, mappings = 0, translucent = 0;
    for (const MeshParts& made : parts) {
        vertices += made.vertices.size();
        triangles += made.triangles.size();
        mappings += made.mappings.size();
        translucent += made.translucent ? 1 : 0;
    }
    // Both blocks get their final size before any span is taken, as a later resize could move the
    // storage under the meshes. Here triangles counts indices, not triangles. Parts of 4 and 3
    // vertices make a block of 7, with spans starting at 0 and 4.
    mVertexBlock.resize(vertices);
    mTriangleBlock.resize(triangles);
    mOpaqueMeshes.reserve(parts.size() - translucent);
    mTranslucentMeshes.reserve(translucent);
    if (vertexCopies && attributeCopies) {
        vertexCopies->Reserve(mappings);
        attributeCopies->Reserve(mappings);
    }
    vertices = triangles = 0;
    for (const MeshParts& made : parts) {
        auto mesh = std::make_unique<Direct3DMesh>();
        mesh->mVertexCount = uint32_t(made.vertices.size());
        mesh->mVertices = {mVertexBlock.data() + vertices, made.vertices.size()};
        mesh->mTriangles = {mTriangleBlock.data() + triangles, made.triangles.size()};
        mesh->mTriangleCount = made.triangleCount;
        mesh->mMaterial = made.material;
        std::copy(made.vertices.begin(), made.vertices.end(), mesh->mVertices.begin());
        std::copy(made.triangles.begin(), made.triangles.end(), mesh->mTriangles.begin());
        vertices += made.vertices.size();
        triangles += made.triangles.size();
        // The maps receive addresses inside the vertex block, good only until the meshes are
        // released or rebuilt. Both builders must be given, or neither is filled.
        if (vertexCopies && attributeCopies)
            for (size_t j = 0; j < made.mappings.size(); ++j) {
                vertexCopies->Add(size_t(made.mappings[j].mVertex), &mesh->mVertices[j]);
                attributeCopies->Add(size_t(made.mappings[j].mAttribute), &mesh->mVertices[j]);
            }
        (made.translucent ? mTranslucentMeshes : mOpaqueMeshes).push_back(std::move(mesh));
    }
}

bool StaticModel::Render(uint32_t, uint32_t passes) {
    gRenderer.mBindTextureWithMaterial = mTextured;
    RenderStates& states = gRenderer.mRenderStates;
    // A model's surfaces are closed and wound counter-clockwise seen from outside, so its far
    // sides are culled whatever the caller left (the terrain leaves culling off): half the
    // triangles, and on a 16-bit depth buffer a thin part's far side can no longer tie with
    // its near side and show through. Two-sided materials turn culling off for their meshes.
    const RenderStateCull callerCull = states.mCull;
    states.SetCull(CullClockwise);
    if ((passes & kOpaquePass) && !mOpaqueMeshes.empty()) {
        if (mColorKeyed) {
            states.Push(kMaskColorKey);
            states.SetColorKey(ColorKeyOn);
        }
        for (const auto& mesh : mOpaqueMeshes)
            Draw(*mesh, mesh->mMaterial);
        if (mColorKeyed)
            states.Pop();
    }
    if ((passes & kTranslucentPass) && !mTranslucentMeshes.empty()) {
        const bool push = mTranslucent || mColorKeyed;
        if (push)
            states.Push(kMaskColorKey | kMaskAlphaBlend | kMaskAlphaBlendSourceMode |
                        kMaskAlphaBlendDestinationMode | kMaskZBufferWriteEnable);
        if (mTranslucent) {
            states.SetAlphaBlend(AlphaBlendOn);
            states.SetAlphaBlendSourceMode(SourceSrcAlpha);
            states.SetAlphaBlendDestinationMode(DestinationInvSrcAlpha);
            // Depth is still tested but not written, because the meshes are drawn in list order,
            // not sorted by distance: a near one drawn first would otherwise hide a farther one.
            states.SetZBufferWriteEnable(ZWriteOff);
        }
        if (mColorKeyed)
            states.SetColorKey(ColorKeyOn);
        for (const auto& mesh : mTranslucentMeshes)
            Draw(*mesh, mesh->mMaterial);
        if (push)
            states.Pop();
    }
    states.SetCull(callerCull);
    return true;
}

bool StaticModel::Draw(const Direct3DMesh& mesh, Material* material) {
    if (!material)
        return true;
    RenderStates& states = gRenderer.mRenderStates;
    // Saved and put back around the draw, so that one mesh's two-sided or mip-mapped material does
    // not change how the next is drawn.
    const RenderStateCull cull = states.mCull;
    const RenderStateTextureFilter filter = states.mTextureFilter;
    if (material->mTwoSided)
        states.SetCull(CullNone);
    if (material->mMipMapped)
        states.SetTextureFilter(FilterMipLinear);
    gRenderer.SetMaterial(material);
    const platform::HResult result =
        gRenderer.DrawIndexedTriangles(mesh.mVertices.data(), mesh.mVertexCount,
                                       mesh.mTriangles.data(), mesh.mTriangleCount * 3, 0);
    if (material->mTwoSided)
        states.SetCull(cull);
    if (material->mMipMapped)
        states.SetTextureFilter(filter);
    return !platform::Failed(result);
}

// Meshes stay in the list they were built into, so an opaque mesh given a translucent material is
// still drawn in the opaque pass.
void StaticModel::SetMaterial(Material* material) {
    for (auto* list : {&mOpaqueMeshes, &mTranslucentMeshes})
        for (const auto& mesh : *list)
            mesh->mMaterial = material;
}

// Replaces alpha along with the colour, in the lit vertices only; the model keeps its own colours,
// and a new build brings them back.
void StaticModel::SetColor(Color color) {
    for (auto* list : {&mOpaqueMeshes, &mTranslucentMeshes})
        for (const auto& mesh : *list)
            for (Direct3DLitVertex& vertex : mesh->mVertices)
                vertex.SetColor(color);
}

void StaticModel::FlipFaceWinding() {
    for (auto* list : {&mOpaqueMeshes, &mTranslucentMeshes})
        for (const auto& mesh : *list)
            for (size_t t = 0; t + 2 < mesh->mTriangles.size(); t += 3)
                std::swap(mesh->mTriangles[t], mesh->mTriangles[t + 2]);
}

void StaticModel::ComputeBounds() {
    mBounds.Reset();
    for (auto* list : {&mOpaqueMeshes, &mTranslucentMeshes})
        for (const auto& mesh : *list)
            for (const Direct3DLitVertex& vertex : mesh->mVertices)
                mBounds.Add(Vector3(vertex.x, vertex.y, vertex.z));
}

// ReadMeshes depends on this layout: the opaque list, then the translucent, each mesh as name,
// vertex count, vertices, triangle count and indices, with the bounds last. The second count is in
// triangles, not indices. A mesh without a material is written with an empty name.
bool StaticModel::Write(std::ostream& stream) const {
    for (auto* list : {&mOpaqueMeshes, &mTranslucentMeshes}) {
        binary::Put(stream, uint32_t(list->size()));
        for (const auto& mesh : *list) {
            String::WriteBinary(stream, mesh->mMaterial ? mesh->mMaterial->mName : Filename());
            binary::Put(stream, mesh->mVertexCount);
            for (const Direct3DLitVertex& v : mesh->mVertices) {
                binary::Put(stream, v.x);
                binary::Put(stream, v.y);
                binary::Put(stream, v.z);
                binary::Put(stream, v.color);
                binary::Put(stream, v.specular);
                binary::Put(stream, v.tu);
                binary::Put(stream, v.tv);
            }
            binary::Put(stream, mesh->mTriangleCount);
            for (uint16_t index : mesh->mTriangles)
                binary::Put(stream, index);
        }
    }
    Boundbox::WriteBinary(stream, mBounds);
    return true;
}

bool StaticModel::Read(std::istream& stream) {
    ReleaseMeshes();
    std::vector<MeshParts> parts;
    const bool read = ReadMeshes(stream, parts);
    PlaceMeshes(parts, nullptr, nullptr); // the meshes read whole stay, when a later one fails
    // The bounds follow the last mesh, so they are read only if all meshes were; after a failure
    // mBounds keeps its former value.
    return read && bool(Boundbox::ReadBinary(stream, mBounds));
}

bool StaticModel::ReadMeshes(std::istream& stream, std::vector<MeshParts>& parts) {
    for (const bool translucent : {false, true}) {
        int32_t meshes = 0;
        // The sizes given to GetCount are the least each record takes: 12 for a mesh (name length
        // and two counts), 28 for a vertex of seven 4-byte fields, 6 for a triangle of three
        // 16-bit indices.
        if (!binary::GetCount(stream, meshes, 12))
            return false;
        for (int m = 0; m < meshes; ++m) {
            MeshParts mesh;
            mesh.translucent = translucent;
            String material;
            int32_t count = 0;
            if (!binary::GetString(stream, material) || !binary::GetCount(stream, count, 28) ||
                uint32_t(count) > kMaxIndexedVertices)
                return false;
            mesh.vertices.resize(size_t(count));
            for (Direct3DLitVertex& v : mesh.vertices)
                if (!(binary::Get(stream, v.x) && binary::Get(stream, v.y) &&
                      binary::Get(stream, v.z) && binary::Get(stream, v.color) &&
                      binary::Get(stream, v.specular) && binary::Get(stream, v.tu) &&
                      binary::Get(stream, v.tv)))
                    return false;
            if (!binary::GetCount(stream, count, 6))
                return false;
            mesh.triangleCount = uint32_t(count);
            mesh.triangles.resize(size_t(count) * 3);
            // Each index must name a vertex of its own mesh, so a mesh with no vertices can have
            // no triangles.
            for (uint16_t& index : mesh.triangles)
                if (!binary::Get(stream, index) || index >= mesh.vertices.size())
                    return false;
            mesh.material = gRenderer.GetMaterial(material, true);
            // Added only once complete, so a failure midway leaves the earlier meshes in parts and
            // drops the broken one.
            parts.push_back(std::move(mesh));
        }
    }
    return true;
}
