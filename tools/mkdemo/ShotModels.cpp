// The weapons' and the gore's static models: a missile and a laser bolt (both drawn at a
// twentieth of their size, nose along +x) in "Models\weapons", and the four colours of gib
// chunk in "Models\gibs" (drawn at a thousandth of the size of the thing that burst, times its
// radius).

#include "tools/mkdemo/Generators.h"
#include "tools/mkdemo/SceneryModel.h"

#include <cmath>
#include <filesystem>

namespace mkdemo {
namespace {

// Only the illumination differs from Solid's record.
SobMaterialRecord Glowing(Color color) {
    SobMaterialRecord material = Solid(color);
    material.illumination = 0.9f;
    return material;
}

// The order of this list is what SetMaterial's indices refer to: 1 for the fins, 2 for the
// exhaust. The body is added before any SetMaterial call, so it takes the builder's starting
// material.
void BuildMissile(MeshBuilder& b, int detail, std::vector<SobMaterialRecord>& materials) {
    materials = {Solid(Color(170, 175, 185, 255)), Solid(Color(150, 40, 30, 255)),
                 Glowing(Color(255, 200, 80, 255))};
    // Full detail passes 10 and 20 for the body and 5 and 10 for the exhaust; the lower levels
    // pass 6 and 12, then 3 and 6.
    const int rings = detail == 0 ? 10 : 6;
    b.BeginGroup("body");
    b.SetColor(Color(170, 175, 185, 255));
    b.AddSphere(Vector3(0, 0, 0), Vector3(110, 16, 16), rings, rings * 2);
    b.BeginGroup("fins");
    b.SetMaterial(1);
    b.SetColor(Color(150, 40, 30, 255));
    // Two thin boxes with the same centre and their y and z sizes swapped cross each other, which
    // gives four fins.
    b.AddBox(Vector3(-80, 0, 0), Vector3(40, 70, 4));
    b.AddBox(Vector3(-80, 0, 0), Vector3(40, 4, 70));
    b.BeginGroup("exhaust");
    b.SetMaterial(2);
    b.SetColor(Color(255, 200, 80, 255));
    b.AddSphere(Vector3(-108, 0, 0), Vector3(12, 10, 10), rings / 2, rings);
}

void BuildLaserBolt(MeshBuilder& b, int detail, std::vector<SobMaterialRecord>& materials) {
    materials = {Glowing(Color(120, 190, 255, 255)), Glowing(Color(235, 245, 255, 255))};
    const int rings = detail == 0 ? 8 : 4;
    b.BeginGroup("bolt");
    b.SetColor(Color(120, 190, 255, 255));
    b.AddSphere(Vector3(0, 0, 0), Vector3(90, 10, 10), rings, rings * 2);
    b.BeginGroup("core");
    b.SetMaterial(1);
    b.SetColor(Color(235, 245, 255, 255));
    // The core is shorter and half as thick as the bolt, and sits 10 units towards the nose.
    b.AddSphere(Vector3(10, 0, 0), Vector3(60, 5, 5), rings, rings * 2);
}

// A lumpy chunk of the colour.
void BuildChunk(MeshBuilder& b, int detail, std::vector<SobMaterialRecord>& materials, Color color,
                float seed) {
    materials = {Solid(color)};
    b.BeginGroup("chunk");
    b.SetColor(color);
    const int rings = detail == 0 ? 8 : 4;
    b.AddSphere(
        Vector3(0, 0, 0), Vector3(260, 200, 170), rings, rings * 2, [seed](const Vector3& unit) {
            // The factor stays between 0.6 and 1.4, so it never reaches zero or turns negative.
            // The seed shifts the waves, giving each colour its own repeatable lumps: with seed
            // 0.7 the direction (1, 0, 0) gets about 1.23.
            return 1.0f + 0.25f * std::sin(unit.x * 6.0f + seed) * std::cos(unit.y * 5.0f - seed) +
                   0.15f * std::sin(unit.z * 9.0f + seed * 2.0f);
        });
}

// SceneryModel holds a plain function pointer, which cannot carry a colour or a seed, so each
// chunk colour needs its own small function.
void BuildGreenChunk(MeshBuilder& b, int detail, std::vector<SobMaterialRecord>& materials) {
    BuildChunk(b, detail, materials, Color(80, 170, 60, 255), 0.7f);
}

void BuildBlueChunk(MeshBuilder& b, int detail, std::vector<SobMaterialRecord>& materials) {
    BuildChunk(b, detail, materials, Color(60, 90, 190, 255), 1.9f);
}

void BuildRedChunk(MeshBuilder& b, int detail, std::vector<SobMaterialRecord>& materials) {
    BuildChunk(b, detail, materials, Color(150, 30, 30, 255), 3.1f);
}

void BuildHumanChunk(MeshBuilder& b, int detail, std::vector<SobMaterialRecord>& materials) {
    BuildChunk(b, detail, materials, Color(90, 85, 80, 255), 4.3f);
}

const SceneryModel kShotModels[] = {
    {"weapons/missile", BuildMissile},    {"weapons/laserbolt", BuildLaserBolt},
    {"gibs/greenchunk", BuildGreenChunk}, {"gibs/bluechunk", BuildBlueChunk},
    {"gibs/redchunk", BuildRedChunk},     {"gibs/humanchunk", BuildHumanChunk},
};

bool GenerateShotModels() {
    // The error_code form does not throw, and the code is not looked at: a folder that could not
    // be made shows up when its models are written.
    std::error_code error;
    std::filesystem::create_directories("Models/weapons", error);
    std::filesystem::create_directories("Models/gibs", error);
    bool ok = true;
    // The write stands before "&& ok", so the remaining models are still attempted after one has
    // failed.
    for (const SceneryModel& model : kShotModels)
        ok = WriteSceneryModel(model) && ok;
    return ok;
}

// Never read: the constant is there so that its initialiser registers the generator at start-up.
const bool kRegistered = RegisterGenerator("shot_models", GenerateShotModels);

} // namespace
} // namespace mkdemo
