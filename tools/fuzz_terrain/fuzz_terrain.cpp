// Feeds arbitrary bytes to QuadrantFile::OpenMemory. The first byte chooses the form: the bytes
// as a whole file (header and size checks), or the bytes as the sequential section after a
// valid 3 x 3 header and records (obstacle sets, graphs, water patches). Whatever opens is
// queried and its polygons go through the Buffer form and back.

#include "foundation/Buffer.h"
#include "foundation/Debugger.h"
#include "terrain/QuadrantFile.h"
#include "terrain/TerrainFileBuilder.h"

#include <sanitizer/asan_interface.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace {

const std::vector<std::uint8_t>& ValidPrefix() {
    static const std::vector<std::uint8_t> prefix = [] {
        TerrainFileBuilder map;
        map.header = TerrainFileBuilder::MakeHeader(3, 3);
        map.records.resize(9);
        std::vector<std::uint8_t> bytes = map.Build();
        bytes.resize(terrain_format::RecordOffset(9)); // header and records only
        return bytes;
    }();
    return prefix;
}

void Exercise(const QuadrantFile& file) {
    for (float x : {-1e30f, -5.0f, 100.0f, 1500.5f, 3071.9f, 1e30f}) {
        file.GetHeight(x, 3072.0f - x);
        file.GetNormal(x, x);
        file.GetLightMask(x, 17.0f);
    }
    for (int q = -1; q <= 9; ++q)
        file.GetWaterPatches(q);
    for (const ObstacleSet* set : {&file.mObstacleSetA, &file.mObstacleSetB}) {
        for (int i = 0; i < set->GetPolygonCount(); ++i) {
            const Polyline2& polygon = set->GetPolygon(i);
            polygon.Contains(Vector2(500.0f, 500.0f));
            polygon.OffsetVertex(0, 16.0f);
            Buffer buffer(4096);
            polygon.Save(buffer);
            buffer.Rewind();
            Polyline2 again;
            again.Load(buffer);
        }
    }
}

void Open(const std::uint8_t* data, std::size_t size) {
    QuadrantFile file;
    if (file.OpenMemory(data, size))
        Exercise(file);
}

constexpr std::size_t kMaxSection = 1 << 16;

} // namespace

// The reader's log lines would drown the fuzzer's own output.
extern "C" int LLVMFuzzerInitialize(int*, char***) {
    gDebugger.SetDebugOutputEnabled(false);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 1)
        return 0;
    if (data[0] & 1) {
        // The records stay in one buffer across runs; the room after this run's bytes is
        // poisoned so that a read past them is still caught.
        static std::vector<std::uint8_t> file = [] {
            std::vector<std::uint8_t> bytes = ValidPrefix();
            bytes.resize(bytes.size() + kMaxSection);
            return bytes;
        }();
        const std::size_t prefix = ValidPrefix().size(), section = std::min(size - 1, kMaxSection);
        ASAN_UNPOISON_MEMORY_REGION(file.data() + prefix, kMaxSection);
        std::copy(data + 1, data + 1 + section, file.data() + prefix);
        ASAN_POISON_MEMORY_REGION(file.data() + prefix + section, kMaxSection - section);
        Open(file.data(), prefix + section);
        return 0;
    }
    const std::vector<std::uint8_t> bytes(data + 1, data + size);
    Open(bytes.data(), bytes.size());
    return 0;
}
