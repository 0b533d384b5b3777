/*
 * A camera keeps one viewport, returned to the renderer when replaced or at destruction, and on
 * activation hands the renderer that viewport, its callback and itself.
 */
#include "common/renderer/Camera.h"

#include "common/renderer/Renderer.h"
#include "common/renderer/Viewport.h"

Camera::Camera() {
    for (Plane& plane : mPlanes)
        plane = Plane(Vector3(0.0f, 0.0f, 1.0f), 0.0f);
}

Camera::~Camera() {
    gRenderer.ReleaseViewport(mViewport);
    mViewport = nullptr;
    mName.Free();
}

void Camera::Set(Viewport* viewport, const char* name) {
    // Setting the same viewport again must not release it.
    if (mViewport && mViewport != viewport)
        gRenderer.ReleaseViewport(mViewport);
    mViewport = viewport;
    mName = name;
}

void Camera::Activate() {
    Renderer& renderer = gRenderer;
    renderer.SetCurrentViewport(mViewport);
    renderer.SetDrawCallback(mDrawCallback);
    renderer.SetCameraMatrices(this);
}
