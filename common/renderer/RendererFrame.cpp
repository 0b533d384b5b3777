// One frame: recover lost surfaces, draw every active camera in one scene, then the overlays,
// then present.

#include "common/renderer/Camera.h"
#include "common/renderer/Renderer.h"
#include "common/renderer/RendererError.h"
#include "common/renderer/Surface.h"
#include "common/renderer/Viewport.h"
#include "foundation/Debugger.h"
#include "platform/Ticks.h"
#include "platform/graphics/Device3D.h"
#include "platform/graphics/Direct3D.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

using namespace platform;

namespace {

constexpr int32_t kPostedMessageX = 4;
constexpr int32_t kPostedMessageTop = 16;
constexpr int32_t kPostedMessageLineHeight = 12;

// A camera that kept a viewport of a device since released cannot draw.
bool DrawsThroughReleasedViewport(const Camera& camera) {
    // The first mViewport is the camera's Viewport object, the second the device interface inside
    // it. A camera with no Viewport object at all passes this test and is still activated.
    return camera.mViewport && !camera.mViewport->mViewport;
}

} // namespace

// Zero elapsed time counts as one millisecond, so the division is defined. The result is cut to a
// whole number: 20 frames in 333 ms give 60.06, returned as 60.
int32_t ComputeFramesPerSecond(uint32_t elapsedMs, int32_t frames) {
    const double milliseconds = elapsedMs == 0 ? 1.0 : double(elapsedMs);
    return int32_t(1000.0 / milliseconds * double(frames));
}

// Returns 1 when the frame was presented and 0 when there was no device or Flip() failed. The
// results of BeginScene() and EndScene() are ignored, so a refused scene still reaches the
// overlays and the flip.
uint8_t Renderer::Render() {
    // Between builds, or after a teardown, there is no device to draw with.
    if (!mDeviceReady)
        return 0;
    // RestoreSurfaces() is also true when nothing was lost, so this is the ordinary per-frame
    // reset of the counters that DrawIndexedTriangles() adds to. After a failed restore the counts
    // run on from the previous frame.
    if (RestoreSurfaces()) {
        mTrianglesDrawn = 0;
        mVerticesDrawn = 0;
    }
    BeginScene();
    // With no camera to clear the screen, the default viewport is cleared here; otherwise the last
    // picture would stay in the back buffer under the overlays.
    if (!mCameras || mCameras->GetCount() == 0) {
        SetCurrentViewport(mDefaultViewport);
        ClearViewport();
        SetCameraMatrices(nullptr);
    } else {
        WalkCameras();
    }
    EndScene();
    return PostRender();
}

void Renderer::WalkCameras() {
    for (auto it = mCameras->Begin(); !it.IsAtEnd();) {
        // The iterator moves on before the entry is looked at, because RemoveAt() below may take
        // that entry out of the map.
        auto current = it;
        ++it;
        Camera* camera = mCameras->GetAt(current)->mValue;
        // Clearing mActive is a request for deletion: the next walk removes the camera from the
        // map and frees it. A pointer to a camera must therefore not be used once a frame has run
        // after that.
        if (!camera->mActive) {
            mCameras->RemoveAt(current);
            delete camera;
            continue;
        }
        if (DrawsThroughReleasedViewport(*camera))
            continue;
        camera->BeforeActivate();
        camera->Activate();
    }
}

// Runs after EndScene(). The overlays and the callback draw into the back buffer, so they must
// come before Flip() to be seen in this frame.
uint8_t Renderer::PostRender() {
    if (mShowFrameRate)
        DrawFrameRate();
    if (mShowPostedMessages)
        DrawPostedMessages();
    if (mPostDrawCallback)
        mPostDrawCallback();
    return Flip() ? 1 : 0;
}

void Renderer::DrawFrameRate() {
    // The rate is measured over mFrameRateInterval frames and the old figure is shown in between.
    // With an interval of 20, the clock is read on each twentieth frame.
    if (++mFramesSinceSample >= mFrameRateInterval) {
        mFramesSinceSample = 0;
        const uint32_t now = GetTickCount();
        mFramesPerSecond =
            ComputeFramesPerSecond(TickDifference(now, mLastSampleTicks), mFrameRateInterval);
        mLastSampleTicks = now;
    }
    char text[96];
    std::snprintf(text, sizeof text, "FPS: %02d (%d,%d)", mFramesPerSecond, int(mTrianglesDrawn),
                  int(mVerticesDrawn));
    DrawText(text, mFrameRateX, mFrameRateY, "Default");
}

