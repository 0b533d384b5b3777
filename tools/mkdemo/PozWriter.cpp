/*
 * Streams a model out as POZ text in one forward pass: a title comment, the skeleton as nested
 * Node blocks, the materials, then one skin node with the mesh and its bone links. Joints,
 * positions and normals go through the same axis flip, so skeleton and skin stay aligned.
 * Materials are referred to by their place in the list and ranges are paired with bones by index,
 * so neither list may be reordered alone.
 */
#include "tools/mkdemo/PozWriter.h"

#include <cstdio>

namespace mkdemo {
namespace {

// The file's axes: the reader turns y round again.
Vector3 FileAxes(const Vector3& v) {
    return {v.x, -v.y, v.z};
}

// Finds children by comparing parent names over the whole bone list, so names must be unique and
// the parent links free of cycles, or the recursion would not end. A bone that cannot be reached
// from the root is left out.
void WriteNode(std::FILE* file, const PozModel& model, const PozBone& bone, int depth) {
    const std::string indent(std::size_t(depth) * 2, ' ');
    const Vector3 t = FileAxes(bone.joint);
    std::fprintf(file, "%sNode %s { 0 %g %g %g  0 0 0 0 1  0 0 0 0 0 0 0 0\n", indent.c_str(),
                 bone.name.c_str(), t.x, t.y, t.z);
    for (const PozBone& child : model.bones)
        if (child.parent == bone.name)
            WriteNode(file, model, child, depth + 1);
    std::fprintf(file, "%s}\n", indent.c_str());
}

void WriteMesh(std::FILE* file, const PozModel& body) {
    const ModelData& model = body.model;
    std::fprintf(file, "Node Skin { Matrix43 { 1 0 0 0 1 0 0 0 1 0 0 0 }\n Mesh {\n");
    std::fprintf(file, "  Vertices { %d\n", model.mPositions.GetCount());
    for (int p = 0; p < model.mPositions.GetCount(); ++p) {
        const Vector3 v = FileAxes(model.mPositions.GetData()[p]);
        std::fprintf(file, "   %.6g %.6g %.6g\n", v.x, v.y, v.z);
    }
    std::fprintf(file, "  }\n  VertexAttributes { %d\n", model.mAttributes.GetCount());
    for (int a = 0; a < model.mAttributes.GetCount(); ++a) {
        const VertexAttributes& record = model.mAttributes.GetData()[a];
        const Vector3 n = FileAxes(record.normal);
        std::fprintf(file, "   %.5f %.5f %.5f %g %g %.4f %.4f %.4f 1\n", n.x, n.y, n.z, record.u,
                     -record.v, record.color.GetRed() / 255.0f, record.color.GetGreen() / 255.0f,
                     record.color.GetBlue() / 255.0f);
    }
    std::fprintf(file, "  }\n");
    // Each material gets a group, even with a count of 0. The count precedes the faces, so they
    // are gathered first.
    for (int material = 0; material < int(body.materials.size()); ++material) {
        std::vector<const Face*> faces;
        for (int f = 0; f < model.mFaces.GetCount(); ++f)
            if (model.mFaces.GetData()[f].material == material)
                faces.push_back(&model.mFaces.GetData()[f]);
        std::fprintf(file, "  FaceGroup { %d %zu\n", material, faces.size());
        for (const Face* face : faces)
            std::fprintf(file, "   %d %d %d %d %d %d\n", face->vertex[0], face->attribute[0],
                         face->vertex[1], face->attribute[1], face->vertex[2], face->attribute[2]);
        std::fprintf(file, "  }\n");
    }
    std::fprintf(file, " }\n");
    // Ranges are half open: [10, 42) lists positions 10 to 41, with a line break before 10 and
    // before 26. A bone with an empty range gets no link block.
    for (std::size_t i = 0; i < body.bones.size() && i < body.ranges.size(); ++i) {
        const auto [first, last] = body.ranges[i];
        if (first == last)
            continue;
        std::fprintf(file, " LinkedXform { %s: VertexGroup {", body.bones[i].name.c_str());
        for (int p = first; p < last; ++p)
            std::fprintf(file, "%s%d", (p - first) % 16 == 0 ? "\n  " : " ", p);
        std::fprintf(file, " } }\n");
    }
    std::fprintf(file, "}\n");
}

} // namespace

bool WritePozFile(const std::string& path, const std::string& title, const PozModel& model) {
    // Checked before opening, so a model without bones leaves no file behind, and front() below
    // has a bone to return.
    if (model.bones.empty())
        return false;
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (!file)
        return false;
    std::fprintf(file, "// %s\n", title.c_str());
    WriteNode(file, model, model.bones.front(), 0);
    for (const PozMaterial& material : model.materials) {
        const Color c = material.color;
        const float r = c.GetRed() / 255.0f, g = c.GetGreen() / 255.0f, b = c.GetBlue() / 255.0f;
        std::fprintf(file,
                     "Material %s { %.4f %.4f %.4f  %.4f %.4f %.4f  0.1 0.1 0.1  0 0  0  0 }\n",
                     material.name.c_str(), r * 0.4f, g * 0.4f, b * 0.4f, r, g, b);
    }
    WriteMesh(file, model);
    // Closing flushes what is still buffered, so a failure at that point, such as a full disk, is
    // reported too.
    return std::fclose(file) == 0;
}

} // namespace mkdemo
