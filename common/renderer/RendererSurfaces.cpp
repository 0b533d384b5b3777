// The device's surfaces: cooperative level and display mode, front and back buffers with their
// clipper and palette, the Z-buffer and the 3D device itself.

#include "common/renderer/Renderer.h"
#include "common/renderer/RendererEnumeration.h"
#include "common/renderer/RendererError.h"
#include "common/renderer/RendererRelease.h"
#include "common/renderer/Surface.h"
#include "foundation/Debugger.h"
#include "platform/graphics/Device3D.h"
#include "platform/graphics/Direct3D.h"
#include "platform/graphics/DirectDraw.h"
#include "platform/window/Window.h"

#include <algorithm>

using namespace platform;

namespace {

// The smallest width and height CreateBuffers() accepts; smaller requests are raised to it.
constexpr int32_t kSmallestBuffer = 50;

const char* const kSurfaceMemoryFullscreen =
    "There was not enough video memory to create the rendering surface.\nPlease restart the "
    "program and try another fullscreen mode with less resolution or lower bit depth.";
const char* const kSurfaceMemoryWindowed =
    "There was not enough video memory to create the rendering surface.\nTo run this program in "
    "a window of this size, please adjust your display settings for a smaller desktop area or a "
    "lower palette size and restart the program.";
const char* const kZBufferMemoryFullscreen =
    "There was not enough video memory to create the Z-buffer surface.\nPlease restart the "
    "program and try another fullscreen mode with less resolution or lower bit depth.";
const char* const kZBufferMemoryWindowed =
    "There was not enough video memory to create the Z-buffer surface.\nTo run this program in "
    "a window of this size, please adjust your display settings for a smaller desktop area or a "
    "lower palette size and restart the program.";

// Either code leads to the long message about video memory being logged before the error is
// raised.
bool IsOutOfMemory(HResult result) {
    return result == DDERR_OUTOFMEMORY || result == DDERR_OUTOFVIDEOMEMORY;
}

SDL_Window* SdlWindowOf(platform::Window* window) {
    return window ? window->GetSdlWindow() : nullptr;
}

} // namespace

// Yields both interfaces or neither, and the caller owns what it gets. The descriptor is changed
// when system memory is in force, so it should not be reused as if untouched. The result is also
// kept in mLastResult.
HResult Renderer::CreateSurface(SurfaceDesc& desc, DrawSurface** surface, DrawSurface** surface3) {
    *surface = nullptr;
    *surface3 = nullptr;
    if (!mDirectDraw2)
        return mLastResult = DDERR_GENERIC;
    if (mSystemMemory)
        desc.caps.caps |= DDSCAPS_SYSTEMMEMORY;
    HResult result = mDirectDraw2->CreateSurface(&desc, surface);
    if (Succeeded(result)) {
        result = (*surface)->QueryInterface(surface3);
        // The second interface could not be had, so the first is released and set to null; a
        // caller never receives half a pair.
        if (Failed(result))
            ReleaseInterface(*surface);
    }
    mLastResult = result;
    return result;
}

// The Surface takes over drawSurface, after letting go of what it held. A missing mSurface3 is
// tolerated here, whereas CreateSurface() treats it as failure.
void Renderer::AttachSurface(Surface& surface, DrawSurface* drawSurface) {
    surface.ReleaseSurface();
    surface.mSurface = drawSurface;
    if (drawSurface && Failed(drawSurface->QueryInterface(&surface.mSurface3)))
        surface.mSurface3 = nullptr;
    surface.GetSurfaceDesc();
}

// mModeChanging is 1 just for the length of the driver call, so that code entered during it can
// tell. mFullscreen records what was asked for even if the call fails, so the return value has to
// be checked.
bool Renderer::SetCoopLevel(platform::Window* window, bool fullscreen) {
    mModeChanging = 1;
    const uint32_t flags = fullscreen ? (DDSCL_EXCLUSIVE | DDSCL_FULLSCREEN) : DDSCL_NORMAL;
    const HResult result = mDirectDraw2
                               ? mDirectDraw2->SetCooperativeLevel(SdlWindowOf(window), flags)
                               : DDERR_GENERIC;
    mModeChanging = 0;
    mLastResult = result;
    mFullscreen = fullscreen ? 1 : 0;
    return Succeeded(result);
}

// Needs mDirectDraw2 to exist. The requested mode is logged first because the error raised
// afterwards does not carry it.
void Renderer::SetDisplayMode(int32_t width, int32_t height, int32_t bitsPerPixel) {
    mModeChanging = 1;
    const HResult result =
        mDirectDraw2->SetDisplayMode(uint32_t(width), uint32_t(height), uint32_t(bitsPerPixel));
    mModeChanging = 0;
    if (Failed(result)) {
        gDebugger << "SetDisplayMode to " << width << "x" << height << "x" << bitsPerPixel
                  << " failed." << '\n'
                  << std::flush;
        gDebugger.Flush();
    }
    ThrowOnFailure(__LINE__, "Renderer::SetDisplayMode()", result);
}

