// HashTable lookups and DynamicArray growth against the standard library's nearest containers.

#include "foundation/DynamicArray.h"
#include "foundation/HashTable.h"
#include "foundation/String.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>
#include <unordered_map>
#include <vector>

namespace {

// Names shaped like the motion table's: a unit kind, an action and a number.
std::vector<std::string> MotionNames(int count, const char* prefix) {
    static const char* kinds[] = {"crawler", "strider", "floater", "human", "hive"};
    static const char* actions[] = {"walk", "run", "idle", "attack", "die", "turn"};
    std::vector<std::string> names;
    // Kind changes with every i, action every five and number every thirty, so 5 x 6 pairs are
    // used up before the number rises and no name repeats within a call. For i = 37 the parts are
    // 37 % 5 = 2, 37 / 5 % 6 = 1 and 37 / 30 = 1, giving "floater_run01" after the prefix.
    for (int i = 0; i < count; ++i) {
        char name[64];
        std::snprintf(name, sizeof name, "%s%s_%s%02d", prefix, kinds[i % 5], actions[i / 5 % 6],
                      i / 30);
        names.push_back(name);
    }
    return names;
}

// The same names in our table and in the standard library's.
struct MotionTables {
    // Only the HashTable takes the slot count; the unordered_map grows by itself while it is
    // filled.
    MotionTables(int count, int slots)
        : values(size_t(count)), table(String(), nullptr, slots), names(MotionNames(count, "")) {
        for (size_t i = 0; i < names.size(); ++i) {
            // Both tables keep pointers into values, which hold because it gets its full size in
            // the initializer list and is not resized afterwards.
            table.Insert(names[i].c_str(), &values[i]);
            map.emplace(names[i], &values[i]);
        }
    }

    std::vector<int> values;
    HashTable<String, int*> table;
    std::unordered_map<std::string, int*> map;
    std::vector<std::string> names;
};

// Keys arrive already built in the type the lookup wants, so the timed loop holds no string
// conversion.
template <typename Key, typename Lookup>
void RunLookups(benchmark::State& state, const std::vector<Key>& keys, Lookup lookup) {
    for (auto _ : state) {
        for (const Key& key : keys)
            benchmark::DoNotOptimize(lookup(key));
    }
    // Counts single lookups, so the rate stays comparable between runs with different numbers of
    // keys.
    state.SetItemsProcessed(state.iterations() * int64_t(keys.size()));
}

std::vector<String> AsStrings(const std::vector<std::string>& names) {
    std::vector<String> strings;
    for (const std::string& name : names)
        strings.emplace_back(name.c_str());
    return strings;
}

std::vector<std::string> AbsentNames() {
    // Stored names begin with a kind, so this prefix guarantees a miss. The count stays 100
    // whatever the table holds.
    return MotionNames(100, "absent_");
}

// Arguments: names stored, slots.
void BM_HashTableFindHit(benchmark::State& state) {
    MotionTables tables(int(state.range(0)), int(state.range(1)));
    // The temporary vector of keys lives until RunLookups returns, so passing it by reference is
    // enough.
    RunLookups(state, AsStrings(tables.names),
               [&](const String& key) { return tables.table.Find(key); });
}

void BM_UnorderedMapFindHit(benchmark::State& state) {
    MotionTables tables(int(state.range(0)), int(state.range(1)));
    RunLookups(state, tables.names, [&](const std::string& key) { return tables.map.find(key); });
}

// A miss compares the key with every slot.
void BM_HashTableFindMiss(benchmark::State& state) {
    MotionTables tables(int(state.range(0)), int(state.range(1)));
    RunLookups(state, AsStrings(AbsentNames()),
               [&](const String& key) { return tables.table.Find(key); });
}

void BM_UnorderedMapFindMiss(benchmark::State& state) {
    MotionTables tables(int(state.range(0)), int(state.range(1)));
    RunLookups(state, AbsentNames(), [&](const std::string& key) { return tables.map.find(key); });
}

struct Position {
    float x = 0, y = 0, z = 0;
};

// A model load's positions: appended one by one.
void BM_DynamicArrayAppend(benchmark::State& state) {
    const int count = int(state.range(0));
    const int step = int(state.range(1));
    for (auto _ : state) {
        // Built anew in each iteration, so growth from empty and the release of the memory are
        // both timed.
        DynamicArray<Position> positions(step);
        for (int i = 0; i < count; ++i)
            positions.Append(Position{float(i), 0, 0});
        benchmark::DoNotOptimize(positions.GetData());
    }
    state.SetItemsProcessed(state.iterations() * count);
}

void BM_VectorPushBack(benchmark::State& state) {
    const int count = int(state.range(0));
    for (auto _ : state) {
        // No reserve call: the reallocations on the way to count are part of what is compared.
        std::vector<Position> positions;
        for (int i = 0; i < count; ++i)
            positions.push_back(Position{float(i), 0, 0});
        benchmark::DoNotOptimize(positions.data());
    }
    state.SetItemsProcessed(state.iterations() * count);
}

} // namespace

// 60 names in 255 slots: a skeleton's bones; 300 in 500: a full motion table.
BENCHMARK(BM_HashTableFindHit)->Args({60, 255})->Args({300, 500});
// The same pairs as the HashTable's, so the rows line up, though the slot count does not affect
// the map's lookups.
BENCHMARK(BM_UnorderedMapFindHit)->Args({60, 255})->Args({300, 500});
BENCHMARK(BM_HashTableFindMiss)->Args({60, 255})->Args({300, 500});
BENCHMARK(BM_UnorderedMapFindMiss)->Args({60, 255})->Args({300, 500});
// Element count, then the step given to the constructor; the two runs of 20000 differ in the step
// alone.
BENCHMARK(BM_DynamicArrayAppend)->Args({1000, 1})->Args({20000, 1})->Args({20000, 100});
BENCHMARK(BM_VectorPushBack)->Arg(1000)->Arg(20000);
