#pragma once
// The statistics screen's count-up: rows of icons placed one at a time, five a second, each row
// with a displayed value that climbs to the row's final value as its icons appear.

#include <cstdint>
#include <optional>
#include <vector>

class Surface;

struct RevealRow {
    // Adds `count` icons showing `picture` (null: a missing picture, still counted).
    void AddIcons(Surface* picture, int64_t count);

    std::vector<Surface*> icons;
    int64_t finalValue = 0; // reached when the row's last icon is placed, or at once without icons
};

// One placed icon: the row's icon `index` of `count`.
struct PlacedIcon {
    int32_t row = 0;
    int32_t index = 0;
    int32_t count = 0;
    Surface* picture = nullptr;
};

class EndGameReveal {
public:
    static constexpr uint32_t kStepIntervalMs = 200;
    // A longer row shows this many icons and still reaches its final value.
    static constexpr int32_t kMaxIconsPerRow = 400;

    // Values back to 0 and the pace clock unset; no rows means the reveal is already complete.
    void Start(std::vector<RevealRow> rows);
    // The first call records the time; after that one step runs once more than 200 ms have
    // passed since the last. Returns the icon placed, if any.
    std::optional<PlacedIcon> Tick(uint32_t now);
    // One step: rows without icons are passed at once; returns the icon placed, if any.
    std::optional<PlacedIcon> Step();

    bool IsComplete() const { return mRow >= static_cast<int32_t>(mRows.size()); }
    int32_t GetRowCount() const { return static_cast<int32_t>(mRows.size()); }
    // The displayed value of a row; 0 outside the rows.
    int64_t GetValue(int32_t row) const;
    int64_t GetValueSum() const;

private:
    void PassRowsWithoutIcons();

    std::vector<RevealRow> mRows;
    std::vector<int64_t> mValues;
    int32_t mRow = 0;
    int32_t mIcon = 0;
    std::optional<uint32_t> mLastStep;
};

// The left edge of icon `index` of `count` in a row that starts at `rowX`: icons sit 2 pixels
// apart, or squeeze closer so that a long row still ends near `rightX`.
int32_t RevealIconX(int32_t rowX, int32_t rightX, int32_t index, int32_t count, int32_t iconWidth);
