/*
 * Serialises a model as one forward binary stream: a header with the materials, then the geometry
 * as positions, attribute records, faces and groups, each list led by its count. The small helpers
 * write the pieces that recur, and WriteSob fixes their sequence. The numbers carry no names of
 * their own, so the order and type of each Put call is the format itself.
 */
#include "tools/mkdemo/SobWriter.h"

#include "models/BinaryStream.h"
#include "models/ModelData.h"

#include <fstream>

namespace mkdemo {
namespace {

void PutText(std::ostream& out, const char* text) {
    String::WriteBinary(out, String(text));
}

// The number comes before the label here. The model tag in WriteSob has its label first and so is
// written out by hand.
void PutTag(std::ostream& out, int32_t value, int32_t type, const char* label) {
    binary::Put(out, value);
    binary::Put(out, type);
    PutText(out, label);
}

// Three 32-bit integers per colour; alpha is dropped. Materials and vertex colours share this
// form.
void PutRgb(std::ostream& out, Color color) {
    binary::Put(out, int32_t(color.GetRed()));
    binary::Put(out, int32_t(color.GetGreen()));
    binary::Put(out, int32_t(color.GetBlue()));
}

void PutMaterial(std::ostream& out, const SobMaterialRecord& material) {
    PutTag(out, 1, 2, "Material");
    PutText(out, "none");
    binary::Put(out, material.alpha);
    binary::Put(out, material.illumination);
    binary::Put(out, int32_t(0));
    PutRgb(out, material.ambient);
    PutRgb(out, material.diffuse);
    PutRgb(out, Color(40, 40, 40, 255));
    binary::Put(out, material.power);
    // Written as one explicit byte, 0 or 1, so the file does not depend on how a bool is stored.
    binary::Put(out, uint8_t(material.twoSided ? 1 : 0));
}

} // namespace

bool WriteSob(const std::string& path, const std::string& modelName, const ModelData& model,
              const std::vector<SobMaterialRecord>& materials) {
    // Binary mode keeps the platform from translating newline bytes inside the numbers. The folder
    // must already exist, since opening a stream does not create it.
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    if (!out)
        return false;
    PutText(out, "BeginModel");
    PutTag(out, 1, 8, "Header");
    binary::Put(out, int32_t(materials.size()));
    // The order matters: a face's material index counts through these records.
    for (const SobMaterialRecord& material : materials)
        PutMaterial(out, material);
    PutTag(out, 1, 7, "Geometry");
    binary::Put(out, int32_t(0));
    // The model tag: labelled "Version", version 1, then the real label and two spare words.
    binary::Put(out, int32_t(0));
    binary::Put(out, int32_t(0));
    PutText(out, "Version");
    binary::Put(out, int32_t(1));
    PutText(out, modelName.c_str());
    binary::Put(out, int32_t(0));
    binary::Put(out, int32_t(0));

    binary::Put(out, int32_t(model.mPositions.GetCount()));
    for (int p = 0; p < model.mPositions.GetCount(); ++p) {
        const Vector3& position = model.mPositions.GetData()[p];
        binary::Put(out, position.x);
        binary::Put(out, position.y);
        binary::Put(out, position.z);
    }
    binary::Put(out, int32_t(model.mAttributes.GetCount()));
    for (int a = 0; a < model.mAttributes.GetCount(); ++a) {
        const VertexAttributes& record = model.mAttributes.GetData()[a];
        binary::Put(out, record.normal.x);
        binary::Put(out, record.normal.y);
        binary::Put(out, record.normal.z);
        binary::Put(out, record.u);
        binary::Put(out, record.v);
        binary::Put(out, 0.0f);
        PutRgb(out, record.color);
    }
    binary::Put(out, int32_t(model.mFaces.GetCount()));
    for (int f = 0; f < model.mFaces.GetCount(); ++f) {
        const Face& face = model.mFaces.GetData()[f];
        // The three position indices come first, then the three attribute indices: positions 0 1 2
        // with attributes 5 6 7 are written as 0 1 2 5 6 7. They are passed without a cast, so
        // changing the field types in Face would change the file.
        for (int c = 0; c < 3; ++c)
            binary::Put(out, face.vertex[c]);
        for (int c = 0; c < 3; ++c)
            binary::Put(out, face.attribute[c]);
        binary::Put(out, face.normal.x);
        binary::Put(out, face.normal.y);
        binary::Put(out, face.normal.z);
        binary::Put(out, face.group);
        binary::Put(out, face.material);
    }
    binary::Put(out, int32_t(model.mGroups.GetCount()));
    // Membership is written twice, as each face's group field above and as each group's own face
    // list here. Both are copied as they stand, so the caller must keep them in agreement.
    for (int g = 0; g < model.mGroups.GetCount(); ++g) {
        const Group& group = model.mGroups.GetData()[g];
        binary::Put(out, int32_t(0));
        String::WriteBinary(out, group.name);
        binary::Put(out, int32_t(group.faces.GetCount()));
        for (int i = 0; i < group.faces.GetCount(); ++i)
            binary::Put(out, int32_t(group.faces.GetData()[i]));
        binary::Put(out, group.value);
        PutText(out, "");
        binary::Put(out, int32_t(0));
    }
    // A stream's failure state persists, so this one test also covers earlier writes that failed.
    return bool(out);
}

} // namespace mkdemo
