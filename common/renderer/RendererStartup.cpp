// Start-up: the display driver, the desktop and display modes, the 3D devices and the choice of
// device and mode for a build.

#include "common/renderer/Renderer.h"
#include "common/renderer/RendererEnumeration.h"
#include "common/renderer/RendererError.h"
#include "foundation/Debugger.h"
#include "platform/graphics/Direct3D.h"
#include "platform/graphics/DirectDraw.h"

#include <algorithm>

using namespace platform;

namespace {

bool ProcessorHasMmx() {
#if defined(__i386__) || defined(__x86_64__)
    return __builtin_cpu_supports("mmx");
#else
    return false;
#endif
}

} // namespace

// Can be called again, since it begins by releasing what an earlier call made. On a RendererError
// everything is released and false returned, so no partly started renderer is left.
bool Renderer::Initialize(uint8_t flags, platform::Window* window,
                          DeviceCreateCallback createCallback,
                          DeviceDestroyCallback destroyCallback) {
    try {
        ReleaseAll();
        CreateManagers();
        mCpuHasMmx = ProcessorHasMmx() ? 1 : 0;

        mClipper = nullptr;
        mPalette = nullptr;
        mPalettized = 0;
        mPaletteCreated = 0;
        mModeChanging = 0;
        std::fill(std::begin(mPaletteEntries), std::end(mPaletteEntries), PaletteEntry{});
        std::fill(std::begin(mSystemPalette), std::end(mSystemPalette), PaletteEntry{});
        mLastResult = 0;
        // The callbacks stay null until the driver, the modes and the devices have been dealt
        // with. A failure in one of those steps therefore releases everything without them.
        mCreateCallback = nullptr;
        mDestroyCallback = nullptr;

        // Bit 0 asks for system memory and also rules out hardware; bit 1 rules out hardware
        // alone. Flags 1 sets both members, flags 2 sets only mNoHardware.
        mSystemMemory = (flags & 1) ? 1 : 0;
        mNoHardware = (flags & 3) ? 1 : 0;
        mWindow = window;

        // The order matters: the mode steps need mDirectDraw2 from the first call, and the device
        // enumeration needs mDirect3D.
        CreateDirectDraw();
        RememberWindowsMode();
        EnumerateDisplayModes();
        CreateDirect3D();
        EnumerateDirect3DDevices();

        mDestroyCallback = destroyCallback;
        mCreateCallback = createCallback;
        DeleteCameraMap();
        mCameras = new Mapping<String, Camera*>();
        return true;
    } catch (const RendererError& error) {
        error.Log("Renderer::Initialize() failed during ");
        ReleaseAll();
        return false;
    }
}

void Renderer::CreateDirectDraw() {
    mIsPrimary = 1;
    mDirectDraw = nullptr;
    // The enumeration callback is handed the address of mDirectDraw and may leave it null. That
    // case, and the one where hardware is ruled out, falls through to the default driver below.
    if (!mNoHardware)
        ThrowOnFailure(__LINE__, "DirectDrawEnumerate() in Renderer::CreateDirectDraw()",
                       DirectDrawEnumerate(DirectDrawEnumerateCallback, &mDirectDraw));
    if (!mDirectDraw) {
        // The null passed to DirectDrawCreate() selects the default driver, so the primary flag is
        // set again whatever the enumeration left in it.
        mIsPrimary = 1;
        ThrowOnFailure(__LINE__, "DirectDrawCreate() in Renderer::CreateDirectDraw()",
                       DirectDrawCreate(nullptr, &mDirectDraw));
    }
    // The layer has no system palette of its own: all entries read as black.
    std::fill(std::begin(mSystemPalette), std::end(mSystemPalette), PaletteEntry{});
    std::copy(std::begin(mSystemPalette), std::end(mSystemPalette), std::begin(mPaletteEntries));
    ThrowOnFailure(__LINE__, "QueryInterface( DirectDraw2 ) in Renderer::CreateDirectDraw()",
                   mDirectDraw->QueryInterface(&mDirectDraw2));
}

// Runs at start-up, before the renderer changes any mode, so it records the desktop's own.
// PickDriverAndMode() uses the depth kept here for windowed builds.
void Renderer::RememberWindowsMode() {
    SurfaceDesc desc;
    ThrowOnFailure(__LINE__, "RememberWindowsMode() - mDirectDraw->GetDisplayMode()",
                   mDirectDraw2->GetDisplayMode(&desc));
    mWindowsWidth = int32_t(desc.width);
    mWindowsHeight = int32_t(desc.height);
    mWindowsBitsPerPixel = int32_t(desc.pixelFormat.rgbBitCount);
}

