// The cache form of a ModelData ("CMF" files, and the model part of the skeleton caches).

#include "common/math/Vector3.h"
#include "common/renderer/Material.h"
#include "common/renderer/Renderer.h"
#include "models/BinaryStream.h"
#include "models/ModelData.h"

namespace {

// The smallest material record has an empty name: 4 bytes of name length, 4 each for diffuse,
// ambient, illumination and alpha, and 1 for two-sided, 21 in all. These sizes go to GetCount with
// each count, ahead of sizing the array, so they must change together with the record layouts.
constexpr int64_t kMaterialRecordMin = 4 + 4 + 4 + 4 + 4 + 1;
// Room for eight 32-bit indices: the group, three vertices, three attributes and the material. The
// normal and planeD do not fit in it, which is why Read calculates the normals again.
constexpr int64_t kFaceRecord = 32;
constexpr int64_t kPositionRecord = 12;
constexpr int64_t kAttributeRecord = 36;
// In order: face count, initialised flag, name length, centre, bounds and value, 49 bytes for a
// group with no faces and no name.
constexpr int64_t kGroupRecordMin = 4 + 1 + 4 + 12 + 24 + 4;
// Group face lists hold 16-bit face numbers.
constexpr int32_t kMaxGroupFaces = 65535;

// A colour channel (0..1) as the file stores it: times 255, truncated, low 8 bits.
uint8_t ChannelByte(float channel) {
    // A channel of 0.5 gives 127.5 and is stored as 127. Values above 1 wrap instead of
    // saturating: 1.01 gives 257, stored as 1.
    return uint8_t(int32_t(channel * 255.0f) & 0xFF);
}

void PutColorBytes(std::ostream& stream, const platform::ColorValue& color) {
    binary::Put(stream, ChannelByte(color.r));
    binary::Put(stream, ChannelByte(color.g));
    binary::Put(stream, ChannelByte(color.b));
    binary::Put(stream, ChannelByte(color.a));
}

bool GetColorBytes(std::istream& stream, uint8_t (&rgba)[4]) {
    for (uint8_t& byte : rgba)
        if (!binary::Get(stream, byte))
            return false;
    return true;
}

void WriteMaterial(std::ostream& stream, const Material* material) {
    // A null entry is written as a default material. Skipping it would break the stored count and
    // shift the material indices that faces hold.
    static const Material kNone;
    const Material& m = material ? *material : kNone;
    String::WriteBinary(stream, m.mName);
    PutColorBytes(stream, m.mDesc.diffuse);
    PutColorBytes(stream, m.mDesc.ambient);
    binary::Put(stream, m.mIlluminate);
    binary::Put(stream, int32_t(m.mAlpha));
    binary::Put(stream, uint8_t(m.mTwoSided));
}

Material* ReadMaterial(std::istream& stream) {
    String name;
    uint8_t diffuse[4], ambient[4];
    float illumination = 0.0f;
    int32_t alpha = 255;
    uint8_t twoSided = 0;
    if (!binary::GetString(stream, name) || !GetColorBytes(stream, diffuse) ||
        !GetColorBytes(stream, ambient) || !binary::Get(stream, illumination) ||
        !binary::Get(stream, alpha) || !binary::Get(stream, twoSided))
        return nullptr;
    // The renderer is asked only after the whole record has been read, so a truncated record
    // changes no material. The pointer comes from the renderer, and the model just refers to it.
    Material* material = gRenderer.GetMaterial(name, true);
    if (!material)
        return nullptr;
    material->SetDiffuse(diffuse[0], diffuse[1], diffuse[2], diffuse[3]);
    material->SetAmbient(ambient[0], ambient[1], ambient[2], ambient[3]);
    material->mIlluminate = illumination;
    // Alpha is stored as a full 32-bit integer, so a damaged file can hold any value; 300 becomes
    // 255 and -5 becomes 0.
    material->mAlpha = alpha < 0 ? 0 : alpha > 255 ? 255 : alpha;
    material->mTwoSided = twoSided;
    material->Update();
    return material;
}

bool ReadGroup(std::istream& stream, Group& group) {
    int32_t count = 0;
    // Each face number takes 2 bytes. The numbers themselves are not checked here but by
    // IndicesAreValid, once the whole model is in.
    if (!binary::GetCount(stream, count, 2) || count > kMaxGroupFaces)
        return false;
    group.faces.SetSize(count);
    for (int i = 0; i < count; ++i) {
        uint16_t face = 0;
        if (!binary::Get(stream, face))
            return false;
        group.faces.GetData()[i] = face;
    }
    float centre[3];
    if (!binary::Get(stream, group.initialised) || !binary::GetString(stream, group.name))
        return false;
    for (float& value : centre)
        if (!binary::Get(stream, value))
            return false;
    group.centre.Set(centre[0], centre[1], centre[2]);
    return bool(Boundbox::ReadBinary(stream, group.bounds)) && binary::Get(stream, group.value);
}

} // namespace

