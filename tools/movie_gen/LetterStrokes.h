#pragma once
// The logo's letters as pen strokes: polylines in a letter cell from (0, 0) at the top left to
// (1, 1) at the bottom right.

#include <vector>

struct StrokePoint {
    float x = 0, y = 0;
};
using Stroke = std::vector<StrokePoint>;

// The strokes of one of the letters of "QUORVANE"; none for any other character.
std::vector<Stroke> LetterStrokes(char letter);
