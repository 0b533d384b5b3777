/*
 * Turns the game's own screen layout into boxes for the art to draw in. Tabs, arrows and buttons
 * are found by asking the hit tests about every pixel, while rows and icon lanes are worked out
 * from the layout's row positions. All of them use the one layout object that StatisticsLayout
 * creates on its first call.
 */
#include "StatisticsLayout.h"

#include <algorithm>
#include <functional>

namespace {

// Scanning the game's hit tests keeps the art in step with them without restating them.
Box BoxWhere(const std::function<bool(int x, int y)>& hit) {
    // Starts inside out so that the first hit sets all four sides; with no hit it stays that way,
    // left 640 and right 0.
    Box box{kStatisticsWidth, kStatisticsHeight, 0, 0};
    for (int y = 0; y < kStatisticsHeight; ++y)
        for (int x = 0; x < kStatisticsWidth; ++x)
            if (hit(x, y)) {
                box.left = std::min<double>(box.left, x);
                box.top = std::min<double>(box.top, y);
                // The far sides are exclusive: hits on columns 10 to 19 give 10 to 20.
                box.right = std::max<double>(box.right, x + 1);
                box.bottom = std::max<double>(box.bottom, y + 1);
            }
    return box;
}

constexpr double kPanelMargin = 16;
constexpr double kButtonInset = 10;

} // namespace

const EndGameLayout& StatisticsLayout() {
    static const EndGameLayout layout(kStatisticsWidth, kStatisticsHeight);
    return layout;
}

Box TabHeaderBox(int tab) {
    return BoxWhere([tab](int x, int y) { return StatisticsLayout().TabHeaderAt(x, y) == tab; });
}

Box TabArrowBox(int direction) {
    return BoxWhere(
        [direction](int x, int y) { return StatisticsLayout().TabArrowAt(x, y) == direction; });
}

Box ButtonFrame(EndGameLayout::Button button) {
    const Box band =
        BoxWhere([button](int x, int y) { return StatisticsLayout().ButtonAt(x, y) == button; });
    // A band from 0 to 320 gives a frame from 16 to 310: the margin wins on the left, the inset on
    // the right.
    return {std::max(band.left + kButtonInset, kPanelMargin), band.top - 5.0,
            std::min(band.right - kButtonInset, kStatisticsWidth - kPanelMargin),
            band.bottom + 5.0};
}

Box RowPanel(int row) {
    const EndGameLayout& layout = StatisticsLayout();
    return {kPanelMargin, layout.ValueRowY(row) - 3.0, kStatisticsWidth - kPanelMargin,
            layout.IconRowY(row) + kStatisticsIconSize + 4.0};
}

Box IconLane(int row) {
    const EndGameLayout& layout = StatisticsLayout();
    // Ends two pixels above the bottom of RowPanel, leaving a strip of panel below the lane.
    return {layout.IconLeft() - 4.0, layout.IconRowY(row) - 2.0, layout.IconRight() + 4.0,
            layout.IconRowY(row) + kStatisticsIconSize + 2.0};
}
