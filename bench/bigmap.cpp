// The big map page while the player drag-scrolls it: every frame pans the shown part, so the
// page rebuilds (the scaled copy of the map picture and the fog tiles of half the cells) and
// then draws its 1000 remembered symbols over the window. One iteration is one frame, on the
// demo's 6144-unit world, at three zooms: the whole map, part way in and one texel a pixel.

#include "bench/WindowedRenderer.h"
#include "common/renderer/Surface.h"
#include "platform/graphics/PixelFormat.h"
#include "tests/fakes/FakeInterfaceWorld.h"
#include "tests/ui/PictureHostSupport.h"
#include "ui/BigMapPane.h"
#include "ui/MapKnowledge.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

namespace {

constexpr float kWorld = 6144.0f;
constexpr int32_t kRemembered = 1000;

// A picture of blue, green, red bytes from a colour rule.
template <class Rule>
std::unique_ptr<Surface> Picture(int width, int height, Rule rule) {
    std::vector<std::uint8_t> pixels(std::size_t(width) * std::size_t(height) * 3);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            rule(x, y, &pixels[(std::size_t(y) * std::size_t(width) + std::size_t(x)) * 3]);
    auto surface = std::make_unique<Surface>();
    surface->LoadFromPixels(pixels.data(), 3, width, height, platform::MakeRgb565Format(),
                            platform::DDSCAPS_SYSTEMMEMORY, SurfaceSizeRules{});
    return surface;
}

void BM_BigMapDragScroll(benchmark::State& state) {
    if (!StartWindowedRenderer()) {
        state.SkipWithError("the renderer did not start");
        return;
    }
    PictureHost host;
    host.mWorldSize = kWorld;
    host.mSpectre.reset();
    host.mPictures["map.bmp"] = Picture(512, 512, [](int x, int y, std::uint8_t* p) {
        p[0] = std::uint8_t(x);
        p[1] = std::uint8_t(100 + y % 100);
        p[2] = 40;
    });
    host.mPictures["fow.bmp"] = Picture(960, 64, [](int x, int y, std::uint8_t* p) {
        const std::uint8_t fog = (x * 7 + y * 13) % 5 == 0 ? 0 : 30;
        p[0] = p[1] = p[2] = fog;
    });
    host.mPictures["mapicons.bmp"] = Picture(90, 150, [](int x, int, std::uint8_t* p) {
        p[0] = p[1] = p[2] = x % 10 < 2 ? 128 : std::uint8_t(x * 2);
    });
    FakeInterfaceWorld world(host);
    MapKnowledge knowledge(host, world, kWorld);
    for (int32_t row = 0; row < 4; ++row) // a checkerboard: every unexplored cell has tiles
        for (int32_t column = 0; column < 4; ++column)
            if ((row + column) % 2 == 0)
                knowledge.MarkExplored(Vector3(1536.0f + 1024.0f * float(column),
                                               4608.0f - 1024.0f * float(row), 0.0f));
    for (int32_t id = 1; id <= kRemembered; ++id) {
        SeenObject& seen = knowledge.GetRemembered()[id];
        seen.x = 1024.0f + float((id * 397) % 4096);
        seen.y = 1024.0f + float((id * 751) % 4096);
        seen.mapKind = 1 + uint32_t(id % 5);
        seen.ownerOrColour = uint32_t(id % 8);
    }
    InfoFrame frame = InfoFrame::ForScreenWidth(640);
    Surface window, target;
    if (!window.CreateTextureSurface(frame.WindowSize(), frame.WindowSize()) ||
        !target.CreateTextureSurface(640, 480)) {
        state.SkipWithError("no surfaces");
        return;
    }
    frame.surface = &window;
    BigMapPane pane(&frame, "map.bmp", &knowledge, host);
    pane.Zoom(int32_t(state.range(0)), -1, -1);
    int32_t step = 8;
    for (auto _ : state) {
        pane.Scroll(step, step, true);
        if (!pane.IsDirty()) { // at an edge: turn round, and rebuild all the same
            step = -step;
            pane.SetDirty();
        }
        pane.Draw(&target, 308, 0);
    }
    state.counters["shown_texels"] = double(pane.GetViewport().ShownWidth());
}
BENCHMARK(BM_BigMapDragScroll)->Arg(0)->Arg(100)->Arg(192)->Unit(benchmark::kMicrosecond);

} // namespace
