// raster_demo [frames] [screenshot.bmp]
// Draws a rotating scene through the graphics layer and saves the last frame as a 24-bit BMP.

#include "platform/graphics/Device3D.h"
#include "platform/graphics/DirectDraw.h"
#include "platform/graphics/Gdi.h"
#include "platform/graphics/GraphicsEnvironment.h"

#include <SDL.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

using namespace platform;

namespace {

// Draws an animated test scene through DirectDraw and Direct3D style interfaces, then writes the
// last back buffer to a BMP. The helpers build row-vector matrices, 16-bit textures and a CPU-lit
// cube, which main turns into draw calls. Setup runs from video to surfaces, device, viewport and
// textures, since later objects are made from earlier ones. A frame clears, draws opaque shapes,
// then the blended pane and the marker, writes text through a device context and blits the result
// to the primary surface. Render states persist between draws, so the order of the passes matters.
constexpr int kWidth = 640, kHeight = 480;

// A failed first SDL_Init leads to a second try with the offscreen driver, chosen through both the
// hint and the environment variable, which is overwritten if already set. False means that the
// second try failed too.
bool StartVideo() {
    if (SDL_Init(SDL_INIT_VIDEO) == 0)
        return true;
    std::fprintf(stderr, "No display (%s); rendering offscreen.\n", SDL_GetError());
    SDL_SetHint(SDL_HINT_VIDEODRIVER, "offscreen");
    setenv("SDL_VIDEODRIVER", "offscreen", 1);
    return SDL_Init(SDL_INIT_VIDEO) == 0;
}

// Fills in just the four entries that differ from identity and relies on Matrix4 starting out as
// identity for the rest. With row vectors a quarter turn takes +z to +x and +x to -z.
Matrix4 RotationY(float a) {
    Matrix4 m;
    m.m[0][0] = std::cos(a);
    m.m[0][2] = -std::sin(a);
    m.m[2][0] = std::sin(a);
    m.m[2][2] = std::cos(a);
    return m;
}
// Built like RotationY, with row 0 left as identity. A quarter turn takes +y to +z.
Matrix4 RotationX(float a) {
    Matrix4 m;
    m.m[1][1] = std::cos(a);
    m.m[1][2] = std::sin(a);
    m.m[2][1] = -std::sin(a);
    m.m[2][2] = std::cos(a);
    return m;
}
// The offsets go in row 3 because points are row vectors; in column 3 they would alter w instead
// of moving the point.
Matrix4 Translation(float x, float y, float z) {
    Matrix4 m;
    m.m[3][0] = x;
    m.m[3][1] = y;
    m.m[3][2] = z;
    return m;
}
// Maps depth to 0..1 after the divide by w, which column 3 sets to the view-space z. At z = nearZ
// the two depth terms cancel to 0; at z = farZ they give farZ, and farZ / farZ is 1. The two
// distances must differ, or the division is by zero.
Matrix4 Projection(float nearZ, float farZ, float aspect) {
    Matrix4 p;
    p.m[0][0] = 1.0f / aspect;
    p.m[1][1] = 1.0f;
    p.m[2][2] = farZ / (farZ - nearZ);
    p.m[2][3] = 1.0f;
    p.m[3][2] = -nearZ * farZ / (farZ - nearZ);
    // Identity leaves a 1 here, which would add 1 to w and spoil the perspective divide.
    p.m[3][3] = 0.0f;
    return p;
}

// Transforms a direction by the rotation part of a row-vector matrix.
void Rotate(const Matrix4& m, const float in[3], float out[3]) {
    // Row 3 is not read, so a translation in the matrix has no effect. The arrays must be
    // distinct, because out[0] is written before in[0] is read again for the next component.
    for (int c = 0; c < 3; ++c)
        out[c] = in[0] * m.m[0][c] + in[1] * m.m[1][c] + in[2] * m.m[2][c];
}

// Creates a square texture and fills it from a per-texel callback. The format must have 16 bits
// per pixel, since texels are written through Row16. The caller owns the returned surface and must
// Release it; null means creation failed.
DrawSurface* MakeTexture(DirectDraw* draw, int size, const PixelFormat& format,
                         std::uint16_t (*texel)(int x, int y)) {
    SurfaceDesc desc;
    // The flags name the fields that are filled in, so a field set below without its flag would
    // not count.
    desc.flags = DDSD_CAPS | DDSD_WIDTH | DDSD_HEIGHT | DDSD_PIXELFORMAT;
    desc.width = desc.height = static_cast<std::uint32_t>(size);
    desc.pixelFormat = format;
    desc.caps.caps = DDSCAPS_TEXTURE | DDSCAPS_VIDEOMEMORY;
    DrawSurface* t = nullptr;
    if (draw->CreateSurface(&desc, &t) != DD_OK)
        return nullptr;
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x)
            t->Row16(static_cast<std::uint32_t>(y))[x] = texel(x, y);
    return t;
}

