/*
 * Rendering tests get a scene that is ready to draw from the moment it is constructed: both
 * buffers are cleared and BeginScene has been called. They make textures, send already transformed
 * vertices in screen coordinates, and read colour and depth back as raw 16-bit values. The
 * destructor ends the scene and releases the textures while the device still exists. The free
 * helpers supply a projection matrix, grid indices and unpacked colour channels for the same
 * tests.
 */
#pragma once
// A headless device set up the way the renderer builds one: a 565 back buffer with an attached
// 16-bit Z-buffer, the software device, one viewport over the whole target.

#include "platform/graphics/Device3D.h"
#include "platform/graphics/DirectDraw.h"
#include "platform/graphics/GraphicsEnvironment.h"
#include "platform/graphics/HeadlessDevice.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace platform::test {

// A perspective camera: eye at the origin looking along +z, 90 degree field of view.
inline Matrix4 Perspective(float nearZ, float farZ) {
    Matrix4 p;
    p.m[0][0] = 1;
    p.m[1][1] = 1;
    // With row vectors, depth becomes (z * m22 + m32) / z, which maps nearZ to 0 and farZ to 1.
    // For 1 and 2, m22 is 2 and m32 is -2: z = 1 gives 0 / 1 and z = 2 gives 2 / 2. The two
    // distances must differ, or this divides by zero.
    p.m[2][2] = farZ / (farZ - nearZ);
    p.m[2][3] = 1;
    p.m[3][2] = -nearZ * farZ / (farZ - nearZ);
    // Cleared so that w is exactly z, with nothing added.
    p.m[3][3] = 0;
    return p;
}

// Indices of a grid of (cols + 1) x (rows + 1) vertices as two triangles a cell; with
// alternate, the diagonal flips from cell to cell.
inline std::vector<std::uint16_t> GridIndices(int cols, int rows, bool alternate) {
    std::vector<std::uint16_t> indices;
    for (int r = 0; r < rows; ++r)
        for (int c = 0; c < cols; ++c) {
            // Vertices are numbered row by row, with d below a and e below b. For 2 columns and 1
            // row the first cell is 0, 1, 3, 4 and gives 0 1 3, 1 4 3. The casts wrap silently, so
            // the grid may have at most 65536 vertices.
            const auto a = static_cast<std::uint16_t>(r * (cols + 1) + c);
            const auto b = static_cast<std::uint16_t>(a + 1);
            const auto d = static_cast<std::uint16_t>(a + cols + 1);
            const auto e = static_cast<std::uint16_t>(d + 1);
            // The usual diagonal joins b and d, the flipped one a and e. Both forms wind their
            // triangles the same way round, so culling treats them alike.
            if (alternate && ((r + c) & 1))
                indices.insert(indices.end(), {a, b, e, a, e, d});
            else
                indices.insert(indices.end(), {a, b, d, b, e, d});
        }
    return indices;
}

struct Rgb {
    int r = 0, g = 0, b = 0;
};

inline Rgb FromPixel(std::uint16_t p) {
    const Rgba8 c = UnpackPixel(PixelKind::Rgb565, p);
    return {c.r, c.g, c.b};
}

class GraphicsTestScene {
public:
    explicit GraphicsTestScene(int width = 64, int height = 48, bool hardware = false)
        : headless_(Reset(), static_cast<std::uint32_t>(width), static_cast<std::uint32_t>(height),
                    hardware),
          draw(headless_.draw), back(headless_.back), z(headless_.zbuffer), d3d(headless_.d3d),
          device(headless_.device), viewport(headless_.viewport) {
        EXPECT_EQ(headless_.Status(), DD_OK);
        // Without culling the winding of a test's triangles does not matter, and without depth
        // testing later draws cover earlier ones. A test of either must switch it on itself.
        device->SetRenderState(D3DRENDERSTATE_CULLMODE, D3DCULL_NONE);
        device->SetRenderState(D3DRENDERSTATE_ZENABLE, 0);
        // 0xFFFF is the farthest 16-bit depth.
        Clear(0, 0xFFFF);
        EXPECT_EQ(device->BeginScene(), D3D_OK);
    }

    ~GraphicsTestScene() {
        // This body runs before the members are destroyed, so the device is still there for
        // EndScene.
        device->EndScene();
        for (DrawSurface* t : textures)
            t->Release();
    }

