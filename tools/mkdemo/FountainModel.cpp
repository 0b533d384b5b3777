// The demo fountain's skinned basin and the motions a fountain plays, in "Models/Fountain/" at
// three levels of detail ("basin.poz", "basin1.poz", "basin2.poz"). A stone ring holds the pool
// with a spout in its middle; six stone petals stand on the rim, leaning out. The eruption (10)
// swings the petals open from a closed bud with the ground shuddering and the spout's crown
// whirling; the collapse (8) folds them shut; the drain (6) makes them quiver. At rest the
// basin stands open: an active fountain's pose.

#include "tools/mkdemo/Generators.h"
#include "tools/mkdemo/MotionKinds.h"
#include "tools/mkdemo/MotionWriter.h"
#include "tools/mkdemo/PartMesh.h"
#include "tools/mkdemo/PozWriter.h"
#include "tools/mkdemo/SceneryModel.h"

#include "common/math/Quat.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <numbers>
#include <string>
#include <vector>

namespace mkdemo {
namespace {

constexpr float kPi = std::numbers::pi_v<float>;
constexpr float kTwoPi = 2.0f * kPi;
constexpr const char* kFolder = "Models/Fountain/";
constexpr const char* kGameFolder = "Models\\Fountain\\";
constexpr const char* kName = "basin";

constexpr int kPetals = 6;
constexpr float kRimRadius = 34.0f, kRimHeight = 8.0f;
constexpr float kPetalLean = 0.3f;  // radians outward at rest
constexpr float kPetalFold = -1.4f; // radians from rest to the closed bud
constexpr float kCrownHeight = 16.0f;

const Vector3 kUp(0, 0, 1);

float PetalAngle(int petal) {
    return kTwoPi * float(petal) / float(kPetals) + kPi / float(kPetals);
}

// The horizontal axis along the rim at the petal: turning about it tips the petal in or out.
Vector3 RimTangent(int petal) {
    const float a = PetalAngle(petal);
    return Vector3(-std::sin(a), std::cos(a), 0.0f);
}

std::string PetalBone(int petal) {
    return "petal" + std::to_string(petal);
}

std::vector<std::string> Bones() {
    std::vector<std::string> bones = {"Root", "crown"};
    for (int p = 0; p < kPetals; ++p)
        bones.push_back(PetalBone(p));
    return bones;
}

void BuildBasin(PartMesh& mesh, int detail) {
    const int sides = detail == 0 ? 24 : detail == 1 ? 12 : 4;
    MeshBuilder& ring = mesh.Part("Root");
    ring.SetColor(Color(185, 180, 170, 255));
    if (detail == 2)
        ring.AddBox(Vector3(0, 0, kRimHeight / 2), Vector3(80, 80, kRimHeight));
    else
        ring.AddCylinder(Vector3(0, 0, 0), 40.0f, kRimHeight, sides);
    ring.SetColor(Color(175, 170, 160, 255));
    ring.AddCylinder(Vector3(0, 0, kRimHeight), 3.5f, kCrownHeight - kRimHeight,
                     std::max(4, sides / 3));
    ring.SetMaterial(1);
    ring.SetColor(Color(80, 150, 235, 255));
    ring.AddCylinder(Vector3(0, 0, kRimHeight), 37.0f, 1.0f, sides);

    // Three glowing fins on the spout, so that its whirl shows.
    MeshBuilder& crown = mesh.Part("crown");
    crown.SetMaterial(2);
    crown.SetColor(Color(120, 255, 160, 255));
    for (int fin = 0; fin < 3; ++fin) {
        Matrix43 place;
        place.Rotate(kUp, kTwoPi * float(fin) / 3.0f);
        place.Translate(Vector3(0, 0, kCrownHeight));
        crown.SetTransform(place);
        crown.AddBox(Vector3(4.5f, 0, 2.5f), Vector3(7.0f, 1.5f, 5.0f));
    }
    crown.ResetTransform();

    for (int p = 0; p < kPetals; ++p) {
        MeshBuilder& petal = mesh.Part(PetalBone(p));
        petal.SetMaterial(0);
        petal.SetColor(Color(165 + 6 * p, 160 + 4 * p, 150, 255));
        // Built along x at angle 0, standing on the rim and leaning out, then turned into place.
        Matrix43 place;
        place.Rotate(Vector3(0, 1, 0), kPetalLean);
        place.Rotate(kUp, PetalAngle(p));
        const float a = PetalAngle(p);
        place.Translate(Vector3(kRimRadius * std::cos(a), kRimRadius * std::sin(a), kRimHeight));
        petal.SetTransform(place);
        petal.AddBox(Vector3(0, 0, 16), Vector3(3.0f, 20.0f, 32.0f));
        petal.ResetTransform();
    }
}

enum class Motion { Erupt, Collapse, Drain };
using MotionKind = MotionKindOf<Motion>;
const MotionKind kMotions[] = {
    {Motion::Erupt, 10, "erupt", 105},
    {Motion::Collapse, 8, "collapse", 70},
    {Motion::Drain, 6, "drain", 35},
};

// How far each petal is folded: 0 open, 1 shut.
float Folded(const MotionKind& kind, int petal, float u) {
    const float stagger = 0.06f * float(petal) / float(kPetals);
    switch (kind.motion) {
    case Motion::Erupt: {
        // Shut while the ground shakes, then thrown open past upright and settling back.
        const float open = Smooth((u - 0.25f - stagger) / 0.45f);
        const float bounce = 0.12f * std::sin(kPi * std::clamp((u - 0.7f) / 0.3f, 0.0f, 1.0f));
        return 1.0f - open - bounce;
    }
    case Motion::Collapse:
        return Smooth((u - stagger) / 0.8f);
    case Motion::Drain:
        return 0.18f * std::sin(3.0f * kPi * u) * (1.0f - u);
    }
    return 0.0f;
}

Quat BoneRotation(const MotionKind& kind, std::size_t bone, int frame) {
    const float u = float(frame) / float(kind.frames - 1);
    if (bone == 0)
        return Quat();
    if (bone == 1) { // whole turns, so that every motion ends where the next begins
        const float turns = kind.motion == Motion::Erupt      ? 3.0f
                            : kind.motion == Motion::Collapse ? -1.0f
                                                              : 0.0f;
        return Quat(kUp, turns * kTwoPi * Smooth(u));
    }
    const int petal = int(bone) - 2;
    return Quat(RimTangent(petal), kPetalFold * Folded(kind, petal, u));
}

// The ground's shudder under the basin; still at both ends.
Vector3 RootPosition(const MotionKind& kind, int frame) {
    const float u = float(frame) / float(kind.frames - 1);
    switch (kind.motion) {
    case Motion::Erupt:
        return Vector3(0, 0, 2.0f * std::sin(60.0f * u) * std::sin(kPi * u));
    case Motion::Collapse:
        return Vector3(0, 0, -1.5f * std::sin(45.0f * u) * std::sin(kPi * u));
    case Motion::Drain:
        return Vector3(0, 0, -1.0f * std::sin(kPi * u));
    }
    return Vector3(0, 0, 0);
}

bool WriteModel(int level) {
    PozModel model;
    const std::vector<std::string> bones = Bones();
    model.bones.push_back({"Root", "", Vector3(0, 0, 0)});
    model.bones.push_back({"crown", "Root", Vector3(0, 0, kCrownHeight)});
    for (int p = 0; p < kPetals; ++p) {
        const float a = PetalAngle(p);
        model.bones.push_back(
            {PetalBone(p), "Root",
             Vector3(kRimRadius * std::cos(a), kRimRadius * std::sin(a), kRimHeight)});
    }
    model.materials = {{"Stone", Color(185, 180, 170, 255)},
                       {"Water", Color(80, 150, 235, 255)},
                       {"Glow", Color(120, 255, 160, 255)}};
    PartMesh mesh(model, bones);
    BuildBasin(mesh, level);
    mesh.Finish();
    const std::string suffix = level == 0 ? "" : std::to_string(level);
    return WritePozFile(std::string(kFolder) + kName + suffix + ".poz",
                        std::string(kName) + ", level of detail " + std::to_string(level), model);
}

bool WriteMotion(const MotionKind& kind) {
    AuthoredMotion motion;
    motion.title = std::string(kName) + "_" + kind.suffix;
    motion.frames = kind.frames;
    motion.bones = Bones();
    motion.rotation = [&](std::size_t bone, int frame) { return BoneRotation(kind, bone, frame); };
    motion.rootPosition = [&](int frame) { return RootPosition(kind, frame); };
    return WriteMotionFile(std::string(kFolder) + motion.title + ".mot", motion);
}

bool GenerateFountainModel() {
    std::error_code error;
    std::filesystem::create_directories(kFolder, error);
    bool ok = true;
    for (int level = 0; level < 3; ++level)
        ok = WriteModel(level) && ok;
    for (const MotionKind& kind : kMotions)
        ok = WriteMotion(kind) && ok;
    if (!ok)
        std::fprintf(stderr, "mkdemo: cannot write the fountain's basin\n");
    return ok;
}

std::vector<MotionListLine> FountainMotionLines() {
    std::vector<MotionListLine> lines;
    for (const MotionKind& kind : kMotions)
        lines.push_back(
            {kName, kGameFolder, kind.id, std::string(kName) + "_" + kind.suffix, -1, -1});
    return lines;
}

const bool kRegistered = RegisterGenerator("basin_model", GenerateFountainModel);
const bool kListed = RegisterMotionListLines(FountainMotionLines);

} // namespace
} // namespace mkdemo
