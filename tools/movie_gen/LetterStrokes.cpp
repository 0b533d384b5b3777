/*
 * Describes letters as polylines, mixing straight runs with arcs sampled by Arc. Each call builds
 * its strokes afresh; points within a stroke are joined in order, and separate strokes are not
 * joined.
 */
#include "LetterStrokes.h"

#include <cmath>
#include <numbers>

namespace {

// An elliptic arc from angle `from` to `to` (radians, y pointing down), as a polyline.
Stroke Arc(float cx, float cy, float rx, float ry, float from, float to, int segments = 16) {
    Stroke arc;
    for (int i = 0; i <= segments; ++i) {
        const float a = from + (to - from) * float(i) / float(segments);
        arc.push_back({cx + rx * std::cos(a), cy + ry * std::sin(a)});
    }
    return arc;
}

constexpr float kPi = std::numbers::pi_v<float>;

} // namespace

std::vector<Stroke> LetterStrokes(char letter) {
    switch (letter) {
    case 'Q':
        return {Arc(0.5f, 0.5f, 0.5f, 0.5f, 0, 2 * kPi, 28), {{0.6f, 0.7f}, {1.0f, 1.05f}}};
    case 'U': {
        Stroke u{{0, 0}};
        // With y down, going from pi to 0 passes through the bottom: (0, 0.6), (0.5, 1), (1, 0.6).
        const Stroke bowl = Arc(0.5f, 0.6f, 0.5f, 0.4f, kPi, 0);
        u.insert(u.end(), bowl.begin(), bowl.end());
        u.push_back({1, 0});
        return {u};
    }
    case 'O':
        return {Arc(0.5f, 0.5f, 0.5f, 0.5f, 0, 2 * kPi, 28)};
    case 'R': {
        Stroke r{{0, 1}, {0, 0}, {0.62f, 0}};
        // Runs from (0.62, 0) out to x = 1 and back to (0.62, 0.52), so both ends meet the
        // straight parts of the stroke.
        const Stroke bowl = Arc(0.62f, 0.26f, 0.38f, 0.26f, -kPi / 2, kPi / 2);
        r.insert(r.end(), bowl.begin(), bowl.end());
        r.push_back({0, 0.52f});
        return {r, {{0.45f, 0.52f}, {1, 1}}};
    }
    case 'V':
        return {{{0, 0}, {0.5f, 1}, {1, 0}}};
    case 'A':
        return {{{0, 1}, {0.5f, 0}, {1, 1}}, {{0.22f, 0.64f}, {0.78f, 0.64f}}};
    case 'N':
        return {{{0, 1}, {0, 0}, {1, 1}, {1, 0}}};
    case 'E':
        return {{{1, 0}, {0, 0}, {0, 1}, {1, 1}}, {{0, 0.5f}, {0.75f, 0.5f}}};
    default:
        return {};
    }
}
