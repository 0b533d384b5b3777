/*
 * Holds the editable form of a mesh and the passes that prepare it: normals, bounds, index checks
 * and the merging of equal attribute records. Faces store indices and reach positions, records and
 * materials through their owner pointer, so PointOwnersHere has to run after faces are made or
 * copied. Both the smoothing and the merging need pairs of faces that touch. They get them from a
 * list of faces per position, narrowed by bin masks, instead of comparing every face with every
 * other. Clean runs the normal passes in the order they depend on each other.
 */
#include "models/ModelData.h"

#include "common/math/Scalar.h"
#include "common/renderer/Renderer.h"
#include "foundation/Stopwatch.h"
#include "models/BinaryStream.h"

#include <algorithm>
#include <cmath>

namespace {

// The smoothing limit: the single-precision value of pi x 0.33333334.
constexpr float kSmoothingLimit = 1.0471976f;

// Faces that use each position, in ascending face order: offsets into one shared list.
struct PositionFaces {
    // Has one entry more than there are positions: the faces of position p run from offsets[p] up
    // to, but not including, offsets[p + 1]. Use counts of 2, 0 and 3 give 0, 2, 2, 5.
    std::vector<int> offsets;
    std::vector<int> faces;
};

// Guards the unchecked array accesses in the passes below; a face that fails is left out of them
// and stays in the model.
bool CornerIndicesFit(const Face& face, int positions, int attributes) {
    for (int c = 0; c < 3; ++c)
        if (face.vertex[c] < 0 || face.vertex[c] >= positions || face.attribute[c] < 0 ||
            face.attribute[c] >= attributes)
            return false;
    return true;
}

// Counts the uses of each position, turns the counts into start offsets, then files the faces.
// Both face loops must apply the same test, or the second would write more entries than the first
// made room for.
PositionFaces BuildPositionFaces(const ModelData& model) {
    const int positions = model.mPositions.GetCount();
    const int attributes = model.mAttributes.GetCount();
    const Face* faces = model.mFaces.GetData();
    const int faceCount = model.mFaces.GetCount();
    PositionFaces result;
    result.offsets.assign(size_t(positions) + 1, 0);
    // Counting one slot further on lets the running sum leave each position's start in its own
    // slot.
    for (int f = 0; f < faceCount; ++f)
        if (CornerIndicesFit(faces[f], positions, attributes))
            for (int c = 0; c < 3; ++c)
                ++result.offsets[size_t(faces[f].vertex[c]) + 1];
    for (int p = 0; p < positions; ++p)
        result.offsets[size_t(p) + 1] += result.offsets[size_t(p)];
    result.faces.resize(size_t(result.offsets.back()));
    // A moving copy of the starts. Filing faces by rising number keeps each position's part
    // sorted, which the binary search in ForEachLaterNeighbour relies on.
    std::vector<int> cursor(result.offsets.begin(), result.offsets.end() - 1);
    for (int f = 0; f < faceCount; ++f)
        if (CornerIndicesFit(faces[f], positions, attributes))
            for (int c = 0; c < 3; ++c)
                result.faces[size_t(cursor[size_t(faces[f].vertex[c])]++)] = f;
    return result;
}

bool MasksOverlap(const FaceBinMask& a, const FaceBinMask& b) {
    return (a[0] & b[0]) && (a[1] & b[1]) && (a[2] & b[2]);
}

// Calls visit(j) for every face j > i that shares a position index with face i and whose bin
// masks overlap face i's, in ascending order: the only pairs either pair search can act on.
template <typename Visit>
void ForEachLaterNeighbour(const ModelData& model, const PositionFaces& adjacency,
                           const std::vector<FaceBinMask>& masks, int i, std::vector<int>& scratch,
                           Visit visit) {
    // Face i must have passed CornerIndicesFit, because its position indices are used here without
    // a check.
    const Face& face = model.mFaces.GetData()[i];
    scratch.clear();
    for (int c = 0; c < 3; ++c) {
        const int p = face.vertex[c];
        const int begin = adjacency.offsets[size_t(p)];
        const int end = adjacency.offsets[size_t(p) + 1];
        const int* first = adjacency.faces.data() + begin;
        const int* last = adjacency.faces.data() + end;
        // Skipping everything up to i means that a pair is visited once, from its lower face.
        for (const int* at = std::upper_bound(first, last, i); at != last; ++at)
            scratch.push_back(*at);
    }
    // Two faces with a common edge meet at two positions and would otherwise be visited twice.
    std::sort(scratch.begin(), scratch.end());
    scratch.erase(std::unique(scratch.begin(), scratch.end()), scratch.end());
    for (int j : scratch)
        if (MasksOverlap(masks[size_t(i)], masks[size_t(j)]))
            visit(j);
}

int BinOf(float value, float lo, float extent) {
    if (!(extent > 0.0f))
        return 0; // a flat or empty axis puts everything into bin 0
    // Splits the axis into 32 equal bins: with lo 0 and extent 10, the value 5 falls into bin 16.
    // The upper edge itself gives 32 and is put into bin 31, so that the bin fits a 32-bit mask.
    const float scaled = (value - lo) / extent * 32.0f;
    if (!(scaled > 0.0f))
        return 0;
    // The comparison comes before the conversion, since a float too large for an int has no
    // defined result.
    const int bin = scaled >= 32.0f ? 32 : int(scaled);
    return bin >= 32 ? 31 : bin;
}

} // namespace