// Harmless without a driver interface: it returns false and leaves mLastResult alone.
bool Renderer::RestoreDisplayMode() {
    if (!mDirectDraw2)
        return false;
    mModeChanging = 1;
    const HResult result = mDirectDraw2->RestoreDisplayMode();
    mModeChanging = 0;
    mLastResult = result;
    return Succeeded(result);
}

void Renderer::SetWindowSize(int32_t width, int32_t height) {
    // The layer presents the window's picture from the primary's top-left corner, so the
    // client origin is the primary's origin; the window itself keeps the size it was made with.
    mClientX = 0;
    mClientY = 0;
    // Flip() copies a rectangle of this size in windowed mode, so it has to agree with the back
    // buffer if the picture is to be shown whole.
    mWidth = width;
    mHeight = height;
}

// Fullscreen makes one flipping chain and takes the back buffer out of it; a window gets the
// primary, a separate off-screen back buffer and a clipper. On failure both surfaces and the
// clipper are released before the error goes on to the caller.
void Renderer::CreateBuffers(int32_t width, int32_t height, bool fullscreen, bool hardware) {
    try {
        // A request for 20 by 300 becomes 50 by 300. Only the windowed back buffer is created from
        // these numbers; a fullscreen chain is described without a size.
        mBufferWidth = std::max(width, kSmallestBuffer);
        mBufferHeight = std::max(height, kSmallestBuffer);
        const char* memoryMessage = fullscreen ? kSurfaceMemoryFullscreen : kSurfaceMemoryWindowed;
        auto create = [&](SurfaceDesc& desc, Surface& target) {
            DrawSurface* surface = nullptr;
            DrawSurface* surface3 = nullptr;
            // The new surface is made first and handed over after the check, so a failed creation
            // never reaches the target.
            const HResult result = CreateSurface(desc, &surface, &surface3);
            if (IsOutOfMemory(result))
                LogLine(memoryMessage);
            ThrowOnFailure(__LINE__, "CreateSurface()", result);
            target.ReleaseSurface();
            target.mSurface = surface;
            target.mSurface3 = surface3;
        };

        SurfaceDesc front;
        // No width or height is given: the primary surface takes its size from the display mode.
        front.flags = DDSD_CAPS;
        front.caps.caps = DDSCAPS_PRIMARYSURFACE;
        if (fullscreen) {
            front.flags |= DDSD_BACKBUFFERCOUNT;
            front.backBufferCount = 1;
            // One complex surface holds both buffers, which is what lets Flip() exchange them and
            // not copy.
            front.caps.caps |= DDSCAPS_FLIP | DDSCAPS_COMPLEX | DDSCAPS_3DDEVICE;
            if (hardware)
                front.caps.caps |= DDSCAPS_VIDEOMEMORY;
            create(front, *mFrontBuffer);
            SurfaceCaps backCaps;
            backCaps.caps = DDSCAPS_BACKBUFFER;
            DrawSurface* back = nullptr;
            // The back buffer already exists as part of the chain, so it is fetched and not
            // created. AttachSurface() then stores it and asks for its second interface.
            ThrowOnFailure(__LINE__, "GetAttachedSurface()",
                           mFrontBuffer->mSurface->GetAttachedSurface(&backCaps, &back));
            AttachSurface(*mBackBuffer, back);
            ThrowOnFailure(__LINE__, "GetSurfaceDesc()",
                           mBackBuffer->mSurface->GetSurfaceDesc(&mBackBuffer->mDesc));
        } else {
            create(front, *mFrontBuffer);
            SurfaceDesc back;
            back.flags = DDSD_CAPS | DDSD_WIDTH | DDSD_HEIGHT;
            back.width = uint32_t(mBufferWidth);
            back.height = uint32_t(mBufferHeight);
            back.caps.caps = DDSCAPS_OFFSCREENPLAIN | DDSCAPS_3DDEVICE |
                             (hardware ? DDSCAPS_VIDEOMEMORY : DDSCAPS_SYSTEMMEMORY);
            create(back, *mBackBuffer);
            ThrowOnFailure(__LINE__, "GetSurfaceDesc()",
                           mBackBuffer->mSurface->GetSurfaceDesc(&mBackBuffer->mDesc));
            ThrowOnFailure(__LINE__, "CreateClipper()", mDirectDraw2->CreateClipper(0, &mClipper));
            ThrowOnFailure(__LINE__, "mClipper->SetHWnd()",
                           mClipper->SetHWnd(0, SdlWindowOf(mWindow)));
            // The clipper is attached before ClearBuffers() below, so the clearing of the front
            // buffer is subject to it as well.
            ThrowOnFailure(__LINE__, "mFrontBuffer.mSurface->SetClipper()",
                           mFrontBuffer->mSurface->SetClipper(mClipper));
        }
        // Read from the surface as it was made, not from the request. CreateDevice() refuses a
        // hardware device when this is 0.
        mBackBufferInVideoMemory = (mBackBuffer->mDesc.caps.caps & DDSCAPS_VIDEOMEMORY) ? 1 : 0;
        mFrontBuffer->GetSurfaceDesc();
        mBackBuffer->GetSurfaceDesc();
        ClearBuffers();
    } catch (const RendererError& error) {
        error.Log("Renderer::CreateBuffers() failed during ");
        mFrontBuffer->ReleaseSurface();
        mBackBuffer->ReleaseSurface();
        ReleaseInterface(mClipper);
        // The detailed error has just been logged; the caller receives a new one that names the
        // whole step.
        ThrowRendererError(__LINE__, "Renderer::CreateBuffers()", 0);
    }
}

