#pragma once
// Which of a set of boxes a point may lie near: each box is listed in every cell of a coarse grid
// its padded extent reaches. A box that holds the point, widened by no more than the pad, is
// listed in the point's cell, for the same float steps place both; the cell may list others.

#include "common/math/Vector2.h"

#include <cmath>
#include <span>
#include <vector>

class BoxGrid {
public:
    struct Box {
        Vector2 low, high;
    };
    static constexpr float kCellSide = 128.0f;
    static constexpr int kMostCells = 32; // on a side: a wider grid takes wider cells

    // An empty grid, or boxes that are no numbers, list nothing: Near then answers false.
    void Build(std::span<const Box> boxes, float pad);
    // The boxes, in the order given, of the point's cell; false when the grid cannot tell (no
    // boxes, a reach wider than the pad, a point that is no number): then ask each box.
    bool Near(const Vector2& point, float reach, std::span<const int>& listed) const {
        if (mColumns == 0 || !(reach <= mPad) || !std::isfinite(point.x) || !std::isfinite(point.y))
            return false;
        const std::size_t cell = std::size_t(Row(point.y) * mColumns + Column(point.x));
        listed = {mListed.data() + mFirst[cell], mListed.data() + mFirst[cell + 1]};
        return true;
    }

private:
    int Column(float x) const { return Place(x, mOrigin.x, mColumns); }
    int Row(float y) const { return Place(y, mOrigin.y, mRows); }
    // Each step keeps the order of the values, so a point within a padded box falls in one of
    // the cells the box was listed in, however the steps round.
    int Place(float value, float origin, int count) const {
        const float cell = (value - origin) * mScale;
        return !(cell >= 0.0f) ? 0 : cell >= float(count - 1) ? count - 1 : int(cell);
    }

    Vector2 mOrigin{0.0f, 0.0f};
    float mScale = 0.0f; // cells a unit
    float mPad = 0.0f;
    int mColumns = 0, mRows = 0;
    std::vector<int> mFirst; // of each cell's boxes in mListed; one more than the cells
    std::vector<int> mListed;
};
