// The copy map: copies added in any order of entries come out by entry, each entry's in the
// order they were added; entries with no copies are empty and copies past the entries are not
// kept.

#include "common/renderer/Direct3DLitVertex.h"
#include "models/VertexCopyMap.h"

#include <gtest/gtest.h>

#include <array>
#include <utility>
#include <vector>

namespace {

struct CopyMapCase {
    const char* name;
    std::size_t entries;
    std::vector<std::pair<std::size_t, int>> added; // entry, copy number
    std::vector<std::vector<int>> expected;         // by entry, the copies' numbers
};

std::vector<int> Numbers(VertexCopyMap::Copies copies, const Direct3DLitVertex* first) {
    std::vector<int> numbers;
    for (const Direct3DLitVertex* copy : copies)
        numbers.push_back(int(copy - first));
    return numbers;
}

TEST(VertexCopyMap, GroupsCopiesByEntryInTheOrderAdded) {
    const CopyMapCase cases[] = {
        {"none", 0, {}, {}},
        {"entries without copies", 3, {}, {{}, {}, {}}},
        {"in order", 3, {{0, 0}, {1, 1}, {2, 2}}, {{0}, {1}, {2}}},
        {"interleaved", 3, {{2, 0}, {0, 1}, {2, 2}, {0, 3}, {2, 4}}, {{1, 3}, {}, {0, 2, 4}}},
        {"past the last entry", 2, {{1, 0}, {2, 1}, {5, 2}, {0, 3}}, {{3}, {0}}},
        {"one entry many copies", 1, {{0, 4}, {0, 2}, {0, 0}}, {{4, 2, 0}}},
    };
    std::array<Direct3DLitVertex, 8> lit{};
    for (const CopyMapCase& c : cases) {
        VertexCopyMap::Builder builder(c.entries);
        for (const auto& [entry, copy] : c.added)
            builder.Add(entry, &lit[std::size_t(copy)]);
        const VertexCopyMap map = builder.Finish();
        ASSERT_EQ(map.size(), c.expected.size()) << c.name;
        EXPECT_EQ(map.empty(), c.expected.empty()) << c.name;
        for (std::size_t e = 0; e < c.expected.size(); ++e)
            EXPECT_EQ(Numbers(map[e], lit.data()), c.expected[e]) << c.name << " entry " << e;
        std::size_t walked = 0;
        for (VertexCopyMap::Copies copies : map)
            EXPECT_EQ(Numbers(copies, lit.data()), c.expected[walked++]) << c.name;
        EXPECT_EQ(walked, c.expected.size()) << c.name;
    }
}

} // namespace