// Squares of 16 texels alternate by the parity of their column plus row. The 128-texel floor image
// holds eight squares each way, an even number, so the pattern carries on across a repeat. The
// grain adds 0 to 24 to the shade.
std::uint16_t FloorTexel(int x, int y) {
    const bool dark = ((x / 16) + (y / 16)) & 1;
    const int grain = ((x * 7 + y * 13) % 9) * 3;
    return dark ? PackRgb565(60 + grain, 110 + grain, 50)
                : PackRgb565(150 + grain, 190, 120 + grain);
}
// The limits assume a 64-texel image: a border four texels wide and both diagonals are dark, the
// second being where x + y is near 63. Planks come from y % 8, which moves green from 150 to 178.
std::uint16_t CrateTexel(int x, int y) {
    const bool edge =
        x < 4 || y < 4 || x >= 60 || y >= 60 || std::abs(x - y) < 3 || std::abs(x + y - 63) < 3;
    return edge ? PackRgb565(90, 60, 30) : PackRgb565(200, 150 + (y % 8) * 4, 90);
}
std::uint16_t GlassTexel(int x, int y) {
    // ARGB4444: alpha rises towards the centre.
    const int d = std::abs(x - 16) + std::abs(y - 16);
    // At the centre d is 0 and alpha 15; at texel (0, 0) d is 32 and alpha 5. Staying within 0..15
    // keeps the shift by 12 inside 16 bits, so the centre texel is 0xF49F.
    const int a = std::max(3, 15 - d / 3);
    return static_cast<std::uint16_t>((a << 12) | (4 << 8) | (9 << 4) | 15);
}
std::uint16_t SpriteTexel(int x, int y) {
    // Inside a disc of radius about 14 green falls from 220 at the centre to 122 near the rim.
    // Outside it the texel is full red and blue, which packs to 0xF81F, the colour key main sets.
    // The disc keeps its green well above 0 and so cannot match the key.
    const int dx = x - 16, dy = y - 16;
    return dx * dx + dy * dy < 200 ? PackRgb565(255, 220 - (dx * dx + dy * dy) / 2, 40)
                                   : PackRgb565(255, 0, 255);
}

// An indexed triangle list. The indices count from the start of vertices, so the two must be
// handed to the draw call together.
struct Cube {
    std::vector<LVertex> vertices;
    std::vector<std::uint16_t> indices;
};

