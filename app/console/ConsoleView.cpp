// Console commands for the main camera's projection, the screen overlays and the
// application's view switches.
#include "app/Application.h"
#include "app/console/Console.h"
#include "app/console/ConsoleCommands.h"
#include "app/console/ConsoleSupport.h"
#include "app/settings/Settings.h"
#include "common/renderer/Camera.h"
#include "foundation/Debugger.h"
#include "ui/Spectre.h"

#include <cmath>
#include <string>

namespace console {

namespace {

constexpr float kPi = 3.14159265f;
constexpr float kClipReference = 1024.0f;
constexpr float kNearestFar = 1.1f;
constexpr float kFarthestFar = 2048.0f;

// Accepts one degree up to 180 degrees, in radians. A NaN fails both comparisons and is refused,
// which FarClip relies on.
bool IsFieldOfViewInRange(float fov) {
    return fov >= kDegreesToRadians && fov <= kPi;
}
bool IsFarInRange(float distance) {
    return distance >= kNearestFar && distance <= kFarthestFar;
}

bool ToggleApplicationFlag(uint32_t flag) {
    // The network refusal is built in here, so GI and ThereYaGo need no test of their own.
    if (RefusedWhenNetworked())
        return false;
    gApplication.mFlags ^= flag;
    return true;
}

// The camera fields and the renderer have to carry the same two values, so all four are set
// together inside one scene. Callers check the ranges first.
void SetProjection(Camera& camera, float fov, float far) {
    InScene([&] {
        camera.mFieldOfView = fov;
        camera.mFarDistance = far;
        gRenderer.SetFarPlane(far);
        gRenderer.SetFieldOfView(fov);
    });
}

} // namespace

bool FPS() {
    Toggle(gRenderer.mShowFrameRate);
    return true;
}

bool Scale() {
    float scale = 0.0f;
    if (RefusedWhenNetworked() || !NextFloat(scale))
        return false;
    gApplication.SetViewScale(scale);
    return true;
}

bool CameraMode() {
    Settings* settings = GetSettings();
    if (!settings)
        return false;
    // A mode read from a damaged settings file may be negative.
    settings->CameraMode = ((settings->CameraMode + 1) % 3 + 3) % 3;
    // The double remainder above keeps the mode in 0 to 2, as C++ remainders take the sign of the
    // dividend. Mode 2 goes to 0, and -5 gives -4 % 3 = -1, then 2.
    Spectre::SetCameraMode(settings->CameraMode);
    return true;
}

bool NearClip() {
    float distance = 0.0f;
    if (!NextFloat(distance))
        return false;
    InScene([&] { gRenderer.SetNearPlane(distance); });
    return true;
}

bool FarClip() {
    Camera* camera = gApplication.mMainCamera;
    float distance = 0.0f;
    if (!camera || !NextFloat(distance))
        return false;
    // This is the inverse of the formula in FOV. With an aspect of 4/3 a distance of 512 gives
    // acos(0.5) = 60 degrees, doubled and divided by 4/3: 90 degrees.
    const float fov = 2.0f * std::acos(distance / kClipReference) / camera->mAspect;
    // A distance above 1024 makes acos return NaN, which the first test refuses, so the limit of
    // 2048 is never reached by this command.
    if (!IsFieldOfViewInRange(fov) || !IsFarInRange(distance))
        return false;
    SetProjection(*camera, fov, distance);
    return true;
}

bool FOV() {
    Camera* camera = gApplication.mMainCamera;
    float degrees = 0.0f;
    if (RefusedWhenNetworked() || !camera || !NextFloat(degrees))
        return false;
    const float fov = degrees * kDegreesToRadians;
    if (!IsFieldOfViewInRange(fov))
        return false;
    // A wider view brings the far plane closer: 90 degrees at an aspect of 4/3 gives 1024 * cos(60
    // degrees) = 512. At an aspect of 1, 180 degrees gives about 0 and is refused below.
    const float far = kClipReference * std::cos(camera->mAspect * fov * 0.5f);
    if (!IsFarInRange(far))
        return false;
    SetProjection(*camera, fov, far);
    return true;
}

bool Aspect() {
    Camera* camera = gApplication.mMainCamera;
    float aspect = 0.0f;
    if (!camera || !NextFloat(aspect))
        return false;
    // The old ratio is logged before the range test, so it appears even when the change is
    // refused.
    gDebugger << "aspect ratio was " << camera->mAspect << '\n' << std::flush;
    gDebugger.Flush();
    const float far = kClipReference * std::cos(camera->mFieldOfView * 0.5f);
    if (!IsFarInRange(far))
        return false;
    InScene([&] {
        camera->mAspect = aspect;
        camera->mFarDistance = far;
        gRenderer.SetAspectRatio(aspect);
        gRenderer.SetFarPlane(far);
    });
    return true;
}

bool DumpScreen() {
    const char* name = NextConsoleWord();
    if (!name)
        return false;
    return gRenderer.SaveScreenshot(String((std::string(name) + ".bmp").c_str()));
}

bool Postal() {
    if (RefusedWhenNetworked())
        return false;
    Toggle(gRenderer.mShowPostedMessages);
    // The message is posted after the switch and only when it went on, as a sign that posting
    // works.
    if (gRenderer.mShowPostedMessages)
        gRenderer.PostMessage("Message posting is active!", 0);
    return true;
}

bool GI() {
    return ToggleApplicationFlag(Application::kInterfaceDrawn);
}

bool ThereYaGo() {
    return ToggleApplicationFlag(Application::kMinimapClicks);
}

bool Pause() {
    if (RefusedWhenNetworked())
        return false;
    if (gApplication.mPaused)
        gApplication.Resume();
    else
        gApplication.Pause();
    return true;
}

} // namespace console