// --- VertexAttributes ---------------------------------------------------------------------

bool VertexAttributes::IsEqual(const VertexAttributes& other) const {
    // Colour takes no part, so records that differ only in colour count as equal.
    return ::IsZero(u - other.u) && ::IsZero(v - other.v) && ::IsZero(normal.x - other.normal.x) &&
           ::IsZero(normal.y - other.normal.y) && ::IsZero(normal.z - other.normal.z);
}

// There are no field markers in the stream, so Read has to follow this same order.
void VertexAttributes::Write(std::ostream& stream) const {
    binary::Put(stream, u);
    binary::Put(stream, v);
    binary::Put(stream, normal.x);
    binary::Put(stream, normal.y);
    binary::Put(stream, normal.z);
    Color::WriteBinary(stream, color);
}

void VertexAttributes::Read(std::istream& stream) {
    binary::Get(stream, u);
    binary::Get(stream, v);
    binary::Get(stream, normal.x);
    binary::Get(stream, normal.y);
    binary::Get(stream, normal.z);
    Color::ReadBinary(stream, color);
}

// --- Face ---------------------------------------------------------------------------------

const Vector3& Face::CalculateNormal(Vector3& out) {
    const Vector3 p0 = GetCornerPosition(0);
    const Vector3 p1 = GetCornerPosition(1);
    const Vector3 p2 = GetCornerPosition(2);
    // With corners (0,0,0), (1,0,0) and (0,1,0) the result is (0,0,1): the normal points to the
    // side from which the corners run counter-clockwise.
    Vector3 n = CrossProduct(p1 - p0, p2 - p0);
    n.Normalize();
    normal = n;
    // Chosen so that normal . p + planeD is 0 for points on the face. A normal of (0,0,1) through
    // height 5 gives -5.
    planeD = -p0.Dot(n);
    out = n;
    return out;
}

Material* Face::GetMaterial() const {
    // An index outside the material list, such as -1, gives null here and leads to the
    // solid-colour fallback.
    if (Material* material = owner ? owner->GetMaterial(this->material) : nullptr)
        return material;
    Color color{100, 100, 100, 255};
    if (owner && attribute[0] >= 0 && attribute[0] < owner->mAttributes.GetCount())
        color = owner->mAttributes.GetData()[attribute[0]].color;
    return gRenderer.GetColorMaterial(color.GetRed(), color.GetGreen(), color.GetBlue());
}

