// The renderer's share of the window's messages: the client origin for the windowed present,
// the palette, the size limits, and keeping or rebuilding the buffers when the window resizes.

#include "common/renderer/Renderer.h"
#include "common/renderer/RendererError.h"
#include "common/renderer/Surface.h"
#include "common/renderer/Viewport.h"
#include "foundation/Debugger.h"

#include <algorithm>

using namespace platform;

namespace {

// Messages the window layer does not name itself.
constexpr uint32_t kMessageActivate = 0x0006;
constexpr uint32_t kMessageNonClientPaint = 0x0085;
constexpr uint32_t kMessageMoving = 0x0216;

constexpr int32_t kSmallestClient = 50;

// What WM_GETMINMAXINFO's lParam points to.
struct MinMaxInfo {
    // The handler casts lParam straight to this struct, so the five points must keep this order
    // and the reserved one must stay to hold its place.
    Point reserved;
    Point maxSize;
    Point maxPosition;
    Point minTrackSize;
    Point maxTrackSize;
};

// WM_SIZE packs the client width in the low 16 bits and the height in the high 16: 0x01E00280
// gives 640 here and 480 from HighWord. Both halves come out unsigned, from 0 to 65535.
int32_t LowWord(LParam value) {
    return int32_t(uint32_t(value) & 0xFFFF);
}

int32_t HighWord(LParam value) {
    return int32_t((uint32_t(value) >> 16) & 0xFFFF);
}

} // namespace

// The return value and handled answer different questions: 0 is returned only when a resize
// failed, while handled says whether the message was dealt with here and result is its answer.
// Until the device is ready every message passes through unhandled with a return of 1.
uint8_t Renderer::HandleWindowMessage(uint8_t& handled, LResult& result, platform::Window* window,
                                      uint32_t message, WParam wParam, LParam lParam) {
    handled = 0;
    if (!mDeviceReady)
        return 1;
    switch (message) {
    case WM_MOVE:
        UpdateWindowRect(window);
        break;
    case WM_SIZE: {
        // A size message that arrives during a mode change must not start another rebuild inside
        // it.
        if (mModeChanging)
            break;
        const uint8_t kept = HandleWM_SIZE(result, message, wParam, lParam);
        handled = kept ? 1 : 0;
        return kept;
    }
    case kMessageActivate:
        if (mPalettized && mPalette && mFrontBuffer->mSurface)
            mFrontBuffer->mSurface->SetPalette(mPalette);
        break;
    case WM_PAINT:
        if (!mFullscreen)
            Flip();
        result = 1;
        break;
    case WM_GETMINMAXINFO:
        if (auto* info = reinterpret_cast<MinMaxInfo*>(lParam)) {
            // In full screen the smallest and largest sizes are both the mode's, so the window
            // cannot be resized. Windowed, only the largest is replaced and the smallest stays as
            // Windows filled it in.
            if (mFullscreen && mCurrentMode) {
                info->minTrackSize = Point{mCurrentMode->mWidth, mCurrentMode->mHeight};
                info->maxTrackSize = info->minTrackSize;
            } else {
                info->maxTrackSize = Point{mWindowsWidth, mWindowsHeight};
            }
        }
        handled = 1;
        result = 0;
        break;
    case kMessageNonClientPaint:
        // Marking the message handled in full screen keeps the default handling from painting the
        // window frame over the picture.
        if (mFullscreen) {
            handled = 1;
            result = 0;
        }
        break;
    case kMessageMoving:
        if (mFullscreen) {
            // Windows takes the rectangle back from lParam, so overwriting it pins the full-screen
            // window in place: a 640 by 480 mode at the origin gives 0, 0, 640, 480.
            if (auto* rect = reinterpret_cast<Rect*>(lParam))
                *rect = Rect{mClientX, mClientY, mClientX + mWidth, mClientY + mHeight};
            handled = 1;
            result = 1;
        }
        break;
    default:
        break;
    }
    return 1;
}

uint8_t Renderer::HandleWM_SIZE(LResult& result, uint32_t, WParam wParam, LParam lParam) {
    result = 0; // what the default handling answers
    if (wParam == SIZE_MINIMIZED) {
        mMinimized = 1;
        return 1;
    }
    // In full screen, or on the first size message after minimising, the surfaces are restored and
    // the size, buffers and callbacks are left alone.
    if (mFullscreen || mMinimized) {
        RestoreSurfaces();
        mMinimized = 0;
        return 1;
    }
    try {
        UpdateWindowRect(mWindow);
        // A side under 50 counts as 50, so a window dragged almost shut still gets usable buffers.
        const int32_t width = std::max(LowWord(lParam), kSmallestClient);
        const int32_t height = std::max(HighWord(lParam), kSmallestClient);
        // While this is 0, HandleWindowMessage ignores messages that come in during the rebuild.
        // It goes back to 1 only at the very end, so both failure paths leave it at 0.
        mDeviceReady = 0;
        if (!RunDestroyCallback()) {
            LogLine("CallDeviceDestroyCallback() failed.");
            ReleaseAll();
            return 0;
        }
        mWidth = width;
        mHeight = height;
        // The buffers are kept while the window fits inside them and covers at least half of each
        // side. With 1024 by 768 buffers, 600 by 400 keeps them (1200 and 800 reach the sides),
        // while 500 by 400 rebuilds them because 1000 falls short of 1024.
        const bool buffersFit = width <= mBufferWidth && height <= mBufferHeight &&
                                width * 2 >= mBufferWidth && height * 2 >= mBufferHeight;
        if (buffersFit) {
            RestoreSurfaces();
        } else {
            // Read before the release below, so the rebuild uses the same device whatever the
            // release does to the member.
            const int deviceIndex = mCurrentDeviceIndex;
            if (deviceIndex < 0)
                ThrowRendererError(__LINE__, "CreateDevice()", 0);
            DeleteBackgroundMaterial();
            ReleaseDefaultViewport(); // the old one belongs to the device released next
            ReleaseDeviceObjects();
            CreateDeviceObjects(width, height, false, deviceIndex);
            mDefaultViewport = CreateViewport(0, 0, width, height);
            if (!mDefaultViewport)
                ThrowRendererError(__LINE__, "CreateDevice() : CreateViewport()", 0);
            // The earlier current viewport belonged to the released device, so the new default
            // takes its place.
            mCurrentViewport = mDefaultViewport;
            RefreshTextureHandles();
        }
        CreateBackgroundMaterial(); // replaces the previous one
        if (mDefaultViewport && mBackgroundMaterial)
            mDefaultViewport->SetBackgroundMaterial(mBackgroundMaterial);
        // The callback runs once the buffers, viewport and background are in place, and it pairs
        // with the destroy callback above. The render state is set after it, so the renderer's own
        // settings come last.
        CallDeviceCreateCallback(width, height);
        SetRenderState();
        mDeviceReady = 1;
        return 1;
    } catch (const RendererError& error) {
        error.Log("Renderer::HandleWM_SIZE() failed during ");
        FailDeviceBuild();
        return 0;
    }
}

// In full screen the mode also dictates the width and height; windowed, they are left for
// HandleWM_SIZE to set.
void Renderer::UpdateWindowRect(platform::Window*) {
    if (mFullscreen) {
        mClientX = 0;
        mClientY = 0;
        if (mCurrentMode) {
            mWidth = mCurrentMode->mWidth;
            mHeight = mCurrentMode->mHeight;
        }
        return;
    }
    // The layer shows the window's picture from the primary's top-left corner: that is where
    // the client area lies for the present.
    mClientX = 0;
    mClientY = 0;
}
