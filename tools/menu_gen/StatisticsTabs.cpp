/*
 * Draws a tab header in two looks that share one sign, a row of dots numbering one more than the
 * tab's index. DimTabHeader shades single pixels of a larger background, while LitTabMarker
 * returns a whole keyed picture.
 */
#include "StatisticsTabs.h"

#include "ArtPalette.h"
#include "ArtShapes.h"

namespace {

constexpr int kMarkerWidth = 42, kMarkerHeight = 22;
constexpr double kDotSpacing = 6.0;

// Coverage of the tab's row of dots at an offset from the row's middle.
double TabDots(int tab, double dx, double dy, double radius) {
    double coverage = 0.0;
    for (int dot = 0; dot <= tab; ++dot) {
        // Keeps the row centred: tab 1 has dots at -3 and 3, tab 2 at -6, 0 and 6.
        const double centre = (dot - tab / 2.0) * kDotSpacing;
        // Radius 1.6 is solid up to 1.1 from the centre and fades out by 2.1. Taking the maximum
        // keeps overlapping dots from adding up.
        coverage =
            std::max(coverage, std::clamp(radius + 0.5 - std::hypot(dx - centre, dy), 0.0, 1.0));
    }
    return coverage;
}

} // namespace

Colour DimTabHeader(int tab, const Box& box, double x, double y, Colour ground, Colour accent) {
    if (!box.Contains(x, y))
        return ground;
    if (box.OnRim(x, y, 1.0))
        return Mix(ground, accent, 0.45);
    const Colour inside = Mix(ground, kNight, 0.6);
    return Mix(inside, accent, 0.5 * TabDots(tab, x - box.CentreX(), y - box.CentreY(), 1.6));
}

Picture LitTabMarker(int tab) {
    Picture marker(kMarkerWidth, kMarkerHeight, kKeyColour);
    const Box body{0, 0, kMarkerWidth, kMarkerHeight};
    marker.Paint([tab, body](double x, double y, Colour old) {
        // Corners cut so the marker reads as a lit lozenge rather than a pasted square.
        const double cx = std::clamp(x, 3.0, kMarkerWidth - 3.0);
        const double cy = std::clamp(y, 3.0, kMarkerHeight - 3.0);
        // The distance is zero except within 3 pixels of an edge. The corner pixel at (0.5, 0.5)
        // is 3.54 away and stays key colour; its neighbour at (1.5, 0.5) is 2.92 away and is
        // painted.
        if (std::hypot(x - cx, y - cy) > 3.0)
            return old;
        if (body.OnRim(x, y, 2.0) || std::hypot(x - cx, y - cy) > 1.5)
            return Mix(kWhite, kViolet, 0.35);
        Colour c = Mix(kDusk, kIndigo, y / kMarkerHeight);
        const double dots = TabDots(tab, x - body.CentreX(), y - body.CentreY(), 2.2);
        // At radius 4 and spacing 6 the halos overlap and merge into one amber band beneath the
        // dots.
        const double glow = TabDots(tab, x - body.CentreX(), y - body.CentreY(), 4.0);
        c = Mix(c, kAmber, 0.35 * glow);
        return Mix(c, Mix(kWhite, kAmber, 0.4), dots);
    });
    return marker;
}