    void Clear(std::uint16_t color, std::uint16_t depth) { headless_.Fill(color, depth); }

    std::uint16_t Pixel(int x, int y) { return back->Row16(static_cast<std::uint32_t>(y))[x]; }
    std::uint16_t Depth(int x, int y) { return z->Row16(static_cast<std::uint32_t>(y))[x]; }
    int Width() const { return static_cast<int>(back->Width()); }
    int Height() const { return static_cast<int>(back->Height()); }

    // A texture surface of the given format filled from texel values; returns its handle.
    TextureHandle MakeTexture(int w, int h, const std::vector<std::uint16_t>& texels,
                              PixelFormat format = MakeRgb565Format(), int mipLevels = 0) {
        // Only the top level is filled, row by row, from texels, which must hold at least w * h
        // values of 16 bits. The scene keeps the surface, so the handle is for use during the
        // scene's life.
        SurfaceDesc desc;
        desc.flags = DDSD_CAPS | DDSD_WIDTH | DDSD_HEIGHT | DDSD_PIXELFORMAT;
        desc.width = static_cast<std::uint32_t>(w);
        desc.height = static_cast<std::uint32_t>(h);
        desc.pixelFormat = format;
        desc.caps.caps = DDSCAPS_TEXTURE | DDSCAPS_SYSTEMMEMORY;
        // A count of 0 or 1 makes a plain texture with a single level.
        if (mipLevels > 1) {
            desc.flags |= DDSD_MIPMAPCOUNT;
            desc.mipMapCount = static_cast<std::uint32_t>(mipLevels);
            desc.caps.caps |= DDSCAPS_MIPMAP | DDSCAPS_COMPLEX;
        }
        DrawSurface* t = nullptr;
        EXPECT_EQ(draw->CreateSurface(&desc, &t), DD_OK);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                t->Row16(static_cast<std::uint32_t>(y))[x] =
                    texels[static_cast<std::size_t>(y * w + x)];
        textures.push_back(t);
        TextureHandle handle = 0;
        EXPECT_EQ(t->GetHandle(device, &handle), D3D_OK);
        return handle;
    }

    // An rhw of 1 at every corner gives plain linear texturing without perspective. The default
    // specular has full alpha, which Direct3D reads as the vertex fog factor, meaning no fog.
    static TLVertex Tl(float x, float y, float z, Color32 color, float u = 0, float v = 0,
                       float rhw = 1.0f, Color32 specular = 0xFF000000) {
        TLVertex t;
        t.sx = x;
        t.sy = y;
        t.sz = z;
        t.rhw = rhw;
        t.color = color;
        t.specular = specular;
        t.tu = u;
        t.tv = v;
        return t;
    }

    // A screen-aligned rectangle as two triangles.
    void DrawRect(float x0, float y0, float x1, float y1, float z, Color32 color, float u0 = 0,
                  float v0 = 0, float u1 = 1, float v1 = 1) {
        // The corners go round from the top left, so the fan splits into 0 1 2 and 0 2 3. By
        // default the texture spans the rectangle once.
        TLVertex quad[4] = {Tl(x0, y0, z, color, u0, v0), Tl(x1, y0, z, color, u1, v0),
                            Tl(x1, y1, z, color, u1, v1), Tl(x0, y1, z, color, u0, v1)};
        ASSERT_EQ(device->DrawPrimitive(D3DPT_TRIANGLEFAN, D3DVT_TLVERTEX, quad, 4, 0), D3D_OK);
    }

private:
    // The environment goes back to its defaults before the device is built.
    struct ResetTag {};
    static ResetTag Reset() {
        ResetGraphicsEnvironment();
        return {};
    }
    // The tag parameter exists so that Reset() runs as an argument, before the HeadlessDevice base
    // is built. This member must stay declared above the pointers below, because members are
    // initialised in declaration order and those are copied from it.
    struct Headless : HeadlessDevice {
        Headless(ResetTag, std::uint32_t w, std::uint32_t h, bool hardware)
            : HeadlessDevice(w, h, hardware) {}
    } headless_;

public:
    // These six are borrowed from headless_, and the destructor does not release them.
    DirectDraw* draw;
    DrawSurface* back;
    DrawSurface* z;
    Direct3D* d3d;
    Device3D* device;
    Viewport3D* viewport;
    // Each entry holds one reference, given up in the destructor.
    std::vector<DrawSurface*> textures;
};

} // namespace platform::test
