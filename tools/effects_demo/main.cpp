// effects_demo [screenshot.bmp] [frames]
// Runs the effects scene for a number of frames through the renderer, in a window when there is
// a display and offscreen otherwise, and saves the last frame as a 24-bit BMP.

#include "EffectTextures.h"
#include "EffectsScene.h"

#include "common/renderer/Camera.h"
#include "common/renderer/Material.h"
#include "common/renderer/Renderer.h"
#include "common/renderer/Viewport.h"
#include "platform/window/MessageQueue.h"
#include "platform/window/VideoDriver.h"
#include "platform/window/Window.h"
#include "tools/viewer_camera/ViewerCamera.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <numbers>
#include <thread>

namespace {

constexpr int kWidth = 640, kHeight = 480;
constexpr float kFrameSeconds = 1.0f / 30.0f;
const Vector3 kEye(320.0f, -230.0f, 300.0f);
const Vector3 kLookAt(330.0f, 300.0f, 30.0f);

EffectsScene* gScene = nullptr;
bool gQuit = false;

// The camera's viewport is cleared to the sky here, as the terrain does in the game.
void DrawScene(Camera*) {
    gRenderer.ClearViewport();
    if (gScene)
        gScene->Draw();
}

platform::LResult DemoWindowProcedure(platform::Window*, uint32_t message, platform::WParam,
                                      platform::LParam) {
    if (message == platform::WM_CLOSE)
        gQuit = true;
    return 0;
}

// A window when there is a display to show it on; null draws offscreen.
platform::Window* OpenWindow() {
    if (!platform::HasDisplay() || !platform::StartVideo() || platform::IsHeadless())
        return nullptr;
    platform::WindowClass windowClass;
    windowClass.procedure = DemoWindowProcedure;
    windowClass.className = "QuorvaneEffectsDemo";
    if (!platform::RegisterClass(windowClass))
        return nullptr;
    return platform::CreateWindow(windowClass.className, "Quorvane effects demo",
                                  platform::WS_VISIBLE, 0, 0, kWidth, kHeight);
}

void PumpMessages() {
    platform::WindowMessage message;
    while (platform::PeekMessage(message))
        platform::DispatchMessage(message);
}

} // namespace

int main(int argc, char** argv) {
    const char* screenshot = argc > 1 ? argv[1] : "effects_demo.bmp";
    const int frames = argc > 2 ? std::max(1, std::atoi(argv[2])) : 75;
    const std::string folder = "effects_demo_data";
    if (!WriteEffectTextures(folder)) {
        std::fprintf(stderr, "Could not write the effect textures into %s\n", folder.c_str());
        return 1;
    }

    platform::Window* window = OpenWindow();
    std::printf(window ? "Drawing in a window.\n" : "No display; drawing offscreen.\n");
    viewer_camera::CameraSpec camera;
    camera.name = "Terrain";
    camera.draw = DrawScene;
    camera.background = viewer_camera::Rgb{125, 165, 215};
    camera.eye = kEye;
    camera.lookAt = kLookAt;
    if (!viewer_camera::StartRenderer(camera, window, kWidth, kHeight, 4.0f, 2000.0f))
        return 1;
    gRenderer.mBindTextureWithMaterial = 1; // as the terrain leaves it

    auto scene = std::make_unique<EffectsScene>(kEye);
    if (!scene->Load(".\\" + folder)) {
        std::fprintf(stderr, "The effect textures did not load.\n");
        gRenderer.ReleaseAll();
        return 1;
    }
    gScene = scene.get();
    for (int frame = 0; frame < frames && !gQuit; ++frame) {
        if (window)
            PumpMessages();
        scene->Update(kFrameSeconds);
        gRenderer.Render();
        if (window)
            std::this_thread::sleep_for(std::chrono::milliseconds(33));
    }
    const bool saved = gRenderer.SaveScreenshot(screenshot);
    std::printf(saved ? "Saved %s\n" : "Could not write %s\n", screenshot);
    gScene = nullptr;
    scene.reset();
    gRenderer.ReleaseAll();
    if (window)
        platform::DestroyWindow(window);
    return saved ? 0 : 1;
}