void Face::SetMaterial(Material* newMaterial) {
    // The face keeps an index into the owner's list and not the pointer, so the owner must be set
    // before this call.
    material = owner->FindOrAddMaterial(newMaterial);
}

void Face::SetVertexIndices(int a, int b, int c) {
    vertex[0] = a;
    vertex[1] = b;
    vertex[2] = c;
}

void Face::SetAttributeIndices(int a, int b, int c) {
    attribute[0] = a;
    attribute[1] = b;
    attribute[2] = c;
}

// This and the corner accessors below go through the owner without testing it, so they need a face
// that belongs to a model.
Vector3 Face::GetCornerPosition(int corner) const {
    return owner->mPositions[vertex[corner]];
}

Vector3 Face::GetCornerNormal(int corner) const {
    return owner->mAttributes[attribute[corner]].normal;
}

void Face::SetCornerNormal(int corner, const Vector3& value) {
    // The record may be shared, in which case the normal changes for every corner that uses it.
    owner->mAttributes[attribute[corner]].normal = value;
}

VertexAttributes& Face::GetCornerAttributes(int corner) const {
    return owner->mAttributes[attribute[corner]];
}

// The normal, the plane distance and the owner are not stored. After reading, they have to be
// restored with PointOwnersHere and then CalculateFaceNormals.
void Face::Write(std::ostream& stream) const {
    for (int c = 0; c < 3; ++c)
        binary::Put(stream, vertex[c]);
    for (int c = 0; c < 3; ++c)
        binary::Put(stream, attribute[c]);
    binary::Put(stream, material);
    binary::Put(stream, group);
}

void Face::Read(std::istream& stream) {
    for (int c = 0; c < 3; ++c)
        binary::Get(stream, vertex[c]);
    for (int c = 0; c < 3; ++c)
        binary::Get(stream, attribute[c]);
    binary::Get(stream, material);
    binary::Get(stream, group);
}

// --- Group --------------------------------------------------------------------------------

void Group::Init(const char* groupName, int count) {
    name = groupName;
    faces.SetSize(count < 0 ? 0 : count);
    value = 0;
    initialised = 1;
}

void Group::Write(std::ostream& stream) const {
    // The count goes first, so that a reader knows how many 16-bit face indices follow.
    binary::Put(stream, int32_t(faces.GetCount()));
    for (int i = 0; i < faces.GetCount(); ++i)
        binary::Put(stream, uint16_t(faces.GetData()[i]));
    binary::Put(stream, initialised);
    String::WriteBinary(stream, name);
    Vector3::WriteBinary(stream, centre);
    Boundbox::WriteBinary(stream, bounds);
    binary::Put(stream, value);
}

// --- ModelData ----------------------------------------------------------------------------

ModelData::ModelData() = default;

// Goes through the assignment so that a copy, too, ends up owning its faces and groups.
ModelData::ModelData(const ModelData& other) {
    *this = other;
}

ModelData& ModelData::operator=(const ModelData& other) {
    if (this == &other)
        return *this;
    mFaces = other.mFaces;
    mPositions = other.mPositions;
    mAttributes = other.mAttributes;
    mGroups = other.mGroups;
    // The list holds pointers, so both models refer to the same material objects.
    mMaterials = other.mMaterials;
    mFileName = other.mFileName;
    mBounds = other.mBounds;
    // Without this, copied faces could go on looking up positions and materials in the other
    // model.
    PointOwnersHere();
    return *this;
}

ModelData::~ModelData() = default;

void ModelData::PointOwnersHere() {
    Face* faces = mFaces.GetData();
    for (int f = 0; f < mFaces.GetCount(); ++f)
        faces[f].owner = this;
    Group* groups = mGroups.GetData();
    for (int g = 0; g < mGroups.GetCount(); ++g)
        groups[g].owner = this;
}

Vector3* ModelData::SetVertex(int index, const Vector3& position) {
    Vector3* at = &mPositions[index];
    *at = position;
    return at;
}

