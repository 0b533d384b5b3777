// The grid must list, in a point's cell, every box that holds the point when widened by a reach
// up to the pad, as a box-by-box test finds them; where it cannot tell it says so.

#include "terrain/BoxGrid.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <random>
#include <vector>

namespace {

// The test the grid stands in for, as the footprint queries write it.
bool Holds(const BoxGrid::Box& box, const Vector2& point, float reach) {
    return !(point.x < box.low.x - reach || point.x > box.high.x + reach ||
             point.y < box.low.y - reach || point.y > box.high.y + reach);
}

// Every box that holds the point is listed, and the list runs in the boxes' order.
void ExpectListsEveryHolder(const BoxGrid& grid, const std::vector<BoxGrid::Box>& boxes,
                            const Vector2& point, float reach) {
    std::span<const int> listed;
    ASSERT_TRUE(grid.Near(point, reach, listed)) << point.x << " " << point.y;
    ASSERT_TRUE(std::is_sorted(listed.begin(), listed.end()));
    for (int index = 0; index < int(boxes.size()); ++index) {
        if (Holds(boxes[std::size_t(index)], point, reach)) {
            ASSERT_TRUE(std::binary_search(listed.begin(), listed.end(), index))
                << "box " << index << " at " << point.x << " " << point.y << " reach " << reach;
        }
    }
}

TEST(BoxGrid, ListsEveryBoxThatHoldsAPointNearItsSidesForEveryReachUpToThePad) {
    constexpr float kPad = 16.0f;
    std::mt19937 random(50);
    std::uniform_real_distribution<float> unit(0.0f, 1.0f);
    for (const float origin : {0.0f, 2900.0f, -70000.0f}) {
        std::vector<BoxGrid::Box> boxes;
        for (int b = 0; b < 60; ++b) {
            const Vector2 low(origin + 4000.0f * unit(random), origin + 4000.0f * unit(random));
            // Points, cell-sized footprints and hulls across many cells.
            const float size = b % 10 == 0  ? 0.0f
                               : b % 7 == 0 ? 900.0f
                                            : 20.0f + 150.0f * unit(random);
            boxes.push_back({low, low + Vector2(size, size * (0.5f + unit(random)))});
        }
        BoxGrid grid;
        grid.Build(boxes, kPad);
        int held = 0;
        for (int i = 0; i < 20000; ++i) {
            const BoxGrid::Box& box = boxes[std::size_t(i) % boxes.size()];
            const float reach = std::array<float, 5>{0.0f, 10.0f, kPad, -3.0f, 0.5f}[i % 5];
            // On a side widened by the reach, a hair either way, or anywhere near the box.
            const float hair = std::array<float, 4>{0.0f, 1e-3f, -1e-3f, 0.0f}[i % 4];
            const bool lowSide = (i / 5) % 2 == 0;
            const auto onSide = [&](float low, float high) {
                return (lowSide ? low - reach : high + reach) + hair;
            };
            const auto anywhere = [&](float low, float high) {
                return low - 40.0f + (high - low + 80.0f) * unit(random);
            };
            const int kind = i % 3; // anywhere, on a side across x, on one across y
            const Vector2 point(
                kind == 1 ? onSide(box.low.x, box.high.x) : anywhere(box.low.x, box.high.x),
                kind == 2 ? onSide(box.low.y, box.high.y) : anywhere(box.low.y, box.high.y));
            ExpectListsEveryHolder(grid, boxes, point, reach);
            held += Holds(box, point, reach);
        }
        EXPECT_GT(held, 5000);
        // Far off the grid the outermost cells answer.
        for (const Vector2 far :
             {Vector2(1e30f, 1e30f), Vector2(-1e30f, origin), Vector2(origin, -1e9f)})
            ExpectListsEveryHolder(grid, boxes, far, kPad);
    }
}

TEST(BoxGrid, SaysWhenItCannotTell) {
    const float inf = std::numeric_limits<float>::infinity();
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const std::vector<BoxGrid::Box> some = {{{0, 0}, {50, 50}}, {{400, 400}, {460, 420}}};
    const std::vector<BoxGrid::Box> unbounded = {{{0, 0}, {50, 50}}, {{400, 400}, {inf, 420}}};
    const struct {
        const char* name;
        std::vector<BoxGrid::Box> boxes;
        Vector2 point;
        float reach;
        bool tells;
    } cases[] = {
        {"a point among boxes", some, {25, 25}, 10.0f, true},
        {"the reach is the pad", some, {25, 25}, 16.0f, true},
        {"a reach wider than the pad", some, {25, 25}, 16.5f, false},
        {"a reach that is no number", some, {25, 25}, nan, false},
        {"a point that is no number", some, {nan, 25}, 0.0f, false},
        {"a point at infinity", some, {25, -inf}, 0.0f, false},
        {"no boxes", {}, {25, 25}, 0.0f, false},
        {"a box without end", unbounded, {25, 25}, 0.0f, false},
    };
    for (const auto& c : cases) {
        BoxGrid grid;
        grid.Build(c.boxes, 16.0f);
        std::span<const int> listed;
        EXPECT_EQ(grid.Near(c.point, c.reach, listed), c.tells) << c.name;
    }
}

} // namespace
