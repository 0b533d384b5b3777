/*
 * Paints the three statistics backgrounds and collects them with the tab markers and icons into
 * one list. A ground function works out the colour at a point from its coordinates, and
 * StatisticsBackground passes that colour to the panels, which give the final one. Within a ground
 * the order of the Mix calls matters, because each layer tints what the earlier ones left.
 */
#include "EndGameArt.h"

#include "ArtPalette.h"
#include "StatisticsIcons.h"
#include "StatisticsLayout.h"
#include "StatisticsPanels.h"
#include "StatisticsTabs.h"

#include <cstdio>

namespace {

constexpr Colour kCold{26, 30, 50};
constexpr Colour kBlood{120, 12, 26};

// Dawn after a victory: amber light rising behind the top middle, violet further out, rays
// and a scatter of sparks.
Colour VictoryGround(double x, double y) {
    // Different divisors for x and y make the light an ellipse around (320, 150).
    const double dx = (x - 320.0) / 360.0, dy = (y - 150.0) / 330.0;
    const double r2 = dx * dx + dy * dy;
    Colour c = Mix(kIndigo, kNight, y / 480.0 * 0.7);
    c = Mix(c, kViolet, 0.45 * std::exp(-r2 * 1.6));
    c = Mix(c, kAmber, 0.7 * std::exp(-r2 * 5.0));
    // The rays fan out from (320, -80), above the picture. The cosine's absolute value peaks every
    // pi / 15, so they stand 12 degrees apart, and the tenth power makes them thin.
    const double ray = std::pow(std::fabs(std::cos(std::atan2(y + 80.0, x - 320.0) * 15.0)), 10.0);
    c = Mix(c, kAmber, 0.22 * ray * std::exp(-r2 * 1.2));
    c = Mix(c, kDusk, 0.25 * Lattice(x, y, 48.0));
    return Mix(c, Mix(kAmber, kWhite, 0.5), Scatter(x, y, 22.0, 0.3, 11));
}

// How near a point lies to a crack between the shards of a broken pane, 1 on the crack.
double Crack(double x, double y, double cell) {
    const int cellX = static_cast<int>(std::floor(x / cell));
    const int cellY = static_cast<int>(std::floor(y / cell));
    // Each cell holds one seed at a noisy place, and the shards are the areas nearest to each
    // seed. The search covers the point's own cell and its eight neighbours, as the nearest seed
    // may lie across a border.
    Point nearest{}, second{};
    double nearestD = 1e9, secondD = 1e9;
    for (int j = cellY - 1; j <= cellY + 1; ++j)
        for (int i = cellX - 1; i <= cellX + 1; ++i) {
            const Point seed{(i + CellNoise(i, j, 41)) * cell, (j + CellNoise(i, j, 42)) * cell};
            const double d = std::hypot(x - seed.x, y - seed.y);
            if (d < nearestD) {
                // The old nearest seed moves down to second before it is overwritten.
                second = nearest, secondD = nearestD;
                nearest = seed, nearestD = d;
            } else if (d < secondD) {
                second = seed, secondD = d;
            }
        }
    const double apart = std::hypot(second.x - nearest.x, second.y - nearest.y);
    // The distance to the line halfway between the two seeds. With seeds 10 apart and the point
    // between them at 4 and 6, it is (36 - 16) / 20 = 1, and the result is 1 - 1 / 1.6 = 0.375.
    const double toEdge = (secondD * secondD - nearestD * nearestD) / (2.0 * apart);
    return std::max(0.0, 1.0 - toEdge / 1.6);
}

// Defeat: cold dark above, a blood-red glow rising from below through a shattered pane, ash
// drifting down.
Colour DefeatGround(double x, double y) {
    const double dx = (x - 320.0) / 320.0, dy = (y - 480.0) / 420.0;
    const double glow = std::exp(-(dx * dx + dy * dy) * 1.8);
    Colour c = Mix(kNight, kCold, 0.8 * (1.0 - y / 480.0));
    c = Mix(c, kBlood, 0.75 * glow);
    // Cracks shine more strongly near the glow but keep a share of 0.35 away from it.
    c = Mix(c, Mix(kBlood, kAmber, 0.25), 0.55 * Crack(x, y, 90.0) * (0.35 + glow));
    c = Mix(c, kNight, 0.8 * (std::hypot(dx, (y - 240.0) / 240.0) - 0.7)); // a vignette
    return Mix(c, Mix(kCold, kWhite, 0.45), 0.7 * Scatter(x, y, 18.0, 0.25, 23));
}

// Several armies: a cooler teal and violet ground, neither triumph nor loss.
Colour TallyGround(double x, double y) {
    const double dx = (x - 320.0) / 400.0, dy = (y - 60.0) / 420.0;
    const double r2 = dx * dx + dy * dy;
    // The cap matters in the lower corners, where r2 reaches 1.64.
    Colour c = Mix(kIndigo, kNight, std::min(1.0, r2 * 1.2));
    c = Mix(c, kTeal, 0.28 * std::exp(-r2 * 4.0));
    c = Mix(c, kViolet, 0.12 * std::exp(-((y - 480.0) / 120.0) * ((y - 480.0) / 120.0)));
    c = Mix(c, kDusk, 0.3 * Lattice(x, y, 40.0));
    return Mix(c, Mix(kTeal, kWhite, 0.5), 0.6 * Scatter(x, y, 26.0, 0.2, 37));
}

Picture StatisticsBackground(Colour (*ground)(double, double), Colour accent, bool severalArmies) {
    // Built once, then used for every point of the picture.
    const StatisticsPanels panels(accent, severalArmies);
    Picture picture(kStatisticsWidth, kStatisticsHeight);
    picture.Paint([&](double x, double y, Colour) { return panels.Over(x, y, ground(x, y)); });
    return picture;
}

} // namespace

std::vector<MenuArt> MakeEndGameArt() {
    std::vector<MenuArt> art;
    art.push_back({"vicdefsingle.bmp", StatisticsBackground(VictoryGround, kAmber, false), false});
    art.push_back({"vicdefsingledefeat.bmp",
                   StatisticsBackground(DefeatGround, {200, 60, 70}, false), false});
    art.push_back({"vicdefmulti.bmp", StatisticsBackground(TallyGround, kViolet, true), false});
    for (int tab = 0; tab < kStatisticsTabs; ++tab) {
        char name[24];
        // Tabs count from 0 but files from 1, so tab 0 becomes multidot1.bmp.
        std::snprintf(name, sizeof name, "multidot%d.bmp", tab + 1);
        art.push_back({name, LitTabMarker(tab), true});
    }
    art.push_back({"killicon.bmp", KillIcon(), true});
    art.push_back({"razingicon.bmp", RazingIcon(), true});
    art.push_back({"scoreicon.bmp", ScoreIcon(), true});
    // The position in this list is the kind handed to AnimaIcon, so the order ties each file to
    // its picture.
    const char* const anima[] = {"animag.bmp", "animab.bmp", "animar.bmp"};
    for (int kind = 0; kind < 3; ++kind)
        art.push_back({anima[kind], AnimaIcon(kind), true});
    return art;
}
