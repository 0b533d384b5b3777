// Fill rate of the software rasteriser at 640 x 480, 16-bit colour and Z: textured, Gouraud,
// Z-tested triangles of given areas, drawn back to front so that every pixel passes and writes.

#include "platform/graphics/HeadlessDevice.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <random>
#include <vector>

using namespace platform;

namespace {

// Measures drawing speed on a windowless device whose state is prepared once per benchmark run.
// The constructor binds a noise texture, sets the shared render states and opens a scene that
// stays open until the destructor. The fill benchmarks build this object, add the states they are
// about, then let RunFill generate seeded triangles, draw them repeatedly and turn the device's
// counters into rates. The sprite benchmark uses the same object but feeds it many tiny
// transformed draws. Depth has to be reset between passes over the same triangles, or the near
// ones left behind would hide the next pass.
struct Bench : HeadlessDevice {
    DrawSurface* texture = nullptr;

    Bench() : HeadlessDevice(640, 480, true) {
        SurfaceDesc tdesc;
        tdesc.flags = DDSD_CAPS | DDSD_WIDTH | DDSD_HEIGHT | DDSD_PIXELFORMAT;
        tdesc.width = tdesc.height = 256;
        tdesc.pixelFormat = MakeRgb565Format();
        tdesc.caps.caps = DDSCAPS_TEXTURE | DDSCAPS_VIDEOMEMORY;
        draw->CreateSurface(&tdesc, &texture);
        // The fixed seed gives the same texels on every run; the cast keeps the low 16 bits of
        // each random number.
        std::mt19937 random(1);
        for (std::uint32_t y = 0; y < 256; ++y)
            for (std::uint32_t x = 0; x < 256; ++x)
                texture->Row16(y)[x] = static_cast<std::uint16_t>(random());
        TextureHandle handle = 0;
        texture->GetHandle(device, &handle);
        device->SetRenderState(D3DRENDERSTATE_TEXTUREHANDLE, handle);
        device->SetRenderState(D3DRENDERSTATE_ZENABLE, 1);
        device->SetRenderState(D3DRENDERSTATE_ZFUNC, D3DCMP_LESSEQUAL);
        device->SetRenderState(D3DRENDERSTATE_SHADEMODE, D3DSHADE_GOURAUD);
        device->SetRenderState(D3DRENDERSTATE_TEXTUREMAPBLEND, D3DTBLEND_MODULATE);
        device->SetRenderState(D3DRENDERSTATE_CULLMODE, D3DCULL_NONE);
        device->BeginScene();
    }
    // This body runs before the HeadlessDevice destructor, so the device is still there to end the
    // scene, and the texture is let go only after drawing has ended.
    ~Bench() {
        device->EndScene();
        texture->Release();
    }
    // 0xFFFF is the farthest 16-bit depth, so under the less-or-equal test the first triangle to
    // reach a pixel passes.
    void ClearDepth() {
        for (std::uint32_t y = 0; y < 480; ++y)
            std::fill_n(zbuffer->Row16(y), 640, std::uint16_t{0xFFFF});
    }
};

// Right triangles of the given area at random places, each nearer than the one before, with
// varying depth across each triangle so that texturing is perspective-correct work.
std::vector<TLVertex> MakeTriangles(double area, int count, std::mt19937& random) {
    // Half of leg x leg is the area: 200 pixels gives a leg of 20.
    const float leg = static_cast<float>(std::sqrt(2.0 * area));
    // Taking the leg off the range keeps whole triangles on screen, so nothing is clipped from the
    // nominal area. The leg must stay below 480.
    std::uniform_real_distribution<float> px(0.0f, 640.0f - leg), py(0.0f, 480.0f - leg),
        unit(0.0f, 1.0f);
    std::vector<TLVertex> v;
    v.reserve(static_cast<std::size_t>(count) * 3);
    for (int i = 0; i < count; ++i) {
        const float x = px(random), y = py(random);
        // Depth falls with i and stays strictly between 0 and 1: with 64 triangles it runs from
        // 64/65 down to 1/65.
        const float z = 1.0f - static_cast<float>(i + 1) / static_cast<float>(count + 1);
        const float u = unit(random), t = unit(random);
        // The three corners share one z; the differing rhw is what makes the texture mapping
        // perspective.
        const float rhw[3] = {1.0f, 0.8f, 0.6f};
        const float xs[3] = {x, x + leg, x}, ys[3] = {y, y, y + leg};
        const Color32 colors[3] = {0xFFFFFFFF, 0xFF80C0FF, 0xFFFF8040};
        for (int k = 0; k < 3; ++k) {
            TLVertex t3;
            t3.sx = xs[k];
            t3.sy = ys[k];
            t3.sz = z;
            t3.rhw = rhw[k];
            t3.color = colors[k];
            // Black adds no highlight; in Direct3D the alpha here is the vertex fog factor, and
            // 0xFF means no fog.
            t3.specular = 0xFF000000;
            // Advances one texel per pixel of leg across the 256-texel texture, before perspective
            // bends the spacing.
            t3.tu = u + (k == 1 ? leg / 256.0f : 0.0f);
            t3.tv = t + (k == 2 ? leg / 256.0f : 0.0f);
            v.push_back(t3);
        }
    }
    return v;
}

void RunFill(benchmark::State& state, Bench& b, double area, bool indexed) {
    // Keeps the nominal fill near 400000 pixels a pass: area 20 gives 20000 triangles, area 2000
    // gives 200. The floor of 64 takes over above area 6250.
    const int count = std::max(64, static_cast<int>(400000 / area));
    std::mt19937 random(42);
    const std::vector<TLVertex> triangles = MakeTriangles(area, count, random);
    // Indices simply count up, and being 16-bit they reach at most 65536 vertices. Area 20 needs
    // 60000; an area below about 18.3 would wrap.
    std::vector<std::uint16_t> indices(triangles.size());
    for (std::size_t i = 0; i < indices.size(); ++i)
        indices[i] = static_cast<std::uint16_t>(i);
    // The counters are taken as differences, so only what the loop draws is reported.
    const std::uint64_t pixels0 = b.device->Stats().pixels,
                        triangles0 = b.device->Stats().triangles;
    for (auto _ : state) {
        state.PauseTiming();
        b.ClearDepth();
        state.ResumeTiming();
        if (indexed)
            b.device->DrawIndexedPrimitive(D3DPT_TRIANGLELIST, D3DVT_TLVERTEX, triangles.data(),
                                           static_cast<std::uint32_t>(triangles.size()),
                                           indices.data(),
                                           static_cast<std::uint32_t>(indices.size()), 0);
        else
            b.device->DrawPrimitive(D3DPT_TRIANGLELIST, D3DVT_TLVERTEX, triangles.data(),
                                    static_cast<std::uint32_t>(triangles.size()), 0);
    }
    const double pixels = static_cast<double>(b.device->Stats().pixels - pixels0);
    const double tris = static_cast<double>(b.device->Stats().triangles - triangles0);
    state.counters["Mpixels/s"] = benchmark::Counter(pixels / 1e6, benchmark::Counter::kIsRate);
    state.counters["Mtriangles/s"] = benchmark::Counter(tris / 1e6, benchmark::Counter::kIsRate);
    // The guard avoids dividing by zero when no triangle was counted.
    state.counters["pixels/tri"] = benchmark::Counter(tris > 0 ? pixels / tris : 0);
}

void BM_TexturedGouraudZ(benchmark::State& state) {
    Bench b;
    RunFill(state, b, static_cast<double>(state.range(0)), true);
}
// Small areas weigh the cost per triangle, large ones the cost per pixel.
BENCHMARK(BM_TexturedGouraudZ)->Arg(20)->Arg(50)->Arg(200)->Arg(500)->Arg(1000)->Arg(2000);

void BM_TexturedGouraudZBilinear(benchmark::State& state) {
    Bench b;
    b.device->SetRenderState(D3DRENDERSTATE_TEXTUREMAG, D3DFILTER_LINEAR);
    b.device->SetRenderState(D3DRENDERSTATE_TEXTUREMIN, D3DFILTER_LINEAR);
    RunFill(state, b, static_cast<double>(state.range(0)), true);
}
BENCHMARK(BM_TexturedGouraudZBilinear)->Arg(200)->Arg(2000);

void BM_AlphaBlended(benchmark::State& state) {
    Bench b;
    b.device->SetRenderState(D3DRENDERSTATE_ALPHABLENDENABLE, 1);
    b.device->SetRenderState(D3DRENDERSTATE_SRCBLEND, D3DBLEND_SRCALPHA);
    b.device->SetRenderState(D3DRENDERSTATE_DESTBLEND, D3DBLEND_INVSRCALPHA);
    RunFill(state, b, static_cast<double>(state.range(0)), true);
}
BENCHMARK(BM_AlphaBlended)->Arg(200)->Arg(2000);

void BM_ColorKeyedFogged(benchmark::State& state) {
    Bench b;
    // Equal bounds key out a single value. Among 65536 random texels about one match is expected,
    // so nearly every pixel is still drawn.
    ColorKey key{0x1234, 0x1234};
    b.texture->SetColorKey(DDCKEY_SRCBLT, &key);
    b.device->SetRenderState(D3DRENDERSTATE_COLORKEYENABLE, 1);
    b.device->SetRenderState(D3DRENDERSTATE_FOGENABLE, 1);
    b.device->SetRenderState(D3DRENDERSTATE_FOGCOLOR, 0xFF8090A0);
    RunFill(state, b, static_cast<double>(state.range(0)), true);
}
BENCHMARK(BM_ColorKeyedFogged)->Arg(200)->Arg(2000);

} // namespace

