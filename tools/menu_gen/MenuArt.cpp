/*
 * Paints the menu's bar, fringe and selection marker, the full-screen grounds, the briefing pieces
 * and the progress strips. Each painter fills a Picture through a function of the point's
 * coordinates, and MakeMenuArt pairs the results with file names and a flag that is true for the
 * pictures with keyed parts. Shapes that leave points uncovered start from kKeyColour and return
 * the old colour there. FramedPanel is shared by the full-screen grounds and comes last in them,
 * so that it darkens everything beneath the text.
 */
#include "MenuArt.h"

#include "ArtPalette.h"
#include "ArtShapes.h"

#include <cmath>
#include <cstdio>

namespace {

constexpr int kBarWidth = 60;
constexpr int kFringeWidth = 14;
constexpr int kStripHeight = 80;
// Both the number of cells in the strip and the number of strip files, so the last file has every
// cell lit.
constexpr int kProgressSteps = 21;

Picture MenuBar() {
    Picture bar(kBarWidth, 480);
    bar.Paint([](double x, double y, Colour) {
        Colour c = Mix(kNight, kIndigo, y / 480.0);
        if (x > kBarWidth - 3)
            c = Mix(c, kViolet, 0.7);
        // A stud every 60 rows down the middle of the bar.
        const double dy = std::fmod(y, 60.0) - 30.0, dx = x - kBarWidth / 2.0;
        // The sum of the two distances gives a diamond. fmod restarts every 60 rows, so the studs
        // are centred on y = 30, 90 and so on to 450.
        const double d = std::fabs(dx) + std::fabs(dy);
        if (d < 9)
            c = Mix(kAmber, kDusk, d / 9.0);
        return c;
    });
    return bar;
}

Picture MenuBarFringe() {
    Picture fringe(kFringeWidth, 480, kKeyColour);
    fringe.Paint([](double x, double y, Colour old) {
        // The fast sine makes the scallops and the slow one scales them by 0.2 to 1. The reach
        // thus stays between 3 and 13, inside the fringe's width of 14.
        const double reach =
            3.0 + 10.0 * std::fabs(std::sin(y / 11.0)) * (0.6 + 0.4 * std::sin(y / 37.0));
        if (x > reach)
            return old;
        return Mix(kViolet, kIndigo, x / (reach + 0.01));
    });
    return fringe;
}

Picture MenuSelect() {
    Picture marker(26, 26, kKeyColour);
    marker.Paint([](double x, double y, Colour old) {
        // A diamond again: the rim lies between 10.5 and 12, and the inside fades from white to
        // teal.
        const double d = std::fabs(x - 13.0) + std::fabs(y - 13.0);
        if (d > 12.0)
            return old;
        if (d > 10.5)
            return kDusk;
        return Mix(kWhite, kTeal, d / 10.5);
    });
    return marker;
}

// A darker panel with a violet frame two pixels wide, so text over it reads.
Colour FramedPanel(const Box& box, double x, double y, Colour ground, double shade) {
    // Points outside the box keep their ground colour, so a caller can pass every point through
    // here.
    if (!box.Contains(x, y))
        return ground;
    if (box.OnRim(x, y, 2.0))
        return Mix(kViolet, kDusk, 0.5);
    return Mix(ground, kNight, shade);
}

Picture Background(Colour glow, bool rings) {
    Picture ground(640, 480);
    ground.Paint([glow, rings](double x, double y, Colour) {
        // Centred low, at (320, 420), and scaled so that r is 1 at the middle of the top edge.
        const double dx = (x - 320.0) / 320.0, dy = (y - 420.0) / 420.0;
        const double r = std::sqrt(dx * dx + dy * dy);
        Colour c = Mix(Mix(kIndigo, glow, 0.35), kNight, r);
        c = Mix(c, kDusk, 0.35 * Lattice(x, y, 48.0));
        if (rings) {
            // The sine nears its peak every pi / 22, about 0.143 of r, and the high threshold
            // leaves thin rings there.
            const double wave = std::fabs(std::sin(r * 22.0));
            if (wave > 0.97)
                c = Mix(c, glow, 0.4 * (1.0 - r));
        }
        // The briefing's panel behind the wrapped text and the start button.
        return FramedPanel({44, 44, 616, 360}, x, y, c, 0.55);
    });
    return ground;
}

// The message screen's ground: a warning sign above a framed band where the error's text sits.
Picture ErrorWindow() {
    Picture ground(640, 480);
    ground.Paint([](double x, double y, Colour) {
        const double dx = (x - 320.0) / 320.0, dy = (y - 200.0) / 280.0;
        Colour c = Mix(Mix(kIndigo, kAmber, 0.12), kNight, std::sqrt(dx * dx + dy * dy));
        c = Mix(c, kDusk, 0.3 * Lattice(x, y, 48.0));
        // The sign: a triangle of rounded amber light with a dark bar and dot.
        const double sx = std::fabs(x - 320.0), sy = y - 120.0;
        // Taking sx as an absolute value mirrors the sign about x = 320. Its half-width grows by
        // 0.62 a row, from 0 at the tip to 93 at the base.
        const bool inSign = sy >= 0 && sy <= 150 && sx <= sy * 0.62;
        if (inSign) {
            const bool rim = sy > 140 || sx > sy * 0.62 - 7.0;
            c = rim ? kAmber : Mix(kNight, kDusk, 0.4);
            // Drawn after the rim and filling, so that the bar and the dot lie on top.
            if (sx < 6 && ((sy > 45 && sy < 110) || (sy > 118 && sy < 130)))
                c = Mix(kAmber, kWhite, 0.3);
        }
        return FramedPanel({16, 366, 624, 406}, x, y, c, 0.7); // behind the text
    });
    return ground;
}

// Lights the first `lit` cells, counted from the left, in a trough of 21.
Picture ProgressStrip(int lit) {
    Picture strip(640, kStripHeight, kNight);
    constexpr double kLeft = 40.0, kRight = 600.0, kTop = 22.0, kBottom = 58.0;
    constexpr double kCell = (kRight - kLeft) / kProgressSteps;
    strip.Paint([lit](double x, double y, Colour old) {
        // This box is 3 units larger than the trough on each side. What passes here but fails the
        // next test is the rim.
        if (x < kLeft - 3 || x > kRight + 3 || y < kTop - 3 || y > kBottom + 3)
            return old;
        if (x < kLeft || x > kRight || y < kTop || y > kBottom)
            return kDusk; // the trough's rim
        // A cell is 560 / 21, about 26.67, wide. At x = 100 the quotient is 2.25, so the point is
        // in cell 2, which lights up from strip 3 on.
        const int cell = static_cast<int>((x - kLeft) / kCell);
        const double inCell = std::fmod(x - kLeft, kCell);
        if (inCell < 3.0)
            return kNight; // the gap between cells
        if (cell >= lit)
            return kIndigo;
        // Dividing by one less than the number of cells makes the first amber and the last fully
        // teal.
        const double along = static_cast<double>(cell) / (kProgressSteps - 1);
        // The shine is 1 at half height, y = 40, and falls to 0 at the top and bottom.
        const double shine = 1.0 - std::fabs(y - (kTop + kBottom) / 2) / ((kBottom - kTop) / 2);
        return Mix(Mix(kAmber, kTeal, along), kWhite, 0.35 * shine);
    });
    return strip;
}

Picture BriefingButton() {
    constexpr int kWidth = 46, kHeight = 86;
    Picture button(kWidth, kHeight, kKeyColour);
    button.Paint([](double x, double y, Colour old) {
        // A rounded slab: corners cut by circles of radius 8.
        const double cx = std::clamp(x, 8.0, kWidth - 8.0), cy = std::clamp(y, 8.0, kHeight - 8.0);
        // The distance to a rectangle set 8 in from the edges. It is 0 inside that rectangle, and
        // the limit of 8 rounds just the corners; beyond 6 lies the border, 2 wide.
        const double corner = std::hypot(x - cx, y - cy);
        if (corner > 8.0)
            return old;
        Colour c = Mix(kDusk, kIndigo, y / kHeight);
        if (corner > 6.0 || x < 2 || y < 2)
            c = kViolet;
        // A play arrow in the upper half.
        const double ax = x - 14.0, ay = y - 30.0;
        // The half-height shrinks from 12 at the left to 0 at ax = 20, so the arrow points right.
        if (ax >= 0 && ax <= 20 && std::fabs(ay) <= 12.0 - ax * 0.6)
            c = Mix(kAmber, kWhite, 0.2);
        return c;
    });
    return button;
}

Picture BriefingCrest() {
    Picture crest(48, 48, kKeyColour);
    crest.Paint([](double x, double y, Colour old) {
        const double dx = x - 24.0, dy = y - 24.0, r = std::hypot(dx, dy);
        if (r > 23.0)
            return old;
        if (r > 19.0)
            return Mix(kViolet, kDusk, (r - 19.0) / 4.0);
        // Three prongs, a third of a turn apart.
        const double angle = std::atan2(dy, dx);
        // The remainder folds the angle to its offset from the nearest prong. Adding pi / 2 turns
        // one prong straight up, as y grows downwards; 0.28 is about 16 degrees to either side.
        const double prong = std::fabs(std::remainder(angle + kPi / 2, 2 * kPi / 3));
        if (prong < 0.28 && r < 16.0)
            return Mix(kAmber, kWhite, 1.0 - r / 16.0);
        return Mix(kNight, kIndigo, r / 19.0);
    });
    return crest;
}

} // namespace

std::vector<MenuArt> MakeMenuArt() {
    std::vector<MenuArt> art;
    art.push_back({"MenuBar.bmp", MenuBar(), false});
    art.push_back({"MenuBarFringe.bmp", MenuBarFringe(), true});
    art.push_back({"MenuSelect.bmp", MenuSelect(), true});
    // Both screens share one painter; the rings set the connecting screen apart.
    art.push_back({"Loading.bmp", Background(kViolet, false), false});
    art.push_back({"ConnectingWin.bmp", Background(kTeal, true), false});
    art.push_back({"ErrorWin.bmp", ErrorWindow(), false});
    art.push_back({"BriefingButton.bmp", BriefingButton(), true});
    art.push_back({"BriefingCrest.bmp", BriefingCrest(), true});
    // Starts at 1, so load001.bmp already shows one lit cell and load021.bmp shows them all.
    for (int step = 1; step <= kProgressSteps; ++step) {
        char name[24];
        std::snprintf(name, sizeof name, "load%03d.bmp", step);
        art.push_back({name, ProgressStrip(step), false});
    }
    return art;
}
