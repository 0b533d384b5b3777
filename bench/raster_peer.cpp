// The speed peer's workload on our device: 640 x 480 RGB565 with 16-bit Z, a 256 x 256 565
// checker texture, nearest filtering, modulate, Gouraud, Z less-or-equal with write, right
// triangles of a given area from srand(1)/rand(), 4096 a batch, exactly as the peer's C programs
// draw them (their y axis points up, ours down; depths as an orthographic -1..1 range maps them).
//
//   raster_peer <area px> <seconds> [fill|allpass] [bilinear]
//       prints tris/s and Mpix/s like the peer (bilinear: the same with bilinear filtering)
//   raster_peer cover <area px> <triangles> <peer dump>
//       adds up the first triangles' coverage (untextured, additive) and compares it pixel for
//       pixel with the peer's dump of the same drawing (raw 16-bit pixels, bottom row first)

#include "platform/graphics/HeadlessDevice.h"

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <vector>

using namespace platform;

namespace {

constexpr int kWidth = 640, kHeight = 480, kBatch = 4096;

double Now() {
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

// The peer's vertices, in its order and with its rand() sequence; y flipped to our screen.
std::vector<TLVertex> PeerTriangles(int area, bool allPass) {
    const double leg = std::sqrt(2.0 * area);
    const float L = static_cast<float>(leg);
    std::vector<TLVertex> v(kBatch * 3);
    std::srand(1);
    for (int i = 0; i < kBatch; ++i) {
        const float x = static_cast<float>(std::rand() % static_cast<int>(kWidth - leg - 2) + 1);
        const float y = static_cast<float>(std::rand() % static_cast<int>(kHeight - leg - 2) + 1);
        const int zr = std::rand() % 1000;
        const float z = allPass ? static_cast<float>(zr) * 0.0f - 0.9f +
                                      1.8f * static_cast<float>(i + 1) / (kBatch + 1)
                                : static_cast<float>(zr) / 1000.0f * 1.8f - 0.9f;
        const float qx[3] = {x, x + L, x}, qy[3] = {y, y, y + L};
        const Color32 colors[3] = {0xFFFF0000, 0xFF00FF00, 0xFF0000FF};
        for (int k = 0; k < 3; ++k) {
            TLVertex& t = v[static_cast<std::size_t>(i * 3 + k)];
            t.sx = qx[k];
            t.sy = static_cast<float>(kHeight) - qy[k];
            t.sz = (1.0f - z) * 0.5f; // glOrtho(.., -1, 1) then the 0..1 depth range
            t.rhw = 1.0f;
            t.color = colors[k];
            t.specular = 0xFF000000;
            t.tu = k == 1 ? 2.0f : 0.0f;
            t.tv = k == 2 ? 2.0f : 0.0f;
        }
    }
    return v;
}

struct PeerScene : HeadlessDevice {
    DrawSurface* texture = nullptr;
    PeerScene() : HeadlessDevice(kWidth, kHeight, true) {
        SurfaceDesc desc;
        desc.flags = DDSD_CAPS | DDSD_WIDTH | DDSD_HEIGHT | DDSD_PIXELFORMAT;
        desc.width = desc.height = 256;
        desc.pixelFormat = MakeRgb565Format();
        desc.caps.caps = DDSCAPS_TEXTURE | DDSCAPS_VIDEOMEMORY;
        draw->CreateSurface(&desc, &texture);
        for (std::uint32_t y = 0; y < 256; ++y)
            for (std::uint32_t x = 0; x < 256; ++x)
                texture->Row16(y)[x] = ((x ^ y) & 16) ? 0xF800 : 0x07E0;
        TextureHandle handle = 0;
        texture->GetHandle(device, &handle);
        device->SetRenderState(D3DRENDERSTATE_TEXTUREHANDLE, handle);
        device->SetRenderState(D3DRENDERSTATE_TEXTUREMAG, D3DFILTER_NEAREST);
        device->SetRenderState(D3DRENDERSTATE_TEXTUREMIN, D3DFILTER_NEAREST);
        device->SetRenderState(D3DRENDERSTATE_TEXTUREMAPBLEND, D3DTBLEND_MODULATE);
        device->SetRenderState(D3DRENDERSTATE_ZENABLE, 1);
        device->SetRenderState(D3DRENDERSTATE_ZWRITEENABLE, 1);
        device->SetRenderState(D3DRENDERSTATE_ZFUNC, D3DCMP_LESSEQUAL);
        device->SetRenderState(D3DRENDERSTATE_SHADEMODE, D3DSHADE_GOURAUD);
        device->SetRenderState(D3DRENDERSTATE_CULLMODE, D3DCULL_NONE);
        device->BeginScene();
    }
    ~PeerScene() {
        device->EndScene();
        texture->Release();
    }
    void Clear(std::uint32_t flags) {
        const ClearRect all{0, 0, kWidth, kHeight};
        viewport->Clear(1, &all, flags);
    }
    void Draw(const std::vector<TLVertex>& v, std::size_t triangles) {
        device->DrawPrimitive(D3DPT_TRIANGLELIST, D3DVT_TLVERTEX, v.data(),
                              static_cast<std::uint32_t>(triangles * 3), 0);
    }
};

int Speed(int area, double seconds, bool allPass, bool bilinear) {
    PeerScene scene;
    if (bilinear) {
        scene.device->SetRenderState(D3DRENDERSTATE_TEXTUREMAG, D3DFILTER_LINEAR);
        scene.device->SetRenderState(D3DRENDERSTATE_TEXTUREMIN, D3DFILTER_LINEAR);
    }
    const std::vector<TLVertex> v = PeerTriangles(area, allPass);
    long tris = 0;
    const double t0 = Now();
    double t1 = t0;
    scene.Clear(D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER);
    do {
        scene.Draw(v, kBatch);
        tris += kBatch;
        t1 = Now();
        if (allPass || (tris / kBatch) % 8 == 0)
            scene.Clear(D3DCLEAR_ZBUFFER);
    } while (t1 - t0 < seconds);
    const double dt = t1 - t0;
    std::printf("area=%d tris/s=%.0f Mpix/s=%.1f renderer=ours (%s%s)\n", area,
                static_cast<double>(tris) / dt, static_cast<double>(tris) * area / dt / 1e6,
                allPass ? "allpass" : "fill", bilinear ? ", bilinear" : "");
    return 0;
}

// Coverage counts in the red channel: each triangle adds one 5-bit step.
int Cover(int area, int triangles, const char* peerDump) {
    PeerScene scene;
    std::vector<TLVertex> v = PeerTriangles(area, false);
    for (TLVertex& t : v)
        t.color = 0xFF080000;
    scene.device->SetRenderState(D3DRENDERSTATE_TEXTUREHANDLE, 0);
    scene.device->SetRenderState(D3DRENDERSTATE_ZENABLE, 0);
    scene.device->SetRenderState(D3DRENDERSTATE_ALPHABLENDENABLE, 1);
    scene.device->SetRenderState(D3DRENDERSTATE_SRCBLEND, D3DBLEND_ONE);
    scene.device->SetRenderState(D3DRENDERSTATE_DESTBLEND, D3DBLEND_ONE);
    scene.Clear(D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER);
    scene.Draw(v, static_cast<std::size_t>(triangles));

    std::vector<std::uint16_t> peer(kWidth * kHeight);
    std::ifstream in(peerDump, std::ios::binary);
    in.read(reinterpret_cast<char*>(peer.data()), static_cast<std::streamsize>(peer.size() * 2));
    if (!in) {
        std::fprintf(stderr, "cannot read %s\n", peerDump);
        return 1;
    }
    long ours = 0, theirs = 0, differ = 0;
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x) {
            const int a = scene.back->Row16(static_cast<std::uint32_t>(y))[x] >> 11;
            const int b = peer[static_cast<std::size_t>((kHeight - 1 - y) * kWidth + x)] >> 11;
            ours += a;
            theirs += b;
            differ += a != b;
        }
    std::printf("area=%d triangles=%d covered pixels: ours=%ld peer=%ld nominal=%ld "
                "differing pixels=%ld\n",
                area, triangles, ours, theirs, static_cast<long>(area) * triangles, differ);
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    if (argc >= 5 && std::strcmp(argv[1], "cover") == 0)
        return Cover(std::atoi(argv[2]), std::atoi(argv[3]), argv[4]);
    const int area = argc > 1 ? std::atoi(argv[1]) : 200;
    const double seconds = argc > 2 ? std::atof(argv[2]) : 2.0;
    const bool allPass = argc > 3 && std::strcmp(argv[3], "allpass") == 0;
    const bool bilinear = argc > 4 && std::strcmp(argv[4], "bilinear") == 0;
    return Speed(area, seconds, allPass, bilinear);
}
