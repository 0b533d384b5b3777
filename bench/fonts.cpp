// Bitmap-font text: strings drawn per second for each font size, and the cost of measuring.
// Every string composes a whole 640-pixel work strip, so the cost follows the cell height more
// than the string's length.

#include "bench/WindowedRenderer.h"
#include "common/renderer/BitmapFont.h"
#include "common/renderer/Renderer.h"
#include "common/renderer/Surface.h"
#include "platform/graphics/PixelFormat.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

namespace {

struct FontSize {
    int cellWidth, cellHeight;
};
// The benchmark argument is an index into this table, so its length and the range registered for
// DrawString must change together; GetStringWidth uses entry 1.
const FontSize kSizes[4] = {{9, 6}, {9, 13}, {17, 30}, {34, 55}};

// A font bitmap whose glyphs ink the middle half of their cells.
std::unique_ptr<Surface> MakeSheet(const FontSize& size) {
    // One cell for each character code from 32 to 126, the range passed to Load, stacked in a
    // single column: the 9 by 13 size gives a sheet 9 wide and 1235 high.
    const int height = size.cellHeight * 95;
    std::vector<std::uint8_t> pixels(std::size_t(size.cellWidth) * std::size_t(height) * 3, 0);
    for (int y = 0; y < height; ++y)
        for (int x = size.cellWidth / 4; x < size.cellWidth * 3 / 4; ++x) {
            std::uint8_t* p =
                &pixels[(std::size_t(y) * std::size_t(size.cellWidth) + std::size_t(x)) * 3];
            // The bytes 255, 0, 128, read with the first as the lowest, make 0x8000FF, the colour
            // value passed to Load; the two must stay equal. The middle byte keeps the zero from
            // the vector's fill.
            p[0] = 255;
            p[2] = 128;
        }
    auto sheet = std::make_unique<Surface>();
    sheet->LoadFromPixels(pixels.data(), 3, size.cellWidth, height, platform::MakeRgb565Format(),
                          platform::DDSCAPS_SYSTEMMEMORY, SurfaceSizeRules{});
    return sheet;
}

void DrawString(benchmark::State& state) {
    if (!StartWindowedRenderer()) {
        state.SkipWithError("the renderer did not start");
        return;
    }
    const FontSize& size = kSizes[state.range(0)];
    // Declared before the font, which is built on a reference to it, so that it is destroyed after
    // the font.
    const std::unique_ptr<Surface> sheet = MakeSheet(size);
    BitmapFont font(*sheet);
    if (!font.Load(size.cellWidth, size.cellHeight, 32, 126, 0x8000FF, 0, 0)) {
        state.SkipWithError("the font did not load");
        return;
    }
    font.SetSpacing(1);
    const char* text = "Harvest 1250  Power 75%";
    for (auto _ : state)
        benchmark::DoNotOptimize(
            font.DrawString(text, 20, 20, 600, 440, *gRenderer.mBackBuffer, 0xFFFF));
    // One string is drawn per iteration, so the items per second are strings per second.
    state.SetItemsProcessed(state.iterations());
    state.SetLabel("cell height " + std::to_string(size.cellHeight));
}
// Both ends are included, giving one run for each of the four sizes.
BENCHMARK(DrawString)->DenseRange(0, 3);

void GetStringWidth(benchmark::State& state) {
    if (!StartWindowedRenderer()) {
        state.SkipWithError("the renderer did not start");
        return;
    }
    const std::unique_ptr<Surface> sheet = MakeSheet(kSizes[1]);
    BitmapFont font(*sheet);
    font.Load(kSizes[1].cellWidth, kSizes[1].cellHeight, 32, 126, 0x8000FF, 0, 0);
    for (auto _ : state)
        benchmark::DoNotOptimize(font.GetStringWidth("Harvest 1250  Power 75%"));
}
BENCHMARK(GetStringWidth);

} // namespace