// A cube lit on the CPU by one directional light plus ambient, in its rotated frame.
Cube LitCube(const Matrix4& world, float half) {
    static const float normals[6][3] = {{0, 0, -1}, {0, 0, 1}, {-1, 0, 0},
                                        {1, 0, 0},  {0, 1, 0}, {0, -1, 0}};
    // Points towards the light and has a length of about 1.001, so the dot product with a unit
    // normal works as a cosine without normalising.
    const float light[3] = {-0.4f, 0.8f, -0.45f};
    Cube cube;
    for (int f = 0; f < 6; ++f) {
        const float* n = normals[f];
        // Two axes spanning the face.
        float a[3] = {n[1] != 0 ? 1.0f : n[2] != 0 ? 1.0f : 0.0f, 0, n[0] != 0 ? 1.0f : 0.0f};
        if (n[1] != 0) {
            a[0] = 1;
            a[2] = 0;
        }
        // The cross product of n and a. For the face at -z, a is (1, 0, 0) and b comes out as (0,
        // -1, 0). Deriving b from the normal gives all six faces the same winding seen from
        // outside, which back-face culling depends on.
        const float b[3] = {n[1] * a[2] - n[2] * a[1], n[2] * a[0] - n[0] * a[2],
                            n[0] * a[1] - n[1] * a[0]};
        float wn[3];
        // The normal alone is rotated for lighting. The vertices stay in the cube's own frame, and
        // the device moves them with the world transform.
        Rotate(world, n, wn);
        const float d = std::max(0.0f, wn[0] * light[0] + wn[1] * light[1] + wn[2] * light[2]);
        // Ambient 70 plus up to 185 makes 255 for a face turned straight at the light. The cap is
        // needed because the light vector is slightly longer than 1.
        const auto shade = static_cast<std::uint32_t>(std::min(255.0f, 70 + 185 * d));
        // Taken before the face's corners are added, so it is the index of its first vertex: 0, 4,
        // 8 and so on up to 20. Faces do not share vertices, as their shades and texture
        // coordinates differ.
        const auto base = static_cast<std::uint16_t>(cube.vertices.size());
        const float corners[4][2] = {{-1, -1}, {1, -1}, {1, 1}, {-1, 1}};
        for (const auto& c : corners) {
            LVertex v;
            v.x = (n[0] + a[0] * c[0] + b[0] * c[1]) * half;
            v.y = (n[1] + a[1] * c[0] + b[1] * c[1]) * half;
            v.z = (n[2] + a[2] * c[0] + b[2] * c[1]) * half;
            v.color = MakeColor(shade, shade, shade);
            v.specular = MakeColor(0, 0, 0, 255);
            v.tu = (c[0] + 1) / 2;
            v.tv = (c[1] + 1) / 2;
            cube.vertices.push_back(v);
        }
        // Two triangles split the quad along the diagonal from corner 0 to corner 2 and keep the
        // same winding.
        for (std::uint16_t i : {0, 1, 2, 0, 2, 3})
            cube.indices.push_back(static_cast<std::uint16_t>(base + i));
    }
    return cube;
}

// Builds the whole file in memory and writes it in one go. The surface must hold RGB565 pixels,
// since rows are read through Row16 and unpacked as that kind. False means the file could not be
// opened, fully written or closed.
bool SaveBmp(DrawSurface* surface, const char* path) {
    const int w = static_cast<int>(surface->Width()), h = static_cast<int>(surface->Height());
    // BMP rows are padded to a multiple of four bytes. A width of 5 needs 15 bytes and gets 16; a
    // width of 640 needs 1920 and gets no padding.
    const int stride = (w * 3 + 3) & ~3;
    const std::uint32_t imageSize = static_cast<std::uint32_t>(stride * h);
    // The 54 bytes are the 14-byte file header and the 40-byte info header. Zero fill also
    // supplies the row padding and the header fields not set below, such as the compression field,
    // where 0 means uncompressed.
    std::vector<std::uint8_t> file(54 + imageSize, 0);
    // Writes the low byte first, as BMP requires, whatever the byte order of the host.
    auto put32 = [&](int at, std::uint32_t v) {
        for (int i = 0; i < 4; ++i)
            file[static_cast<std::size_t>(at + i)] = static_cast<std::uint8_t>(v >> (8 * i));
    };
    file[0] = 'B';
    file[1] = 'M';
    put32(2, 54 + imageSize);
    put32(10, 54);
    put32(14, 40);
    put32(18, static_cast<std::uint32_t>(w));
    put32(22, static_cast<std::uint32_t>(h));
    file[26] = 1;
    file[28] = 24;
    put32(34, imageSize);
    put32(38, 4740);
    put32(42, 4740);
    for (int y = 0; y < h; ++y) {
        // A positive height in the header means the rows are stored bottom up, so file row 0 takes
        // the surface's last row.
        const std::uint16_t* row = surface->Row16(static_cast<std::uint32_t>(h - 1 - y));
        std::uint8_t* out = &file[static_cast<std::size_t>(54 + y * stride)];
        for (int x = 0; x < w; ++x) {
            const Rgba8 c = UnpackPixel(PixelKind::Rgb565, row[x]);
            // BMP stores 24-bit pixels as blue, green, red.
            out[x * 3] = c.b;
            out[x * 3 + 1] = c.g;
            out[x * 3 + 2] = c.r;
        }
    }
    FILE* f = std::fopen(path, "wb");
    if (!f)
        return false;
    const bool ok = std::fwrite(file.data(), 1, file.size(), f) == file.size();
    // fclose comes first in the condition so that the file is closed even after a short write. Its
    // own result counts too, as buffered data may fail to reach the disk until then.
    return std::fclose(f) == 0 && ok;
}

