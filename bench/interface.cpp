// The game interface's per-frame bookkeeping with a large selection: 200 selected units among
// 2000 objects, a storm of 500 task changes (half of them of selected units, half of those
// staying selected), then the frame's selection cleanup. One iteration is one frame.

#include "tests/fakes/FakeGameIntfHost.h"
#include "ui/GameIntf.h"

#include <benchmark/benchmark.h>

#include <vector>

namespace {

constexpr int32_t kObjects = 2000, kSelected = 200, kTaskChanges = 500;

void BM_InterfaceFrameWithTaskChangeStorm(benchmark::State& state) {
    FakeGameIntfHost host;
    for (int32_t id = 1; id <= kObjects; ++id) {
        host.AddObject(id);
        if (id % 2 == 0)
            host.mStaying.insert(id);
    }
    GameIntf intf(host);
    std::vector<int32_t> selection;
    for (int32_t i = 0; i < kSelected; ++i)
        selection.push_back(1 + i * (kObjects / kSelected) + i % 2); // every other one stays
    std::vector<int32_t> changes;
    for (int32_t i = 0; i < kTaskChanges; ++i)
        changes.push_back(i % 2 == 0 ? selection[size_t(i / 2 % kSelected)]
                                     : 1 + (i * 7) % kObjects);
    for (auto _ : state) {
        intf.mSelection = selection;
        for (int32_t id : changes)
            intf.OnTaskChanged(id);
        intf.DrawWorldOverlays(); // drops vanished ids; draws nothing without a renderer
        benchmark::DoNotOptimize(intf.mSelection.data());
    }
    state.counters["selected_left"] = double(intf.mSelection.size());
}
BENCHMARK(BM_InterfaceFrameWithTaskChangeStorm)->Unit(benchmark::kMicrosecond);

} // namespace
