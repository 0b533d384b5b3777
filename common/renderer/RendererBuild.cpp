// Building and tearing down the device: full screen or windowed, between the application's
// destroy and create callbacks.

#include "common/renderer/Camera.h"
#include "common/renderer/Renderer.h"
#include "common/renderer/RendererError.h"
#include "common/renderer/RendererRelease.h"
#include "common/renderer/Surface.h"
#include "common/renderer/Viewport.h"
#include "foundation/Debugger.h"
#include "platform/graphics/Device3D.h"
#include "platform/graphics/Direct3D.h"
#include "platform/graphics/DirectDraw.h"

using namespace platform;

// Switches to full screen by tearing the old device down and building a new one. Steps signal
// failure by throwing RendererError; the catch logs it and calls FailDeviceBuild. Even a refused
// display mode, found before anything is released, ends there, so false means that no device is
// left.
bool Renderer::Fullscreen(int32_t width, int32_t height, int32_t bitsPerPixel) {
    try {
        mDeviceReady = 0;
        if (FindDisplayMode(width, height, bitsPerPixel) < 0)
            ThrowRendererError(__LINE__, "Unable to find a display mode to match request", 0);
        int deviceIndex = -1, modeIndex = -1;
        PickDriverAndMode(deviceIndex, modeIndex, false, width, height, bitsPerPixel);
        CallDeviceDestroyCallback();
        // mFullscreen still describes the mode being left at this point.
        if (mFullscreen)
            ClearBuffers();
        ReleaseForRebuild();
        // The windowed size is saved only when coming from a window, and before mWidth and mHeight
        // are overwritten. A switch from one full-screen mode to another therefore keeps the size
        // saved earlier.
        if (!mFullscreen) {
            mWindowedWidth = mWidth;
            mWindowedHeight = mHeight;
        }
        mWidth = width;
        mHeight = height;
        SetCoopLevel(mWindow, true);
        SetDisplayMode(width, height, bitsPerPixel);
        SetCoopLevel(mWindow, true);
        mCurrentModeIndex = modeIndex;
        mCurrentMode = &mDisplayModes[modeIndex];
        CreateDeviceObjects(width, height, true, deviceIndex);
        FinishDeviceBuild(width, height, width, height);
        return true;
    } catch (const RendererError& error) {
        error.Log("Renderer::Fullscreen() failed during ");
        FailDeviceBuild();
        return false;
    }
}

// Windowed counterpart of Fullscreen, with the same teardown, build and failure path. A driver
// chosen by DirectDrawEnumerateCallback clears mIsPrimary, and the request is then refused before
// the current device is touched.
bool Renderer::Window(int32_t width, int32_t height) {
    if (!mIsPrimary) {
        LogLine("It is not possible to create a D3D window with a hardware DirectDraw device.  "
                "Check the mIsPrimary flag before calling D3DAppWindow.");
        return false;
    }
    try {
        // Latched before the rebuild so that both tests below refer to the mode being left.
        const bool wasFullscreen = mFullscreen != 0;
        mDeviceReady = 0;
        int deviceIndex = -1, modeIndex = -1;
        PickDriverAndMode(deviceIndex, modeIndex, true, width, height, 16);
        CallDeviceDestroyCallback();
        if (wasFullscreen)
            ClearBuffers();
        ReleaseForRebuild();
        if (wasFullscreen)
            RestoreDisplayMode();
        SetCoopLevel(mWindow, false);
        SetWindowSize(width, height);
        CreateDeviceObjects(width, height, false, deviceIndex);
        // The default viewport covers the requested size, but the create callback is told the back
        // buffer's size, which can be larger because that buffer has a smallest size.
        FinishDeviceBuild(width, height, mBufferWidth, mBufferHeight);
        return true;
    } catch (const RendererError& error) {
        error.Log("Renderer::Window() failed during ");
        FailDeviceBuild();
        return false;
    }
}

