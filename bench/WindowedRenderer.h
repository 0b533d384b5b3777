#pragma once
// A windowed 640 x 480 renderer for the benchmarks that draw 2D pictures, started once per
// program.

#include "common/renderer/Renderer.h"

#include <cstdint>

inline bool StartWindowedRenderer() {
    static const bool started = gRenderer.Initialize(
                                    0, nullptr, [](int32_t, int32_t) -> std::uint8_t { return 1; },
                                    []() -> std::uint8_t { return 1; }) &&
                                gRenderer.Window(640, 480);
    return started;
}