namespace {

// The sprite pattern: per sprite a world transform, then one indexed quad of lit vertices
// covering about 16 x 16 pixels. Setup and call overhead dominate.
void BM_SpriteDrawCalls(benchmark::State& state) {
    Bench b;
    Matrix4 projection;
    // With row vectors these entries make clip w equal to view z, so sprites at z = 20 are divided
    // by 20.
    projection.m[2][3] = 1;
    projection.m[3][2] = -1;
    projection.m[3][3] = 0;
    b.device->SetTransform(D3DTRANSFORMSTATE_PROJECTION, &projection);
    LVertex quad[4];
    const float xs[4] = {-0.5f, 0.5f, -0.5f, 0.5f}, ys[4] = {0.5f, 0.5f, -0.5f, -0.5f};
    for (int i = 0; i < 4; ++i) {
        quad[i].x = xs[i];
        quad[i].y = ys[i];
        quad[i].color = 0xFFFFFFFF;
        quad[i].tu = xs[i] + 0.5f;
        quad[i].tv = 0.5f - ys[i];
    }
    // Both triangles share the edge 1-2 and wind the same way.
    const std::uint16_t indices[6] = {0, 1, 2, 1, 3, 2};
    std::mt19937 random(5);
    std::uniform_real_distribution<float> spread(-15.0f, 15.0f);
    // Made before the loop so that random numbers are not timed; the count is a power of two so
    // that & 1023 can wrap the index.
    std::vector<Matrix4> worlds(1024);
    for (Matrix4& w : worlds) {
        w.m[3][0] = spread(random);
        w.m[3][1] = spread(random) * 0.7f;
        // All sprites lie at one depth, and less-or-equal lets overlapping ones still pass.
        w.m[3][2] = 20.0f;
    }
    std::size_t k = 0;
    for (auto _ : state) {
        b.device->SetTransform(D3DTRANSFORMSTATE_WORLD, &worlds[k++ & 1023]);
        b.device->DrawIndexedPrimitive(D3DPT_TRIANGLELIST, D3DVT_LVERTEX, quad, 4, indices, 6, 0);
        // k has already advanced, so this comes after every 1024 draws, once each transform has
        // been used.
        if ((k & 1023) == 0) {
            state.PauseTiming();
            b.ClearDepth();
            state.ResumeTiming();
        }
    }
    state.counters["draws/s"] =
        benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_SpriteDrawCalls);

} // namespace