// deviceIndex must be a valid slot of mDevices, since it is used unchecked. The Z-buffer comes
// after CreateBuffers because it takes its size from mBufferWidth and mBufferHeight.
void Renderer::CreateDeviceObjects(int32_t width, int32_t height, bool fullscreen,
                                   int deviceIndex) {
    const DeviceRecord& device = mDevices[deviceIndex];
    CreateBuffers(width, height, fullscreen, device.mHardware != 0);
    CheckForPalettized();
    // The Z-buffer matches the back buffer, which is never below its smallest size.
    CreateZBuffer(mBufferWidth, mBufferHeight, device);
    CreateDevice(deviceIndex);
}

void Renderer::FinishDeviceBuild(int32_t width, int32_t height, int32_t callbackWidth,
                                 int32_t callbackHeight) {
    mDefaultViewport = CreateViewport(0, 0, width, height);
    if (!mDefaultViewport)
        ThrowRendererError(__LINE__, "CreateDevice() : CreateViewport()", 0);
    mCurrentViewport = mDefaultViewport;
    // Set again only once the reload returns; if it throws, mStarted stays 0.
    mStarted = 0;
    RestoreManagerSurfaces();
    mStarted = 1;
    CreateBackgroundMaterial();
    if (mBackgroundMaterial)
        mDefaultViewport->SetBackgroundMaterial(mBackgroundMaterial);
    CallDeviceCreateCallback(callbackWidth, callbackHeight);
    // Runs after the create callback, so these defaults replace render states the application set
    // there. mDeviceReady follows last, once nothing more can throw.
    SetRenderState();
    mDeviceReady = 1;
}

// Cleans up after a build that stopped at any step. The destroy callback goes first, while the
// device objects still exist, and its answer is ignored so that the release carries on regardless.
void Renderer::FailDeviceBuild() {
    mDeviceReady = 0;
    RunDestroyCallback();
    ReleaseManagerSurfaces();
    DeleteBackgroundMaterial();
    ReleaseDefaultViewport(); // it would stay current on a released device otherwise
    ReleaseDeviceObjects();
}

void Renderer::ReleaseForRebuild() {
    DeleteBackgroundMaterial();
    ReleaseDefaultViewport();
    ReleaseManagerSurfaces();
    ReleaseDeviceObjects();
}

void Renderer::ReleaseDefaultViewport() {
    // Cleared first so that mCurrentViewport never points at the released viewport; a different
    // current viewport is left alone.
    if (mCurrentViewport == mDefaultViewport)
        mCurrentViewport = nullptr;
    ReleaseViewport(mDefaultViewport);
    mDefaultViewport = nullptr;
}

void Renderer::DetachCameraViewports() {
    if (!mCameras)
        return;
    for (auto it = mCameras->Begin(); !it.IsAtEnd(); ++it) {
        Viewport* viewport = mCameras->GetAt(it)->mValue->mViewport;
        // Cameras without a viewport, or whose viewport was already released, have nothing to
        // detach.
        if (!viewport || !viewport->mViewport)
            continue;
        if (mCurrentViewport == viewport)
            mCurrentViewport = nullptr;
        // The device drops the viewport before the wrapper releases it. The camera keeps its
        // pointer to the Viewport object.
        if (mDevice)
            mDevice->DeleteViewport(viewport->mViewport);
        viewport->Release();
    }
}

// Order matters: camera viewports are deleted through mDevice, and the render states are unbound
// from it, so both come before its release. The two Surface objects survive and lose only their
// DirectDraw surfaces.
void Renderer::ReleaseDeviceObjects() {
    DetachCameraViewports();
    mRenderStates.Bind(nullptr, false);
    ReleaseInterface(mDevice);
    ReleaseZBuffer();
    ReleaseInterface(mPalette);
    mPaletteCreated = 0;
    ReleaseInterface(mClipper);
    mBackBuffer->ReleaseSurface();
    mFrontBuffer->ReleaseSurface();
}

