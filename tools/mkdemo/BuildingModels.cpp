// The demo buildings' skinned models and motions: the hive, the anima plant, the storage
// building, the two creature halls (green and red roofs), the gun tower and the mine, in
// "Models/Buildings/" at three levels of detail ("<name>.poz", "<name>1.poz", "<name>2.poz").
// Each is a few rigid parts on a small skeleton: the parts the game moves by name (the tower's
// "turret", the plant's "bulb", the storage's "belly") are bones of their own. Their x axis is
// the front: the tower's barrel points along it. The motions: construction (10) raises the
// base out of the ground and swings each part upright; production (11) works the parts; the
// idle (4) keeps the model posed; the tower's shot (2) kicks the barrel at its trigger frame
// and the mine's trigger (2) spins its light before it blows.

#include "tools/mkdemo/Generators.h"
#include "tools/mkdemo/ModelPrimitives.h"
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

namespace mkdemo {
namespace {

constexpr float kPi = std::numbers::pi_v<float>;
constexpr float kTwoPi = 2.0f * kPi;
constexpr const char* kFolder = "Models/Buildings/";
constexpr const char* kGameFolder = "Models\\Buildings\\";

// A part of a building: a bone at its joint (absolute, in model space) and how the motions
// move it about that joint.
struct BuildingPart {
    const char* bone;
    const char* parent; // null for the root
    Vector3 joint;
    Vector3 foldAxis; // construction swings the part upright about this axis
    float fold;       // radians it lies folded at the start of construction
    Vector3 workAxis; // production and idle turn the part about this axis
    float work, idle; // radians of the swing (or of whole turns when spinning)
    bool spins;       // turns round its axis instead of swinging to and fro
};

struct BuildingModel {
    const char* name;
    std::vector<BuildingPart> parts;
    std::vector<PozMaterial> materials;
    float sink; // how deep construction starts the base below the ground
    void (*build)(PartMesh& mesh, int detail);
    // The shot or trigger motion (2): frames and its trigger frame, none when frames is 0.
    int actionFrames;
    int actionTrigger;
};

const Vector3 kUp(0, 0, 1), kSide(0, 1, 0), kFront(1, 0, 0);

void BuildHive(PartMesh& mesh, int detail) {
    MeshBuilder& base = mesh.Part("Root");
    base.SetColor(Color(150, 105, 70, 255));
    const int rings = detail == 0 ? 12 : detail == 1 ? 6 : 4;
    base.AddSphere(Vector3(0, 0, 10), Vector3(80, 80, 60), rings, rings * 2);
    MeshBuilder& crown = mesh.Part("crown");
    crown.SetColor(Color(120, 85, 55, 255));
    crown.AddFrustum(Vector3(0, 0, 55), 28.0f, 12.0f, 35.0f, Sides(detail));
    crown.SetMaterial(1);
    crown.SetColor(Color(255, 210, 90, 255));
    crown.AddSphere(Vector3(0, 0, 92), Vector3(12, 12, 10), std::max(3, rings / 2), rings);
    // The mouth the creatures leave by, at the front.
    MeshBuilder& mouth = mesh.Part("mouth");
    mouth.SetMaterial(1);
    mouth.AddBox(Vector3(72, 0, 14), Vector3(12, 36, 28));
}

void BuildPlant(PartMesh& mesh, int detail) {
    MeshBuilder& tank = mesh.Part("Root");
    tank.SetColor(Color(95, 105, 115, 255));
    tank.AddFrustum(Vector3(0, 0, 0), 32.0f, 26.0f, 40.0f, Sides(detail));
    for (const char* side : {"pipeL", "pipeR"}) {
        MeshBuilder& pipe = mesh.Part(side);
        pipe.SetColor(Color(80, 90, 100, 255));
        pipe.AddCylinder(Vector3(0, side[4] == 'L' ? 30.0f : -30.0f, 0), 6.0f, 55.0f,
                         std::max(4, Sides(detail) / 2));
    }
    MeshBuilder& bulb = mesh.Part("bulb");
    bulb.SetMaterial(1);
    bulb.SetColor(Color(90, 230, 120, 255));
    const int rings = detail == 0 ? 10 : detail == 1 ? 5 : 3;
    bulb.AddSphere(Vector3(0, 0, 55), Vector3(22, 22, 20), rings, std::max(4, rings * 2));
}

void BuildStorage(PartMesh& mesh, int detail) {
    MeshBuilder& silo = mesh.Part("Root");
    silo.SetColor(Color(140, 130, 100, 255));
    silo.AddCylinder(Vector3(0, 0, 0), 34.0f, 50.0f, Sides(detail));
    MeshBuilder& belly = mesh.Part("belly");
    belly.SetMaterial(1);
    belly.SetColor(Color(200, 180, 90, 255));
    const int rings = detail == 0 ? 10 : detail == 1 ? 5 : 3;
    belly.AddSphere(Vector3(0, 0, 50), Vector3(34, 34, 24), rings, std::max(4, rings * 2));
}

void BuildHall(PartMesh& mesh, int detail, Color roofColour) {
    MeshBuilder& walls = mesh.Part("Root");
    walls.SetColor(Color(160, 150, 135, 255));
    walls.AddBox(Vector3(0, 0, 20), Vector3(90, 70, 40));
    MeshBuilder& door = mesh.Part("door"); // on the side they leave by
    door.SetColor(Color(70, 60, 50, 255));
    door.AddBox(Vector3(0, 36, 12), Vector3(30, 4, 24));
    MeshBuilder& roof = mesh.Part("roof");
    roof.SetMaterial(1);
    roof.SetColor(roofColour);
    roof.AddFrustum(Vector3(0, 0, 40), 55.0f, 10.0f, detail == 2 ? 20.0f : 30.0f, 4);
}

void BuildGreenHall(PartMesh& mesh, int detail) {
    BuildHall(mesh, detail, Color(70, 160, 70, 255));
}

void BuildRedHall(PartMesh& mesh, int detail) {
    BuildHall(mesh, detail, Color(170, 60, 50, 255));
}

// Small in its own units: the game's launch offset of the gun towers puts the muzzle at
// (24, 0, 18) of the model, and the template scales the tower up.
void BuildTower(PartMesh& mesh, int detail) {
    MeshBuilder& base = mesh.Part("Root");
    base.SetColor(Color(120, 120, 130, 255));
    base.AddFrustum(Vector3(0, 0, 0), 7.0f, 4.5f, 14.0f, Sides(detail));
    MeshBuilder& turret = mesh.Part("turret");
    turret.SetMaterial(1);
    turret.SetColor(Color(70, 75, 90, 255));
    turret.AddBox(Vector3(0, 0, 17.5f), Vector3(9, 8, 6));
    // The barrel along +x.
    MeshBuilder& barrel = mesh.Part("barrel");
    barrel.SetMaterial(1);
    barrel.SetColor(Color(50, 55, 70, 255));
    Matrix43 alongX(Quat(Vector3(0, 1, 0), kPi / 2.0f));
    alongX.Translate(Vector3(3, 0, 18));
    barrel.SetTransform(alongX);
    barrel.AddCylinder(Vector3(0, 0, 0), 1.1f, 21.0f, std::max(4, Sides(detail) / 2));
    barrel.ResetTransform();
}

void BuildMine(PartMesh& mesh, int detail) {
    MeshBuilder& plate = mesh.Part("Root");
    plate.SetColor(Color(80, 75, 65, 255));
    plate.AddCylinder(Vector3(0, 0, 0), 16.0f, 5.0f, detail == 2 ? 4 : Sides(detail));
    MeshBuilder& light = mesh.Part("light");
    light.SetMaterial(1);
    light.SetColor(Color(255, 60, 40, 255));
    light.AddBox(Vector3(0, 0, 6.5f), Vector3(10, 3, 3));
    light.AddCylinder(Vector3(0, 0, 5), 3.0f, 3.0f, std::max(4, Sides(detail) / 2));
}

PozMaterial Named(const char* name, Color colour) {
    return {name, colour};
}

// The creature halls differ only in their roofs' colour.
BuildingModel Hall(const char* name, Color roof, void (*build)(PartMesh&, int)) {
    return {name,
            {{"Root", nullptr, {0, 0, 0}, kFront, 0, kUp, 0, 0, false},
             {"door", "Root", {0, 35, 0}, kFront, -1.5f, kFront, -0.6f, 0.0f, false},
             {"roof", "Root", {0, 0, 40}, kUp, kPi, kSide, 0.12f, 0.0f, false}},
            {Named("Walls", Color(160, 150, 135, 255)), Named("Roof", roof)},
            30.0f,
            build,
            0,
            -1};
}

const std::vector<BuildingModel>& Buildings() {
    static const std::vector<BuildingModel> buildings = {
        {"hive",
         {{"Root", nullptr, {0, 0, 0}, kFront, 0, kUp, 0, 0, false},
          {"crown", "Root", {0, 0, 55}, kSide, 1.4f, kUp, 1, 1, true},
          {"mouth", "Root", {66, 0, 0}, kSide, 1.5f, kSide, 0.15f, 0.0f, false}},
         {Named("Walls", Color(150, 105, 70, 255)), Named("Glow", Color(255, 210, 90, 255))},
         50.0f,
         BuildHive,
         0,
         -1},
        {"animaplant",
         {{"Root", nullptr, {0, 0, 0}, kFront, 0, kUp, 0, 0, false},
          {"pipeL", "Root", {0, 30, 0}, kFront, -1.3f, kFront, 0.05f, 0.03f, false},
          {"pipeR", "Root", {0, -30, 0}, kFront, 1.3f, kFront, -0.05f, -0.03f, false},
          {"bulb", "Root", {0, 0, 40}, kFront, 0, kUp, 1, 1, true}},
         {Named("Tank", Color(95, 105, 115, 255)), Named("Bulb", Color(90, 230, 120, 255))},
         30.0f,
         BuildPlant,
         0,
         -1},
        {"storage",
         {{"Root", nullptr, {0, 0, 0}, kFront, 0, kUp, 0, 0, false},
          {"belly", "Root", {0, 0, 50}, kFront, 0, kUp, 1, 1, true}},
         {Named("Silo", Color(140, 130, 100, 255)), Named("Belly", Color(200, 180, 90, 255))},
         40.0f,
         BuildStorage,
         0,
         -1},
        Hall("gcritbld", Color(70, 160, 70, 255), BuildGreenHall),
        Hall("rcritbld", Color(170, 60, 50, 255), BuildRedHall),
        {"guntower",
         {{"Root", nullptr, {0, 0, 0}, kFront, 0, kUp, 0, 0, false},
          {"turret", "Root", {0, 0, 14}, kUp, 2.0f * kTwoPi, kUp, 0, 0, false},
          {"barrel", "turret", {3, 0, 18}, kSide, 1.2f, kSide, 0, 0, false}},
         {Named("Stone", Color(120, 120, 130, 255)), Named("Iron", Color(70, 75, 90, 255))},
         14.0f,
         BuildTower,
         12,
         3},
        {"mine",
         {{"Root", nullptr, {0, 0, 0}, kFront, 0, kUp, 0, 0, false},
          {"light", "Root", {0, 0, 5}, kUp, kTwoPi, kUp, 0, 1, true}},
         {Named("Plate", Color(80, 75, 65, 255)), Named("Light", Color(255, 60, 40, 255))},
         6.0f,
         BuildMine,
         24,
         -1},
    };
    return buildings;
}

// The motions: the motion list's action number, the file's suffix and length in frames.
enum class Motion { Construction, Production, Idle, Action };
using MotionKind = MotionKindOf<Motion>;
const MotionKind kMotions[] = {
    {Motion::Construction, 10, "build", 60},
    {Motion::Production, 11, "work", 40},
    {Motion::Idle, 4, "idle", 104},
    {Motion::Action, 2, "action", 0},
};

int FramesOf(const BuildingModel& building, const MotionKind& kind) {
    return kind.motion == Motion::Action ? building.actionFrames : kind.frames;
}

// The part's rotation at a frame: construction unfolds the parts one after the other; the
// working motions swing or spin them through whole cycles, so that a loop is seamless.
Quat PartRotation(const BuildingModel& building, std::size_t index, const MotionKind& kind,
                  int frame) {
    const BuildingPart& part = building.parts[index];
    const float u = float(frame) / float(FramesOf(building, kind) - 1);
    switch (kind.motion) {
    case Motion::Construction: {
        // The base rises over the first half; each later part unfolds in its own stretch.
        const float count = float(building.parts.size());
        const float start = 0.3f + 0.5f * float(index - 1) / std::max(1.0f, count - 1.0f);
        return Quat(part.foldAxis, part.fold * (1.0f - Smooth((u - start) / 0.4f)));
    }
    case Motion::Production:
    case Motion::Idle: {
        const float amount = kind.motion == Motion::Idle ? part.idle : part.work;
        if (part.spins)
            return Quat(part.workAxis, amount * kTwoPi * u);
        return Quat(part.workAxis, amount * std::sin(kTwoPi * 2.0f * u));
    }
    case Motion::Action:
        if (part.spins)
            return Quat(part.workAxis, 4.0f * kTwoPi * u);
        // A kick at the trigger, eased back by the end.
        if (std::string(part.bone) == "barrel") {
            const float trigger = float(building.actionTrigger);
            const float f = float(frame);
            const float kick =
                f < trigger ? f / trigger
                            : 1.0f - (f - trigger) / (float(building.actionFrames - 1) - trigger);
            return Quat(part.foldAxis, -0.35f * std::clamp(kick, 0.0f, 1.0f));
        }
        return Quat();
    }
    return Quat();
}

Vector3 RootPosition(const BuildingModel& building, const MotionKind& kind, int frame) {
    const float u = float(frame) / float(FramesOf(building, kind) - 1);
    if (kind.motion == Motion::Construction)
        return Vector3(0, 0, -building.sink * (1.0f - Smooth(u / 0.5f)));
    if (kind.motion == Motion::Action && building.actionTrigger < 0) // the mine hops
        return Vector3(0, 0, 6.0f * std::sin(kPi * u));
    return Vector3(0, 0, 0);
}

Vector3 RelativeJoint(const BuildingModel& building, const BuildingPart& part) {
    if (!part.parent)
        return part.joint;
    for (const BuildingPart& parent : building.parts)
        if (std::string(parent.bone) == part.parent)
            return part.joint - parent.joint;
    return part.joint;
}

bool WriteModel(const BuildingModel& building, int level) {
    PozModel model;
    for (const BuildingPart& part : building.parts)
        model.bones.push_back(
            {part.bone, part.parent ? part.parent : "", RelativeJoint(building, part)});
    model.materials = building.materials;
    std::vector<std::string> bones;
    for (const BuildingPart& part : building.parts)
        bones.emplace_back(part.bone);
    PartMesh mesh(model, bones);
    building.build(mesh, level);
    mesh.Finish();
    const std::string suffix = level == 0 ? "" : std::to_string(level);
    return WritePozFile(std::string(kFolder) + building.name + suffix + ".poz",
                        std::string(building.name) + ", level of detail " + std::to_string(level),
                        model);
}

bool WriteMotion(const BuildingModel& building, const MotionKind& kind) {
    AuthoredMotion motion;
    motion.title = std::string(building.name) + "_" + kind.suffix;
    motion.frames = FramesOf(building, kind);
    for (const BuildingPart& part : building.parts)
        motion.bones.push_back(part.bone);
    motion.rotation = [&](std::size_t bone, int frame) {
        return PartRotation(building, bone, kind, frame);
    };
    motion.rootPosition = [&](int frame) { return RootPosition(building, kind, frame); };
    return WriteMotionFile(std::string(kFolder) + motion.title + ".mot", motion);
}

bool GenerateBuildingModels() {
    std::error_code error;
    std::filesystem::create_directories(kFolder, error);
    bool ok = true;
    for (const BuildingModel& building : Buildings()) {
        for (int level = 0; level < 3; ++level)
            ok = WriteModel(building, level) && ok;
        for (const MotionKind& kind : kMotions)
            if (FramesOf(building, kind) > 1)
                ok = WriteMotion(building, kind) && ok;
    }
    if (!ok)
        std::fprintf(stderr, "mkdemo: cannot write the buildings' models\n");
    return ok;
}

std::vector<MotionListLine> BuildingMotionLines() {
    std::vector<MotionListLine> lines;
    for (const BuildingModel& building : Buildings())
        for (const MotionKind& kind : kMotions)
            if (FramesOf(building, kind) > 1)
                lines.push_back({building.name, kGameFolder, kind.id,
                                 std::string(building.name) + "_" + kind.suffix,
                                 kind.motion == Motion::Action ? building.actionTrigger : -1, -1});
    return lines;
}

const bool kRegistered = RegisterGenerator("building_models", GenerateBuildingModels);
const bool kListed = RegisterMotionListLines(BuildingMotionLines);

} // namespace
} // namespace mkdemo
