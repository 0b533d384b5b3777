#pragma once
// What the rasteriser works on: the target buffers, the resolved state of one draw and the
// screen-space vertex whose attributes are all linear in screen space.

#include "platform/graphics/D3DTypes.h"
#include "platform/graphics/PixelFormat.h"

#include <cstdint>

namespace platform {

class DrawSurface;

namespace raster {

struct RenderTarget {
    std::uint16_t* color = nullptr; // RGB565
    std::int32_t colorPitch = 0;    // in pixels
    std::uint16_t* depth = nullptr; // 16-bit Z, null without a Z-buffer
    std::int32_t depthPitch = 0;    // in pixels
    std::int32_t width = 0, height = 0;
    Rect scissor; // pixels outside are never touched
};

constexpr int kMaxMipLevels = 16;

struct TextureLevel {
    const std::uint16_t* texels = nullptr;
    std::uint32_t width = 0, height = 0;
    std::uint32_t pitch = 0; // in texels
    // Power-of-two width, height and pitch: texel index by shifts.
    bool pow2 = false;
    std::uint32_t uShift = 0, vShift = 0, pitchShift = 0;

    void SetUp(const std::uint16_t* data, std::uint32_t w, std::uint32_t h,
               std::uint32_t pitchTexels);
};

struct RasterTexture {
    PixelKind kind = PixelKind::Unknown;
    int levelCount = 0;
    TextureLevel levels[kMaxMipLevels];
    bool hasKey = false;
    std::uint16_t key = 0;
};

// Everything a draw needs, resolved from the device's render and light states.
struct RasterState {
    bool zEnable = true;
    bool zWrite = true;
    CmpFunc zFunc = D3DCMP_LESSEQUAL;
    ShadeMode shade = D3DSHADE_GOURAUD;
    FillMode fill = D3DFILL_SOLID;
    CullMode cull = D3DCULL_CCW;
    const RasterTexture* texture = nullptr; // null: untextured
    TextureFilter magFilter = D3DFILTER_NEAREST;
    TextureFilter minFilter = D3DFILTER_NEAREST;
    TextureBlend textureBlend = D3DTBLEND_MODULATE;
    bool colorKey = false;
    bool alphaBlend = false;
    BlendFactor srcBlend = D3DBLEND_ONE;
    BlendFactor destBlend = D3DBLEND_ZERO;
    bool specular = false;
    bool fog = false;
    Color32 fogColor = 0;
    bool vectorKernels = true; // false: the scalar reference kernels only
};

// Screen position in pixels (pixel centres at +0.5), depth 0..1, and attributes that are linear
// in screen space: u and v premultiplied by rhw, colours 0..255, fog 0 (all fog) .. 255 (none).
struct ScreenVertex {
    float x = 0, y = 0, z = 0, rhw = 1;
    float uw = 0, vw = 0;
    float r = 0, g = 0, b = 0, a = 0;
    float sr = 0, sg = 0, sb = 0;
    float fog = 255;
};

struct RasterStats {
    std::uint64_t triangles = 0; // set up and not culled
    std::uint64_t pixels = 0;    // spans' lengths, before depth test
};

} // namespace raster
} // namespace platform
