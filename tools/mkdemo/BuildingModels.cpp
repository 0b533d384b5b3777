// The demo buildings' models: the hive, the anima plant, the storage building, the two creature
// halls (green and red roofs), the gun tower and the mine, as static models at three levels of
// detail. Their x axis is the front: the tower's barrel points along it.

#include "tools/mkdemo/Generators.h"
#include "tools/mkdemo/SceneryModel.h"

#include "common/math/Quat.h"

#include <numbers>

namespace mkdemo {
namespace {

constexpr float kPi = std::numbers::pi_v<float>;

void BuildHive(MeshBuilder& b, int detail, std::vector<SobMaterialRecord>& materials) {
    SobMaterialRecord glow = Solid(Color(255, 210, 90, 255));
    glow.illumination = 0.8f;
    materials = {Solid(Color(150, 105, 70, 255)), glow};
    b.BeginGroup("dome");
    b.SetColor(Color(150, 105, 70, 255));
    if (detail == 2) {
        b.AddBox(Vector3(0, 0, 30), Vector3(150, 150, 60));
        return;
    }
    const int rings = detail == 0 ? 12 : 6;
    b.AddSphere(Vector3(0, 0, 10), Vector3(80, 80, 60), rings, rings * 2);
    b.SetColor(Color(120, 85, 55, 255));
    b.AddFrustum(Vector3(0, 0, 55), 28.0f, 12.0f, 35.0f, Sides(detail));
    b.BeginGroup("glow");
    b.SetMaterial(1);
    b.SetColor(Color(255, 210, 90, 255));
    b.AddSphere(Vector3(0, 0, 92), Vector3(12, 12, 10), rings / 2, rings);
    // The mouth the creatures leave by, at the front.
    b.AddBox(Vector3(72, 0, 14), Vector3(12, 36, 28));
}

void BuildPlant(MeshBuilder& b, int detail, std::vector<SobMaterialRecord>& materials) {
    SobMaterialRecord bulb = Solid(Color(90, 230, 120, 255));
    bulb.illumination = 0.5f;
    materials = {Solid(Color(95, 105, 115, 255)), bulb};
    b.BeginGroup("tank");
    b.SetColor(Color(95, 105, 115, 255));
    if (detail == 2) {
        b.AddBox(Vector3(0, 0, 25), Vector3(60, 60, 50));
        return;
    }
    b.AddFrustum(Vector3(0, 0, 0), 32.0f, 26.0f, 40.0f, Sides(detail));
    for (float side : {-1.0f, 1.0f})
        b.AddCylinder(Vector3(0, side * 30.0f, 0), 6.0f, 55.0f, Sides(detail) / 2);
    b.BeginGroup("bulb");
    b.SetMaterial(1);
    b.SetColor(Color(90, 230, 120, 255));
    const int rings = detail == 0 ? 10 : 5;
    b.AddSphere(Vector3(0, 0, 55), Vector3(22, 22, 20), rings, rings * 2);
}

void BuildStorage(MeshBuilder& b, int detail, std::vector<SobMaterialRecord>& materials) {
    materials = {Solid(Color(140, 130, 100, 255)), Solid(Color(200, 180, 90, 255))};
    b.BeginGroup("silo");
    b.SetColor(Color(140, 130, 100, 255));
    if (detail == 2) {
        b.AddBox(Vector3(0, 0, 35), Vector3(70, 70, 70));
        return;
    }
    b.AddCylinder(Vector3(0, 0, 0), 34.0f, 50.0f, Sides(detail));
    b.BeginGroup("belly");
    b.SetMaterial(1);
    b.SetColor(Color(200, 180, 90, 255));
    const int rings = detail == 0 ? 10 : 5;
    b.AddSphere(Vector3(0, 0, 50), Vector3(34, 34, 24), rings, rings * 2);
}

void BuildHall(MeshBuilder& b, int detail, std::vector<SobMaterialRecord>& materials, Color roof) {
    materials = {Solid(Color(160, 150, 135, 255)), Solid(roof)};
    b.BeginGroup("walls");
    b.SetColor(Color(160, 150, 135, 255));
    b.AddBox(Vector3(0, 0, 20), Vector3(90, 70, 40));
    if (detail == 2)
        return;
    b.SetColor(Color(70, 60, 50, 255));
    b.AddBox(Vector3(0, 36, 12), Vector3(30, 4, 24)); // the door, on the side they leave by
    b.BeginGroup("roof");
    b.SetMaterial(1);
    b.SetColor(roof);
    b.AddFrustum(Vector3(0, 0, 40), 55.0f, 10.0f, 30.0f, 4);
}

void BuildGreenHall(MeshBuilder& b, int detail, std::vector<SobMaterialRecord>& materials) {
    BuildHall(b, detail, materials, Color(70, 160, 70, 255));
}

void BuildRedHall(MeshBuilder& b, int detail, std::vector<SobMaterialRecord>& materials) {
    BuildHall(b, detail, materials, Color(170, 60, 50, 255));
}

void BuildTower(MeshBuilder& b, int detail, std::vector<SobMaterialRecord>& materials) {
    materials = {Solid(Color(120, 120, 130, 255)), Solid(Color(70, 75, 90, 255))};
    b.BeginGroup("base");
    b.SetColor(Color(120, 120, 130, 255));
    if (detail == 2) {
        b.AddBox(Vector3(0, 0, 40), Vector3(44, 44, 80));
        return;
    }
    b.AddFrustum(Vector3(0, 0, 0), 24.0f, 16.0f, 60.0f, Sides(detail));
    b.BeginGroup("turret");
    b.SetMaterial(1);
    b.SetColor(Color(70, 75, 90, 255));
    b.AddBox(Vector3(0, 0, 70), Vector3(30, 26, 20));
    // The barrel along +x.
    Matrix43 alongX(Quat(Vector3(0, 1, 0), kPi / 2.0f));
    alongX.Translate(Vector3(12, 0, 72));
    b.SetTransform(alongX);
    b.AddCylinder(Vector3(0, 0, 0), 3.5f, 34.0f, Sides(detail) / 2);
    b.ResetTransform();
}

void BuildMine(MeshBuilder& b, int detail, std::vector<SobMaterialRecord>& materials) {
    SobMaterialRecord light = Solid(Color(255, 60, 40, 255));
    light.illumination = 1.0f;
    materials = {Solid(Color(80, 75, 65, 255)), light};
    b.BeginGroup("plate");
    b.SetColor(Color(80, 75, 65, 255));
    b.AddCylinder(Vector3(0, 0, 0), 16.0f, 5.0f, detail == 2 ? 4 : Sides(detail));
    if (detail == 2)
        return;
    b.BeginGroup("light");
    b.SetMaterial(1);
    b.SetColor(Color(255, 60, 40, 255));
    b.AddCylinder(Vector3(0, 0, 5), 4.0f, 3.0f, Sides(detail) / 2);
}

const SceneryModel kBuildingModels[] = {
    {"hive", BuildHive},          {"animaplant", BuildPlant}, {"storage", BuildStorage},
    {"gcritbld", BuildGreenHall}, {"rcritbld", BuildRedHall}, {"guntower", BuildTower},
    {"mine", BuildMine},
};

bool GenerateBuildingModels() {
    bool ok = true;
    for (const SceneryModel& model : kBuildingModels)
        ok = WriteSceneryModel(model) && ok;
    return ok;
}

const bool kRegistered = RegisterGenerator("building_models", GenerateBuildingModels);

} // namespace
} // namespace mkdemo
