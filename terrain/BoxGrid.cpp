#include "terrain/BoxGrid.h"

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
    const float side = std::max({kCellSide, width / float(kMostCells), height / float(kMostCells)});
    mScale = 1.0f / side;
    mColumns = std::clamp(int(std::ceil(width * mScale)), 1, kMostCells);
    mRows = std::clamp(int(std::ceil(height * mScale)), 1, kMostCells);
    // Counted, then filled in the boxes' order: each cell lists its boxes in that order.
    mFirst.assign(std::size_t(mColumns * mRows + 1), 0);
    const auto eachCell = [&](const Box& box, auto&& visit) {
        const int left = Column(box.low.x - pad), right = Column(box.high.x + pad);
        const int bottom = Row(box.low.y - pad), top = Row(box.high.y + pad);
        for (int row = bottom; row <= top; ++row)
            for (int column = left; column <= right; ++column)
                visit(row * mColumns + column);
    };
    for (const Box& box : boxes)
        eachCell(box, [&](int cell) { ++mFirst[std::size_t(cell) + 1]; });
    for (std::size_t cell = 1; cell < mFirst.size(); ++cell)
        mFirst[cell] += mFirst[cell - 1];
    mListed.resize(std::size_t(mFirst.back()));
    std::vector<int> next(mFirst.begin(), mFirst.end() - 1);
    for (int index = 0; index < int(boxes.size()); ++index)
        eachCell(boxes[std::size_t(index)],
                 [&](int cell) { mListed[std::size_t(next[std::size_t(cell)]++)] = index; });
}
