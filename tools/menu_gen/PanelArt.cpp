/*
 * Builds the in-game panel's pictures from formulas and returns them as a list of file names with
 * pixels. MakePanelArt calls one helper per picture, and that helper sizes a Picture and fills it
 * through Paint, which hands its painter pixel centres such as 0.5 and 1.5. The colour therefore
 * depends on position and, for buttons and gauges, on a state or frame number. The helpers share
 * constants but no changing state, so their order matters just for the order of the list.
 */
#include "PanelArt.h"

#include "ArtPalette.h"
#include "ArtShapes.h"

#include <cmath>
#include <cstdio>
#include <string>

namespace {

constexpr int kPanelWidth = 640, kPanelHeight = 148;
constexpr int kGaugeFrames = 13, kBioFrames = 21;
constexpr int kGaugeWidth = 80, kGaugeHeight = 10;
constexpr int kBioWidth = 44, kBioHeight = 26;

// The insets the panel's parts are drawn over, in panel pixels.
constexpr Box kInsets[] = {
    {2, 2, 190, 96},    // the unit view
    {193, 13, 456, 90}, // the command bar
    {500, 8, 632, 140}, // the minimap
    {6, 98, 156, 122},  // unit stepping and the filters
};

// The first box that claims the point decides its colour. The rim is tested before the inside, so
// the frame wins where both tests hold; a point in no box keeps the ground passed in.
Colour Inset(double x, double y, Colour ground) {
    for (const Box& box : kInsets) {
        if (box.OnRim(x, y, 2))
            return Mix(kViolet, kDusk, 0.35);
        if (box.Contains(x, y))
            return kNight;
    }
    return ground;
}

Picture StatusBar() {
    Picture panel(kPanelWidth, kPanelHeight);
    panel.Paint([](double x, double y, Colour) {
        Colour c = Mix(kIndigo, kNight, y / kPanelHeight);
        c = Mix(c, kDusk, 0.35 * Lattice(x, y, 24.0));
        // Covers the top two rows, whose centres are 0.5 and 1.5. It comes before Inset, which may
        // still paint over it.
        if (y < 2)
            c = kViolet;
        return Inset(x, y, c);
    });
    return panel;
}

// The glyph of each button, in a box of unit size: true where the glyph is drawn.
bool Glyph(int button, double u, double v) {
    // Offsets run from -0.5 to 0.5. Since v grows downwards, a negative dy is the upper half.
    const double dx = u - 0.5, dy = v - 0.5;
    const double round = std::hypot(dx, dy);
    switch (button) {
    case 0: // message log: three lines
        return std::fabs(dx) < 0.3 &&
               (std::fabs(dy) < 0.05 || std::fabs(dy - 0.22) < 0.05 || std::fabs(dy + 0.22) < 0.05);
    // Button numbers are row indices of the table in MakePanelArt, so two rows that share a glyph
    // share a case here, as 3 and 9 do below.
    case 1: // creatures: a ring
    case 8:
        return round > 0.18 && round < 0.3;
    case 2: // objectives: a flag
        // The pole spans u 0.25 to 0.35; the cloth starts at the pole's middle, u 0.3, so no gap
        // shows between them.
        return (std::fabs(dx + 0.2) < 0.05 && std::fabs(dy) < 0.32) ||
               (dx > -0.2 && dx < 0.25 && dy > -0.32 && dy < -0.05);
    case 3: // structures: a roof
    case 9:
        return InsidePolygon({{0.2, 0.75}, {0.5, 0.25}, {0.8, 0.75}}, {u, v});
    case 4: // the map: a framed square
        return std::fabs(dx) < 0.3 && std::fabs(dy) < 0.3 &&
               (std::fabs(dx) > 0.2 || std::fabs(dy) > 0.2);
    case 5: // previous
        return InsidePolygon({{0.7, 0.2}, {0.3, 0.5}, {0.7, 0.8}}, {u, v});
    case 6: // next
        return InsidePolygon({{0.3, 0.2}, {0.7, 0.5}, {0.3, 0.8}}, {u, v});
    case 7: // both: a small ring beside a small roof
        return (std::hypot(u - 0.3, dy) > 0.1 && std::hypot(u - 0.3, dy) < 0.18) ||
               InsidePolygon({{0.55, 0.68}, {0.72, 0.32}, {0.89, 0.68}}, {u, v});
    default:
        return false;
    }
}

// State 0 plain, 1 pressed (amber), 2 lit by the pointer.
Picture Button(int button, int width, int height, int state) {
    Picture picture(width, height);
    // A state other than 1 or 2 falls through to the plain look.
    const Colour rim = state == 1 ? kAmber : state == 2 ? kWhite : kViolet;
    const Colour ground = state == 2 ? kDusk : kIndigo;
    const Box box{0, 0, double(width), double(height)};
    picture.Paint([&](double x, double y, Colour) {
        if (box.OnRim(x, y, 1.5))
            return rim;
        // Dividing by width and height separately stretches the glyph with the button: on a 26 x
        // 20 button the ring's outer radius of 0.3 becomes 7.8 pixels across and 6 down.
        if (Glyph(button, x / width, y / height))
            return state == 1 ? kAmber : kViolet;
        return Mix(ground, kNight, y / height * 0.6);
    });
    return picture;
}

Picture ChatBar() {
    Picture bar(400, 14);
    bar.Paint([](double, double y, Colour) {
        return y >= 12 ? Mix(kViolet, kDusk, 0.4) : Mix(kNight, kIndigo, y / 14.0);
    });
    return bar;
}

// Has the same height and the same two-row lower edge as ChatBar, so the line runs on when the two
// are set side by side; the edge also turns up the left two columns.
Picture ChatBarEnd() {
    Picture end(6, 14);
    end.Paint([](double x, double y, Colour) {
        return x < 2 || y >= 12 ? Mix(kViolet, kDusk, 0.4) : kIndigo;
    });
    return end;
}

// Frame n of 1..13: the gauge filled n thirteenths in the kind's colour.
Picture Gauge(Colour colour, int frame) {
    Picture gauge(kGaugeWidth, kGaugeHeight);
    // Frame 1 gives 80 / 13 = 6.15, which lights the six columns with centres 0.5 to 5.5; frame 13
    // gives exactly 80, the full width.
    const double filled = kGaugeWidth * double(frame) / kGaugeFrames;
    gauge.Paint([&](double x, double y, Colour) {
        // There is no rim at the sides, so the fill can reach both ends.
        if (y < 1 || y >= kGaugeHeight - 1)
            return kDusk;
        return x < filled ? Mix(colour, kWhite, 0.25 * (1.0 - y / kGaugeHeight)) : kNight;
    });
    return gauge;
}

// Frame f of 1..21: the rate's bar, amber rising to white.
Picture Bio(int frame) {
    Picture bio(kBioWidth, kBioHeight);
    // Frame 7 gives 26 * 7 / 21 = 8.67, and frame 21 the whole height of 26.
    const double level = kBioHeight * double(frame) / kBioFrames;
    const Box box{0, 0, double(kBioWidth), double(kBioHeight)};
    bio.Paint([&](double x, double y, Colour) {
        if (box.OnRim(x, y, 1.5))
            return kViolet;
        // As y grows downwards, kBioHeight - y is the height above the bottom. The bar reaches
        // 14.67 pixels either side of the middle, columns 7 to 36.
        if (kBioHeight - y <= level && std::fabs(x - kBioWidth / 2.0) < kBioWidth / 3.0)
            return Mix(kAmber, kWhite, (kBioHeight - y) / kBioHeight);
        return kNight;
    });
    return bio;
}

} // namespace

