// Render-state push and pop, as model drawing does around every draw, and the cost of a setter
// that finds its value unchanged.

#include "common/renderer/RenderStates.h"

#include <benchmark/benchmark.h>

namespace {

void PushPopAllStates(benchmark::State& state) {
    RenderStates states; // no device bound: measures the block itself
    for (auto _ : state) {
        states.Push(kMaskAllStates);
        states.SetCull(CullNone);
        states.SetAlphaBlend(AlphaBlendOn);
        states.Pop();
    }
}
BENCHMARK(PushPopAllStates);

void PushPopTypicalModelMask(benchmark::State& state) {
    RenderStates states;
    const uint32_t mask = kMaskCull | kMaskAlphaBlend | kMaskAlphaBlendSourceMode |
                          kMaskAlphaBlendDestinationMode | kMaskZBufferWriteEnable;
    for (auto _ : state) {
        states.Push(mask);
        states.SetAlphaBlend(AlphaBlendOn);
        states.Pop();
    }
}
BENCHMARK(PushPopTypicalModelMask);

void UnchangedSetter(benchmark::State& state) {
    RenderStates states;
    states.SetCull(CullNone);
    for (auto _ : state) {
        states.SetCull(CullNone);
        benchmark::DoNotOptimize(states.mCull);
    }
}
BENCHMARK(UnchangedSetter);

} // namespace
