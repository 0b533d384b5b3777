/*
 * Works out the boxes of the statistics screen once, in the constructor, and then tints a
 * background pixel by pixel. Over is the way in: it finds the first box that holds the point and
 * passes the ground colour to Panel, Button, Arrow or DimTabHeader, which blend it towards the
 * night and accent colours. Nothing changes after construction, so pixels may be asked for in any
 * order.
 */
#include "StatisticsPanels.h"

#include "ArtPalette.h"
#include "StatisticsLayout.h"
#include "StatisticsTabs.h"

namespace {
constexpr double kPanelShade = 0.7; // how far a panel darkens its ground towards the night
}

StatisticsPanels::StatisticsPanels(Colour accent, bool severalArmies)
    : mAccent(accent), mSeveralArmies(severalArmies) {
    const EndGameLayout& layout = StatisticsLayout();
    const Box firstRow = RowPanel(0);
    // With several armies the arrows flank the title, so the title's panel stops short of them.
    mPrevious = TabArrowBox(-1);
    mNext = TabArrowBox(1);
    const double titleTop = layout.TitleY() - 6.0, titleBottom = layout.TitleY() + 32.0;
    // Reads mPrevious and mNext, so both arrows must be set before this. The tab headers bound the
    // title from below here, while a single army's title has a fixed height of 38.
    mTitle = severalArmies
                 ? Box{mPrevious.right + 4, titleTop, mNext.left - 4, TabHeaderBox(0).top - 2}
                 : Box{firstRow.left, titleTop, firstRow.right, titleBottom};
    mTotal = {firstRow.left, layout.TotalRowY() - 4.0, firstRow.right, layout.TotalRowY() + 17.0};
    for (int row = 0; row < kStatisticsRows; ++row) {
        mRows.push_back(RowPanel(row));
        mLanes.push_back(IconLane(row));
    }
    mButtons.push_back(ButtonFrame(EndGameLayout::Button::Menu));
    if (!severalArmies)
        mButtons.push_back(ButtonFrame(EndGameLayout::Button::Replay));
    // For a single army the condition fails at once and mTabs stays empty.
    for (int tab = 0; tab < kStatisticsTabs && severalArmies; ++tab)
        mTabs.push_back(TabHeaderBox(tab));
}

// Expects a point already known to be inside the box; any point off the rim gets the inner shade.
Colour StatisticsPanels::Panel(const Box& box, double x, double y, Colour ground) const {
    if (box.OnRim(x, y, 1.0))
        return Mix(Mix(ground, kNight, 0.4), mAccent, 0.3);
    return Mix(ground, kNight, kPanelShade);
}

Colour StatisticsPanels::Button(const Box& frame, double x, double y, Colour ground) const {
    if (frame.OnRim(x, y, 2.0))
        return Mix(Mix(ground, kNight, 0.3), mAccent, 0.55);
    return Mix(Mix(ground, kNight, kPanelShade), mAccent, 0.12);
}

Colour StatisticsPanels::Arrow(const Box& box, int direction, double x, double y,
                               Colour ground) const {
    const Colour c = Button(box, x, y, ground);
    // The sign of direction mirrors the triangle. In a box 40 wide and 20 high centred on x 100,
    // direction 1 puts the tip at 110, the back at 92 and the back corners 5.6 above and below the
    // middle.
    const double tip = box.CentreX() + direction * box.Width() * 0.25;
    const double back = box.CentreX() - direction * box.Width() * 0.2;
    const double half = box.Height() * 0.28;
    if (InsidePolygon(
            {{tip, box.CentreY()}, {back, box.CentreY() - half}, {back, box.CentreY() + half}},
            {x, y}))
        return Mix(mAccent, kWhite, 0.2);
    return c;
}

// The order of the tests settles overlaps: rows come first, then buttons, then the title.
Colour StatisticsPanels::Over(double x, double y, Colour ground) const {
    for (size_t row = 0; row < mRows.size(); ++row) {
        if (!mRows[row].Contains(x, y))
            continue;
        const Colour panel = Panel(mRows[row], x, y, ground);
        // A sunken lane for the icons, so long rows of them sit on an even ground.
        return mLanes[row].Contains(x, y) ? Mix(panel, kNight, 0.5) : panel;
    }
    for (const Box& frame : mButtons)
        if (frame.Contains(x, y))
            return Button(frame, x, y, ground);
    if (mTitle.Contains(x, y))
        return Panel(mTitle, x, y, ground);
    // A single army ends here, so its arrow boxes, though filled in, are not drawn; with several
    // armies the total's panel is the one left out.
    if (!mSeveralArmies)
        return mTotal.Contains(x, y) ? Panel(mTotal, x, y, ground) : ground;
    for (size_t tab = 0; tab < mTabs.size(); ++tab)
        if (mTabs[tab].Contains(x, y))
            return DimTabHeader(static_cast<int>(tab), mTabs[tab], x, y, ground, mAccent);
    if (mPrevious.Contains(x, y))
        return Arrow(mPrevious, -1, x, y, ground);
    if (mNext.Contains(x, y))
        return Arrow(mNext, 1, x, y, ground);
    return ground;
}
