#pragma once
// What every statistics background lays over its ground: darker panels under the rows, the
// title and the total so the violet and white text reads, framed buttons, and for several
// armies the tab strip with its arrows.

#include "ArtShapes.h"
#include "Picture.h"

#include <vector>

class StatisticsPanels {
public:
    StatisticsPanels(Colour accent, bool severalArmies);

    Colour Over(double x, double y, Colour ground) const;

private:
    Colour Panel(const Box& box, double x, double y, Colour ground) const;
    Colour Button(const Box& frame, double x, double y, Colour ground) const;
    Colour Arrow(const Box& box, int direction, double x, double y, Colour ground) const;

    Colour mAccent;
    bool mSeveralArmies;
    Box mTitle, mTotal;
    std::vector<Box> mRows, mLanes, mButtons, mTabs;
    Box mPrevious, mNext;
};
