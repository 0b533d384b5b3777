/*
 * Draws small pictures from formulas, asking for each sample point which colour it gets.
 * MakeCommandArt is the entry: it walks the command codes, digits, frames, armies and class names,
 * and pairs each picture with its file name and a flag that is true where kKeyColour is used.
 * Command icons and portraits both go through Icon, which turns picture coordinates into 0..1 and
 * calls a glyph function. The glyph says whether it covers the point and in what colour. Portrait
 * falls back on CommandGlyph for building classes, so a building looks the same on its button and
 * in its portrait.
 */
#include "CommandArt.h"

#include "ArtPalette.h"
#include "ArtShapes.h"
#include "ui/CommandBar.h"

#include <cmath>
#include <cstdio>
#include <functional>
#include <string>

namespace {

constexpr int kIcon = 32;
constexpr int kRim = 2; // the keyed border the button's highlight shows through
// kBarFrames is both the number of bar files and the divisor of their fill, so the two change
// together.
constexpr int kBarWidth = 30, kBarHeight = 4, kBarFrames = 15;
constexpr int kDigitWidth = 8, kDigitHeight = 10;

// Indexed by class letter (A, B, C) and by the base-three digits of codes 21..47, so the order
// matters.
const Colour kAnimaColours[3] = {{70, 220, 90}, {70, 140, 255}, {240, 70, 60}};
// The rune kinds' colours: battle, transformation, will, transport, mayhem, prosperity.
const Colour kRuneColours[6] = {{240, 70, 60},  {200, 110, 255}, {255, 176, 60},
                                {60, 210, 200}, {255, 80, 160},  {120, 230, 90}};
// The armies' colours, players 0..7.
const Colour kArmyColours[8] = {{190, 190, 190}, {64, 160, 255}, {255, 64, 64},  {64, 255, 64},
                                {255, 255, 64},  {255, 64, 255}, {64, 255, 255}, {255, 144, 32}};

// Both bounds are strict; an inner radius of 0 gives a filled dot.
bool Ring(double dx, double dy, double inner, double outer) {
    const double r = std::hypot(dx, dy);
    return r > inner && r < outer;
}

// The width counts from the centre line to one side, so 0.06 draws a stroke 0.12 across with
// rounded ends.
bool Line(Point p, Point a, Point b, double width) {
    return SegmentDistance(p, a, b) < width;
}

// The glyph of a command in unit coordinates, and its colour.
bool CommandGlyph(int code, double u, double v, Colour& colour) {
    const Point p{u, v};
    const double dx = u - 0.5, dy = v - 0.5;
    // The default for branches that choose no colour of their own. It is written even when the
    // result is false, and Icon then ignores it.
    colour = kViolet;
    if (code >= 21 && code <= 47) { // a creature class: three marks in its letters' colours
        // The three letters are the digits of code - 21 in base three. Code 26 gives i = 5 and the
        // digits 0, 1, 2, so its marks are green, blue and red.
        const int i = code - 21, letters[3] = {i / 9, i / 3 % 3, i % 3};
        for (int k = 0; k < 3; ++k)
            if (std::hypot(u - (0.25 + 0.25 * k), v - 0.55) < 0.1) {
                colour = kAnimaColours[letters[k]];
                return true;
            }
        // No mark was hit, so this bar above them keeps the default violet.
        return Line(p, {0.2, 0.3}, {0.8, 0.3}, 0.04);
    }
    if (code >= 48 && code <= 71) { // runes and their spells: a diamond, filled for buildings
        // Codes 48..53 are one per kind, and 54..71 are three per kind. Code 61 gives (61 - 54) /
        // 3 = 2, the third colour, and the range test above keeps the index within 0..5.
        const int kind = code <= 53 ? code - 48 : (code - 54) / 3;
        colour = kRuneColours[kind];
        const double d = std::fabs(dx) + std::fabs(dy);
        if (code <= 53)
            return d < 0.3;
        // The spell number moves a single dot: its middle is at u = 0.35, 0.5 or 0.65 for 0, 1 and
        // 2.
        const int spell = (code - 54) % 3; // dots under a hollow diamond
        return (d < 0.3 && d > 0.2) ||
               (std::fabs(v - 0.85) < 0.05 && std::fabs(u - (0.35 + 0.15 * spell)) < 0.05);
    }
    if (code >= 5 && code <= 20) { // a building: a roof over walls, coloured by its kind
        // Codes 6..11 run twice through the three anima colours, 17..20 are amber, and 5 and
        // 12..16 are teal.
        colour = code >= 6 && code <= 11 ? kAnimaColours[(code - 6) % 3]
                 : code >= 17            ? kAmber
                                         : kTeal;
        const bool roof = InsidePolygon({{0.2, 0.45}, {0.5, 0.18}, {0.8, 0.45}}, p);
        const bool walls = u > 0.28 && u < 0.72 && v > 0.45 && v < 0.8;
        // The grade is 0..2 for the two families of three buildings and -1 for the others, which
        // then get no mark.
        const int grade = code >= 12 && code <= 14   ? code - 12
                          : code >= 17 && code <= 19 ? code - 17
                                                     : -1;
        const bool mark =
            grade >= 0 && std::fabs(v - 0.62) < 0.06 && std::fabs(u - (0.4 + 0.1 * grade)) < 0.04;
        // The mark is a hole in the wall through which the icon's ground shows. Its middle moves
        // from u = 0.4 to 0.5 and 0.6 with the grade.
        return (roof || walls) && !mark;
    }
    // The ranges above have returned by now, so the codes 1..4 and 72..89 are what remain of
    // 1..89.
    switch (code) {
    case 1: // move: an arrow
    case 88:
        return Line(p, {0.2, 0.8}, {0.75, 0.25}, 0.06) ||
               Line(p, {0.75, 0.25}, {0.45, 0.25}, 0.06) ||
               Line(p, {0.75, 0.25}, {0.75, 0.55}, 0.06);
    case 2:
    case 3:
    case 4: // the build menus: a hammer with one to three bands
        colour = kAmber;
        // The bar under the hammer grows with the code: its right end is at u = 0.4, 0.6 or 0.8
        // for codes 2, 3 and 4.
        return Line(p, {0.3, 0.8}, {0.65, 0.35}, 0.06) || Line(p, {0.5, 0.2}, {0.8, 0.5}, 0.1) ||
               (std::fabs(v - 0.88) < 0.04 && u > 0.2 && u < 0.2 + 0.2 * (code - 1));
    case 72: // formations: five arrangements of dots
    case 73:
    case 74:
    case 75:
    case 76: {
        // Row code - 72 is the layout: a row, a column, a square, a wedge and a diamond. A sixth
        // formation needs a row here as well as a case label.
        const Point dots[5][4] = {{{0.2, 0.5}, {0.4, 0.5}, {0.6, 0.5}, {0.8, 0.5}},
                                  {{0.5, 0.2}, {0.5, 0.4}, {0.5, 0.6}, {0.5, 0.8}},
                                  {{0.35, 0.35}, {0.65, 0.35}, {0.35, 0.65}, {0.65, 0.65}},
                                  {{0.5, 0.25}, {0.35, 0.5}, {0.65, 0.5}, {0.2, 0.75}},
                                  {{0.5, 0.2}, {0.8, 0.5}, {0.5, 0.8}, {0.2, 0.5}}};
        for (const Point& dot : dots[code - 72])
            if (std::hypot(u - dot.x, v - dot.y) < 0.08)
                return true;
        return false;
    }
    case 77: // stop: a square
        return std::fabs(dx) < 0.25 && std::fabs(dy) < 0.25;
    case 78: // guard: a shield
        return InsidePolygon({{0.25, 0.2}, {0.75, 0.2}, {0.75, 0.5}, {0.5, 0.82}, {0.25, 0.5}}, p);
    case 79: // patrol: two opposed arrows
        return Line(p, {0.2, 0.35}, {0.8, 0.35}, 0.05) || Line(p, {0.2, 0.65}, {0.8, 0.65}, 0.05) ||
               Line(p, {0.8, 0.35}, {0.65, 0.22}, 0.05) || Line(p, {0.2, 0.65}, {0.35, 0.78}, 0.05);
    case 80: // collect: a crystal
        colour = kTeal;
        return InsidePolygon({{0.5, 0.15}, {0.7, 0.45}, {0.5, 0.85}, {0.3, 0.45}}, p);
    case 81: // scatter: dots flying apart
        return Ring(dx, dy, 0.0, 0.08) || Ring(dx - 0.28, dy - 0.28, 0.0, 0.07) ||
               Ring(dx + 0.28, dy - 0.28, 0.0, 0.07) || Ring(dx - 0.28, dy + 0.28, 0.0, 0.07) ||
               Ring(dx + 0.28, dy + 0.28, 0.0, 0.07);
    case 82: // group: a ring round a dot
        return Ring(dx, dy, 0.25, 0.33) || Ring(dx, dy, 0.0, 0.1);
    case 83: // attack: crossed blades
        colour = {240, 70, 60};
        return Line(p, {0.2, 0.2}, {0.8, 0.8}, 0.06) || Line(p, {0.8, 0.2}, {0.2, 0.8}, 0.06);
    case 84: // the formations menu
        // Four dots: one in the middle, with neighbours to the right, left and below, since v
        // grows downwards.
        return Ring(dx, dy, 0.0, 0.08) || Ring(dx - 0.25, dy, 0.0, 0.08) ||
               Ring(dx + 0.25, dy, 0.0, 0.08) || Ring(dx, dy - 0.25, 0.0, 0.08);
    case 85: // get rune: a diamond in a hand's cup
        colour = kAmber;
        // Adding 0.1 to dy lifts the diamond's middle to v = 0.4, clear of the cup below.
        return std::fabs(dx) + std::fabs(dy + 0.1) < 0.2 ||
               (v > 0.72 && v < 0.8 && std::fabs(dx) < 0.3);
    case 86: // heal: a cross
        colour = {120, 230, 90};
        return (std::fabs(dx) < 0.08 && std::fabs(dy) < 0.3) ||
               (std::fabs(dy) < 0.08 && std::fabs(dx) < 0.3);
    case 87: // self-destruct: a burst
        colour = {255, 120, 40};
        // The product dx * dy is near zero along both axes, so the second test cuts the outer ring
        // into four diagonal pieces.
        return Ring(dx, dy, 0.0, 0.15) || (Ring(dx, dy, 0.22, 0.35) && std::fabs(dx * dy) > 0.01);
    case 89: // cancel: a back arrow
        return Line(p, {0.25, 0.5}, {0.8, 0.5}, 0.06) || Line(p, {0.25, 0.5}, {0.45, 0.3}, 0.06) ||
               Line(p, {0.25, 0.5}, {0.45, 0.7}, 0.06);
    default:
        // An unknown code draws no glyph and leaves the icon's plain ground.
        return false;
    }
}

// Paints the keyed rim, then the glyph, then a ground shading from indigo at the top towards
// night. The glyph must set its colour whenever it returns true, because that colour is used as it
// stands.
Picture Icon(const std::function<bool(double, double, Colour&)>& glyph) {
    Picture icon(kIcon, kIcon);
    icon.Paint([&](double x, double y, Colour) {
        // Tested first, so no glyph can paint over the rim and u and v stay within 0..1.
        if (x < kRim || y < kRim || x > kIcon - kRim || y > kIcon - kRim)
            return kKeyColour;
        Colour colour;
        // The inner square is 32 - 4 = 28 wide, so x = 16 becomes u = 14 / 28 = 0.5.
        const double inner = kIcon - 2.0 * kRim;
        if (glyph((x - kRim) / inner, (y - kRim) / inner, colour))
            return colour;
        return Mix(kIndigo, kNight, y / kIcon * 0.7);
    });
    return icon;
}

Picture Frame(int size, Colour colour) {
    Picture frame(size, size);
    const Box box{0, 0, double(size), double(size)};
    // The band is 3 wide against the icons' keyed rim of 2.
    frame.Paint([&](double x, double y, Colour) { return box.OnRim(x, y, 3.0) ? colour : kNight; });
    return frame;
}

// Seven-segment digits, lit segments in amber on the key colour.
Picture Digit(int digit) {
    // Bit s lights segments[s], in the order top, upper right, lower right, bottom, lower left,
    // upper left, middle. For example 0x06 has bits 1 and 2 set, the two right-hand strokes of a
    // 1. The digit must be 0..9, as it is used as an index without a check.
    static const int kSegments[10] = {0x3F, 0x06, 0x5B, 0x4F, 0x66, 0x6D, 0x7D, 0x07, 0x7F, 0x6F};
    Picture picture(kDigitWidth, kDigitHeight, kKeyColour);
    const Point a{1.5, 1}, b{6.5, 1}, c{1.5, 5}, d{6.5, 5}, e{1.5, 9}, f{6.5, 9};
    const std::pair<Point, Point> segments[7] = {{a, b}, {b, d}, {d, f}, {e, f},
                                                 {c, e}, {a, c}, {c, d}};
    picture.Paint([&](double x, double y, Colour old) {
        for (int s = 0; s < 7; ++s)
            if ((kSegments[digit] >> s & 1) &&
                SegmentDistance({x, y}, segments[s].first, segments[s].second) < 0.9)
                return kAmber;
        // The picture starts out filled with the key colour, so unlit points stay keyed.
        return old;
    });
    return picture;
}

// File n of 1..15: filled (16 - n) fifteenths, green to red as it empties.
Picture HealthBar(int n) {
    Picture bar(kBarWidth, kBarHeight);
    // Frame 1 gives 15 / 15, a full bar, and frame 15 gives 1 / 15, which still lights 2 of the 30
    // columns. Each frame between them loses two columns, and none is empty.
    const double fill = (16.0 - n) / kBarFrames;
    const Colour colour = Mix({240, 60, 50}, {70, 230, 90}, fill);
    bar.Paint([&](double x, double, Colour) { return x < fill * kBarWidth ? colour : kNight; });
    return bar;
}

// An army's emblem: a banner in its colour with a darker band.
Picture Emblem(int army) {
    // The army must be 0..7, the range of kArmyColours. A dark edge one unit wide surrounds the
    // banner.
    Picture emblem(28, 16);
    emblem.Paint([&](double x, double y, Colour) {
        if (x < 1 || y < 1 || x > 27 || y > 15)
            return kNight;
        return std::fabs(y - 8) < 2 ? Mix(kArmyColours[army], kNight, 0.5) : kArmyColours[army];
    });
    return emblem;
}

// A unit's portrait: a creature's body in its letters' colours, or a building's outline.
Picture Portrait(const std::string& cls) {
    // The class name is captured by reference, so the painting has to finish before Portrait
    // returns. The class tests run in order and the first match decides the picture.
    return Icon([&](double u, double v, Colour& colour) {
        // Only the first letter is checked here. The second indexes the same table, so it too must
        // be A to C, and the third has no effect on the picture.
        if (cls.size() == 3 && cls[0] >= 'A' && cls[0] <= 'C') {
            colour = kAnimaColours[cls[0] - 'A'];
            const bool body = std::hypot((u - 0.5) / 1.3, v - 0.6) < 0.25;
            const bool head = std::hypot(u - 0.5, v - 0.28) < 0.13;
            const bool mark = std::hypot(u - 0.5, v - 0.62) < 0.08;
            // The mark lies inside the body, so it is tested first; otherwise the body's colour
            // would cover it. ABA gets a green body with a blue mark.
            if (mark) {
                colour = kAnimaColours[cls[1] - 'A'];
                return true;
            }
            return body || head;
        }
        if (cls == "Raider") {
            colour = {200, 60, 60};
            // A disc split by an upright slit 0.12 wide.
            return std::hypot(u - 0.5, v - 0.55) < 0.3 && std::fabs(u - 0.5) > 0.06;
        }
        const Point p{u, v};
        // The humans stand upright: a head over a narrow body on two legs.
        const bool person = std::hypot(u - 0.5, v - 0.22) < 0.1 ||
                            (std::fabs(u - 0.5) < 0.1 && v > 0.32 && v < 0.62) ||
                            Line(p, {0.45, 0.6}, {0.38, 0.88}, 0.05) ||
                            Line(p, {0.55, 0.6}, {0.62, 0.88}, 0.05);
        if (cls == "Human") {
            colour = {215, 175, 125};
            return person;
        }
        if (cls == "Soldier") { // a spear beside the body
            colour = {175, 185, 205};
            return person || Line(p, {0.78, 0.08}, {0.78, 0.9}, 0.035);
        }
        if (cls == "HumanLord") { // a crown above the head
            colour = kAmber;
            // Below v = 0.09 the crown is a solid band; above it, fmod leaves points that repeat
            // every 0.09 across.
            const bool crown = v > 0.04 && v < 0.13 && std::fabs(u - 0.5) < 0.14 &&
                               (v > 0.09 || std::fmod(u + 0.02, 0.09) < 0.04);
            // The crown's lower edge overlaps the head, so it is settled before the colour changes
            // to skin.
            if (crown)
                return true;
            colour = {215, 175, 125};
            return person;
        }
        if (cls == "MindLord") { // a great head ringed by its thoughts
            colour = {190, 110, 255};
            return std::hypot(u - 0.5, v - 0.45) < 0.18 || Ring(u - 0.5, v - 0.45, 0.28, 0.34) ||
                   (std::fabs(u - 0.5) < 0.08 && v > 0.6 && v < 0.9);
        }
        if (cls == "HumanFort") { // a wall with battlements and a gate
            colour = {170, 150, 120};
            const bool wall = u > 0.12 && u < 0.88 && v > 0.38 && v < 0.85;
            // The wall is 0.76 wide and the pattern repeats every 0.19, which gives four teeth 0.1
            // wide with gaps of 0.09.
            const bool merlon =
                v > 0.24 && v <= 0.38 && u > 0.12 && u < 0.88 && std::fmod(u - 0.12, 0.19) < 0.1;
            const bool gate = std::fabs(u - 0.5) < 0.1 && v > 0.6;
            return (wall || merlon) && !gate;
        }
        if (cls == "WaterTower") { // a tower under a drop of water
            colour = kAnimaColours[1];
            const bool drop = std::hypot(u - 0.5, v - 0.3) < 0.12 ||
                              InsidePolygon({{0.4, 0.26}, {0.5, 0.05}, {0.6, 0.26}}, p);
            // Drop and tower differ in colour, so the drop returns while the blue is still set.
            if (drop)
                return true;
            colour = {170, 180, 190};
            return std::fabs(u - 0.5) < 0.12 && v > 0.45 && v < 0.9;
        }
        // A name that matches nothing below is drawn as code 5.
        int code = 5;
        for (int c = 5; c <= 19; ++c) {
            // Entry c - 5 belongs to code c, so the list must keep the order of the codes and
            // match the loop's bounds. GunTower2 is entry 8, hence code 13, a teal building with
            // its mark in the middle.
            static const char* const names[] = {
                "AnimaPlant", "GreenStorage", "BlueStorage", "RedStorage", "GCritBld",
                "BCritBld",   "RCritBld",     "GunTower1",   "GunTower2",  "GunTower3",
                "Mine",       "Fence",        "HiveBld1",    "HiveBld2",   "HiveBld3"};
            if (cls == names[c - 5])
                code = c;
        }
        return CommandGlyph(code, u, v, colour);
    });
}

} // namespace