void Renderer::EnumerateDisplayModes() {
    mDisplayModeCount = 0;
    mCurrentModeIndex = -1;
    mCurrentMode = nullptr;
    ThrowOnFailure(__LINE__, "EnumerateDisplayModes()",
                   mDirectDraw2->EnumDisplayModes(0, nullptr, nullptr, ::DisplayModeCallback));
    // The first mode is the fallback, and -1 means there are none. If the list holds 640x480x8,
    // 640x480x16 and 800x600x16, index 1 is chosen.
    int chosen = mDisplayModeCount > 0 ? 0 : -1;
    for (int i = 0; i < mDisplayModeCount; ++i) {
        const DisplayMode& mode = mDisplayModes[i];
        if (mode.mWidth == 640 && mode.mHeight == 480 && mode.mBitsPerPixel == 16)
            chosen = i; // the last such mode
    }
    mCurrentModeIndex = chosen;
    // Points into mDisplayModes, so it goes stale when the modes are enumerated again; that is why
    // it is cleared at the top.
    mCurrentMode = chosen >= 0 ? &mDisplayModes[chosen] : nullptr;
}

void Renderer::CreateDirect3D() {
    ThrowOnFailure(__LINE__, "CreateDirect3D()", mDirectDraw->QueryDirect3D(&mDirect3D));
}

void Renderer::EnumerateDirect3DDevices() {
    mDeviceCount = 0;
    ThrowOnFailure(__LINE__, "EnumerateDirect3DDevices",
                   mDirect3D->EnumDevices(DeviceCallback, nullptr));
    // Enumerating chooses nothing. Both members stay unset until CreateDevice() is given an index.
    mCurrentDeviceIndex = -1;
    mCurrentDevice = nullptr;
}

// Asks about memory usable for textures, whatever other caps the caller adds. On failure both
// outputs are zero, so they can be read without checking the result.
bool Renderer::GetAvailableVidMem(uint32_t& total, uint32_t& free, uint32_t caps) {
    SurfaceCaps wanted;
    wanted.caps = caps | DDSCAPS_TEXTURE;
    const HResult result =
        mDirectDraw2 ? mDirectDraw2->GetAvailableVidMem(&wanted, &total, &free) : DDERR_GENERIC;
    mLastResult = result;
    if (Failed(result)) {
        total = 0;
        free = 0;
        return false;
    }
    return true;
}

// Returns an index into mDevices, or -1. The outer loop runs over the preferred kinds, so
// preference beats list position: a hardware device listed last still wins over a software one
// listed first, if it can render at the wanted depth.
int Renderer::FindDevice(uint32_t depthFlags) const {
    // Four places are enough for the hardware, MMX, ramp and RGB devices together. With hardware
    // ruled out on an MMX processor, the order is MMX, ramp, RGB.
    const Guid* order[4];
    int count = 0;
    if (!mNoHardware)
        order[count++] = &GUID_HalDevice;
    if (mCpuHasMmx)
        order[count++] = &GUID_MmxDevice;
    order[count++] = &GUID_RampDevice;
    order[count++] = &GUID_RgbDevice;
    for (int g = 0; g < count; ++g)
        for (int i = 0; i < mDeviceCount; ++i)
            if (mDevices[i].mGuid == *order[g] &&
                (mDevices[i].mDesc.deviceRenderBitDepth & depthFlags) != 0)
                return i;
    return -1;
}

// Width, height and depth must all match; no nearest mode is offered. The first match wins, and -1
// means none.
int Renderer::FindDisplayMode(int32_t width, int32_t height, int32_t bitsPerPixel) const {
    for (int i = 0; i < mDisplayModeCount; ++i) {
        const DisplayMode& mode = mDisplayModes[i];
        if (mode.mWidth == width && mode.mHeight == height && mode.mBitsPerPixel == bitsPerPixel)
            return i;
    }
    return -1;
}

// Either fills in the indices or raises RendererError after logging the reason. For a window
// modeIndex is left as the caller set it, and the size and depth arguments are not used.
void Renderer::PickDriverAndMode(int& deviceIndex, int& modeIndex, bool windowed, int32_t width,
                                 int32_t height, int32_t bitsPerPixel) {
    if (windowed) {
        if (!mIsPrimary) {
            LogLine("Cannot render to a window when the DirectDraw device is not the primary.");
            ThrowRendererError(__LINE__, "PickDriverAndMode()", 0);
        }
        // A window shares the desktop's depth, so the device must render at that depth and not at
        // bitsPerPixel.
        deviceIndex = FindDevice(DepthFlagForBitsPerPixel(mWindowsBitsPerPixel));
        if (deviceIndex < 0) {
            LogLine("Cannot find a Direct3D device driver which is compatible with the current "
                    "display depth.");
            ThrowRendererError(__LINE__, "PickDriverAndMode()", 0);
        }
        return;
    }
    // Fullscreen needs two matches: a device that renders at the requested depth, and a listed
    // mode with exactly the requested size and depth.
    deviceIndex = FindDevice(DepthFlagForBitsPerPixel(bitsPerPixel));
    if (deviceIndex < 0) {
        LogLine("Cannot find a Direct3D device driver which is compatible with the requested "
                "display depth for fullscreen mode.");
        ThrowRendererError(__LINE__, "PickDriverAndMode()", 0);
    }
    modeIndex = FindDisplayMode(width, height, bitsPerPixel);
    if (modeIndex < 0) {
        LogLine("Cannot use the given display mode with the specified driver.");
        ThrowRendererError(__LINE__, "PickDriverAndMode()", 0);
    }
}