std::vector<MenuArt> MakePanelArt() {
    std::vector<MenuArt> art;
    art.push_back({"StatusBar.bmp", StatusBar(), false});
    art.push_back({"chatbar.bmp", ChatBar(), false});
    art.push_back({"chatbarend.bmp", ChatBarEnd(), false});
    struct ButtonFiles {
        const char* normal;
        const char* selected;
        const char* rollover;
        int width;
    };
    // The row's position is the button number handed to Glyph. A new row needs a case there and a
    // higher bound in the loop below, and reordering rows would swap their glyphs.
    const ButtonFiles buttons[] = {
        {"bmchat", "bmchatsel", "bmchatroll", 26},
        {"bmcreatures", "bmcreaturessel", "bmcreaturesroll", 26},
        {"bmobjectives", "bmobjectivessel", "bmobjectivesroll", 26},
        {"bmplants", "bmpplantssel", "bmplantsroll", 26},
        {"bmup", "bmupsel", "bmuproll", 26},
        {"left", "leftselected", "leftrollover", 24},
        {"right", "rightselected", "rightrollover", 24},
        {"florafauna", "florafaunaselected", "florafaunarollover", 24},
        {"fauna", "faunaselected", "faunarollover", 24},
        {"flora", "floraselected", "florarollover", 24},
    };
    for (int b = 0; b < 10; ++b) {
        // The order must match Button's states: 0 normal, 1 selected, 2 rollover.
        const char* names[3] = {buttons[b].normal, buttons[b].selected, buttons[b].rollover};
        for (int state = 0; state < 3; ++state)
            art.push_back({std::string(names[state]) + ".bmp",
                           Button(b, buttons[b].width, 20, state), false});
    }
    const std::pair<const char*, Colour> kinds[] = {{"anth_green%03d.BMP", {70, 220, 90}},
                                                    {"anth_blue%03d.BMP", {70, 140, 255}},
                                                    {"anth_red%03d.BMP", {240, 70, 60}}};
    for (const auto& [format, colour] : kinds)
        for (int frame = 1; frame <= kGaugeFrames; ++frame)
            art.push_back({Numbered(format, frame), Gauge(colour, frame), false});
    // Frames count from 1, giving bio001.bmp to bio021.bmp, so no picture has a level of zero.
    for (int frame = 1; frame <= kBioFrames; ++frame)
        art.push_back({Numbered("bio%03d.bmp", frame), Bio(frame), false});
    return art;
}