bool Renderer::RunDestroyCallback() {
    if (mCreateNesting <= 0)
        return true;
    // Lowered before the call, so each create is matched by at most one destroy. With a count of
    // 1, the first call runs the callback and a second finds 0 and returns true.
    --mCreateNesting;
    return !mDestroyCallback || mDestroyCallback() == 1;
}

// The strict form used when starting a rebuild: an answer other than 1 abandons it.
void Renderer::CallDeviceDestroyCallback() {
    if (!RunDestroyCallback())
        ThrowRendererError(__LINE__, "CallDeviceDestroyCallback()", 0);
}

void Renderer::CallDeviceCreateCallback(int32_t width, int32_t height) {
    // Counted before the callback runs, so a create that fails is still matched by a destroy. If
    // it answers 0, the count is already 1 and FailDeviceBuild runs the destroy callback.
    ++mCreateNesting;
    const uint8_t result = mCreateCallback ? mCreateCallback(width, height) : 1;
    if (result != 1)
        ThrowRendererError(__LINE__, "CallDeviceCreateCallback()", 0);
}

// Does nothing without a current viewport, so FinishDeviceBuild sets one first. Can throw when the
// device refuses the viewport.
void Renderer::SetRenderState() {
    if (!mCurrentViewport)
        return;
    BeginScene();
    if (mDevice) {
        const HResult result = mDevice->SetCurrentViewport(mCurrentViewport->mViewport);
        if (Failed(result)) {
            // The scene is closed before throwing so that it is not left open.
            EndScene();
            ThrowOnFailure(__LINE__, "Renderer::SetRenderState()", result);
        }
    }
    RenderStates& states = mRenderStates;
    states.Reset();
    states.SetZBuffer(ZBufferOn);
    states.SetPerspectiveCorrect(PerspectiveOn);
    states.SetShadeMode(ShadeGouraud);
    states.SetTextureFilter(FilterNearest);
    states.SetTextureBlend(BlendModulate);
    states.SetFillMode(FillSolid);
    states.SetDithering(DitheringOff);
    states.SetSpecular(SpecularOff);
    states.SetAntiAliasing(AntiAliasingOff);
    states.SetFog(FogOff);
    states.SetZBufferCompare(ZCompareLessEqual);
    states.SetCull(CullCounterClockwise);
    states.SetTextureWrapU(WrapUOff);
    states.SetTextureWrapV(WrapVOff);
    states.SetAlphaBlend(AlphaBlendOff);
    states.SetColorKey(ColorKeyOff);
    states.SetStipple(StippleOff);
    // Zero for both factors is only a starting value while blending is off. Code that turns
    // blending on must choose its own factors, as zero times source plus zero times destination
    // draws black.
    states.SetAlphaBlendSourceMode(SourceZero);
    states.SetAlphaBlendDestinationMode(DestinationZero);
    states.SetZBufferWriteEnable(ZWriteOn);
    EndScene();
}

// Full shutdown. The destroy callback runs while cameras, managers and device still exist; cameras
// and managers then go before the device.
void Renderer::ReleaseAll() {
    mDeviceReady = 0;
    DeleteBackgroundMaterial();
    RunDestroyCallback();
    DeleteCameraMap();
    DeleteManagers();
    ReleaseDefaultViewport();
    ReleaseDeviceObjects();
    // Done while mWindow and the DirectDraw objects are still there, because the lines below clear
    // and release them.
    if (mFullscreen) {
        RestoreDisplayMode();
        SetCoopLevel(mWindow, false);
    }
    mFullscreen = 0;
    mWindow = nullptr;
    mCurrentViewport = nullptr;
    mCurrentDevice = nullptr;
    mCurrentDeviceIndex = -1;
    ReleaseInterface(mDirect3D);
    ReleaseInterface(mDirectDraw2);
    ReleaseInterface(mDirectDraw);
    // Released, the renderer is as it was constructed: empty managers that materials can be
    // asked of again, not none.
    CreateManagers();
}