Vector3* ModelData::SetVertexXYZ(int index, float x, float y, float z) {
    return SetVertex(index, Vector3(x, y, z));
}

int ModelData::FindOrAddMaterial(Material* material) {
    // A material already in the list keeps its index, so setting the same one on many faces adds a
    // single entry.
    const int found = mMaterials.Find(material);
    return found >= 0 ? found : mMaterials.Append(material);
}

Material* ModelData::GetMaterial(int index) const {
    if (index < 0 || index >= mMaterials.GetCount())
        return nullptr;
    return mMaterials.GetData()[index];
}

void ModelData::ComputeBounds() {
    // The box starts afresh, so positions that were moved or removed no longer count.
    // BuildFaceBinMasks measures its bins against these bounds.
    mBounds.Reset();
    const Vector3* positions = mPositions.GetData();
    for (int p = 0; p < mPositions.GetCount(); ++p)
        mBounds.Add(positions[p]);
}

bool ModelData::IndicesAreValid() const {
    const int positions = mPositions.GetCount();
    const int attributes = mAttributes.GetCount();
    const int groups = mGroups.GetCount();
    const int materials = mMaterials.GetCount();
    const Face* faces = mFaces.GetData();
    for (int f = 0; f < mFaces.GetCount(); ++f) {
        const Face& face = faces[f];
        // Corners must name existing entries, while -1 is accepted for group and material as
        // having none.
        if (!CornerIndicesFit(face, positions, attributes) || face.group < -1 ||
            face.group >= groups || face.material < -1 || face.material >= materials)
            return false;
    }
    for (int g = 0; g < groups; ++g) {
        const Group& group = mGroups.GetData()[g];
        for (int i = 0; i < group.faces.GetCount(); ++i)
            if (group.faces.GetData()[i] >= mFaces.GetCount())
                return false;
    }
    return true;
}

void ModelData::CalculateFaceNormals() {
    Vector3 unused;
    const int positions = mPositions.GetCount();
    Face* faces = mFaces.GetData();
    for (int f = 0; f < mFaces.GetCount(); ++f) {
        Face& face = faces[f];
        // Only the positions matter for a face normal, so a face with unusable attribute indices
        // still gets one. A face with a bad position index keeps the normal it had.
        bool fits = true;
        for (int c = 0; c < 3; ++c)
            fits = fits && face.vertex[c] >= 0 && face.vertex[c] < positions;
        if (fits)
            face.CalculateNormal(unused);
    }
}

// Gives each face three 32-bit masks, one per axis, with a bit set for each bin that its extent
// covers. Two faces whose masks have no common bit on some axis cannot overlap there.
std::vector<FaceBinMask> ModelData::BuildFaceBinMasks() const {
    const Vector3& lo = mBounds.GetMin();
    const Vector3& hi = mBounds.GetMax();
    const float boxMin[3] = {lo.x, lo.y, lo.z};
    const float extent[3] = {hi.x - lo.x, hi.y - lo.y, hi.z - lo.z};
    const int positions = mPositions.GetCount();
    const Vector3* points = mPositions.GetData();
    std::vector<FaceBinMask> masks(size_t(mFaces.GetCount()), FaceBinMask{0u, 0u, 0u});
    for (int f = 0; f < mFaces.GetCount(); ++f) {
        const Face& face = mFaces.GetData()[f];
        float corner[3][3] = {};
        for (int c = 0; c < 3; ++c) {
            const int p = face.vertex[c];
            if (p < 0 || p >= positions)
                continue;
            corner[c][0] = points[p].x;
            corner[c][1] = points[p].y;
            corner[c][2] = points[p].z;
        }
        for (int axis = 0; axis < 3; ++axis) {
            const float low = std::min({corner[0][axis], corner[1][axis], corner[2][axis]});
            const float high = std::max({corner[0][axis], corner[1][axis], corner[2][axis]});
            const int first = BinOf(low, boxMin[axis], extent[axis]);
            const int last = BinOf(high, boxMin[axis], extent[axis]);
            uint32_t mask = 0;
            // Every bin between the lowest and highest corner is set, not just the two ends: bins
            // 3 to 5 give 8 + 16 + 32 = 56.
            for (int bin = first; bin <= last; ++bin)
                mask |= 1u << (bin & 31);
            masks[size_t(f)][size_t(axis)] = mask;
        }
    }
    return masks;
}

