// The demo world's scenery models: two rocks, a tree, an anima crystal, a marker relic, a
// fountain basin and the mother ship. Each is written at three levels of detail (name0, name1,
// name2: full, half and boxes only) and once more under its bare name at full detail, as SOB
// files in "Models".

#include "tools/mkdemo/Generators.h"
#include "tools/mkdemo/SceneryModel.h"

#include "common/math/Quat.h"
#include "models/ModelData.h"

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <numbers>
#include <string>
#include <vector>

namespace mkdemo {

// The detail must be 0 to 2, as it indexes the table directly.
int Sides(int detail) {
    static const int kSides[3] = {16, 8, 4};
    return kSides[detail];
}

// Ambient is a third of the diffuse colour by integer division: (110, 75, 40) gives (36, 25, 13).
// Its alpha is fixed at 255; builders that want translucency set the material's own alpha
// afterwards.
SobMaterialRecord Solid(Color color) {
    SobMaterialRecord material;
    material.diffuse = color;
    material.ambient = Color(color.GetRed() / 3, color.GetGreen() / 3, color.GetBlue() / 3, 255);
    return material;
}

namespace {

constexpr float kPi = std::numbers::pi_v<float>;

// Deterministic bumps for the rocks: a few waves over the sphere.
float Lumps(const Vector3& unit, float seed, float amount) {
    // The three terms reach at most 1 + 0.6 + 0.4 = 2 in size, so after halving the result stays
    // within 1 ± amount: 0.78 to 1.22 for an amount of 0.22. It depends only on direction and
    // seed, so both rounded detail levels sample the same surface.
    const float wave = std::sin(unit.x * 5.1f + seed) * std::cos(unit.y * 4.3f - seed * 1.7f) +
                       0.6f * std::sin(unit.z * 7.7f + seed * 2.3f) +
                       0.4f * std::cos((unit.x + unit.y) * 9.0f + seed);
    return 1.0f + amount * wave / 2.0f;
}

void BuildRock(MeshBuilder& b, int detail, std::vector<SobMaterialRecord>& materials, float seed,
               const Vector3& radii, Color color) {
    materials = {Solid(color)};
    b.SetColor(color);
    b.BeginGroup("rock");
    if (detail == 2) {
        // Spans z from -0.1 to 1.0 times radii.z, so the box is sunk slightly into the ground, as
        // the rounded rock is.
        b.AddBox(Vector3(0, 0, radii.z * 0.45f),
                 Vector3(radii.x * 1.6f, radii.y * 1.6f, radii.z * 1.1f));
        return;
    }
    const int rings = detail == 0 ? 12 : 6;
    b.AddSphere(Vector3(0, 0, radii.z * 0.35f), radii, rings, rings * 2,
                [seed](const Vector3& unit) { return Lumps(unit, seed, 0.22f); });
}

void BuildRock1(MeshBuilder& b, int detail, std::vector<SobMaterialRecord>& materials) {
    BuildRock(b, detail, materials, 1.3f, Vector3(22, 18, 13), Color(150, 140, 125, 255));
}

void BuildBoulder(MeshBuilder& b, int detail, std::vector<SobMaterialRecord>& materials) {
    BuildRock(b, detail, materials, 4.1f, Vector3(14, 13, 26), Color(115, 112, 120, 255));
}

void BuildTree(MeshBuilder& b, int detail, std::vector<SobMaterialRecord>& materials) {
    SobMaterialRecord leaves = Solid(Color(60, 150, 55, 255));
    leaves.twoSided = true;
    // The order matters, since SetMaterial refers to these entries by index. The list is filled
    // before the detail is looked at, so the indices mean the same at each level.
    materials = {Solid(Color(110, 75, 40, 255)), Solid(Color(45, 125, 50, 255)), leaves};
    b.BeginGroup("trunk");
    b.SetMaterial(0);
    b.SetColor(Color(110, 75, 40, 255));
    if (detail == 2) {
        b.AddBox(Vector3(0, 0, 12), Vector3(6, 6, 24));
        b.SetMaterial(1);
        b.SetColor(Color(45, 125, 50, 255));
        b.BeginGroup("crown");
        b.AddBox(Vector3(0, 0, 42), Vector3(34, 34, 40));
        return;
    }
    b.AddFrustum(Vector3(0, 0, 0), 4.0f, 2.5f, 30.0f, Sides(detail));
    b.BeginGroup("crown");
    b.SetMaterial(1);
    // Each cone starts inside the one below: z 18 to 44, 32 to 55, then 46 to 66. Half detail
    // drops the top one, so that tree ends at 55.
    const int tiers = detail == 0 ? 3 : 2;
    for (int t = 0; t < tiers; ++t) {
        const float base = 18.0f + 14.0f * float(t);
        const float radius = 22.0f - 5.0f * float(t);
        b.SetColor(Color(40 + 10 * t, 120 + 12 * t, 45 + 5 * t, 255));
        b.AddCone(Vector3(0, 0, base), radius, 26.0f - 3.0f * float(t), Sides(detail));
    }
    // Two crossed cards of foliage, seen from both sides.
    b.BeginGroup("leaves");
    b.SetMaterial(2);
    b.SetColor(Color(70, 165, 60, 255));
    // The cards reach 26 from the trunk, past the lowest cone's radius of 22, so their ends show
    // outside the crown.
    const float r = 26.0f, z0 = 14.0f, z1 = 30.0f;
    b.AddQuad(Vector3(-r, 0, z0), Vector3(r, 0, z0), Vector3(r, 0, z1), Vector3(-r, 0, z1));
    b.AddQuad(Vector3(0, -r, z0), Vector3(0, r, z0), Vector3(0, r, z1), Vector3(0, -r, z1));
}

// One crystal: two pyramids base to base, leaning.
void AddCrystal(MeshBuilder& b, const Vector3& at, float size, float lean, float turn, int sides) {
    Matrix43 place;
    place.Rotate(Vector3(1, 0, 0), lean);
    place.Rotate(Vector3(0, 0, 1), turn);
    place.Translate(at);
    b.SetTransform(place);
    b.AddCone(Vector3(0, 0, size * 0.5f), size * 0.35f, size * 1.3f, sides);
    // With row vectors the left factor acts first: the half turn about x happens in the crystal's
    // own space, before it is placed.
    Matrix43 flip = Matrix43(Quat(Vector3(1, 0, 0), kPi)) * place;
    b.SetTransform(flip);
    // The base is at minus half the size because the half turn brings it to plus half, onto the
    // upper pyramid's base, with the tip at 0. For size 14 the crystal runs from 0 through its
    // widest point at 7 to 7 + 18.2 = 25.2.
    b.AddCone(Vector3(0, 0, -size * 0.5f), size * 0.35f, size * 0.5f, sides);
    // Without this the builder's next primitives would be placed with this crystal.
    b.ResetTransform();
}

void BuildCrystal(MeshBuilder& b, int detail, std::vector<SobMaterialRecord>& materials) {
    SobMaterialRecord glass = Solid(Color(90, 220, 255, 255));
    glass.alpha = 0.7f;
    glass.illumination = 0.6f;
    materials = {glass, Solid(Color(90, 80, 70, 255))};
    b.BeginGroup("base");
    b.SetMaterial(1);
    b.SetColor(Color(90, 80, 70, 255));
    b.AddCylinder(Vector3(0, 0, 0), 12.0f, 3.0f, detail == 2 ? 4 : 8);
    b.BeginGroup("crystal");
    b.SetMaterial(0);
    b.SetColor(Color(110, 230, 255, 180));
    const int sides = detail == 2 ? 4 : 6;
    // The tallest crystal is built at each level, so the outline holds as detail drops: one
    // crystal at level 2, three at level 1, five at level 0. Lean and turn are in radians.
    AddCrystal(b, Vector3(0, 0, 2), 14.0f, 0.0f, 0.0f, sides);
    if (detail == 2)
        return;
    AddCrystal(b, Vector3(6, 2, 2), 9.0f, 0.5f, 0.3f, sides);
    AddCrystal(b, Vector3(-5, 4, 2), 8.0f, 0.45f, 2.4f, sides);
    if (detail == 0) {
        AddCrystal(b, Vector3(-2, -6, 2), 7.0f, 0.6f, 4.2f, sides);
        AddCrystal(b, Vector3(4, -5, 2), 6.0f, 0.7f, 5.3f, sides);
    }
}

void BuildRelic(MeshBuilder& b, int detail, std::vector<SobMaterialRecord>& materials) {
    SobMaterialRecord gem = Solid(Color(255, 200, 80, 255));
    gem.illumination = 0.9f;
    materials = {Solid(Color(170, 165, 150, 255)), gem};
    b.BeginGroup("stone");
    b.SetColor(Color(170, 165, 150, 255));
    // No SetMaterial(0) is needed here: WriteLevel makes a new builder for each file, and that
    // starts at material 0.
    b.AddBox(Vector3(0, 0, 2.5f), Vector3(20, 20, 5));
    if (detail == 2) {
        b.AddBox(Vector3(0, 0, 22), Vector3(8, 8, 34));
        return;
    }
    b.SetColor(Color(150, 145, 135, 255));
    // The parts stack along z: plinth 0 to 5, shaft to 37, tip to 43. The gem, from 44.5 to 51.5,
    // floats just above. A four-sided frustum has its corners on the axes, so the shaft stands
    // diagonally on the plinth.
    b.AddFrustum(Vector3(0, 0, 5), 6.0f, 4.0f, 32.0f, 4);
    b.AddCone(Vector3(0, 0, 37), 4.0f, 6.0f, 4);
    b.BeginGroup("gem");
    b.SetMaterial(1);
    b.SetColor(Color(255, 200, 80, 255));
    const int rings = detail == 0 ? 8 : 4;
    b.AddSphere(Vector3(0, 0, 48), Vector3(3.5f, 3.5f, 3.5f), rings, rings * 2);
}

void BuildFountain(MeshBuilder& b, int detail, std::vector<SobMaterialRecord>& materials) {
    SobMaterialRecord water = Solid(Color(70, 130, 220, 255));
    water.alpha = 0.55f;
    materials = {Solid(Color(185, 180, 170, 255)), water};
    const int sides = detail == 0 ? 24 : detail == 1 ? 12 : 4;
    b.BeginGroup("basin");
    b.SetColor(Color(185, 180, 170, 255));
    if (detail == 2) {
        b.AddBox(Vector3(0, 0, 4), Vector3(80, 80, 8));
    } else {
        b.AddCylinder(Vector3(0, 0, 0), 40.0f, 8.0f, sides);
        b.SetColor(Color(175, 170, 160, 255));
        b.AddCylinder(Vector3(0, 0, 8), 5.0f, 18.0f, sides / 2);
        b.AddFrustum(Vector3(0, 0, 26), 4.0f, 13.0f, 5.0f, sides / 2);
    }
    b.BeginGroup("water");
    b.SetMaterial(1);
    b.SetColor(Color(80, 150, 235, 140));
    // The basin is a solid block up to z 8, so the water is a thin disc lying on it. Its radius of
    // 37 against 40 leaves a rim of 3.
    b.AddCylinder(Vector3(0, 0, 8), 37.0f, 1.0f, sides);
}

void BuildMotherShip(MeshBuilder& b, int detail, std::vector<SobMaterialRecord>& materials) {
    SobMaterialRecord fins = Solid(Color(150, 60, 50, 255));
    fins.twoSided = true;
    SobMaterialRecord glow = Solid(Color(255, 150, 60, 255));
    glow.illumination = 1.0f;
    materials = {Solid(Color(160, 170, 185, 255)), fins, glow};
    b.BeginGroup("hull");
    b.SetColor(Color(160, 170, 185, 255));
    if (detail == 2) {
        b.AddBox(Vector3(0, 0, 0), Vector3(300, 90, 50));
        b.AddBox(Vector3(-40, 0, 35), Vector3(60, 30, 20));
        return;
    }
    const int rings = detail == 0 ? 16 : 8;
    b.AddSphere(Vector3(0, 0, 0), Vector3(150, 48, 28), rings, rings * 2);
    b.SetColor(Color(130, 140, 160, 255));
    // Takes half the hull's rings, and as many segments as the hull has rings, to keep the facets
    // of this smaller part in proportion.
    b.AddSphere(Vector3(-30, 0, 24), Vector3(40, 16, 14), rings / 2, rings);
    // Engines along -x, turned from z.
    const Quat alongX(Vector3(0, 1, 0), -kPi / 2.0f);
    for (float y : {-30.0f, 30.0f}) {
        Matrix43 place(alongX);
        place.Translate(Vector3(-110, y, -8));
        b.SetTransform(place);
        b.SetColor(Color(90, 95, 110, 255));
        b.AddFrustum(Vector3(0, 0, 0), 12.0f, 9.0f, 70.0f, Sides(detail));
        b.SetMaterial(2);
        b.SetColor(Color(255, 160, 70, 255));
        b.AddCylinder(Vector3(0, 0, -3), 9.0f, 3.0f, Sides(detail));
        // The next engine's body and anything after the loop would otherwise take the glow
        // material.
        b.SetMaterial(0);
    }
    b.ResetTransform();
    b.BeginGroup("fins");
    b.SetMaterial(1);
    b.SetColor(Color(150, 60, 50, 255));
    b.AddQuad(Vector3(-130, 0, 10), Vector3(-60, 0, 20), Vector3(-90, 0, 70), Vector3(-150, 0, 60));
    b.AddQuad(Vector3(-100, -40, 0), Vector3(-40, -45, 0), Vector3(-80, -110, -4),
              Vector3(-130, -100, -4));
    // Mirroring in y reverses the winding, so the corners are listed in the opposite order. Both
    // side fins then have normals pointing down and get the same baked shade.
    b.AddQuad(Vector3(-100, 40, 0), Vector3(-130, 100, -4), Vector3(-80, 110, -4),
              Vector3(-40, 45, 0));
}

// The names become the file names, so they must be unique. A new entry here is all GenerateModels
// needs to write another model.
const SceneryModel kModels[] = {
    {"rock", BuildRock1},
    {"boulder", BuildBoulder},
    {"tree", BuildTree},
    {"crystal", BuildCrystal},
    {"relic", BuildRelic},
    {"fountain", BuildFountain},
    {"mothership", BuildMotherShip},
};

bool WriteLevel(const SceneryModel& model, int detail, const std::string& fileName) {
    ModelData data;
    std::vector<SobMaterialRecord> materials;
    MeshBuilder builder(data);
    model.build(builder, detail, materials);
    // Has to run before WriteSob, since the normals, bounds and lit colours do not exist until
    // then.
    builder.Finish();
    const std::string path = "Models/" + fileName;
    // The name inside the file is the file name up to its first dot: "rock0.sob" is stored as
    // "rock0".
    if (!WriteSob(path, fileName.substr(0, fileName.find('.')), data, materials)) {
        std::fprintf(stderr, "mkdemo: cannot write %s\n", path.c_str());
        return false;
    }
    return true;
}

bool GenerateModels() {
    // In the loop the write comes before "&& ok", so one failure does not skip the remaining
    // models but still makes the result false.
    bool ok = true;
    for (const SceneryModel& model : kModels)
        ok = WriteSceneryModel(model) && ok;
    return ok;
}

// Registration happens as a side effect of initialising this constant, before the generators are
// run.
const bool kRegistered = RegisterGenerator("models", GenerateModels);

} // namespace

bool WriteSceneryModel(const SceneryModel& model) {
    std::error_code error;
    // The error is not examined: if the directory cannot be made, the writes below fail and report
    // it.
    std::filesystem::create_directories("Models", error);
    bool ok = true;
    for (int detail = 0; detail < 3; ++detail)
        ok = WriteLevel(model, detail, model.name + std::to_string(detail) + ".sob") && ok;
    return WriteLevel(model, 0, std::string(model.name) + ".sob") && ok;
}

} // namespace mkdemo