// The order is version, file name, bounds, then materials, faces, positions, attributes and
// groups, each array behind its count. Read takes them in the same order, so a layout change needs
// both methods and a new kCacheVersion.
bool ModelData::Write(std::ostream& stream) const {
    binary::Put(stream, kCacheVersion);
    String::WriteBinary(stream, mFileName);
    Boundbox::WriteBinary(stream, mBounds);
    binary::Put(stream, int32_t(mMaterials.GetCount()));
    for (int m = 0; m < mMaterials.GetCount(); ++m)
        WriteMaterial(stream, mMaterials.GetData()[m]);
    binary::Put(stream, int32_t(mFaces.GetCount()));
    for (int f = 0; f < mFaces.GetCount(); ++f)
        mFaces.GetData()[f].Write(stream);
    binary::Put(stream, int32_t(mPositions.GetCount()));
    for (int p = 0; p < mPositions.GetCount(); ++p)
        Vector3::WriteBinary(stream, mPositions.GetData()[p]);
    binary::Put(stream, int32_t(mAttributes.GetCount()));
    for (int a = 0; a < mAttributes.GetCount(); ++a)
        mAttributes.GetData()[a].Write(stream);
    binary::Put(stream, int32_t(mGroups.GetCount()));
    for (int g = 0; g < mGroups.GetCount(); ++g)
        mGroups.GetData()[g].Write(stream);
    return true;
}

// On failure the model is left partly filled, so the caller must discard it, as LoadWithCache does
// before turning to the source.
bool ModelData::Read(std::istream& stream) {
    float version = 0.0f;
    // Exact comparison works on this float because the same constant was written in binary form,
    // with no rounding in between.
    if (!binary::Get(stream, version) || version != kCacheVersion)
        return false;
    if (!binary::GetString(stream, mFileName) || !Boundbox::ReadBinary(stream, mBounds))
        return false;

    int32_t count = 0;
    if (!binary::GetCount(stream, count, kMaterialRecordMin))
        return false;
    mMaterials.SetSize(count);
    for (int m = 0; m < count; ++m) {
        Material* material = ReadMaterial(stream);
        if (!material)
            return false;
        mMaterials.GetData()[m] = material;
    }

    if (!binary::GetCount(stream, count, kFaceRecord))
        return false;
    mFaces.SetSize(count);
    // Face reads are not checked one by one. A stream that has failed stays failed, so the test
    // after the last group catches a short file.
    for (int f = 0; f < count; ++f)
        mFaces.GetData()[f].Read(stream);

    if (!binary::GetCount(stream, count, kPositionRecord))
        return false;
    mPositions.SetSize(count);
    for (int p = 0; p < count; ++p)
        Vector3::ReadBinary(stream, mPositions.GetData()[p]);

    if (!binary::GetCount(stream, count, kAttributeRecord))
        return false;
    mAttributes.SetSize(count);
    for (int a = 0; a < count; ++a)
        mAttributes.GetData()[a].Read(stream);

    if (!binary::GetCount(stream, count, kGroupRecordMin))
        return false;
    mGroups.SetSize(count);
    for (int g = 0; g < count; ++g)
        if (!ReadGroup(stream, mGroups.GetData()[g]))
            return false;

    // Indices are checked before anything follows them, since calculating a normal looks up
    // positions by the vertex numbers just read.
    if (!stream || !IndicesAreValid())
        return false;
    // Owner pointers are not part of the file. They must be set before the normals are calculated,
    // because a face reaches its positions through its owner.
    PointOwnersHere();
    CalculateFaceNormals();
    return true;
}