// Needs both buffers, and makes a palette just for 8-bit indexed back buffers. In other formats it
// clears mPalettized and returns.
void Renderer::CheckForPalettized() {
    SurfaceDesc desc;
    ThrowOnFailure(__LINE__, "CheckForPalettized() : GetSurfaceDesc()",
                   mBackBuffer->mSurface->GetSurfaceDesc(&desc));
    mPalettized = (desc.pixelFormat.flags & DDPF_PALETTEINDEXED8) ? 1 : 0;
    if (!mPalettized)
        return;
    std::copy(std::begin(mSystemPalette), std::end(mSystemPalette), std::begin(mPaletteEntries));
    for (int i = 0; i < 256; ++i) {
        // Fullscreen locks entries 0 and 255. In a window the first ten and last ten are locked, 0
        // to 9 and 246 to 255, which leaves 236 to change.
        const bool readOnly = mFullscreen ? (i == 0 || i == 255) : (i < 10 || i > 245);
        mPaletteEntries[i].flags = readOnly ? D3DPAL_READONLY : PC_RESERVED;
    }
    ThrowOnFailure(
        __LINE__, "CheckForPalettized() : CreatePalette()",
        mDirectDraw2->CreatePalette(DDPCAPS_8BIT | DDPCAPS_INITIALIZE, mPaletteEntries, &mPalette));
    // Both buffers need the same palette, or the indices drawn in one would show other colours in
    // the other. If either refuses it, the palette is released and the error raised.
    HResult result = mBackBuffer->mSurface->SetPalette(mPalette);
    if (Failed(result)) {
        ReleaseInterface(mPalette);
        ThrowOnFailure(__LINE__, "CheckForPalettized() : BackBuffer SetPalette()", result);
    }
    result = mFrontBuffer->mSurface->SetPalette(mPalette);
    if (Failed(result)) {
        ReleaseInterface(mPalette);
        ThrowOnFailure(__LINE__, "CheckForPalettized() : FrontBuffer SetPalette()", result);
    }
    // Set last, so it is 1 only after both buffers have accepted the palette.
    mPaletteCreated = 1;
}

// The Z-buffer is detached before it is released. Call this while the back buffer still exists,
// otherwise the detaching is skipped.
void Renderer::ReleaseZBuffer() {
    if (mZBuffer->mSurface && mBackBuffer->mSurface)
        mBackBuffer->mSurface->DeleteAttachedSurface(0, mZBuffer->mSurface);
    mZBuffer->ReleaseSurface();
}

