#include "StatisticsIcons.h"

#include "ArtPalette.h"
#include "ArtShapes.h"
#include "StatisticsLayout.h"

#include <functional>
#include <optional>
#include <vector>

namespace {

constexpr double kSize = kStatisticsIconSize;
constexpr Colour kSteel{150, 160, 196};
constexpr Colour kLeather{110, 60, 36};
constexpr Colour kStone{150, 138, 170};

using Shape = std::function<std::optional<Colour>(double x, double y)>;

// Paints the shape and rings it twice in the night colour: the icons sit on any ground, and a
// two-pixel ring still shows after the small screen drops every other pixel.
Picture Icon(const Shape& shape) {
    Picture icon(kStatisticsIconSize, kStatisticsIconSize, kKeyColour);
    icon.Paint([&shape](double x, double y, Colour old) { return shape(x, y).value_or(old); });
    for (int ring = 0; ring < 2; ++ring) {
        const Picture before = icon;
        for (int y = 0; y < icon.Height(); ++y)
            for (int x = 0; x < icon.Width(); ++x) {
                const auto isKey = [&before](int px, int py) {
                    const Colour c = before.Get(px, py);
                    return c.r == kKeyColour.r && c.g == kKeyColour.g && c.b == kKeyColour.b;
                };
                if (!isKey(x, y))
                    continue;
                for (int dy = -1; dy <= 1; ++dy)
                    for (int dx = -1; dx <= 1; ++dx) {
                        const int nx = x + dx, ny = y + dy;
                        if (nx >= 0 && ny >= 0 && nx < icon.Width() && ny < icon.Height() &&
                            !isKey(nx, ny))
                            icon.Set(x, y, kNight);
                    }
            }
    }
    return icon;
}

// A blade from hilt to tip with a guard and a wrapped grip behind the hilt.
std::optional<Colour> Sword(Point p, Point pommel, Point hilt, Point tip) {
    const double ax = tip.x - hilt.x, ay = tip.y - hilt.y, length = std::hypot(ax, ay);
    const double ux = ax / length, uy = ay / length; // along the blade
    const double guard = 3.6;
    const Point guardA{hilt.x - uy * guard, hilt.y + ux * guard};
    const Point guardB{hilt.x + uy * guard, hilt.y - ux * guard};
    if (SegmentDistance(p, guardA, guardB) < 1.1)
        return Mix(kAmber, kWhite, 0.15);
    if (std::hypot(p.x - pommel.x, p.y - pommel.y) < 1.6)
        return kAmber;
    if (SegmentDistance(p, pommel, hilt) < 1.0)
        return kLeather;
    const double along = ((p.x - hilt.x) * ux + (p.y - hilt.y) * uy) / length;
    const double side = (p.x - hilt.x) * -uy + (p.y - hilt.y) * ux;
    const double halfWidth = 1.7 * (1.0 - 0.75 * along);
    if (along < 0 || along > 1 || std::fabs(side) > halfWidth)
        return std::nullopt;
    // The edge facing the light is bright, the other one dull, with a fuller down the middle.
    return side < 0 ? Mix(kWhite, kSteel, along * 0.5) : Mix(kSteel, kDusk, 0.3);
}

std::optional<Colour> CrossedBlades(double x, double y) {
    const Point p{x, y};
    if (auto blade = Sword(p, {3.5, 20.5}, {7.5, 16.5}, {20.5, 3.5}))
        return blade;
    return Sword({kSize - x, y}, {3.5, 20.5}, {7.5, 16.5}, {20.5, 3.5});
}

std::optional<Colour> BrokenTower(double x, double y) {
    const Point p{x, y};
    // Two merlons still standing on the left, the rest broken off in a jagged slope.
    const std::vector<Point> brokenEdge{{10.5, 3.5}, {11.5, 8}, {13, 6.5}, {14.5, 11}};
    std::vector<Point> tower{{3.5, 22}, {3.5, 3.5}, {6, 3.5}, {6, 6}, {8, 6}, {8, 3.5}};
    tower.insert(tower.end(), brokenEdge.begin(), brokenEdge.end());
    tower.push_back({14.5, 22});
    // A flame licking up out of the break.
    const double flameHalf = 2.0 * std::sin(std::clamp((y - 0.5) / 7.0, 0.0, 1.0) * kPi * 0.75);
    if (y > 0.5 && y < 7.5 && std::fabs(x - 12.5 - (7.5 - y) * 0.12) < flameHalf)
        return Mix(kWhite, kAmber, std::fabs(x - 12.5) / 2.0 + (7.5 - y) / 10.0);
    // Rubble fallen to the right.
    const Point stones[] = {{18.8, 20.2}, {21.6, 20.6}, {20.0, 17.0}};
    const double radii[] = {2.2, 1.5, 1.4};
    for (int i = 0; i < 3; ++i) {
        const double d = std::hypot(x - stones[i].x, y - stones[i].y);
        if (d < radii[i])
            return Mix(kStone, kDusk, 0.2 + 0.5 * (x - stones[i].x + radii[i]) / (2 * radii[i]));
    }
    if (!InsidePolygon(tower, p))
        return std::nullopt;
    if (x > 7.8 && x < 10.2 && y > 12.0 && y < 17.0)
        return kNight; // an arrow slit
    const int course = static_cast<int>(y / 3.5);
    const double joint = std::fmod(x + (course % 2) * 2.5, 5.0);
    const bool mortar = std::fmod(y, 3.5) < 0.8 || joint < 0.8;
    Colour c = Mix(kStone, kDusk, 0.1 + 0.5 * (x - 3.5) / 11.0);
    if (mortar)
        c = Mix(c, kNight, 0.3);
    // Embers glow along the broken edge.
    double toBreak = 1e9;
    for (size_t i = 1; i < brokenEdge.size(); ++i)
        toBreak = std::min(toBreak, SegmentDistance(p, brokenEdge[i - 1], brokenEdge[i]));
    return Mix(c, kAmber, 0.75 * std::max(0.0, 1.0 - toBreak / 2.2));
}

std::optional<Colour> Star(double x, double y) {
    constexpr double kOuter = 10.8, kInner = 4.4, kCentreX = 12.0, kCentreY = 12.8;
    std::vector<Point> corners;
    for (int i = 0; i < 10; ++i) {
        const double angle = -kPi / 2 + i * kPi / 5;
        const double r = i % 2 == 0 ? kOuter : kInner;
        corners.push_back({kCentreX + r * std::cos(angle), kCentreY + r * std::sin(angle)});
    }
    if (!InsidePolygon(corners, {x, y}))
        return std::nullopt;
    // Bevelled arms: each arm's two faces catch the light differently.
    const double angle = std::atan2(y - kCentreY, x - kCentreX) + kPi / 2;
    const double face = std::remainder(angle, 2 * kPi / 5);
    const double r = std::hypot(x - kCentreX, y - kCentreY) / kOuter;
    const Colour gold =
        face < 0 ? Mix(kWhite, kAmber, 0.35 + r) : Mix(kAmber, kDusk, 0.15 + r * 0.4);
    return gold;
}

struct AnimaShades {
    Colour deep, bright;
};

std::optional<Colour> Droplet(double x, double y, AnimaShades shades) {
    constexpr double kCentreX = 12.0, kBulbY = 14.8, kRadius = 6.8, kTipY = 2.0;
    double halfWidth;
    if (y >= kBulbY)
        halfWidth = std::sqrt(std::max(0.0, kRadius * kRadius - (y - kBulbY) * (y - kBulbY)));
    else if (y > kTipY)
        halfWidth = kRadius * std::pow(std::sin((y - kTipY) / (kBulbY - kTipY) * kPi / 2), 1.4);
    else
        return std::nullopt;
    const double dx = x - kCentreX;
    if (std::fabs(dx) > halfWidth)
        return std::nullopt;
    // Lit from the upper left, with a glint there and light caught in the lower right rim.
    const double light = std::hypot(x - 9.5, y - 12.5) / 10.0;
    Colour c = Mix(shades.bright, shades.deep, light);
    if (std::hypot((x - 9.4) / 1.3, (y - 12.0) / 2.0) < 1.0)
        c = kWhite;
    if (dx > 0 && y > kBulbY && halfWidth - std::fabs(dx) < 1.4)
        c = Mix(c, shades.bright, 0.6);
    return c;
}

} // namespace

Picture KillIcon() {
    return Icon(CrossedBlades);
}

Picture RazingIcon() {
    return Icon(BrokenTower);
}

Picture ScoreIcon() {
    return Icon(Star);
}

Picture AnimaIcon(int kind) {
    static const AnimaShades kShades[] = {
        {{10, 90, 40}, {130, 255, 160}},
        {{14, 40, 140}, {140, 205, 255}},
        {{120, 10, 24}, {255, 125, 115}},
    };
    const AnimaShades shades = kShades[std::clamp(kind, 0, 2)];
    return Icon([shades](double x, double y) { return Droplet(x, y, shades); });
}
