// Viewports on the device and the view each camera draws through.

#include "common/renderer/Camera.h"
#include "common/renderer/Renderer.h"
#include "common/renderer/Viewport.h"
#include "platform/graphics/Device3D.h"

#include <algorithm>

using namespace platform;

// A negative position or size becomes 0 before the unsigned conversion, which would otherwise turn
// it into a huge value: x -5 with width 640 gives x 0 and still width 640. A failed Initialize
// also runs ReleaseAll on the whole renderer, so a caller that gets null must not carry on as if
// only the viewport were missing.
Viewport* Renderer::CreateViewport(int32_t x, int32_t y, int32_t width, int32_t height) {
    auto* viewport = new Viewport();
    ViewportDesc& desc = viewport->mDesc;
    desc.x = uint32_t(std::max(x, 0));
    desc.y = uint32_t(std::max(y, 0));
    viewport->ClampClipRect();
    desc.width = uint32_t(std::max(width, 0));
    desc.height = uint32_t(std::max(height, 0));
    viewport->ClampClipRect();
    desc.clipX = -1.0f;
    desc.clipY = 1.0f;
    desc.clipWidth = 2.0f;
    desc.clipHeight = 2.0f;
    desc.minZ = 0.0f;
    desc.maxZ = 1.0f;
    if (!viewport->Initialize()) {
        delete viewport;
        ReleaseAll();
        return nullptr;
    }
    // Initialisation widens the clip rectangle to the whole back buffer; keep it on the
    // viewport's own rectangle.
    viewport->ClampClipRect();
    return viewport;
}

void Renderer::ReleaseViewport(Viewport* viewport) {
    if (!viewport)
        return;
    // The device has to drop its viewport while the wrapper still holds the pointer, so this comes
    // before Release.
    if (mDevice && viewport->mViewport)
        mDevice->DeleteViewport(viewport->mViewport);
    viewport->Release();
    // Clears the current viewport so that it does not point at the object deleted below.
    if (mCurrentViewport == viewport)
        mCurrentViewport = nullptr;
    delete viewport;
}

void Renderer::SetCurrentViewport(Viewport* viewport) {
    if (mDevice && viewport && viewport->mViewport)
        mDevice->SetCurrentViewport(viewport->mViewport);
    mCurrentViewport = viewport;
}

void Renderer::SetCameraMatrices(Camera* camera) {
    // Without a ready device no view is set, yet the scene callback below still runs. A null
    // camera views from the origin with a default orientation.
    if (mDeviceReady) {
        if (!camera)
            SetViewFromOrientation(Vector3(0.0f, 0.0f, 0.0f), Quat());
        else if (camera->mUseOrientation)
            SetViewFromOrientation(camera->mPosition, camera->mOrientation);
        else
            SetViewFromDirection(camera->mPosition, camera->mDirection, camera->mUp);
    }
    if (mSceneDrawCallback)
        mSceneDrawCallback(camera);
}
