/*
 * Converts fractions of the screen size into pixels for drawing, and tests clicks against areas
 * given as fractions too. Drawing positions are rounded, while the hit tests compare with the
 * unrounded products.
 */
#include "app/frontend/EndGameScreenLayout.h"

#include "app/frontend/MenuPageDrawing.h"

#include <algorithm>

namespace {
constexpr double kIconRows[] = {0.19166666, 0.31666666, 0.44166666, 0.56666666, 0.69166666};
constexpr double kValueRows[] = {0.15208334, 0.27708334, 0.40208334, 0.52708334, 0.65208334};
constexpr double kMarkers[] = {0.1796875, 0.2953125, 0.4109375, 0.5265625, 0.6421875, 0.7578125};
// Indexed by tab, with gaps between the headers: at width 640 tab 0 covers x 116 to 155 and tab 1
// starts at 190, so a click at 170 hits neither.
constexpr double kHeaderLeft[] = {0.18125, 0.296875, 0.4125, 0.528125, 0.64375, 0.759375};
constexpr double kHeaderRight[] = {0.24375, 0.359375, 0.475, 0.590625, 0.70625, 0.821875};

// Keeps a bad row inside the tables; the -1 that GetDisplayRow returns for an unknown row lands on
// row 0.
int32_t ClampRow(int32_t row, int32_t count) {
    return std::clamp(row, 0, count - 1);
}
} // namespace

int32_t EndGameLayout::X(double fraction) const {
    return RoundToInt(mW * fraction);
}

int32_t EndGameLayout::Y(double fraction) const {
    return RoundToInt(mH * fraction);
}

int32_t EndGameLayout::IconRowY(int32_t row) const {
    return Y(kIconRows[ClampRow(row, 5)]);
}

int32_t EndGameLayout::ValueRowY(int32_t row) const {
    return Y(kValueRows[ClampRow(row, 5)]);
}

int32_t EndGameLayout::MarkerX(int32_t tab) const {
    return X(kMarkers[ClampRow(tab, 6)]);
}

int32_t EndGameLayout::TabHeaderAt(int32_t x, int32_t y) const {
    if (!InY(y, 0.104166664, 0.14583333))
        return -1;
    for (int32_t tab = 0; tab < 6; ++tab)
        if (InX(x, kHeaderLeft[tab], kHeaderRight[tab]))
            return tab;
    return -1;
}

int32_t EndGameLayout::TabArrowAt(int32_t x, int32_t y) const {
    if (!InY(y, 0.0375, 0.104166664))
        return 0;
    if (InX(x, 0.0125, 0.0625))
        return -1;
    return InX(x, 0.9375, 0.9875) ? 1 : 0;
}

EndGameLayout::Button EndGameLayout::ButtonAt(int32_t x, int32_t y) const {
    if (!InY(y, 0.8875, 0.95))
        return Button::None;
    // Compares thirds without dividing, in 64 bits so the products can't overflow. At width 640
    // the menu button reaches x 213 and replay begins at 427.
    if (int64_t(x) * 3 < mW)
        return Button::Menu;
    return int64_t(x) * 3 >= int64_t(mW) * 2 ? Button::Replay : Button::None;
}
