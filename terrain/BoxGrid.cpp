/*
 * Lays a grid over the joint padded extent of the boxes and lists every box in each cell its own
 * padded rectangle touches. Origin, scale and counts must be set before the listing, which places
 * boxes through the same Column and Row as Near. An early return leaves the counts at zero, so
 * Near declines.
 */
#include "terrain/BoxGrid.h"

#include "terrain/CellLists.h"

#include <algorithm>
#include <cmath>

void BoxGrid::Build(std::span<const Box> boxes, float pad) {
    mColumns = mRows = 0;
    mFirst.clear();
    mListed.clear();
    const auto finite = [](const Vector2& v) { return std::isfinite(v.x) && std::isfinite(v.y); };
    if (boxes.empty() || !std::isfinite(pad) ||
        !std::all_of(boxes.begin(), boxes.end(),
                     [&](const Box& box) { return finite(box.low) && finite(box.high); }))
        return;
    mPad = pad;
    Vector2 low = boxes.front().low, high = boxes.front().high;
    for (const Box& box : boxes) {
        low = Vector2(std::min(low.x, box.low.x), std::min(low.y, box.low.y));
        high = Vector2(std::max(high.x, box.high.x), std::max(high.y, box.high.y));
    }
    mOrigin = Vector2(low.x - pad, low.y - pad);
    const float width = high.x - low.x + 2.0f * pad, height = high.y - low.y + 2.0f * pad;
    if (!finite(mOrigin) || !finite(Vector2(width, height)))
        return;
    // Cells widen once 32 of them no longer span the extent: a padded width of 6400 gives 6400 /
    // 32 = 200 a side, not 128.
    const float side = std::max({kCellSide, width / float(kMostCells), height / float(kMostCells)});
    mScale = 1.0f / side;
    // A zero extent still gets one cell, and a ceil that rounds up to 33 is held at 32.
    mColumns = std::clamp(int(std::ceil(width * mScale)), 1, kMostCells);
    mRows = std::clamp(int(std::ceil(height * mScale)), 1, kMostCells);
    ListInCells(
        std::size_t(mColumns * mRows), boxes.size(),
        [&](std::size_t index, const auto& visit) {
            const Box& box = boxes[index];
            const int left = Column(box.low.x - pad), right = Column(box.high.x + pad);
            const int bottom = Row(box.low.y - pad), top = Row(box.high.y + pad);
            for (int row = bottom; row <= top; ++row)
                for (int column = left; column <= right; ++column)
                    visit(std::size_t(row * mColumns + column));
        },
        mFirst, mListed);
}
