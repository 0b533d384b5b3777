// The demo creatures' skinned models: the crawler, the strider and the floater, each a skeleton
// of the bones their motions name and a body of smooth parts, one part a bone, written as POZ
// text at three levels of detail ("<name>.poz", "<name>1.poz", "<name>2.poz"), every file with
// its skeleton and colour-only materials. The files are written in the axes the game reads
// them with (y the other way).

#include "Generators.h"
#include "ModelPrimitives.h"

#include "models/ModelData.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

using namespace mkdemo;

namespace {

struct Part {
    const char* bone;
    const char* parent;  // null for the root
    Vector3 joint;       // relative to the parent's joint; the root's is its rest position
    Vector3 centre;      // of the part's ellipsoid, relative to its own joint
    Vector3 radii;       // zero for a bone without a body part
    int rings, segments; // at full detail
    int material;
};

struct CreatureModel {
    const char* name;
    const char* folder;
    Color colors[2]; // body, limbs
    std::vector<Part> parts;
};

const std::vector<CreatureModel> kCreatureModels = {
    {"crawler",
     "Models/Crawler/",
     {Color(150, 110, 60, 255), Color(90, 70, 40, 255)},
     {{"Root", nullptr, {0, 0, 6}, {-9, 0, 1}, {4, 1.5f, 1.5f}, 6, 8, 1},
      {"Body", "Root", {0, 0, 0}, {0, 0, 0}, {9, 6, 4}, 8, 12, 0},
      {"LegFL", "Body", {5, 5, 0}, {0, 2, -3}, {1.2f, 1.2f, 3.5f}, 6, 8, 1},
      {"LegFR", "Body", {5, -5, 0}, {0, -2, -3}, {1.2f, 1.2f, 3.5f}, 6, 8, 1},
      {"LegBL", "Body", {-5, 5, 0}, {0, 2, -3}, {1.2f, 1.2f, 3.5f}, 6, 8, 1},
      {"LegBR", "Body", {-5, -5, 0}, {0, -2, -3}, {1.2f, 1.2f, 3.5f}, 6, 8, 1}}},
    {"strider",
     "Models/Strider/",
     {Color(70, 120, 160, 255), Color(40, 70, 100, 255)},
     {{"Root", nullptr, {0, 0, 30}, {0, 0, 0}, {0, 0, 0}, 0, 0, 0},
      {"Pelvis", "Root", {0, 0, 0}, {0, 0, 0}, {5, 6, 3}, 6, 10, 0},
      {"Torso", "Pelvis", {0, 0, 3}, {0, 0, 6}, {5, 6, 7}, 8, 12, 0},
      {"Head", "Torso", {0, 0, 13}, {1.5f, 0, 3}, {4, 3.5f, 3.5f}, 6, 10, 0},
      {"ThighL", "Pelvis", {0, 5, 0}, {0, 0, -7}, {2, 2, 7.5f}, 6, 8, 1},
      {"ShinL", "ThighL", {0, 0, -14}, {0, 0, -8}, {1.6f, 1.6f, 8}, 6, 8, 1},
      {"ThighR", "Pelvis", {0, -5, 0}, {0, 0, -7}, {2, 2, 7.5f}, 6, 8, 1},
      {"ShinR", "ThighR", {0, 0, -14}, {0, 0, -8}, {1.6f, 1.6f, 8}, 6, 8, 1}}},
    {"floater",
     "Models/Floater/",
     {Color(170, 80, 150, 255), Color(220, 170, 210, 255)},
     // It hovers low: the root's part is the mouth under the front of the body, round the
     // point (8, 0, 2.85) its shots leave from.
     {{"Root", nullptr, {0, 0, 8}, {7, 0, -3}, {3.5f, 3, 2.5f}, 6, 8, 1},
      {"Body", "Root", {0, 0, 3}, {0, 0, 0}, {9, 9, 6}, 10, 16, 0},
      {"FinL", "Body", {0, 8, 0}, {0, 5, 0}, {4, 6, 1}, 6, 10, 1},
      {"FinR", "Body", {0, -8, 0}, {0, -5, 0}, {4, 6, 1}, 6, 10, 1}}},
};

// The file's axes: the reader turns y round again.
Vector3 FileAxes(const Vector3& v) {
    return {v.x, -v.y, v.z};
}

const Part* FindPart(const CreatureModel& creature, const char* bone) {
    for (const Part& part : creature.parts)
        if (bone && std::string(part.bone) == bone)
            return &part;
    return nullptr;
}

Vector3 WorldJoint(const CreatureModel& creature, const Part& part) {
    const Part* parent = FindPart(creature, part.parent);
    return parent ? WorldJoint(creature, *parent) + part.joint : part.joint;
}

void WriteNode(std::FILE* file, const CreatureModel& creature, const Part& part, int depth) {
    const std::string indent(std::size_t(depth) * 2, ' ');
    const Vector3 t = FileAxes(part.joint);
    std::fprintf(file, "%sNode %s { 0 %g %g %g  0 0 0 0 1  0 0 0 0 0 0 0 0\n", indent.c_str(),
                 part.bone, t.x, t.y, t.z);
    for (const Part& child : creature.parts)
        if (child.parent && std::string(child.parent) == part.bone)
            WriteNode(file, creature, child, depth + 1);
    std::fprintf(file, "%s}\n", indent.c_str());
}

struct Body {
    ModelData model;
    std::vector<std::pair<int, int>> ranges; // each part's positions [first, last)
};

void BuildBody(const CreatureModel& creature, int level, Body& body) {
    MeshBuilder builder(body.model);
    for (const Part& part : creature.parts) {
        const int first = body.model.mPositions.GetCount();
        if (part.radii.x > 0.0f) {
            // Fewer rings and segments at each lower level, never below a closed shape.
            const int rings = std::max(3, part.rings >> level);
            const int segments = std::max(4, part.segments >> level);
            builder.SetMaterial(part.material);
            builder.SetColor(creature.colors[part.material]);
            builder.AddSphere(WorldJoint(creature, part) + part.centre, part.radii, rings,
                              segments);
        }
        body.ranges.emplace_back(first, body.model.mPositions.GetCount());
    }
    builder.Finish();
}

void WriteMesh(std::FILE* file, const CreatureModel& creature, const Body& body) {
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
    for (int material = 0; material < 2; ++material) {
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
    for (std::size_t i = 0; i < creature.parts.size(); ++i) {
        const auto [first, last] = body.ranges[i];
        if (first == last)
            continue;
        // The bone's name carries one extra character.
        std::fprintf(file, " LinkedXform { %s: VertexGroup {", creature.parts[i].bone);
        for (int p = first; p < last; ++p)
            std::fprintf(file, "%s%d", (p - first) % 16 == 0 ? "\n  " : " ", p);
        std::fprintf(file, " } }\n");
    }
    std::fprintf(file, "}\n");
}

bool WriteCreature(const CreatureModel& creature, int level) {
    const std::string suffix = level == 0 ? "" : std::to_string(level);
    const std::string path = std::string(creature.folder) + creature.name + suffix + ".poz";
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (!file)
        return false;
    Body body;
    BuildBody(creature, level, body);
    std::fprintf(file, "// %s, level of detail %d\n", creature.name, level);
    WriteNode(file, creature, creature.parts.front(), 0);
    const char* names[2] = {"Body", "Limbs"};
    for (int m = 0; m < 2; ++m) {
        const Color c = creature.colors[m];
        const float r = c.GetRed() / 255.0f, g = c.GetGreen() / 255.0f, b = c.GetBlue() / 255.0f;
        std::fprintf(file,
                     "Material %s { %.4f %.4f %.4f  %.4f %.4f %.4f  0.1 0.1 0.1  0 0  0  0 }\n",
                     names[m], r * 0.4f, g * 0.4f, b * 0.4f, r, g, b);
    }
    WriteMesh(file, creature, body);
    return std::fclose(file) == 0;
}

bool GenerateCreatureModels() {
    bool ok = true;
    for (const CreatureModel& creature : kCreatureModels) {
        std::error_code error;
        std::filesystem::create_directories(creature.folder, error);
        for (int level = 0; level < 3; ++level) {
            if (!WriteCreature(creature, level)) {
                std::fprintf(stderr, "mkdemo: cannot write the %s model\n", creature.name);
                ok = false;
            }
        }
    }
    return ok;
}

const bool kRegistered = RegisterGenerator("creature_models", GenerateCreatureModels);

} // namespace
