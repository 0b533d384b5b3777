/*
 * Reads a model from a binary stream strictly front to back: opening text, header tag, material
 * table, geometry tag, model tag, then positions, attributes, faces and groups. Read drives the
 * sequence, and a step stops it by returning false, null or 0. Materials come first because faces
 * name them by their place in mMaterials; faces come before groups because the groups' face
 * numbers are checked against the face count. A failed read can leave the model partly filled, so
 * false means the model must not be used.
 */
#include "models/ReadSob.h"

#include "common/renderer/Material.h"
#include "common/renderer/MaterialManager.h"
#include "common/renderer/Renderer.h"
#include "models/BinaryStream.h"
#include "models/ColorMaterial.h"
#include "models/ModelData.h"

namespace {

constexpr int64_t kPositionRecord = 12;
constexpr int64_t kAttributeRecord = 36;
constexpr int64_t kFaceRecord = 44;
// The smallest group is a version 1 record with both strings empty: a number, the name's length,
// the face count, the value, the second string's length and a last number, 6 * 4 = 24 bytes.
constexpr int64_t kGroupRecordMin = 4 + 4 + 4 + 4 + 4 + 4;
// An empty texture name still takes its 4-byte length; three 4-byte fields, nine colour integers,
// the power and one byte follow, 57 bytes in all. The tag before each material is not in the sum,
// so this is a lower bound.
constexpr int64_t kMaterialRecordMin = 4 + 4 + 4 + 4 + 36 + 4 + 1;
constexpr int32_t kMaxGroupFaces = 65535;

// Compares in lower case only, so ReadMaterial lowers the name first; "None" would otherwise pass
// as a texture.
bool IsTextureName(const String& name) {
    return !(name.Length() == 0 || name == "none" || name == "null");
}

bool GetTriple(std::istream& stream, int32_t (&rgb)[3]) {
    return binary::Get(stream, rgb[0]) && binary::Get(stream, rgb[1]) &&
           binary::Get(stream, rgb[2]);
}

} // namespace

bool ReadSOB::ReadBeginModel(std::istream& stream) {
    String text;
    return binary::GetString(stream, text) && text == "BeginModel";
}

bool ReadSOB::ReadTag(std::istream& stream, SobTag& tag) {
    tag.version = 0;
    if (!binary::Get(stream, tag.value) || !binary::Get(stream, tag.type) ||
        !binary::GetString(stream, tag.label))
        return false;
    // A versioned tag has "Version" where the label would be, then the number, then the real
    // label: the label part "Version", 2, "tank" gives version 2 and label "tank".
    if (tag.label == "Version")
        return binary::Get(stream, tag.version) && binary::GetString(stream, tag.label);
    return true;
}

int32_t ReadSOB::ReadHeaderTag(std::istream& stream) {
    SobTag tag;
    // A failed read, another tag type and a stored value of 0 all come back as 0, which Read takes
    // as a refusal.
    return ReadTag(stream, tag) && tag.type == kHeaderTag ? tag.value : 0;
}

int32_t ReadSOB::ReadGeometryTag(std::istream& stream) {
    SobTag tag;
    return ReadTag(stream, tag) && tag.type == kGeometryTag ? tag.value : 0;
}

bool ReadSOB::ReadMaterials(std::istream& stream) {
    int32_t count = 0;
    if (!binary::GetCount(stream, count, kMaterialRecordMin))
        return false;
    for (int m = 0; m < count; ++m) {
        SobTag tag;
        if (!ReadTag(stream, tag) || tag.type != kMaterialTag)
            return false;
        Material* material = ReadMaterial(stream);
        if (!material)
            return false;
        // File order matters, since a face's material number is an index into this table. Nothing
        // here empties the table first, so a second file needs a reader of its own.
        mMaterials.Append(material);
    }
    return true;
}

Material* ReadSOB::ReadMaterial(std::istream& stream) {
    String texture;
    if (!binary::GetString(stream, texture))
        return nullptr;
    texture.ToLower();
    float alpha = 0.0f, illumination = 0.0f, power = 0.0f;
    int32_t unused = 0;
    int32_t ambient[3], diffuse[3], specular[3];
    uint8_t twoSided = 0;
    if (!binary::Get(stream, alpha) || !binary::Get(stream, illumination) ||
        !binary::Get(stream, unused) || !GetTriple(stream, ambient) ||
        !GetTriple(stream, diffuse) || !GetTriple(stream, specular) ||
        !binary::Get(stream, power) || !binary::Get(stream, twoSided))
        return nullptr;
    // Only the low 8 bits of each channel count.
    for (int c = 0; c < 3; ++c) {
        ambient[c] &= 0xFF;
        diffuse[c] &= 0xFF;
        specular[c] &= 0xFF;
    }
    const float scaled = alpha * 255.0f;
    // Clamped before the conversion, as turning an out-of-range float into an int is undefined.
    // 0.5 gives 127.5 and so 127, 2.0 gives 255; negative values and NaN fail both tests and give
    // 0.
    const int a = scaled >= 255.0f ? 255 : scaled > 0.0f ? int(scaled) : 0;

    Material* material = nullptr;
    if (IsTextureName(texture)) {
        material = gRenderer.GetMaterial(texture, true);
        if (!material)
            return nullptr;
        material->mName = texture;
        if (gRenderer.mMaterialManager)
            material->mMaterialNumber = ++gRenderer.mMaterialManager->mMaterialCounter;
        if (illumination > 0.0f)
            material->mIlluminate = illumination;
    } else {
        material = CopyOfColorMaterial(diffuse[0], diffuse[1], diffuse[2]);
        if (!material)
            return nullptr;
    }
    material->SetAmbient(ambient[0], ambient[1], ambient[2], a);
    material->SetDiffuse(diffuse[0], diffuse[1], diffuse[2], a);
    material->SetSpecular(specular[0], specular[1], specular[2], a);
    material->mAlpha = a;
    material->SetPower(power);
    material->mTwoSided = twoSided;
    material->Update();
    return material;
}

