// model_viewer [output folder]
// Run in the game folder: loads each demo scenery model ("Models\<name>0.sob" to "2.sob")
// through the model manager, draws the three levels of detail side by side, the opaque pass of
// all three before their translucent pass, and saves "<output folder>/<name>.bmp".

#include "common/renderer/Camera.h"
#include "common/renderer/Renderer.h"
#include "common/renderer/Viewport.h"
#include "models/ModelDataManager.h"
#include "models/StaticModel.h"

#include <array>
#include <cstdio>
#include <numbers>
#include <string>

namespace {

constexpr int kWidth = 640, kHeight = 480;
const char* const kModels[] = {"rock",  "boulder",  "tree",      "crystal",
                               "relic", "fountain", "mothership"};

struct Shot {
    std::array<StaticModel*, 3> levels{};
    Vector3 positions[3];
    float turn = 0.0f;
};

Shot gShot;

void DrawScene(Camera*) {
    gRenderer.ClearViewport();
    const Quat turn(Vector3(0, 0, 1), gShot.turn);
    for (uint32_t pass : {Model::kOpaquePass, Model::kTranslucentPass})
        for (int level = 0; level < 3; ++level)
            if (StaticModel* model = gShot.levels[size_t(level)])
                model->RenderAt(gShot.positions[level], turn, Vector3(1, 1, 1), 0, pass);
}

uint8_t CreateCamera(int32_t width, int32_t height) {
    Viewport* viewport = gRenderer.CreateViewport(0, 0, width, height);
    if (!viewport)
        return 0;
    viewport->SetBackgroundMaterial(gRenderer.GetColorMaterial(70, 90, 120));
    auto* camera = new Camera();
    camera->Set(viewport, "Main Camera");
    camera->mUseOrientation = 0;
    camera->mUp = UnitZ;
    camera->mDrawCallback = DrawScene;
    gRenderer.AddCamera("Models", camera);
    return 1;
}

uint8_t DestroyCamera() {
    return 1;
}

Camera* FindCamera() {
    Camera* camera = nullptr;
    gRenderer.mCameras->Find("Models", camera);
    return camera;
}

} // namespace

int main(int argc, char** argv) {
    const std::string output = argc > 1 ? argv[1] : ".";
    if (!gRenderer.Initialize(0, nullptr, CreateCamera, DestroyCamera) ||
        !gRenderer.Window(kWidth, kHeight)) {
        std::fprintf(stderr, "The renderer did not start.\n");
        return 1;
    }
    gRenderer.SetNearPlane(2.0f);
    gRenderer.SetFarPlane(4000.0f);
    gRenderer.SetFieldOfView(std::numbers::pi_v<float> / 3.0f);
    gRenderer.SetAspectRatio(float(kWidth) / float(kHeight));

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
        Camera* camera = FindCamera();
        camera->mPosition = Vector3(0, -radius * 4.0f, radius * 1.6f);
        camera->mDirection = Vector3(0, 0, radius * 0.2f) - camera->mPosition;
        gRenderer.Render();
        const std::string shot = output + "/" + name + ".bmp";
        if (!gRenderer.SaveScreenshot(shot.c_str())) {
            std::fprintf(stderr, "Could not write %s\n", shot.c_str());
            ++failures;
        } else {
            std::printf("Saved %s (%u triangles)\n", shot.c_str(), gRenderer.mTrianglesDrawn);
        }
        gRenderer.mTrianglesDrawn = 0;
    }
    ReleaseModelDataManager();
    gRenderer.ReleaseAll();
    return failures == 0 ? 0 : 1;
}
