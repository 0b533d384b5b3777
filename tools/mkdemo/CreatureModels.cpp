// The demo creatures' skinned models: the crawler, the strider and the floater, each a skeleton
// of the bones their motions name and a body of smooth parts, one part a bone, written as POZ
// text at three levels of detail ("<name>.poz", "<name>1.poz", "<name>2.poz"), every file with
// its skeleton and colour-only materials. The files are written in the axes the game reads
// them with (y the other way).

#include "Generators.h"
#include "ModelPrimitives.h"
#include "PozWriter.h"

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

void BuildBody(const CreatureModel& creature, int level, PozModel& body) {
    MeshBuilder builder(body.model);
    for (const Part& part : creature.parts) {
        body.bones.push_back({part.bone, part.parent ? part.parent : "", part.joint});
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
    body.materials = {{"Body", creature.colors[0]}, {"Limbs", creature.colors[1]}};
}

bool WriteCreature(const CreatureModel& creature, int level) {
    const std::string suffix = level == 0 ? "" : std::to_string(level);
    const std::string path = std::string(creature.folder) + creature.name + suffix + ".poz";
    PozModel body;
    BuildBody(creature, level, body);
    return WritePozFile(
        path, std::string(creature.name) + ", level of detail " + std::to_string(level), body);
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
