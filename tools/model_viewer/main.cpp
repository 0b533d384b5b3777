// model_viewer [output folder]
// Run in the game folder: loads each demo scenery model ("Models\<name>0.sob" to "2.sob")
// through the model manager, draws the three levels of detail side by side, the opaque pass of
// all three before their translucent pass, and saves "<output folder>/<name>.bmp". Then plays
// every motion of each demo creature, built by the motion table, and saves one picture a
// motion, "<output folder>/<creature>_<action>.bmp", with the creature at three moments of it.

#include "common/renderer/Camera.h"
#include "common/renderer/Renderer.h"
#include "common/renderer/Viewport.h"
#include "models/AnimatedModel.h"
#include "models/DynamicModel.h"
#include "models/ModelDataManager.h"
#include "models/MotionTable.h"
#include "models/StaticModel.h"
#include "tools/viewer_camera/ViewerCamera.h"

#include <array>
#include <cctype>
#include <cstdio>
#include <memory>
#include <numbers>
#include <string>

namespace {

constexpr int kWidth = 640, kHeight = 480;
const char* const kModels[] = {"rock",  "boulder",  "tree",      "crystal",
                               "relic", "fountain", "mothership"};

struct Shot {
    std::array<Model*, 3> levels{};
    Vector3 positions[3];
    float turn = 0.0f;
};

const char* const kCreatures[] = {"crawler", "strider", "floater"};
constexpr int kLastAction = 13;

Shot gShot;

void DrawScene(Camera*) {
    gRenderer.ClearViewport();
    const Quat turn(Vector3(0, 0, 1), gShot.turn);
    for (uint32_t pass : {Model::kOpaquePass, Model::kTranslucentPass})
        for (int level = 0; level < 3; ++level)
            if (Model* model = gShot.levels[size_t(level)])
                model->RenderAt(gShot.positions[level], turn, Vector3(1, 1, 1), 0, pass);
}

// Frames the shot's three models from the front and a little above, and saves it.
bool SaveShot(const std::string& path, float radius, float target) {
    Camera* camera = viewer_camera::FindCamera();
    camera->mPosition = Vector3(0, -radius * 4.0f, target + radius * 1.4f);
    camera->mDirection = Vector3(0, 0, target) - camera->mPosition;
    gRenderer.Render();
    const bool saved = gRenderer.SaveScreenshot(path.c_str());
    if (saved)
        std::printf("Saved %s (%u triangles)\n", path.c_str(), gRenderer.mTrianglesDrawn);
    else
        std::fprintf(stderr, "Could not write %s\n", path.c_str());
    gRenderer.mTrianglesDrawn = 0;
    return saved;
}

// One picture a motion: three copies of the creature at the start, a third and two thirds of
// the way through, each at full detail.
int ShootCreatures(const std::string& output) {
    int failures = 0;
    MotionTable& table = GetMotionTable();
    for (const char* name : kCreatures) {
        const std::string base = name;
        std::string folder = "Models\\" + base + "\\";
        folder[7] = char(std::toupper(static_cast<unsigned char>(folder[7])));
        const String files[] = {base.c_str(), (base + "1").c_str(), (base + "2").c_str()};
        std::array<std::unique_ptr<AnimatedModel>, 3> copies;
        for (auto& copy : copies)
            copy.reset(table.CreateModel(folder.c_str(), files, name, 3));
        if (!copies[0] || !copies[1] || !copies[2]) {
            std::fprintf(stderr, "Could not build the %s\n", name);
            ++failures;
            continue;
        }
        Vector3 centre;
        float radius = 1.0f;
        copies[0]->GetCurrentModel()->mBounds.GetBoundingSphere(centre, radius);
        for (int action = 0; action <= kLastAction; ++action) {
            String motion;
            if (!table.GetMotionName(name, action, motion))
                continue;
            gShot = Shot{};
            for (int i = 0; i < 3; ++i) {
                AnimatedModel& model = *copies[size_t(i)];
                model.mFramesPerSecond = 35.0f;
                model.PlayMotionOnce(motion, false, false, 0, "", 0.0f, false);
                model.Animate(0.0f);
                const float length = float(model.GetMotionLength("")) / 35.0f;
                model.Animate(length * float(i) / 3.0f);
                model.GetCurrentModel()->ComputeBounds();
                gShot.levels[size_t(i)] = model.GetCurrentModel();
                gShot.positions[i] = Vector3(float(i - 1) * radius * 2.0f, 0, 0);
            }
            gShot.turn = -0.5f;
            const std::string shot = output + "/" + name + "_" + std::to_string(action) + ".bmp";
            failures += SaveShot(shot, radius * 1.6f, centre.z) ? 0 : 1;
        }
    }
    return failures;
}

} // namespace

int main(int argc, char** argv) {
    const std::string output = argc > 1 ? argv[1] : ".";
    viewer_camera::CameraSpec camera;
    camera.name = "Models";
    camera.draw = DrawScene;
    camera.background = viewer_camera::Rgb{70, 90, 120};
    if (!viewer_camera::StartRenderer(camera, nullptr, kWidth, kHeight, 2.0f, 4000.0f))
        return 1;

    int failures = 0;
    ModelDataManager* manager = GetModelDataManager();
    for (const char* name : kModels) {
        gShot = Shot{};
        float radius = 1.0f;
        for (int level = 0; level < 3; ++level) {
            const std::string file =
                std::string("Models\\") + name + std::to_string(level) + ".sob";
            gShot.levels[size_t(level)] = manager->GetStaticModel(file.c_str());
            if (!gShot.levels[size_t(level)]) {
                std::fprintf(stderr, "Could not load %s\n", file.c_str());
                ++failures;
                continue;
            }
            Vector3 centre;
            float r = 0.0f;
            gShot.levels[size_t(level)]->mBounds.GetBoundingSphere(centre, r);
            radius = std::max(radius, r);
        }
        const float spacing = radius * 1.8f;
        for (int level = 0; level < 3; ++level)
            gShot.positions[level] = Vector3(float(level - 1) * spacing, 0, 0);
        gShot.turn = 0.6f;
        failures += SaveShot(output + "/" + name + ".bmp", radius, radius * 0.2f) ? 0 : 1;
    }
    failures += ShootCreatures(output);
    ReleaseModelDataManager();
    gRenderer.ReleaseAll();
    return failures == 0 ? 0 : 1;
}
