/*
 * Walks through the rows one icon at a time. mRow and mIcon point at the next icon to place, and
 * mValues holds what each row shows so far. Tick adds the pacing and Step moves the same position
 * without a clock, so a caller can finish early by repeating Step.
 */
#include "app/frontend/EndGameScreenReveal.h"

#include "platform/Ticks.h"

#include <algorithm>
#include <numeric>

void RevealRow::AddIcons(Surface* picture, int64_t count) {
    // The limit holds across calls: a row with 390 icons takes only 10 of another 25. A negative
    // count adds none.
    const int64_t room = EndGameReveal::kMaxIconsPerRow - static_cast<int64_t>(icons.size());
    icons.insert(icons.end(), static_cast<size_t>(std::clamp<int64_t>(count, 0, room)), picture);
}

void EndGameReveal::Start(std::vector<RevealRow> rows) {
    mRows = std::move(rows);
    mValues.assign(mRows.size(), 0);
    mRow = 0;
    mIcon = 0;
    mLastStep.reset();
}

std::optional<PlacedIcon> EndGameReveal::Tick(uint32_t now) {
    if (!mLastStep) {
        mLastStep = now;
        return std::nullopt;
    }
    if (platform::TickDifference(now, *mLastStep) <= kStepIntervalMs)
        return std::nullopt;
    // Counts from now, not from when the step was due, so a long frame yields one step and no
    // burst afterwards.
    mLastStep = now;
    return Step();
}

void EndGameReveal::PassRowsWithoutIcons() {
    while (!IsComplete() && mRows[mRow].icons.empty()) {
        // A row with a score too small for one icon still shows its value.
        mValues[mRow] = mRows[mRow].finalValue;
        ++mRow;
    }
}

std::optional<PlacedIcon> EndGameReveal::Step() {
    PassRowsWithoutIcons();
    if (IsComplete())
        return std::nullopt;
    const RevealRow& row = mRows[mRow];
    const int32_t count = static_cast<int32_t>(row.icons.size());
    PlacedIcon placed{mRow, mIcon, count, row.icons[mIcon]};
    ++mIcon;
    // Multiplying before dividing makes the last icon land exactly on the final value: 70 over
    // three icons shows 23, 46, 70.
    mValues[mRow] = row.finalValue * mIcon / count;
    if (mIcon == count) {
        ++mRow;
        mIcon = 0;
        PassRowsWithoutIcons(); // so the reveal is complete with its last icon
    }
    return placed;
}

int64_t EndGameReveal::GetValue(int32_t row) const {
    return row >= 0 && row < static_cast<int32_t>(mValues.size()) ? mValues[row] : 0;
}

int64_t EndGameReveal::GetValueSum() const {
    return std::accumulate(mValues.begin(), mValues.end(), int64_t(0));
}

int32_t RevealIconX(int32_t rowX, int32_t rightX, int32_t index, int32_t count, int32_t iconWidth) {
    int32_t spacing = iconWidth + 2;
    if (count > 1) {
        // With rightX 588, 32-pixel icons and 41 of them, 556 / 40 gives 13 pixels between left
        // edges instead of 34. A single icon skips this, as it would divide by zero.
        const int32_t squeezed = (rightX - iconWidth) / (count - 1);
        spacing = std::min(spacing, std::max(squeezed, 0));
    }
    return rowX + index * spacing;
}