// Builds the pictures in a fixed order: icons, highlights, digits, bar frames, emblems and
// portraits. Bar files are numbered from 1, digits and armies from 0, and the painters expect
// exactly those ranges.
std::vector<MenuArt> MakeCommandArt() {
    std::vector<MenuArt> art;
    for (int code = 1; code <= 89; ++code) {
        const std::string name = CommandIconName(code);
        art.push_back({name, Icon([code](double u, double v, Colour& colour) {
                           return CommandGlyph(code, u, v, colour);
                       }),
                       true});
    }
    // Two units larger than an icon each way, while the rollover frame is the icon's own size.
    art.push_back({"iconselected.bmp", Frame(kIcon + 2, kAmber), false});
    art.push_back({"iconrollover.bmp", Frame(kIcon, kWhite), false});
    for (int digit = 0; digit <= 9; ++digit)
        art.push_back({Numbered("hbnum0%d.bmp", digit), Digit(digit), true});
    for (int n = 1; n <= kBarFrames; ++n)
        art.push_back({Numbered("hb0%02d.bmp", n), HealthBar(n), false});
    for (int army = 0; army < 8; ++army)
        art.push_back({Numbered("army%d.bmp", army), Emblem(army), false});
    // These names must match the strings tested in Portrait letter for letter, since a misspelt
    // one would still yield a picture, that of code 5.
    for (const char* cls : {"AAA",      "ABA",       "BAA",       "CAA",        "Raider",
                            "HiveBld1", "HiveBld2",  "HiveBld3",  "AnimaPlant", "GreenStorage",
                            "GCritBld", "RCritBld",  "GunTower1", "Mine",       "Human",
                            "Soldier",  "HumanLord", "MindLord",  "HumanFort",  "WaterTower"})
        art.push_back({std::string("i") + cls + ".bmp", Portrait(cls), true});
    return art;
}