// Evaluates the call once and, on failure, prints its source text and returns 1, so it fits only
// functions that return a number. The do-while makes it a single statement.
#define CHECK(call)                                                                                \
    do {                                                                                           \
        const HResult r_ = (call);                                                                 \
        if (Failed(r_)) {                                                                          \
            std::fprintf(stderr, "%s failed: %s\n", #call, ResultName(r_));                        \
            return 1;                                                                              \
        }                                                                                          \
    } while (0)

} // namespace

int main(int argc, char** argv) {
    // atoi yields 0 for text that is not a number, which the lower bound turns into one frame. At
    // least one frame is thus drawn before the screenshot.
    const int frames = argc > 1 ? std::max(1, std::atoi(argv[1])) : 120;
    const char* screenshot = argc > 2 ? argv[2] : "raster_demo.bmp";
    if (!StartVideo()) {
        std::fprintf(stderr, "SDL video failed: %s\n", SDL_GetError());
        return 1;
    }
    SDL_Window* window = SDL_CreateWindow("Quorvane raster demo", SDL_WINDOWPOS_CENTERED,
                                          SDL_WINDOWPOS_CENTERED, kWidth, kHeight, 0);
    // A missing window does not end the run. The null pointer is passed on below, and the
    // screenshot is read from the back buffer, not from the window.
    if (!window)
        std::fprintf(stderr, "No window (%s); drawing headless.\n", SDL_GetError());

    DirectDraw* draw = nullptr;
    CHECK(DirectDrawCreate(nullptr, &draw));
    CHECK(draw->SetCooperativeLevel(window, DDSCL_NORMAL));
    SurfaceDesc desc;
    desc.flags = DDSD_CAPS;
    desc.caps.caps = DDSCAPS_PRIMARYSURFACE;
    DrawSurface* primary = nullptr;
    CHECK(draw->CreateSurface(&desc, &primary));
    DrawClipper* clipper = nullptr;
    CHECK(draw->CreateClipper(0, &clipper));
    CHECK(clipper->SetHWnd(0, window));
    CHECK(primary->SetClipper(clipper));
    // The same descriptor is reused: the primary was described by its caps alone, while the back
    // buffer also needs a size.
    desc.flags = DDSD_CAPS | DDSD_WIDTH | DDSD_HEIGHT;
    desc.width = kWidth;
    desc.height = kHeight;
    desc.caps.caps = DDSCAPS_OFFSCREENPLAIN | DDSCAPS_3DDEVICE | DDSCAPS_VIDEOMEMORY;
    DrawSurface* back = nullptr;
    CHECK(draw->CreateSurface(&desc, &back));
    // Copying the back buffer's descriptor gives the depth buffer the same size, which it needs in
    // order to serve as that surface's depth buffer.
    SurfaceDesc zdesc = desc;
    zdesc.flags |= DDSD_ZBUFFERBITDEPTH;
    zdesc.zBufferBitDepth = 16;
    zdesc.caps.caps = DDSCAPS_ZBUFFER | DDSCAPS_VIDEOMEMORY;
    DrawSurface* zbuffer = nullptr;
    CHECK(draw->CreateSurface(&zdesc, &zbuffer));
    // The depth buffer is attached before CreateDevice takes the back buffer as its render target,
    // the order Direct3D expects.
    CHECK(back->AddAttachedSurface(zbuffer));

    Direct3D* d3d = nullptr;
    CHECK(draw->QueryDirect3D(&d3d));
    Device3D* device = nullptr;
    CHECK(d3d->CreateDevice(GUID_HalDevice, back, &device));
    Viewport3D* viewport = nullptr;
    CHECK(d3d->CreateViewport(&viewport));
    CHECK(device->AddViewport(viewport));
    ViewportDesc vp;
    vp.width = kWidth;
    vp.height = kHeight;
    CHECK(viewport->SetViewport2(&vp));
    CHECK(device->SetCurrentViewport(viewport));
    Material3D* sky = nullptr;
    CHECK(d3d->CreateMaterial(&sky));
    MaterialDesc skyDesc;
    // In bytes this is about 140, 158, 191, the same as the fog colour set in the loop, so distant
    // floor fades into the background without a visible edge. Change both together.
    skyDesc.diffuse = {0.55f, 0.62f, 0.75f, 1.0f};
    CHECK(sky->SetMaterial(&skyDesc));
    MaterialHandle skyHandle = 0;
    CHECK(sky->GetHandle(device, &skyHandle));
    CHECK(viewport->SetBackground(skyHandle));

    DrawSurface* floorTex = MakeTexture(draw, 128, MakeRgb565Format(), &FloorTexel);
    DrawSurface* crateTex = MakeTexture(draw, 64, MakeRgb565Format(), &CrateTexel);
    DrawSurface* glassTex = MakeTexture(draw, 32, MakeArgb4444Format(), &GlassTexel);
    DrawSurface* spriteTex = MakeTexture(draw, 32, MakeRgb565Format(), &SpriteTexel);
    if (!floorTex || !crateTex || !glassTex || !spriteTex)
        return 1;
    // Low and high bounds are equal, so the range covers a single RGB565 value, the one
    // SpriteTexel writes outside its disc.
    ColorKey key{0xF81F, 0xF81F};
    CHECK(spriteTex->SetColorKey(DDCKEY_SRCBLT, &key));
    TextureHandle floorH = 0, crateH = 0, glassH = 0, spriteH = 0;
    CHECK(floorTex->GetHandle(device, &floorH));
    CHECK(crateTex->GetHandle(device, &crateH));
    CHECK(glassTex->GetHandle(device, &glassH));
    CHECK(spriteTex->GetHandle(device, &spriteH));

    // Set once, since nothing in the loop changes it. The aspect of 4:3 scales x by 0.75, so
    // shapes keep their proportions on the wider screen.
    const Matrix4 projection = Projection(1.0f, 200.0f, static_cast<float>(kWidth) / kHeight);
    CHECK(device->SetTransform(D3DTRANSFORMSTATE_PROJECTION, &projection));
    // With row vectors the left factor applies first: the world is shifted so that a camera at (0,
    // 2.2, -7) becomes the origin, then tilted about it by 0.18 radians.
    const Matrix4 view = Multiply(Translation(0, -2.2f, 7.0f), RotationX(0.18f));

    // The floor: a 20 x 20 grid from the camera out to the fog.
    std::vector<LVertex> floorV;
    std::vector<std::uint16_t> floorI;
    const int grid = 20;
    for (int r = 0; r <= grid; ++r)
        for (int c = 0; c <= grid; ++c) {
            LVertex v;
            // 21 x 21 vertices span x from -60 to 60 and z from -20 to 100 in cells of 6 units.
            v.x = -60.0f + 120.0f * c / grid;
            v.y = -1.5f;
            v.z = -20.0f + 120.0f * r / grid;
            v.color = MakeColor(255, 255, 255);
            v.specular = MakeColor(0, 0, 0, 255);
            // One repeat of the texture covers 8 units. The coordinates run from -7.5 to 7.5
            // across, so they need wrapping texture addressing.
            v.tu = v.x / 8.0f;
            v.tv = v.z / 8.0f;
            floorV.push_back(v);
        }
    for (int r = 0; r < grid; ++r)
        for (int c = 0; c < grid; ++c) {
            // A row holds grid + 1 vertices, so the one behind a is 21 further on. The last cell
            // has a = 418 and e = 440, the final vertex.
            const auto a = static_cast<std::uint16_t>(r * (grid + 1) + c);
            const auto b = static_cast<std::uint16_t>(a + 1),
                       d = static_cast<std::uint16_t>(a + grid + 1),
                       e = static_cast<std::uint16_t>(d + 1);
            // Both triangles run clockwise seen from above, so the cull mode used in the loop
            // keeps them.
            floorI.insert(floorI.end(), {a, d, b, b, d, e});
        }

    const auto start = std::chrono::steady_clock::now();
    bool quit = false;
    int frame = 0;
    // A quit event ends the loop after the current frame, so the back buffer holds a complete
    // picture when it is saved.
    for (; frame < frames && !quit; ++frame) {
        SDL_Event event;
        while (SDL_PollEvent(&event))
            if (event.type == SDL_QUIT)
                quit = true;
        // Time follows the frame number and not the clock, so a given frame shows the same pose
        // however fast the machine is.
        const float t = static_cast<float>(frame) * 0.03f;
        CHECK(device->BeginScene());
        ClearRect all{0, 0, kWidth, kHeight};
        CHECK(viewport->Clear(1, &all, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER));
        const Matrix4 identity;
        CHECK(device->SetTransform(D3DTRANSFORMSTATE_VIEW, &view));
        // These states are set again in each frame because later passes change several of them,
        // such as culling, filtering, texture blending and fog, and do not restore them all.
        device->SetRenderState(D3DRENDERSTATE_ZENABLE, 1);
        device->SetRenderState(D3DRENDERSTATE_ZWRITEENABLE, 1);
        device->SetRenderState(D3DRENDERSTATE_ZFUNC, D3DCMP_LESSEQUAL);
        device->SetRenderState(D3DRENDERSTATE_CULLMODE, D3DCULL_CCW);
        device->SetRenderState(D3DRENDERSTATE_TEXTUREMAPBLEND, D3DTBLEND_MODULATE);
        device->SetRenderState(D3DRENDERSTATE_TEXTUREMAG, D3DFILTER_LINEAR);
        device->SetRenderState(D3DRENDERSTATE_TEXTUREMIN, D3DFILTER_LINEAR);
        device->SetRenderState(D3DRENDERSTATE_FOGENABLE, 1);
        device->SetRenderState(D3DRENDERSTATE_FOGCOLOR, MakeColor(140, 158, 191));
        device->SetLightState(D3DLIGHTSTATE_FOGMODE, D3DFOG_LINEAR);
        // Light states take an integer argument, so the float travels as its bit pattern. Fog
        // begins at 15 and is full at 70, making a depth of 42.5 half fogged.
        device->SetLightState(D3DLIGHTSTATE_FOGSTART, FloatBits(15.0f));
        device->SetLightState(D3DLIGHTSTATE_FOGEND, FloatBits(70.0f));

        // Floor.
        CHECK(device->SetTransform(D3DTRANSFORMSTATE_WORLD, &identity));
        device->SetRenderState(D3DRENDERSTATE_TEXTUREHANDLE, floorH);
        CHECK(device->DrawIndexedPrimitive(D3DPT_TRIANGLELIST, D3DVT_LVERTEX, floorV.data(),
                                           static_cast<std::uint32_t>(floorV.size()), floorI.data(),
                                           static_cast<std::uint32_t>(floorI.size()), 0));
        // Lit, rotating crates.
        device->SetRenderState(D3DRENDERSTATE_TEXTUREMAG, D3DFILTER_NEAREST);
        device->SetRenderState(D3DRENDERSTATE_TEXTUREMIN, D3DFILTER_NEAREST);
        device->SetRenderState(D3DRENDERSTATE_TEXTUREHANDLE, crateH);
        for (int i = 0; i < 3; ++i) {
            // The crate number offsets both angles, so the three crates do not turn in step.
            const Matrix4 spin = Multiply(RotationX(t * 0.7f + static_cast<float>(i)),
                                          RotationY(t + static_cast<float>(i) * 2.1f));
            // The spin comes first and the move second, so a crate turns about its own centre. The
            // centres lie at x = -4.5, 0 and 4.5, with z = 2.5, 7.5 and 12.5.
            const Matrix4 world =
                Multiply(spin, Translation(-4.5f + 4.5f * static_cast<float>(i), 0.2f,
                                           2.5f + 5.0f * static_cast<float>(i)));
            // Rebuilt in each frame because the shades depend on how far the crate has turned.
            const Cube cube = LitCube(spin, 1.4f);
            CHECK(device->SetTransform(D3DTRANSFORMSTATE_WORLD, &world));
            CHECK(device->DrawIndexedPrimitive(
                D3DPT_TRIANGLELIST, D3DVT_LVERTEX, cube.vertices.data(),
                static_cast<std::uint32_t>(cube.vertices.size()), cube.indices.data(),
                static_cast<std::uint32_t>(cube.indices.size()), 0));
        }
        // A colour-keyed sprite facing the camera.
        device->SetRenderState(D3DRENDERSTATE_TEXTUREHANDLE, spriteH);
        device->SetRenderState(D3DRENDERSTATE_COLORKEYENABLE, 1);
        // Also serves the pane below, whose back comes into view as it turns.
        device->SetRenderState(D3DRENDERSTATE_CULLMODE, D3DCULL_NONE);
        {
            const Matrix4 world = Translation(3.0f * std::sin(t * 0.8f), 3.2f, 1.0f);
            CHECK(device->SetTransform(D3DTRANSFORMSTATE_WORLD, &world));
            LVertex s[4];
            const float xs[4] = {-1, 1, 1, -1}, ys[4] = {1, 1, -1, -1};
            for (int i = 0; i < 4; ++i) {
                s[i].x = xs[i];
                s[i].y = ys[i];
                s[i].color = 0xFFFFFFFF;
                s[i].specular = 0xFF000000;
                s[i].tu = (xs[i] + 1) / 2;
                // Runs against y, so the image's first row lands on the top edge.
                s[i].tv = (1 - ys[i]) / 2;
            }
            CHECK(device->DrawPrimitive(D3DPT_TRIANGLEFAN, D3DVT_LVERTEX, s, 4, 0));
        }
        // Switched off before the pane, which has no colour key of its own.
        device->SetRenderState(D3DRENDERSTATE_COLORKEYENABLE, 0);
        // A translucent pane turning in front, blended over everything.
        device->SetRenderState(D3DRENDERSTATE_TEXTUREHANDLE, glassH);
        device->SetRenderState(D3DRENDERSTATE_ALPHABLENDENABLE, 1);
        device->SetRenderState(D3DRENDERSTATE_SRCBLEND, D3DBLEND_SRCALPHA);
        device->SetRenderState(D3DRENDERSTATE_DESTBLEND, D3DBLEND_INVSRCALPHA);
        // The pane is still tested against depth but leaves none behind, so the marker drawn later
        // shows through it.
        device->SetRenderState(D3DRENDERSTATE_ZWRITEENABLE, 0);
        device->SetRenderState(D3DRENDERSTATE_TEXTUREMAPBLEND, D3DTBLEND_MODULATEALPHA);
        {
            const Matrix4 world = Multiply(RotationY(t * 1.3f), Translation(0.0f, 0.6f, -1.5f));
            CHECK(device->SetTransform(D3DTRANSFORMSTATE_WORLD, &world));
            LVertex pane[4];
            const float xs[4] = {-2.5f, 2.5f, 2.5f, -2.5f}, ys[4] = {2, 2, -2, -2};
            for (int i = 0; i < 4; ++i) {
                pane[i].x = xs[i];
                pane[i].y = ys[i];
                // Vertex alpha multiplies texture alpha: the centre of the pane is 15/15 x
                // 200/255, about 0.78 opaque.
                pane[i].color = MakeColor(255, 255, 255, 200);
                pane[i].specular = 0xFF000000;
                pane[i].tu = (xs[i] + 2.5f) / 5;
                pane[i].tv = (2 - ys[i]) / 4;
            }
            CHECK(device->DrawPrimitive(D3DPT_TRIANGLEFAN, D3DVT_LVERTEX, pane, 4, 0));
        }
        device->SetRenderState(D3DRENDERSTATE_ALPHABLENDENABLE, 0);
        device->SetRenderState(D3DRENDERSTATE_ZWRITEENABLE, 1);
        // Fog and blending go off so that the marker keeps its full colour.
        device->SetRenderState(D3DRENDERSTATE_FOGENABLE, 0);
        // A wireframe marker line loop.
        device->SetRenderState(D3DRENDERSTATE_TEXTUREHANDLE, 0);
        {
            CHECK(device->SetTransform(D3DTRANSFORMSTATE_WORLD, &identity));
            LVertex ring[33];
            // 32 segments need 33 points; the last repeats the first at a full turn and closes the
            // strip.
            for (int i = 0; i <= 32; ++i) {
                const float a = static_cast<float>(i) / 32.0f * 6.2831853f;
                ring[i].x = 3.0f * std::cos(a);
                // Just above the floor at -1.5, so the line does not fight with it for depth.
                ring[i].y = -1.45f;
                ring[i].z = 6.0f + 3.0f * std::sin(a);
                ring[i].color = MakeColor(255, 240, 60);
            }
            CHECK(device->DrawPrimitive(D3DPT_LINESTRIP, D3DVT_LVERTEX, ring, 33, 0));
        }
        CHECK(device->EndScene());

        // Text over the frame through a device context on the back buffer.
        DeviceContext* dc = nullptr;
        // Taken after EndScene, so the text lies on top of the finished 3D picture.
        CHECK(back->GetDC(&dc));
        LogFont lf;
        // Converts points to pixels: 8 points at 96 dpi give 11 after rounding. In GDI a negative
        // height asks for the character height without internal leading.
        lf.height = -MulDiv(8, dc->GetDeviceCaps(LOGPIXELSY), 72);
        lf.weight = FW_MEDIUM;
        std::strcpy(lf.faceName, "Courier");
        GdiObject* font = CreateFontIndirect(&lf);
        // The previous font is kept so that it can be selected again before the new ones are
        // deleted; a GDI object must not be deleted while it is selected.
        GdiObject* oldFont = dc->SelectObject(font);
        dc->SetBkMode(TRANSPARENT);
        dc->SetTextColor(MakeColorRef(255, 255, 255));
        const double seconds =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        char text[128];
        // The frame counter holds the frames finished before this one, so the first frame shows a
        // rate of 0. The test on seconds avoids a division by zero.
        std::snprintf(text, sizeof text, "FPS: %02d (%llu,%llu)",
                      seconds > 0 ? static_cast<int>(frame / seconds) : 0,
                      static_cast<unsigned long long>(device->Stats().triangles),
                      static_cast<unsigned long long>(device->Stats().pixels));
        Rect at{4, 4, kWidth, 20};
        dc->DrawText(text, -1, &at, DT_NOPREFIX);
        lf.height = -MulDiv(16, 96, 72);
        GdiObject* big = CreateFontIndirect(&lf);
        dc->SelectObject(big);
        dc->SetTextColor(MakeColorRef(255, 230, 120));
        Rect title{0, kHeight - 40, kWidth, kHeight - 8};
        dc->DrawText("Quorvane software rasteriser", -1, &title,
                     DT_CENTER | DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX);
        dc->SelectObject(oldFont);
        DeleteObject(font);
        DeleteObject(big);
        // The context goes back before the blit, since DirectDraw keeps a surface locked while its
        // context is held.
        CHECK(back->ReleaseDC(dc));

        // Present: a blit of the back buffer to the window's client area.
        Rect full{0, 0, kWidth, kHeight};
        CHECK(primary->Blt(&full, back, &full, DDBLT_WAIT, nullptr));
    }
    const double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    std::printf("%d frames in %.2f s (%.1f fps), %llu presents\n", frame, seconds, frame / seconds,
                static_cast<unsigned long long>(Graphics().presentCount));
    // Reads the back buffer, so the picture includes the text and does not depend on a visible
    // window.
    const bool saved = SaveBmp(back, screenshot);
    std::printf(saved ? "Saved %s\n" : "Could not write %s\n", screenshot);

    // Objects are released before those they were made from, with the DirectDraw object last. The
    // window and SDL go after everything that may still refer to them.
    for (DrawSurface* t : {floorTex, crateTex, glassTex, spriteTex})
        t->Release();
    sky->Release();
    viewport->Release();
    device->Release();
    d3d->Release();
    zbuffer->Release();
    back->Release();
    clipper->Release();
    primary->Release();
    draw->Release();
    if (window)
        SDL_DestroyWindow(window);
    SDL_Quit();
    return saved ? 0 : 1;
}
