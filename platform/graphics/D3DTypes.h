#pragma once
// The shapes passed through the three-dimensional half of the graphics layer: device
// descriptions, viewports, materials, vertices, matrices and the render and light states.

#include "platform/graphics/DrawTypes.h"

#include <cstdint>

namespace platform {

using TextureHandle = std::uint32_t;  // 0 = no texture
using MaterialHandle = std::uint32_t; // 0 = no material
using Color32 = std::uint32_t;        // packed A8R8G8B8

// Device identifiers. The layer offers the hardware and the RGB device; the other two exist so
// that a device search can name them.
extern const Guid GUID_HalDevice;
extern const Guid GUID_RgbDevice;
extern const Guid GUID_RampDevice;
extern const Guid GUID_MmxDevice;

enum ColorModel : std::uint32_t { D3DCOLOR_MONO = 1, D3DCOLOR_RGB = 2 };

// Texture capabilities of a triangle or line primitive.
enum : std::uint32_t {
    D3DPTEXTURECAPS_PERSPECTIVE = 0x00000001,
    D3DPTEXTURECAPS_POW2 = 0x00000002,
    D3DPTEXTURECAPS_ALPHA = 0x00000004,
    D3DPTEXTURECAPS_TRANSPARENCY = 0x00000008,
    D3DPTEXTURECAPS_SQUAREONLY = 0x00000020,
};
// Blend-factor capabilities.
enum : std::uint32_t {
    D3DPBLENDCAPS_ZERO = 0x00000001,
    D3DPBLENDCAPS_ONE = 0x00000002,
    D3DPBLENDCAPS_SRCCOLOR = 0x00000004,
    D3DPBLENDCAPS_INVSRCCOLOR = 0x00000008,
    D3DPBLENDCAPS_SRCALPHA = 0x00000010,
    D3DPBLENDCAPS_INVSRCALPHA = 0x00000020,
    D3DPBLENDCAPS_DESTCOLOR = 0x00000100,
    D3DPBLENDCAPS_SRCALPHASAT = 0x00000400,
    D3DPBLENDCAPS_BOTHSRCALPHA = 0x00000800,
    D3DPBLENDCAPS_BOTHINVSRCALPHA = 0x00001000,
};
// Filter and shade capabilities.
enum : std::uint32_t {
    D3DPTFILTERCAPS_NEAREST = 0x00000001,
    D3DPTFILTERCAPS_LINEAR = 0x00000002,
    D3DPTFILTERCAPS_MIPNEAREST = 0x00000004,
    D3DPTFILTERCAPS_MIPLINEAR = 0x00000008,
    D3DPTFILTERCAPS_LINEARMIPNEAREST = 0x00000010,
    D3DPTFILTERCAPS_LINEARMIPLINEAR = 0x00000020,
};
enum : std::uint32_t {
    D3DPSHADECAPS_COLORFLATRGB = 0x00000002,
    D3DPSHADECAPS_COLORGOURAUDRGB = 0x00000008,
    D3DPSHADECAPS_SPECULARGOURAUDRGB = 0x00000200,
    D3DPSHADECAPS_ALPHAGOURAUDBLEND = 0x00004000,
    D3DPSHADECAPS_FOGGOURAUD = 0x00080000,
};

struct PrimCaps {
    std::uint32_t size = 56;
    std::uint32_t miscCaps = 0;
    std::uint32_t rasterCaps = 0;
    std::uint32_t zCmpCaps = 0;
    std::uint32_t srcBlendCaps = 0;
    std::uint32_t destBlendCaps = 0;
    std::uint32_t alphaCmpCaps = 0;
    std::uint32_t shadeCaps = 0;
    std::uint32_t textureCaps = 0;
    std::uint32_t textureFilterCaps = 0;
    std::uint32_t textureBlendCaps = 0;
    std::uint32_t textureAddressCaps = 0;
    std::uint32_t stippleWidth = 0;
    std::uint32_t stippleHeight = 0;
};

struct DeviceDesc {
    std::uint32_t size = 252;
    std::uint32_t flags = 0;
    std::uint32_t colorModel = 0; // 0 in the software description of a hardware device
    std::uint32_t devCaps = 0;
    PrimCaps lineCaps;
    PrimCaps triCaps;
    std::uint32_t deviceRenderBitDepth = 0;  // DDBD_ flags
    std::uint32_t deviceZBufferBitDepth = 0; // DDBD_ flags
    std::uint32_t maxBufferSize = 0;
    std::uint32_t maxVertexCount = 0;
    std::uint32_t minTextureWidth = 0, minTextureHeight = 0;
    std::uint32_t maxTextureWidth = 0, maxTextureHeight = 0;
};

struct ViewportDesc {
    std::uint32_t size = 44;
    std::uint32_t x = 0, y = 0; // screen rectangle in pixels
    std::uint32_t width = 0, height = 0;
    float clipX = -1.0f, clipY = 1.0f; // clip window in projected space
    float clipWidth = 2.0f, clipHeight = 2.0f;
    float minZ = 0.0f, maxZ = 1.0f;
};

// Clear rectangles are corner pairs in screen pixels.
struct ClearRect {
    std::int32_t x1 = 0, y1 = 0, x2 = 0, y2 = 0;
};
enum : std::uint32_t {
    D3DCLEAR_TARGET = 0x00000001,
    D3DCLEAR_ZBUFFER = 0x00000002,
};

struct ColorValue {
    float r = 0, g = 0, b = 0, a = 0;
};
struct MaterialDesc {
    std::uint32_t size = 80;
    ColorValue diffuse, ambient, specular, emissive;
    float power = 0;
    TextureHandle texture = 0;
    std::uint32_t rampSize = 0;
};

// Row-vector 4x4 matrix: a point p transforms as p * M.
struct Matrix4 {
    float m[4][4] = {{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}};
};

// A vertex in model space with its colours already computed.
struct LVertex {
    float x = 0, y = 0, z = 0;
    std::uint32_t reserved = 0;
    Color32 color = 0;
    Color32 specular = 0;
    float tu = 0, tv = 0;
};
// A vertex in screen pixels, with reciprocal homogeneous w; specular alpha carries fog.
struct TLVertex {
    float sx = 0, sy = 0, sz = 0, rhw = 1;
    Color32 color = 0;
    Color32 specular = 0;
    float tu = 0, tv = 0;
};
static_assert(sizeof(LVertex) == 32 && sizeof(TLVertex) == 32);

enum PrimitiveType : std::uint32_t {
    D3DPT_POINTLIST = 1,
    D3DPT_LINELIST = 2,
    D3DPT_LINESTRIP = 3,
    D3DPT_TRIANGLELIST = 4,
    D3DPT_TRIANGLESTRIP = 5,
    D3DPT_TRIANGLEFAN = 6,
};
enum VertexType : std::uint32_t {
    D3DVT_VERTEX = 1, // unlit; not supported: the program lights its vertices itself
    D3DVT_LVERTEX = 2,
    D3DVT_TLVERTEX = 3,
};

enum TransformState : std::uint32_t {
    D3DTRANSFORMSTATE_WORLD = 1,
    D3DTRANSFORMSTATE_VIEW = 2,
    D3DTRANSFORMSTATE_PROJECTION = 3,
};

enum RenderState : std::uint32_t {
    D3DRENDERSTATE_TEXTUREHANDLE = 1,
    D3DRENDERSTATE_ANTIALIAS = 2,
    D3DRENDERSTATE_TEXTUREADDRESS = 3,
    D3DRENDERSTATE_TEXTUREPERSPECTIVE = 4,
    D3DRENDERSTATE_WRAPU = 5,
    D3DRENDERSTATE_WRAPV = 6,
    D3DRENDERSTATE_ZENABLE = 7,
    D3DRENDERSTATE_FILLMODE = 8,
    D3DRENDERSTATE_SHADEMODE = 9,
    D3DRENDERSTATE_LINEPATTERN = 10,
    D3DRENDERSTATE_MONOENABLE = 11,
    D3DRENDERSTATE_ROP2 = 12,
    D3DRENDERSTATE_PLANEMASK = 13,
    D3DRENDERSTATE_ZWRITEENABLE = 14,
    D3DRENDERSTATE_ALPHATESTENABLE = 15,
    D3DRENDERSTATE_LASTPIXEL = 16,
    D3DRENDERSTATE_TEXTUREMAG = 17,
    D3DRENDERSTATE_TEXTUREMIN = 18,
    D3DRENDERSTATE_SRCBLEND = 19,
    D3DRENDERSTATE_DESTBLEND = 20,
    D3DRENDERSTATE_TEXTUREMAPBLEND = 21,
    D3DRENDERSTATE_CULLMODE = 22,
    D3DRENDERSTATE_ZFUNC = 23,
    D3DRENDERSTATE_ALPHAREF = 24,
    D3DRENDERSTATE_ALPHAFUNC = 25,
    D3DRENDERSTATE_DITHERENABLE = 26,
    D3DRENDERSTATE_ALPHABLENDENABLE = 27,
    D3DRENDERSTATE_FOGENABLE = 28,
    D3DRENDERSTATE_SPECULARENABLE = 29,
    D3DRENDERSTATE_ZVISIBLE = 30,
    D3DRENDERSTATE_SUBPIXEL = 31,
    D3DRENDERSTATE_SUBPIXELX = 32,
    D3DRENDERSTATE_STIPPLEDALPHA = 33,
    D3DRENDERSTATE_FOGCOLOR = 34,
    D3DRENDERSTATE_FOGTABLEMODE = 35,
    D3DRENDERSTATE_FOGTABLESTART = 36,
    D3DRENDERSTATE_FOGTABLEEND = 37,
    D3DRENDERSTATE_FOGTABLEDENSITY = 38,
    D3DRENDERSTATE_STIPPLEENABLE = 39,
    D3DRENDERSTATE_EDGEANTIALIAS = 40,
    D3DRENDERSTATE_COLORKEYENABLE = 41,
    D3DRENDERSTATE_BORDERCOLOR = 43,
    D3DRENDERSTATE_TEXTUREADDRESSU = 44,
    D3DRENDERSTATE_TEXTUREADDRESSV = 45,
    D3DRENDERSTATE_MIPMAPLODBIAS = 46,
    D3DRENDERSTATE_ZBIAS = 47,
    D3DRENDERSTATE_RANGEFOGENABLE = 48,
    D3DRENDERSTATE_ANISOTROPY = 49,
    D3DRENDERSTATE_COUNT = 50, // one past the last state the device stores
};

enum LightState : std::uint32_t {
    D3DLIGHTSTATE_MATERIAL = 1,
    D3DLIGHTSTATE_AMBIENT = 2,
    D3DLIGHTSTATE_COLORMODEL = 3,
    D3DLIGHTSTATE_FOGMODE = 4,
    D3DLIGHTSTATE_FOGSTART = 5, // float passed as its bits
    D3DLIGHTSTATE_FOGEND = 6,   // float passed as its bits
    D3DLIGHTSTATE_FOGDENSITY = 7,
    D3DLIGHTSTATE_COUNT = 8,
};

enum CmpFunc : std::uint32_t {
    D3DCMP_NEVER = 1,
    D3DCMP_LESS = 2,
    D3DCMP_EQUAL = 3,
    D3DCMP_LESSEQUAL = 4,
    D3DCMP_GREATER = 5,
    D3DCMP_NOTEQUAL = 6,
    D3DCMP_GREATEREQUAL = 7,
    D3DCMP_ALWAYS = 8,
};
enum ShadeMode : std::uint32_t { D3DSHADE_FLAT = 1, D3DSHADE_GOURAUD = 2, D3DSHADE_PHONG = 3 };
enum FillMode : std::uint32_t { D3DFILL_POINT = 1, D3DFILL_WIREFRAME = 2, D3DFILL_SOLID = 3 };
enum CullMode : std::uint32_t { D3DCULL_NONE = 1, D3DCULL_CW = 2, D3DCULL_CCW = 3 };
enum TextureFilter : std::uint32_t {
    D3DFILTER_NEAREST = 1,
    D3DFILTER_LINEAR = 2,
    D3DFILTER_MIPNEAREST = 3,
    D3DFILTER_MIPLINEAR = 4,
    D3DFILTER_LINEARMIPNEAREST = 5,
    D3DFILTER_LINEARMIPLINEAR = 6,
};
enum TextureBlend : std::uint32_t {
    D3DTBLEND_DECAL = 1,
    D3DTBLEND_MODULATE = 2,
    D3DTBLEND_DECALALPHA = 3,
    D3DTBLEND_MODULATEALPHA = 4,
    D3DTBLEND_DECALMASK = 5,
    D3DTBLEND_MODULATEMASK = 6,
    D3DTBLEND_COPY = 7,
    D3DTBLEND_ADD = 8,
};
enum BlendFactor : std::uint32_t {
    D3DBLEND_ZERO = 1,
    D3DBLEND_ONE = 2,
    D3DBLEND_SRCCOLOR = 3,
    D3DBLEND_INVSRCCOLOR = 4,
    D3DBLEND_SRCALPHA = 5,
    D3DBLEND_INVSRCALPHA = 6,
    D3DBLEND_DESTALPHA = 7,
    D3DBLEND_INVDESTALPHA = 8,
    D3DBLEND_DESTCOLOR = 9,
    D3DBLEND_INVDESTCOLOR = 10,
    D3DBLEND_SRCALPHASAT = 11,
    D3DBLEND_BOTHSRCALPHA = 12,
    D3DBLEND_BOTHINVSRCALPHA = 13,
};
enum FogMode : std::uint32_t {
    D3DFOG_NONE = 0,
    D3DFOG_EXP = 1,
    D3DFOG_EXP2 = 2,
    D3DFOG_LINEAR = 3,
};
enum AntialiasMode : std::uint32_t {
    D3DANTIALIAS_NONE = 0,
    D3DANTIALIAS_SORTDEPENDENT = 1,
    D3DANTIALIAS_SORTINDEPENDENT = 2,
};

// Palette-entry flags the renderer sets on a working palette.
enum : std::uint8_t {
    PC_RESERVED = 0x01,
    D3DPAL_READONLY = 0x40,
};

// Helpers for packed colours and float light states.
constexpr Color32 MakeColor(std::uint32_t r, std::uint32_t g, std::uint32_t b,
                            std::uint32_t a = 255) {
    return (a << 24) | (r << 16) | (g << 8) | b;
}
std::uint32_t FloatBits(float f);
float BitsFloat(std::uint32_t bits);

} // namespace platform
