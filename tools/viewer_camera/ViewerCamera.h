#pragma once
// The one camera of a demo tool that draws the world through the game's renderer: a Z-up main
// camera under the tool's name, drawn by the tool's scene callback, and the renderer started
// with it and a perspective for the tool's picture. The renderer makes the camera through a
// plain callback, so the tool's choices wait in one place until it does.

#include "common/math/Vector3.h"
#include "common/renderer/Camera.h"
#include "common/renderer/Renderer.h"
#include "common/renderer/Viewport.h"

#include <cstdint>
#include <cstdio>
#include <numbers>
#include <optional>

namespace viewer_camera {

struct Rgb {
    int r, g, b;
};

struct CameraSpec {
    const char* name = "Viewer";
    CameraDrawCallback draw = nullptr;
    std::optional<Rgb> background;      // the viewport's own when none
    std::optional<Vector3> eye, lookAt; // the camera's defaults when none
};

inline CameraSpec& Spec() {
    static CameraSpec spec;
    return spec;
}

inline uint8_t CreateCamera(int32_t width, int32_t height) {
    const CameraSpec& spec = Spec();
    Viewport* viewport = gRenderer.CreateViewport(0, 0, width, height);
    if (!viewport)
        return 0;
    if (spec.background)
        viewport->SetBackgroundMaterial(
            gRenderer.GetColorMaterial(spec.background->r, spec.background->g, spec.background->b));
    auto* camera = new Camera();
    camera->Set(viewport, "Main Camera");
    camera->mUseOrientation = 0;
    if (spec.eye && spec.lookAt) {
        camera->mPosition = *spec.eye;
        camera->mDirection = *spec.lookAt - *spec.eye;
    }
    camera->mUp = UnitZ;
    camera->mDrawCallback = spec.draw;
    gRenderer.AddCamera(spec.name, camera);
    return 1;
}

inline uint8_t DestroyCamera() {
    return 1; // the renderer deletes its cameras with the device
}

inline Camera* FindCamera() {
    Camera* camera = nullptr;
    gRenderer.mCameras->Find(Spec().name, camera);
    return camera;
}

// Starts the renderer with the camera `spec` describes and a 60-degree perspective; false, with
// a line on the error stream, when it does not start.
inline bool StartRenderer(const CameraSpec& spec, platform::Window* window, int32_t width,
                          int32_t height, float nearPlane, float farPlane) {
    Spec() = spec;
    if (!gRenderer.Initialize(0, window, CreateCamera, DestroyCamera) ||
        !gRenderer.Window(width, height)) {
        std::fprintf(stderr, "The renderer did not start.\n");
        return false;
    }
    gRenderer.SetNearPlane(nearPlane);
    gRenderer.SetFarPlane(farPlane);
    gRenderer.SetFieldOfView(std::numbers::pi_v<float> / 3.0f);
    gRenderer.SetAspectRatio(float(width) / float(height));
    return true;
}

} // namespace viewer_camera