// A message lasts for one drawing, so text that should stay must be posted again each frame. The
// returned pointer refers into mPostedMessages and lets the caller change the position; a slot out
// of range gives null.
PostedMessage* Renderer::PostMessage(const char* text, int32_t slot) {
    if (slot < 0 || slot >= kMaxPostedMessageSlots) {
        gDebugger << "Renderer::PostMessage() refused slot " << slot << '\n' << std::flush;
        gDebugger.Flush();
        return nullptr;
    }
    PostedMessage& message = mPostedMessages[slot];
    // An mX of -1 marks a slot that has no position yet. Slot 3 gets y = 3 * 12 + 16 = 52. A
    // position set earlier is kept when the slot is reused.
    if (message.mX == -1) {
        message.mX = kPostedMessageX;
        message.mY = slot * kPostedMessageLineHeight + kPostedMessageTop;
    }
    message.mText = text ? text : "";
    message.mPending = 1;
    return &message;
}

void Renderer::DrawPostedMessages() {
    for (int i = 0; i < mPostedMessages.GetCount(); ++i) {
        PostedMessage& message = mPostedMessages[i];
        // A negative mX hides a message without clearing mPending, so it appears once it is given
        // a position on the screen.
        if (message.mX < 0 || !message.mPending)
            continue;
        DrawText(message.mText.GetText(), message.mX, message.mY, "Default");
        message.mPending = 0;
    }
}

void Renderer::DrawText(const char* text, int32_t x, int32_t y, const char* fontName,
                        Surface* target) {
    // Text is dropped silently when the font is not loaded or the destination has no surface. A
    // null target means the back buffer.
    Font* font = nullptr;
    if (!mFonts || !mFonts->Find(fontName, font) || !font)
        return;
    Surface& destination = target ? *target : *mBackBuffer;
    if (!destination.mSurface)
        return;
    DrawWithFont(font, text, x, y, destination);
}

// Fullscreen exchanges the two buffers; in a window the back buffer is copied to the client
// rectangle of the front buffer. Returns false without a device or either surface.
bool Renderer::Flip() {
    if (!mDeviceReady || !mFrontBuffer->mSurface || !mBackBuffer->mSurface)
        return false;
    HResult result;
    if (mFullscreen) {
        result = mFrontBuffer->mSurface->Flip(nullptr, DDFLIP_WAIT);
    } else {
        mFrontBuffer->GetSurfaceDesc();
        const Rect source{0, 0, mWidth, mHeight};
        const Rect destination{mClientX, mClientY, mClientX + mWidth, mClientY + mHeight};
        result = mFrontBuffer->mSurface->Blt(&destination, mBackBuffer->mSurface, &source,
                                             DDBLT_WAIT, nullptr);
    }
    mLastResult = result;
    // Restoring gives the surfaces their memory back but not their picture, so both are cleared.
    // The lost frame is reported as presented.
    if (result == DDERR_SURFACELOST) {
        mFrontBuffer->Restore();
        mBackBuffer->Restore();
        try {
            ClearBuffers();
        } catch (const RendererError&) {
            // The next frame finds the surfaces lost again and restores them then.
        }
        return true;
    }
    return Succeeded(result);
}

// Buffers come before textures, and the first failure ends the attempt. What is still lost is
// found again by the next frame, since IsLost() is asked anew each time.
bool Renderer::RestoreSurfaces() {
    for (Surface* buffer : {mFrontBuffer, mBackBuffer, mZBuffer}) {
        if (!buffer->mSurface || buffer->mSurface->IsLost() != DDERR_SURFACELOST)
            continue;
        if (!buffer->Restore())
            return false;
    }
    return RestoreLostTextures();
}

bool Renderer::BeginScene() {
    return mDevice && Succeeded(mDevice->BeginScene());
}

bool Renderer::EndScene() {
    return mDevice && Succeeded(mDevice->EndScene());
}

bool Renderer::ClearViewport() {
    Viewport* viewport = mCurrentViewport;
    if (!viewport || !viewport->mViewport)
        return false;
    // The clear is confined to the viewport's own rectangle: one at (100, 50) of size 200 by 100
    // clears from (100, 50) to (300, 150). Depth is cleared along with colour only while the
    // Z-buffer state is ZBufferOn.
    ClearRect rect;
    rect.x1 = viewport->X();
    rect.y1 = viewport->Y();
    rect.x2 = viewport->X() + viewport->Width();
    rect.y2 = viewport->Y() + viewport->Height();
    uint32_t flags = D3DCLEAR_TARGET;
    if (mRenderStates.mZBuffer == ZBufferOn)
        flags |= D3DCLEAR_ZBUFFER;
    return Succeeded(viewport->mViewport->Clear(1, &rect, flags));
}
