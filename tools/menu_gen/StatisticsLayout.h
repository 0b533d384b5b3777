#pragma once
// The statistics screen's places on a 640 x 480 picture, read from the game's own layout so
// that the backgrounds stay calm exactly where it writes and frame exactly where it takes
// clicks.

#include "ArtShapes.h"

#include "app/frontend/EndGameScreenLayout.h"

constexpr int kStatisticsWidth = 640, kStatisticsHeight = 480;
constexpr int kStatisticsRows = 5;
constexpr int kStatisticsTabs = 6;
constexpr int kStatisticsIconSize = 24;

const EndGameLayout& StatisticsLayout();

// The smallest box holding every pixel the game counts as the tab's header.
Box TabHeaderBox(int tab);
// direction -1 for the previous-tab arrow, 1 for the next.
Box TabArrowBox(int direction);
// The frame around a button's text, inside the band that takes its clicks.
Box ButtonFrame(EndGameLayout::Button button);
// A category (or army) row: its label or name and values above, its icons below.
Box RowPanel(int row);
Box IconLane(int row);