// Starts each record with the normal of a face that uses it, adds the normals of touching faces at
// a shallow enough angle, and scales the sums back to unit length. The face normals must be up to
// date before the call.
void ModelData::CalculateVertexNormals() {
    VertexAttributes* attributes = mAttributes.GetData();
    for (int a = 0; a < mAttributes.GetCount(); ++a)
        attributes[a].normal = Vector3(0.0f, 0.0f, 0.0f);
    const int positionCount = mPositions.GetCount();
    const int attributeCount = mAttributes.GetCount();
    Face* faces = mFaces.GetData();
    // This is an assignment, so a record used by several faces starts with the last one's normal.
    // A corner with no smooth neighbour keeps its flat face normal.
    for (int f = 0; f < mFaces.GetCount(); ++f)
        if (CornerIndicesFit(faces[f], positionCount, attributeCount))
            for (int c = 0; c < 3; ++c)
                attributes[faces[f].attribute[c]].normal = faces[f].normal;

    const std::vector<FaceBinMask> masks = BuildFaceBinMasks();
    Stopwatch stopwatch;
    stopwatch.Start();
    const PositionFaces adjacency = BuildPositionFaces(*this);
    std::vector<int> scratch;
    for (int i = 0; i < mFaces.GetCount(); ++i) {
        if (!CornerIndicesFit(faces[i], positionCount, attributeCount))
            continue;
        ForEachLaterNeighbour(*this, adjacency, masks, i, scratch, [&](int j) {
            const Face& a = faces[i];
            const Face& b = faces[j];
            // Needs unit face normals. Faces at a right angle give about 1.57, above the limit of
            // about 1.047 (60 degrees), and keep a hard edge; at 30 degrees they give about 0.52
            // and are smoothed.
            const float angle = std::acos(a.normal.Dot(b.normal));
            // A dot product pushed past +-1 by rounding gives no angle: it counts as smooth.
            if (angle > kSmoothingLimit)
                return;
            for (int ca = 0; ca < 3; ++ca)
                for (int cb = 0; cb < 3; ++cb)
                    if (a.vertex[ca] == b.vertex[cb]) {
                        // Corners match by position index, so two records at the same position
                        // influence each other even though they stay separate. Only record normals
                        // change here, so the angles of later pairs are unaffected.
                        attributes[a.attribute[ca]].normal += b.normal;
                        attributes[b.attribute[cb]].normal += a.normal;
                    }
        });
    }
    stopwatch.Stop();
    stopwatch.Log("\t\tCalculateVertexNormals(): setting vertex normals");
    for (int a = 0; a < mAttributes.GetCount(); ++a)
        attributes[a].normal.Normalize();
}

void ModelData::RemoveDegenerateFaces() {
    Face* faces = mFaces.GetData();
    int kept = 0;
    for (int f = 0; f < mFaces.GetCount(); ++f) {
        const Face& face = faces[f];
        // A face counts as degenerate when it repeats a position index; different indices with
        // equal coordinates are kept.
        if (face.vertex[0] == face.vertex[1] || face.vertex[1] == face.vertex[2] ||
            face.vertex[0] == face.vertex[2])
            continue;
        // Kept faces move down over dropped ones in their old order. The target never lies ahead
        // of the face being read, so no unread face is overwritten: if face 1 of four goes, 2
        // moves to 1 and 3 to 2.
        if (kept != f)
            faces[kept] = face;
        ++kept;
    }
    mFaces.SetSize(kept);
}

