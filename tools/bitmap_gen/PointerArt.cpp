/*
 * Draws the mouse pointer pictures in code and pairs each with its file name. MakePointers calls
 * one drawing function per animation frame; the arrow-shaped pointers start from the shared Arrow
 * and add their own mark. Each drawing has its own canvas and ends with Outline, so frames share
 * no changing state and the border goes round the finished shape.
 */
#include "PointerArt.h"

#include <cstdio>

namespace {

constexpr Rgb kOutline{24, 24, 40}; // dark, but not the transparent black
// Also serves as a marker: NormalFrame recolours only pixels that still equal it, so the shine
// stays inside the arrow.
constexpr Rgb kWhite{250, 250, 250};
constexpr int kArrowCanvas = 32;

// Corners in drawing order, starting at the tip; moving the first one shifts the picture against
// its hot spot.
const std::vector<std::pair<double, double>> kArrow = {{1, 1},   {1, 21}, {6, 16}, {10, 24},
                                                       {13, 23}, {9, 15}, {16, 15}};

std::string FrameName(const char* stem, int frame) {
    char name[32];
    std::snprintf(name, sizeof name, "%s%03d.bmp", stem, frame);
    return name;
}

Canvas Arrow(Rgb fill) {
    Canvas c(kArrowCanvas, kArrowCanvas);
    c.FillPolygon(kArrow, fill);
    return c;
}

// The normal pointer: a white arrow with a pale blue shine running down it.
Canvas NormalFrame(int frame) {
    Canvas c = Arrow(kWhite);
    // The shine covers diagonals band to band + 4 and moves by 4 a frame: x + y from 0 to 4 in
    // frame 1, from 28 to 32 in frame 8. Neighbouring frames overlap by one diagonal.
    const int band = frame * 4 - 4;
    for (int y = 0; y < kArrowCanvas; ++y)
        for (int x = 0; x < kArrowCanvas; ++x)
            if (c.Get(x, y) == kWhite && x + y >= band && x + y < band + 5)
                c.Set(x, y, Rgb{150, 215, 255});
    c.Outline(Rgb{}, kOutline);
    return c;
}

Canvas AttackFrame(int frame) {
    Canvas c = Arrow(Rgb{215, 45, 30});
    const double grow = frame == 1 ? 0.0 : 1.0;
    const Rgb ring = frame == 1 ? Rgb{255, 140, 40} : Rgb{255, 200, 80};
    c.FillRing(21, 21, 4.5 + grow, 6.0 + grow, ring);
    c.DrawLine(21, 13 - grow, 21, 29 + grow, 1.2, ring);
    c.DrawLine(13 - grow, 21, 29 + grow, 21, 1.2, ring);
    c.Outline(Rgb{}, kOutline);
    return c;
}

Canvas ObjectFrame(int frame) {
    Canvas c = Arrow(Rgb{240, 200, 60});
    // Opposite corners of a square marked by four brackets with legs of four pixels. Frame 2 moves
    // each side out by one pixel, from 17..28 to 16..29.
    const int a = frame == 1 ? 17 : 16, b = frame == 1 ? 28 : 29;
    for (int i = 0; i < 4; ++i) {
        c.Set(a + i, a, kWhite);
        c.Set(a, a + i, kWhite);
        c.Set(b - i, a, kWhite);
        c.Set(b, a + i, kWhite);
        c.Set(a + i, b, kWhite);
        c.Set(a, b - i, kWhite);
        c.Set(b - i, b, kWhite);
        c.Set(b, b - i, kWhite);
    }
    c.Outline(Rgb{}, kOutline);
    return c;
}

// The move pointer: a pennant on a pole whose foot is the hot spot.
Canvas MoveFrame(int frame) {
    Canvas c(20, 22);
    c.DrawLine(1.5, 1, 1.5, 20, 1.5, Rgb{210, 210, 200});
    if (frame == 1)
        c.FillPolygon({{2, 2}, {16, 6}, {2, 11}}, Rgb{60, 210, 80});
    else
        c.FillPolygon({{2, 3}, {15, 8}, {2, 12}}, Rgb{110, 240, 120});
    c.Outline(Rgb{}, kOutline);
    return c;
}

// "Not allowed": a ring with a slash, centred on the hot spot.
Canvas RefusedFrame(Rgb color, int frame) {
    Canvas c(21, 21);
    // Frame 2 is paler: 200, 60, 50 becomes 220, 130, 115. Halving first keeps the sums within a
    // byte, at most 127 + 120 = 247 for red.
    const Rgb shade = frame == 1 ? color
                                 : Rgb{static_cast<std::uint8_t>(color.r / 2 + 120),
                                       static_cast<std::uint8_t>(color.g / 2 + 100),
                                       static_cast<std::uint8_t>(color.b / 2 + 90)};
    c.FillRing(10.5, 10.5, 6.5, 9.0, shade);
    c.DrawLine(5, 5, 16, 16, 2.2, shade);
    c.Outline(Rgb{}, kOutline);
    return c;
}

} // namespace

std::vector<PointerFrame> MakePointers() {
    std::vector<PointerFrame> frames;
    for (int f = 1; f <= 8; ++f)
        frames.push_back({FrameName("curnorm", f), NormalFrame(f)});
    for (int f = 1; f <= 2; ++f) {
        frames.push_back({FrameName("curgo", f), MoveFrame(f)});
        frames.push_back({FrameName("curkill", f), AttackFrame(f)});
        frames.push_back({FrameName("curobj", f), ObjectFrame(f)});
        frames.push_back({FrameName("curkillx", f), RefusedFrame(Rgb{200, 60, 50}, f)});
        frames.push_back({FrameName("curobjx", f), RefusedFrame(Rgb{200, 170, 70}, f)});
    }
    return frames;
}
