/*
 * Receives what DirectDraw and Direct3D enumerate and stores it in the global renderer's tables or
 * in the caller's context. Drivers must be enumerated before devices, because the driver choice
 * clears mIsPrimary, which DeviceCallback reads along with mNoHardware and mWindowsBitsPerPixel.
 * DDENUMRET_OK asks for the next item and DDENUMRET_CANCEL ends the enumeration.
 */
#include "common/renderer/RendererEnumeration.h"

#include "common/renderer/Renderer.h"
#include "platform/graphics/DirectDraw.h"

#include <cstring>

using namespace platform;

namespace {

// Inclusive limits: 1024x768 is kept, while 1280x1024 is skipped.
constexpr uint32_t kLargestModeWidth = 1024;
constexpr uint32_t kLargestModeHeight = 768;

// A depth not listed, such as 15, gives 0, which matches no device's render depths in
// DeviceCallback.
uint32_t DepthFlagOf(int32_t bitsPerPixel) {
    switch (bitsPerPixel) {
    case 1:
        return DDBD_1;
    case 2:
        return DDBD_2;
    case 4:
        return DDBD_4;
    case 8:
        return DDBD_8;
    case 16:
        return DDBD_16;
    case 24:
        return DDBD_24;
    case 32:
        return DDBD_32;
    default:
        return 0;
    }
}

// Copies a driver's text into a fixed field, always terminated.
template <std::size_t N>
void CopyName(char (&field)[N], const char* text) {
    // Text is cut to N - 1 characters, so mName holds at most 29 plus the terminator.
    std::strncpy(field, text ? text : "", N - 1);
    field[N - 1] = '\0';
}

} // namespace

uint32_t DepthFlagForBitsPerPixel(int32_t bitsPerPixel) {
    return DepthFlagOf(bitsPerPixel);
}

// Takes the first non-primary driver with 3D hardware and stops there. The caller receives the
// object with its reference; rejected candidates are released here.
bool DirectDrawEnumerateCallback(const Guid* guid, const char*, const char*, void* context) {
    if (!guid)
        return DDENUMRET_OK; // the primary display driver is the fallback, not a choice
    DirectDraw* candidate = nullptr;
    if (Failed(DirectDrawCreate(guid, &candidate)))
        return DDENUMRET_OK;
    DriverCaps hardware, emulation;
    if (Succeeded(candidate->GetCaps(&hardware, &emulation)) && (hardware.caps & DDCAPS_3D)) {
        *static_cast<DirectDraw**>(context) = candidate;
        gRenderer.mIsPrimary = 0;
        return DDENUMRET_CANCEL;
    }
    candidate->Release();
    return DDENUMRET_OK;
}

bool DisplayModeCallback(const SurfaceDesc* mode, void*) {
    Renderer& renderer = gRenderer;
    // Tested before the capacity, so oversized modes use no slot.
    if (mode->width > kLargestModeWidth || mode->height > kLargestModeHeight)
        return DDENUMRET_OK;
    if (renderer.mDisplayModeCount >= kMaxDisplayModes)
        return DDENUMRET_CANCEL;
    DisplayMode& entry = renderer.mDisplayModes[renderer.mDisplayModeCount++];
    entry.mWidth = int32_t(mode->width);
    entry.mHeight = int32_t(mode->height);
    entry.mBitsPerPixel = int32_t(mode->pixelFormat.rgbBitCount);
    entry.mFlags = 0;
    // Stops as soon as the last slot is filled, without waiting for another mode.
    return renderer.mDisplayModeCount < kMaxDisplayModes ? DDENUMRET_OK : DDENUMRET_CANCEL;
}

bool DeviceCallback(const Guid* guid, const char* description, const char* name,
                    const DeviceDesc* hardware, const DeviceDesc* software, void*) {
    Renderer& renderer = gRenderer;
    const bool isHardware = hardware->colorModel != 0;
    if (isHardware && renderer.mNoHardware)
        return DDENUMRET_OK;
    if (renderer.mDeviceCount >= kMaxDevices)
        return DDENUMRET_CANCEL;
    DeviceRecord& record = renderer.mDevices[renderer.mDeviceCount++];
    // Clears what an earlier enumeration left in this slot.
    record = DeviceRecord{};
    record.mGuid = *guid;
    CopyName(record.mName, name);
    CopyName(record.mDescription, description);
    // The capability flags below are read from this chosen description, so it must be set first.
    record.mDesc = isHardware ? *hardware : *software;
    record.mHardware = isHardware ? 1 : 0;
    record.mCanTexture = (record.mDesc.triCaps.textureCaps & D3DPTEXTURECAPS_PERSPECTIVE) ? 1 : 0;
    record.mHasZBuffer = record.mDesc.deviceZBufferBitDepth != 0 ? 1 : 0;
    // Needs the primary driver and a device that can render at the desktop's depth.
    record.mCanRenderInWindow = renderer.mIsPrimary && (record.mDesc.deviceRenderBitDepth &
                                                        DepthFlagOf(renderer.mWindowsBitsPerPixel))
                                    ? 1
                                    : 0;
    return renderer.mDeviceCount < kMaxDevices ? DDENUMRET_OK : DDENUMRET_CANCEL;
}

// Example: 0xF800 is shifted down to 0x1F and gives 5. Counting stops at the first zero bit, so
// 0xF0F gives 4.
int32_t CountMaskBits(uint32_t mask) {
    // Without this test the shift loop would never end on an empty mask.
    if (mask == 0)
        return 0;
    while (!(mask & 1u))
        mask >>= 1;
    int32_t count = 0;
    while (mask & 1u) {
        ++count;
        mask >>= 1;
    }
    return count;
}

bool TextureFormatCallback(const SurfaceDesc* format, void* context) {
    auto& table = *static_cast<TextureFormatTable*>(context);
    if (table.mCount >= kMaxTextureFormats)
        return DDENUMRET_OK; // the table is full; the rest are left out
    TextureFormat& entry = table.mFormats[table.mCount];
    entry = TextureFormat{};
    entry.mDesc = *format;
    const PixelFormat& pf = format->pixelFormat;
    // Palettised formats keep all channel bit counts at 0.
    if (pf.flags & DDPF_PALETTEINDEXED8) {
        entry.mPalettized = 1;
        entry.mPaletteBits = 8;
    } else if (pf.flags & DDPF_PALETTEINDEXED4) {
        entry.mPalettized = 1;
        entry.mPaletteBits = 4;
    } else {
        entry.mRedBits = CountMaskBits(pf.rBitMask);
        entry.mGreenBits = CountMaskBits(pf.gBitMask);
        entry.mBlueBits = CountMaskBits(pf.bBitMask);
        if (pf.flags & DDPF_ALPHAPIXELS)
            entry.mAlphaBits = CountMaskBits(pf.rgbAlphaBitMask);
    }
    // Uses mCount before it is raised, so it is this entry's index. For RGB, 8-bit palettised, RGB
    // the choice goes 0, 1 and stays 1.
    if (table.mChosen == -1 || entry.mPalettized)
        table.mChosen = table.mCount;
    ++table.mCount;
    return DDENUMRET_OK;
}
