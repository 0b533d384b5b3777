// terrain_viewer [output folder]
// Run in the game folder: loads the demo terrain as a scenario would and saves
// "<output folder>/terrain_<view>_<time>.bmp" for each viewpoint at noon, sunset and night,
// then one wireframe shot.

#include "common/renderer/Camera.h"
#include "common/renderer/Material.h"
#include "common/renderer/Renderer.h"
#include "common/renderer/Viewport.h"
#include "tools/terrain_viewer/DemoTerrainScene.h"
#include "tools/viewer_camera/ViewerCamera.h"

#include <cstdio>
#include <memory>
#include <numbers>
#include <string>

namespace {

constexpr int kWidth = 640, kHeight = 480;

// The draw callback receives nothing but the camera, so the terrain and the eye reach it through
// these globals, and the triangle count comes back the same way. The pointer must be set before
// the first Render.
TerrainEngine* gTerrain = nullptr;
Vector3 gEye;
std::uint32_t gTriangles = 0;

// Runs inside gRenderer.Render() as the camera's draw callback. The viewpoint is set before the
// update and the drawing, so both work from the eye of the current shot.
void DrawScene(Camera*) {
    gTerrain->SetViewpointMatrix(gEye, gRenderer.mViewMatrix);
    gTerrain->Update(0.1f);
    gRenderer.ClearViewport();
    gTriangles = gTerrain->Render();
}

struct View {
    const char* name;
    // World positions with Z up. The camera looks along target minus eye, which for the lake is
    // (700, 500, -220).
    Vector3 eye, target;
};

} // namespace

int main(int argc, char** argv) {
    const std::string output = argc > 1 ? argv[1] : ".";
    viewer_camera::CameraSpec camera;
    camera.name = "Terrain";
    camera.draw = DrawScene;
    if (!viewer_camera::StartRenderer(camera, nullptr, kWidth, kHeight, 4.0f, 2000.0f))
        return 1;

    // Must come before the terrain is loaded, because its textures are looked up through this
    // finder.
    demo_scene::FindBitmapsInTheGameFolder();
    auto terrain = std::make_unique<TerrainEngine>();
    if (demo_scene::LoadDemoTerrain(*terrain) != 0) {
        std::fprintf(stderr, "Could not load the demo terrain.\n");
        return 1;
    }
    gTerrain = terrain.get();
    // Missing textures are only reported: the shots are still taken and the exit code does not
    // change.
    for (int set = 0; set < terrain->GetTextureSetCount(); ++set)
        for (Material* material : terrain->GetTextureSet(set))
            if (!material || !material->mTexture)
                std::fprintf(stderr, "A texture of set %d is missing.\n", set);
    terrain->SetBackgroundColor(120, 160, 215);

    const View views[] = {
        {"lake", Vector3(2700, 2000, 260), Vector3(3400, 2500, 40)},
        {"plateau", Vector3(1500, 3300, 320), Vector3(2300, 3900, 180)},
        {"valley", Vector3(1200, 1200, 220), Vector3(3000, 2600, 60)},
    };
    DayNightCycle* day = terrain->GetDayNight();
    const struct {
        const char* name;
        float time;
    } times[] = {{"noon", 0.0f}, {"sunset", day->GetSunsetTime()}, {"night", 0.5f}};
    int failures = 0;
    // Takes one picture. The eye goes both to gEye, for the terrain, and to the camera, for the
    // view matrix; the two must agree. A failed save is counted and the remaining shots go on.
    const auto shoot = [&](const View& view, const std::string& name) {
        gEye = view.eye;
        Camera* camera = viewer_camera::FindCamera();
        camera->mPosition = view.eye;
        camera->mDirection = view.target - view.eye;
        gRenderer.Render();
        const std::string shot = output + "/terrain_" + name + ".bmp";
        if (!gRenderer.SaveScreenshot(shot.c_str())) {
            std::fprintf(stderr, "Could not write %s\n", shot.c_str());
            ++failures;
        } else {
            std::printf("Saved %s (%u terrain triangles)\n", shot.c_str(), gTriangles);
        }
    };
    for (const auto& time : times) {
        day->SetTime(time.time);
        for (const View& view : views)
            shoot(view, std::string(view.name) + "_" + time.name);
    }
    // The loop ends at night, so the clock is put back to noon. Wireframe comes last because the
    // flag would stay on for any later shot.
    day->SetTime(0.0f);
    terrain->mWireframe = true;
    shoot(views[2], "valley_wireframe");
    // The terrain is destroyed while the renderer that holds its textures is still up; nothing
    // renders after this, so the global pointer is not used again.
    terrain.reset();
    gTerrain = nullptr;
    gRenderer.ReleaseAll();
    return failures == 0 ? 0 : 1;
}