bool ReadSOB::ReadPositions(std::istream& stream, ModelData* model) {
    int32_t count = 0;
    if (!binary::GetCount(stream, count, kPositionRecord))
        return false;
    model->mPositions.SetSize(count);
    Vector3* positions = model->mPositions.GetData();
    for (int p = 0; p < count; ++p)
        if (!binary::Get(stream, positions[p].x) || !binary::Get(stream, positions[p].y) ||
            !binary::Get(stream, positions[p].z))
            return false;
    return true;
}

bool ReadSOB::ReadAttributes(std::istream& stream, ModelData* model) {
    int32_t count = 0;
    if (!binary::GetCount(stream, count, kAttributeRecord))
        return false;
    model->mAttributes.SetSize(count);
    VertexAttributes* attributes = model->mAttributes.GetData();
    for (int a = 0; a < count; ++a) {
        VertexAttributes& record = attributes[a];
        float third = 0.0f;
        int32_t rgb[3];
        if (!binary::Get(stream, record.normal.x) || !binary::Get(stream, record.normal.y) ||
            !binary::Get(stream, record.normal.z) || !binary::Get(stream, record.u) ||
            !binary::Get(stream, record.v) || !binary::Get(stream, third) ||
            !GetTriple(stream, rgb))
            return false;
        record.color = Color(rgb[0], rgb[1], rgb[2], 255);
    }
    return true;
}

// Vertex and attribute numbers are stored as read; ReadModel calls IndicesAreValid once all the
// arrays are there.
bool ReadSOB::ReadFaces(std::istream& stream, ModelData* model) {
    int32_t count = 0;
    if (!binary::GetCount(stream, count, kFaceRecord))
        return false;
    model->mFaces.SetSize(count);
    for (int f = 0; f < count; ++f) {
        Face& face = model->mFaces.GetData()[f];
        int32_t materialNumber = -1;
        for (int c = 0; c < 3; ++c)
            if (!binary::Get(stream, face.vertex[c]))
                return false;
        for (int c = 0; c < 3; ++c)
            if (!binary::Get(stream, face.attribute[c]))
                return false;
        if (!binary::Get(stream, face.normal.x) || !binary::Get(stream, face.normal.y) ||
            !binary::Get(stream, face.normal.z) || !binary::Get(stream, face.group) ||
            !binary::Get(stream, materialNumber))
            return false;
        face.owner = model;
        face.material = -1;
        // Turns a place in the file's table into an index in the model's own list. A number
        // outside the table, such as -1, does not refuse the file: the face keeps material -1.
        if (materialNumber >= 0 && materialNumber < mMaterials.GetCount())
            face.material = model->FindOrAddMaterial(mMaterials.GetData()[materialNumber]);
    }
    return true;
}

bool ReadSOB::ReadGroups(std::istream& stream, ModelData* model, int32_t version) {
    int32_t count = 0;
    if (!binary::GetCount(stream, count, kGroupRecordMin))
        return false;
    model->mGroups.SetSize(count);
    for (int g = 0; g < count; ++g) {
        Group& group = model->mGroups.GetData()[g];
        int32_t unused = 0, listCount = 0;
        if (!binary::Get(stream, unused) || !binary::GetString(stream, group.name))
            return false;
        // Every version but 1, the unversioned 0 included, has one more list of 4-byte entries
        // here. It is stepped over so that the next count read is the face list's.
        if (version != 1) {
            if (!binary::GetCount(stream, listCount, 4))
                return false;
            stream.seekg(int64_t(listCount) * 4, std::ios::cur);
        }
        if (!binary::GetCount(stream, listCount, 4) || listCount > kMaxGroupFaces)
            return false;
        group.faces.SetSize(listCount);
        for (int i = 0; i < listCount; ++i) {
            int32_t face = 0;
            // The list holds 16-bit numbers, so a face past 65535 is refused rather than cut:
            // 65536 would become 0 and name another face. ReadFaces must have run, or every number
            // would fail the count test.
            if (!binary::Get(stream, face) || face < 0 || face >= model->mFaces.GetCount() ||
                face > 0xFFFF)
                return false;
            group.faces.GetData()[i] = uint16_t(face);
        }
        String trailing;
        if (!binary::Get(stream, group.value) || !binary::GetString(stream, trailing) ||
            !binary::Get(stream, unused))
            return false;
        group.initialised = 1;
        group.owner = model;
    }
    return true;
}

bool ReadSOB::ReadModel(std::istream& stream, ModelData* model, int32_t version) {
    return ReadPositions(stream, model) && ReadAttributes(stream, model) &&
           ReadFaces(stream, model) && ReadGroups(stream, model, version) &&
           model->IndicesAreValid();
}

bool ReadSOB::Read(std::istream& stream, ModelData* model) {
    if (!ReadBeginModel(stream) || ReadHeaderTag(stream) == 0 || !ReadMaterials(stream) ||
        ReadGeometryTag(stream) == 0)
        return false;
    int32_t unused = 0;
    SobTag modelTag;
    if (!binary::Get(stream, unused) || !ReadTag(stream, modelTag))
        return false;
    model->mFileName = modelTag.label;
    // Only a positive version brings two more numbers. Version 0 therefore lacks them but has the
    // groups' extra list, version 1 has them without the list, and version 2 has both.
    if (modelTag.version > 0 && !(binary::Get(stream, unused) && binary::Get(stream, unused)))
        return false;
    return ReadModel(stream, model, modelTag.version);
}