// The back buffer must exist, and the size should be that of the back buffer, since the two are
// attached. Any old Z-buffer goes first, even when the device turns out to have none.
void Renderer::CreateZBuffer(int32_t width, int32_t height, const DeviceRecord& device) {
    ReleaseZBuffer();
    if (!device.mHasZBuffer)
        return;
    // Records the result, undoes the partial work and raises the error; the code after each call
    // relies on it not returning. The line is passed in so that the error names the failing step
    // and not this helper.
    auto fail = [&](int32_t line, const char* text, HResult result) {
        mLastResult = result;
        ReleaseZBuffer();
        ThrowRendererError(line, text, result);
    };
    // The deepest format on offer wins: a device listing 16 and 24 bits gets 24.
    const uint32_t depths = device.mDesc.deviceZBufferBitDepth;
    uint32_t depth = 0;
    if (depths & DDBD_32)
        depth = 32;
    else if (depths & DDBD_24)
        depth = 24;
    else if (depths & DDBD_16)
        depth = 16;
    else if (depths & DDBD_8)
        depth = 8;
    if (depth == 0) {
        LogLine("Unsupported Z-buffer depth requested by device.");
        fail(__LINE__, "CreateZBuffer()", 0);
    }
    SurfaceDesc desc;
    desc.flags = DDSD_CAPS | DDSD_WIDTH | DDSD_HEIGHT | DDSD_ZBUFFERBITDEPTH;
    desc.width = uint32_t(width);
    desc.height = uint32_t(height);
    desc.zBufferBitDepth = depth;
    desc.caps.caps =
        DDSCAPS_ZBUFFER | (device.mHardware ? DDSCAPS_VIDEOMEMORY : DDSCAPS_SYSTEMMEMORY);
    DrawSurface* surface = nullptr;
    DrawSurface* surface3 = nullptr;
    HResult result = CreateSurface(desc, &surface, &surface3);
    if (Failed(result)) {
        if (IsOutOfMemory(result))
            LogLine(mFullscreen ? kZBufferMemoryFullscreen : kZBufferMemoryWindowed);
        fail(__LINE__, "CreateSurface()", result);
    }
    // Stored before it is attached, so that a failure from here on lets ReleaseZBuffer() find and
    // free it.
    mZBuffer->mSurface = surface;
    mZBuffer->mSurface3 = surface3;
    result = mBackBuffer->mSurface->AddAttachedSurface(surface);
    if (Failed(result))
        fail(__LINE__, "CreateZBuffer() : AddAttachedSurface()", result);
    result = surface->GetSurfaceDesc(&mZBuffer->mDesc);
    if (Failed(result))
        fail(__LINE__, "CreateZBuffer() : GetSurfaceDesc()", result);
    // The driver's answer is checked and not just the request, because a hardware device is to
    // have its Z-buffer in video memory.
    if (device.mHardware && !(mZBuffer->mDesc.caps.caps & DDSCAPS_VIDEOMEMORY)) {
        LogLine("Could not fit the Z-buffer in video memory for this hardware device.");
        fail(__LINE__, "CreateZBuffer()", 0);
    }
}

// deviceIndex must be a valid index into mDevices, such as FindDevice() returns when it succeeds.
// The back buffer has to exist already, since the device is created on it.
void Renderer::CreateDevice(int deviceIndex) {
    // The states let go of the old device before it is released, so they never refer to a freed
    // one.
    mRenderStates.Bind(nullptr, false);
    ReleaseInterface(mDevice);
    DeviceRecord& device = mDevices[deviceIndex];
    // Tested before the current device is changed, so a refusal leaves mCurrentDevice as it was,
    // though the old mDevice is already gone.
    if (device.mHardware && !mBackBufferInVideoMemory) {
        LogLine("Could not fit the rendering surfaces in video memory for this hardware device.");
        ThrowRendererError(__LINE__, "CreateDevice()", 0);
    }
    mCurrentDeviceIndex = deviceIndex;
    // Must be set before EnumerateTextureFormats(), which reads mCurrentDevice to learn whether
    // the device can texture.
    mCurrentDevice = &device;
    ThrowOnFailure(__LINE__, "CreateDevice() : CreateDevice()",
                   mDirect3D->CreateDevice(device.mGuid, mBackBuffer->mSurface, &mDevice));
    mRenderStates.Bind(mDevice, device.mHasZBuffer != 0);
    EnumerateTextureFormats();
    // A new device knows none of the earlier transforms, so all three are sent. The projection
    // keeps its settings, while view and world start from default matrices. Failures here are
    // logged by the setters and do not stop the build.
    SetProjectionMatrix();
    SetViewMatrix(Matrix43());
    SetWorldMatrix(Matrix44());
}

// Raises RendererError on the first failure, so the second buffer may stay uncleared.
// CreateBuffers() treats that as a failed build, while Flip() swallows it and carries on.
void Renderer::ClearBuffers() {
    for (Surface* buffer : {mFrontBuffer, mBackBuffer}) {
        if (!buffer->mSurface)
            continue;
        SurfaceDesc desc;
        // The size is asked of the surface itself, so the fill covers all of it even if the stored
        // description is out of date.
        ThrowOnFailure(__LINE__, "ClearBuffers() : GetSurfaceDesc()",
                       buffer->mSurface->GetSurfaceDesc(&desc));
        Rect whole{0, 0, int32_t(desc.width), int32_t(desc.height)};
        BltFx fx;
        // Zero is black in an RGB format; on a palettized surface it means palette entry 0.
        fx.fillColor = 0;
        ThrowOnFailure(
            __LINE__, "ClearBuffers() : Blt()",
            buffer->mSurface->Blt(&whole, nullptr, nullptr, DDBLT_COLORFILL | DDBLT_WAIT, &fx));
    }
}
