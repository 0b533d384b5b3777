#include "CreditsArt.h"

#include "ArtPalette.h"

#include <utility>

namespace {

constexpr double kWidth = 640.0, kHeight = 480.0;

// The hills and the spires of a far town against the glow.
double SkylineTop(double x) {
    double top = kHeight - 34.0 + 9.0 * std::sin(x / 61.0) + 5.0 * std::sin(x / 19.0 + 1.3);
    const double spires[] = {78.0, 131.0, 470.0, 502.0, 566.0};
    const double heights[] = {36.0, 24.0, 30.0, 44.0, 22.0};
    for (int i = 0; i < 5; ++i) {
        const double off = std::fabs(x - spires[i]);
        if (off < 5.0) // a tower with a pointed roof
            top = std::min(top, kHeight - 34.0 - heights[i] + std::max(0.0, off - 1.0) * 2.5);
    }
    return top;
}

// Lit crescent: inside one disc and outside another shifted towards the upper right.
double Crescent(double x, double y) {
    const double lit = std::hypot(x - 548.0, y - 62.0), shade = std::hypot(x - 556.0, y - 57.0);
    return lit < 17.0 && shade > 15.0 ? 1.0 : 0.0;
}

Colour NightSky(double x, double y) {
    const double depth = y / kHeight;
    Colour c = Mix(kNight, kIndigo, 0.7 * depth * depth);
    // The horizon glow stays low so the middle, where the lines scroll, stays dark.
    const double horizon = std::exp(-std::pow((kHeight - y) / 80.0, 2.0));
    c = Mix(c, Mix(kDusk, kAmber, 0.3), 0.75 * horizon);
    const double moonGlow = std::exp(-std::pow(std::hypot(x - 548.0, y - 62.0) / 40.0, 2.0));
    c = Mix(c, kDusk, 0.5 * moonGlow);
    c = Mix(c, Mix(kWhite, kViolet, 0.2), Crescent(x, y));
    // Stars fade towards the glow; the centre's few are the faintest.
    const double centre = std::exp(-std::pow((x - kWidth / 2) / 150.0, 2.0));
    const double fade = (1.0 - horizon) * (1.0 - 0.5 * centre);
    c = Mix(c, kWhite, 0.75 * fade * Scatter(x, y, 12.0, 0.22, 5));
    c = Mix(c, kViolet, 0.6 * fade * Scatter(x, y, 29.0, 0.3, 9));
    if (y > SkylineTop(x))
        c = Mix(kNight, c, 0.15);
    return c;
}

} // namespace

std::vector<MenuArt> MakeCreditsArt() {
    Picture sky(static_cast<int>(kWidth), static_cast<int>(kHeight));
    sky.Paint([](double x, double y, Colour) { return NightSky(x, y); });
    std::vector<MenuArt> art;
    art.push_back({"credits.bmp", std::move(sky), false});
    return art;
}
