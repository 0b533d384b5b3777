/*
 * Paints one round marker for each row of kDesigns. Marker rescales a point to -1..1 around the
 * middle, settles the outside and the ring by distance, and asks Covers about the glyph within. A
 * new marker needs a row in the table and, for a new shape, a Glyph value with its case in Covers.
 */
#include "MarkerArt.h"

#include "ArtPalette.h"
#include "ArtShapes.h"

#include <cmath>

namespace {

constexpr int kSize = 32;

enum class Glyph {
    Arrow,
    Cross,
    Plus,
    Diamond,
    Crystal,
    Shield,
    Loop,
    Burst,
    Dots,
    Flake,
    Split,
    Alarm,
    Stop
};

// The colour serves both ring and glyph: the ring is darkened and the glyph lightened from it.
struct MarkerDesign {
    const char* fileName;
    Colour colour;
    Glyph glyph;
};

constexpr Colour kRed{235, 60, 50};
constexpr Colour kGreen{80, 220, 90};
constexpr Colour kBlue{80, 150, 255};
constexpr Colour kIce{170, 230, 255};
constexpr Colour kOrange{255, 130, 30};

constexpr MarkerDesign kDesigns[] = {
    {"kMoveTo8.bmp", kTeal, Glyph::Arrow},
    {"kAttack8.bmp", kRed, Glyph::Cross},
    {"kHeal8.bmp", kGreen, Glyph::Plus},
    {"kGetRune8.bmp", kViolet, Glyph::Diamond},
    {"kCollect8.bmp", kAmber, Glyph::Crystal},
    {"kGuard8.bmp", kBlue, Glyph::Shield},
    {"kPatrol8.bmp", kTeal, Glyph::Loop},
    {"kSuicide8.bmp", kOrange, Glyph::Burst},
    {"kRuneDistraction8.bmp", kViolet, Glyph::Dots},
    {"kRuneFreeze8.bmp", kIce, Glyph::Flake},
    {"kRuneTraitor8.bmp", kViolet, Glyph::Split},
    {"kRuneTerrify8.bmp", kRed, Glyph::Alarm},
    {"kStop8.bmp", kRed, Glyph::Stop},
};

// Whether the glyph covers (u, v), both -1..1 from the middle, v down.
bool Covers(Glyph glyph, double u, double v) {
    const double r = std::hypot(u, v);
    // There is no default label, so a compiler can warn when a new Glyph has no case. The return
    // after the switch covers other values.
    switch (glyph) {
    case Glyph::Arrow: // pointing down at the spot
        return InsidePolygon({{-0.45, -0.3}, {0.45, -0.3}, {0.0, 0.5}}, {u, v});
    case Glyph::Cross:
        return SegmentDistance({u, v}, {-0.4, -0.4}, {0.4, 0.4}) < 0.12 ||
               SegmentDistance({u, v}, {-0.4, 0.4}, {0.4, -0.4}) < 0.12;
    case Glyph::Plus:
        return (std::fabs(u) < 0.13 && std::fabs(v) < 0.45) ||
               (std::fabs(v) < 0.13 && std::fabs(u) < 0.45);
    case Glyph::Diamond:
        return std::fabs(u) + std::fabs(v) < 0.45;
    case Glyph::Crystal:
        return InsidePolygon({{0.0, -0.5}, {0.3, -0.1}, {0.0, 0.5}, {-0.3, -0.1}}, {u, v});
    case Glyph::Shield:
        return InsidePolygon({{-0.38, -0.4}, {0.38, -0.4}, {0.38, 0.0}, {0.0, 0.45}, {-0.38, 0.0}},
                             {u, v});
    case Glyph::Loop:
        // A ring with a gap on its right side, where v is near 0.
        return r > 0.22 && r < 0.4 && !(u > 0.0 && std::fabs(v) < 0.1);
    case Glyph::Burst: {
        const double a = std::atan2(v, u);
        // The edge swings between 0.22 and 0.44, and the absolute cosine peaks eight times a turn,
        // giving eight points.
        return r < 0.22 + 0.22 * std::fabs(std::cos(4.0 * a));
    }
    case Glyph::Dots:
        return std::hypot(u + 0.3, v) < 0.13 || r < 0.13 || std::hypot(u - 0.3, v) < 0.13;
    case Glyph::Flake:
        // One upright bar and two with slopes of 1.732, the tangent of 60 degrees, make six even
        // arms. For the slanted bars the true distance is half the tested value, so 0.14 means a
        // half-width of 0.07.
        return r < 0.45 && (std::fabs(u) < 0.08 || std::fabs(v - u * 1.732) < 0.14 ||
                            std::fabs(v + u * 1.732) < 0.14);
    case Glyph::Split:
        return r < 0.4 && std::fabs(u) > 0.08;
    case Glyph::Alarm:
        return (std::fabs(u) < 0.1 && v > -0.45 && v < 0.15) || std::hypot(u, v - 0.33) < 0.1;
    case Glyph::Stop:
        return std::fabs(u) < 0.32 && std::fabs(v) < 0.32;
    }
    return false;
}

Picture Marker(const MarkerDesign& design) {
    Picture picture(kSize, kSize, kKeyColour);
    picture.Paint([&](double x, double y, Colour) {
        // The middle, 16, becomes 0 and the edges -1 and 1; x = 24 gives u = 0.5.
        const double u = (x - kSize / 2.0) / (kSize / 2.0), v = (y - kSize / 2.0) / (kSize / 2.0);
        const double r = std::hypot(u, v);
        // The tests run from the outside inwards, so the ring wins over any glyph that reaches it.
        // The present shapes all end before r = 0.7; the cross comes closest, at about 0.69.
        if (r > 0.97)
            return kKeyColour;
        if (r > 0.8)
            return Mix(design.colour, kNight, 0.25); // the ring
        if (Covers(design.glyph, u, v))
            return Mix(design.colour, kWhite, 0.35);
        // A dark band from 0.7 to 0.8 lines the ring, and the space between it and the glyph is
        // keyed.
        return r > 0.7 ? kNight : kKeyColour;
    });
    return picture;
}

} // namespace

std::vector<MenuArt> MakeMarkerArt() {
    std::vector<MenuArt> art;
    for (const MarkerDesign& design : kDesigns)
        art.push_back({design.fileName, Marker(design), true});
    return art;
}