void ModelData::Clean() {
    // The order matters: face normals are computed for the faces that remain, and the vertex
    // normals are built from those face normals.
    RemoveDegenerateFaces();
    CalculateFaceNormals();
    CalculateVertexNormals();
}

// Merges equal attribute records that touching faces of the same material use at a shared
// position. It first links duplicates to lower-numbered records, then packs the survivors and
// renumbers the faces.
void ModelData::Optimize() {
    Stopwatch stopwatch;
    stopwatch.Start();
    const std::vector<FaceBinMask> masks = BuildFaceBinMasks();
    const int attributeCount = mAttributes.GetCount();
    const int positionCount = mPositions.GetCount();
    std::vector<int> remap(static_cast<size_t>(attributeCount));
    // A record that points to itself is kept, which is the starting state of all of them.
    for (int k = 0; k < attributeCount; ++k)
        remap[size_t(k)] = k;

    Face* faces = mFaces.GetData();
    const int faceCount = mFaces.GetCount();
    // Looked up once per face, so the pair search only compares pointers. Faces without a material
    // get their solid-colour one here.
    std::vector<Material*> faceMaterials(size_t(faceCount), nullptr);
    for (int f = 0; f < faceCount; ++f)
        if (CornerIndicesFit(faces[f], positionCount, attributeCount))
            faceMaterials[size_t(f)] = faces[f].GetMaterial();

    const VertexAttributes* attributes = mAttributes.GetData();
    const PositionFaces adjacency = BuildPositionFaces(*this);
    std::vector<int> scratch;
    for (int i = 0; i < faceCount; ++i) {
        if (!CornerIndicesFit(faces[i], positionCount, attributeCount))
            continue;
        ForEachLaterNeighbour(*this, adjacency, masks, i, scratch, [&](int j) {
            if (faceMaterials[size_t(i)] != faceMaterials[size_t(j)])
                return;
            for (int ca = 0; ca < 3; ++ca)
                for (int cb = 0; cb < 3; ++cb) {
                    // Links run from the higher index to the lower one. They can therefore form
                    // chains but never a circle, and the search for the end of a chain below must
                    // stop.
                    const int ta = faces[i].attribute[ca];
                    const int tb = faces[j].attribute[cb];
                    if (faces[i].vertex[ca] == faces[j].vertex[cb] && ta != tb &&
                        attributes[ta].IsEqual(attributes[tb]))
                        remap[size_t(std::max(ta, tb))] = std::min(ta, tb);
                }
        });
    }
    for (int k = 0; k < attributeCount; ++k) {
        // Follows the chain to the record that survives: if 2 points to 1 and 1 to 0, both end at
        // 0.
        int root = remap[size_t(k)];
        while (remap[size_t(root)] != root)
            root = remap[size_t(root)];
        remap[size_t(k)] = root;
    }
    VertexAttributes* writable = mAttributes.GetData();
    int count = 0;
    // From here remap changes from old survivor to new index. A survivor has a lower number than
    // its duplicates, so its new index is known by the time they ask for it: 0, 0, 2, 2 becomes 0,
    // 0, 1, 1, with record 2 moved to place 1.
    for (int k = 0; k < attributeCount; ++k) {
        if (remap[size_t(k)] == k) {
            writable[count] = writable[k];
            remap[size_t(k)] = count++;
        } else {
            remap[size_t(k)] = remap[size_t(remap[size_t(k)])];
        }
    }
    mAttributes.SetSize(count);
    for (int f = 0; f < faceCount; ++f)
        for (int c = 0; c < 3; ++c) {
            const int a = faces[f].attribute[c];
            // The old count is the right limit, since the faces still hold old indices; an index
            // outside it has no entry in remap and is left alone.
            if (a >= 0 && a < attributeCount)
                faces[f].attribute[c] = remap[size_t(a)];
        }
    stopwatch.Stop();
    stopwatch.Log("\t\tModelData::Optimize()");
}
