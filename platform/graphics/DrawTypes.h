#pragma once
// The shapes passed through the display half of the graphics layer: rectangles, identifiers,
// pixel formats, surface descriptions, blit effects and the flags that select behaviour.

#include <cstdint>
#include <cstring>

namespace platform {

struct Rect {
    std::int32_t left = 0, top = 0, right = 0, bottom = 0;
    std::int32_t Width() const { return right - left; }
    std::int32_t Height() const { return bottom - top; }
    bool IsEmpty() const { return right <= left || bottom <= top; }
};

struct Point {
    std::int32_t x = 0, y = 0;
};

// 128-bit identifier of a display driver or a three-dimensional device.
struct Guid {
    std::uint32_t data1 = 0;
    std::uint16_t data2 = 0, data3 = 0;
    std::uint8_t data4[8] = {};
    friend bool operator==(const Guid& a, const Guid& b) {
        return std::memcmp(&a, &b, sizeof(Guid)) == 0;
    }
};

// Surface capabilities.
enum : std::uint32_t {
    DDSCAPS_ALPHA = 0x00000002,
    DDSCAPS_BACKBUFFER = 0x00000004,
    DDSCAPS_COMPLEX = 0x00000008,
    DDSCAPS_FLIP = 0x00000010,
    DDSCAPS_FRONTBUFFER = 0x00000020,
    DDSCAPS_OFFSCREENPLAIN = 0x00000040,
    DDSCAPS_PALETTE = 0x00000100,
    DDSCAPS_PRIMARYSURFACE = 0x00000200,
    DDSCAPS_SYSTEMMEMORY = 0x00000800,
    DDSCAPS_TEXTURE = 0x00001000,
    DDSCAPS_3DDEVICE = 0x00002000,
    DDSCAPS_VIDEOMEMORY = 0x00004000,
    DDSCAPS_ZBUFFER = 0x00020000,
    DDSCAPS_OWNDC = 0x00040000,
    DDSCAPS_MIPMAP = 0x00400000,
    DDSCAPS_ALLOCONLOAD = 0x04000000,
    DDSCAPS_LOCALVIDMEM = 0x10000000,
};

struct SurfaceCaps {
    std::uint32_t caps = 0;
};

// Which fields of a SurfaceDesc are valid.
enum : std::uint32_t {
    DDSD_CAPS = 0x00000001,
    DDSD_HEIGHT = 0x00000002,
    DDSD_WIDTH = 0x00000004,
    DDSD_PITCH = 0x00000008,
    DDSD_BACKBUFFERCOUNT = 0x00000020,
    DDSD_ZBUFFERBITDEPTH = 0x00000040,
    DDSD_CKSRCBLT = 0x00010000,
    DDSD_PIXELFORMAT = 0x00001000,
    DDSD_MIPMAPCOUNT = 0x00020000,
    DDSD_LPSURFACE = 0x00000800,
};

// Pixel-format flags.
enum : std::uint32_t {
    DDPF_ALPHAPIXELS = 0x00000001,
    DDPF_PALETTEINDEXED4 = 0x00000008,
    DDPF_PALETTEINDEXED8 = 0x00000020,
    DDPF_RGB = 0x00000040,
    DDPF_ZBUFFER = 0x00000400,
};

struct PixelFormat {
    std::uint32_t size = 32;
    std::uint32_t flags = 0;
    std::uint32_t fourCC = 0;
    std::uint32_t rgbBitCount = 0; // also the Z-buffer depth for DDPF_ZBUFFER
    std::uint32_t rBitMask = 0;
    std::uint32_t gBitMask = 0;
    std::uint32_t bBitMask = 0;
    std::uint32_t rgbAlphaBitMask = 0;
    friend bool operator==(const PixelFormat&, const PixelFormat&) = default;
};

struct ColorKey {
    std::uint32_t colorSpaceLowValue = 0;
    std::uint32_t colorSpaceHighValue = 0;
};

struct SurfaceDesc {
    std::uint32_t size = 108;
    std::uint32_t flags = 0;
    std::uint32_t height = 0;
    std::uint32_t width = 0;
    std::int32_t pitch = 0; // bytes per row
    std::uint32_t backBufferCount = 0;
    std::uint32_t mipMapCount = 0;
    std::uint32_t zBufferBitDepth = 0;
    std::uint32_t alphaBitDepth = 0;
    void* surface = nullptr; // memory while locked
    ColorKey ckSrcBlt;
    PixelFormat pixelFormat;
    SurfaceCaps caps;
};

// Lock, blit and flip flags.
enum : std::uint32_t {
    DDLOCK_WAIT = 0x00000001,
    DDLOCK_READONLY = 0x00000010,
    DDLOCK_WRITEONLY = 0x00000020,
};
enum : std::uint32_t {
    DDBLT_COLORFILL = 0x00000400,
    DDBLT_DDFX = 0x00000800,
    DDBLT_KEYSRC = 0x00008000,
    DDBLT_KEYSRCOVERRIDE = 0x00010000,
    DDBLT_WAIT = 0x01000000,
};
enum : std::uint32_t {
    DDBLTFAST_NOCOLORKEY = 0x00000000,
    DDBLTFAST_SRCCOLORKEY = 0x00000001,
    DDBLTFAST_WAIT = 0x00000010,
};
enum : std::uint32_t {
    DDBLTFX_NOTEARING = 0x00000008,
};
enum : std::uint32_t {
    DDFLIP_WAIT = 0x00000001,
};
enum : std::uint32_t {
    DDCKEY_SRCBLT = 0x00000008,
};

struct BltFx {
    std::uint32_t size = 100;
    std::uint32_t ddFx = 0;
    std::uint32_t fillColor = 0; // raw pixel value for DDBLT_COLORFILL
    ColorKey ckSrcColorkey;      // with DDBLT_KEYSRCOVERRIDE
};

// Cooperative levels.
enum : std::uint32_t {
    DDSCL_FULLSCREEN = 0x00000001,
    DDSCL_NORMAL = 0x00000008,
    DDSCL_EXCLUSIVE = 0x00000010,
};

// Driver capabilities (only what the renderer reads).
enum : std::uint32_t {
    DDCAPS_3D = 0x00000001,
    DDCAPS_BLT = 0x00000040,
    DDCAPS_BLTSTRETCH = 0x00000200,
    DDCAPS_COLORKEY = 0x00400000,
};
struct DriverCaps {
    std::uint32_t size = 364;
    std::uint32_t caps = 0;
    std::uint32_t vidMemTotal = 0;
    std::uint32_t vidMemFree = 0;
};

// Depth flags for render targets and Z-buffers.
enum : std::uint32_t {
    DDBD_1 = 0x00004000,
    DDBD_2 = 0x00002000,
    DDBD_4 = 0x00001000,
    DDBD_8 = 0x00000800,
    DDBD_16 = 0x00000400,
    DDBD_24 = 0x00000200,
    DDBD_32 = 0x00000100,
};

// Palettes.
enum : std::uint32_t {
    DDPCAPS_4BIT = 0x00000001,
    DDPCAPS_8BIT = 0x00000004,
    DDPCAPS_INITIALIZE = 0x00000008,
    DDPCAPS_ALLOW256 = 0x00000040,
};
struct PaletteEntry {
    std::uint8_t red = 0, green = 0, blue = 0, flags = 0;
};

// Enumeration callbacks answer whether to go on.
constexpr bool DDENUMRET_OK = true;
constexpr bool DDENUMRET_CANCEL = false;

} // namespace platform
