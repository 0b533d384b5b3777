/*
 * Draws a logo frame by measuring, for each pixel, how far its centre lies from the letters'
 * strokes. RenderLogoFrame turns the index into a time, derives each letter's opacity and lift
 * from it, and has PlaceWord set the strokes in pixels. Distances then become ink and glow, which
 * are mixed over a gradient, faded and dithered by ToPixel. Nothing is kept between calls, so
 * frames can be drawn in any order.
 */
#include "LogoAnimation.h"

#include "LetterStrokes.h"

#include <algorithm>
#include <cmath>
#include <string_view>

namespace {

constexpr std::string_view kWord = "QUORVANE";
constexpr float kLetterWidth = 13, kLetterHeight = 22, kLetterGap = 4;
constexpr float kWordTop = 42;
constexpr float kUnderlineY = 73;
constexpr float kPenHalfWidth = 1.4f;
constexpr float kGlowReach = 4;

struct Color {
    float r = 0, g = 0, b = 0;
};
constexpr Color kBackgroundTop{6, 8, 20}, kBackgroundBottom{14, 26, 44};
constexpr Color kInk{165, 245, 225}, kGlow{30, 150, 165}, kGleam{255, 255, 240};

Color Mix(Color a, Color b, float t) {
    return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t};
}

// 0 before `start`, 1 after `start + length`, smooth in between.
float Ramp(float t, float start, float length) {
    const float x = std::clamp((t - start) / length, 0.0f, 1.0f);
    return x * x * (3 - 2 * x);
}

float DistanceToSegment(float px, float py, StrokePoint a, StrokePoint b) {
    const float dx = b.x - a.x, dy = b.y - a.y;
    const float lengthSquared = dx * dx + dy * dy;
    // A segment of zero length would divide by zero, so it is treated as the point a.
    float t = lengthSquared > 0 ? ((px - a.x) * dx + (py - a.y) * dy) / lengthSquared : 0;
    t = std::clamp(t, 0.0f, 1.0f);
    return std::hypot(px - (a.x + t * dx), py - (a.y + t * dy));
}

// The strokes of the word in pixels, letter by letter; `lift` raises a letter still fading in.
std::vector<std::vector<Stroke>> PlaceWord(const float* lift) {
    // Eight letters and seven gaps take 8 * 13 + 7 * 4 = 132 pixels, leaving a margin of 14 on
    // each side. The lift array needs one entry per letter.
    const float wordWidth = kWord.size() * kLetterWidth + (kWord.size() - 1) * kLetterGap;
    float left = (kLogoWidth - wordWidth) / 2;
    std::vector<std::vector<Stroke>> letters;
    for (std::size_t i = 0; i < kWord.size(); ++i, left += kLetterWidth + kLetterGap) {
        std::vector<Stroke> strokes = LetterStrokes(kWord[i]);
        for (Stroke& stroke : strokes)
            for (StrokePoint& p : stroke)
                p = {left + p.x * kLetterWidth, kWordTop - lift[i] + p.y * kLetterHeight};
        letters.push_back(std::move(strokes));
    }
    return letters;
}

float DistanceToStrokes(float x, float y, const std::vector<Stroke>& strokes) {
    // Stays this large when there are no strokes, which later gives neither ink nor glow.
    float nearest = 1e9f;
    for (const Stroke& stroke : strokes)
        for (std::size_t i = 1; i < stroke.size(); ++i)
            nearest = std::min(nearest, DistanceToSegment(x, y, stroke[i - 1], stroke[i]));
    return nearest;
}

// Ordered dithering over one step of the movie's 5-bit channels hides the gradient's bands.
platform::Rgba8 ToPixel(Color c, int x, int y) {
    static constexpr int kBayer[4][4] = {
        {0, 8, 2, 10}, {12, 4, 14, 6}, {3, 11, 1, 9}, {15, 7, 13, 5}};
    // Offsets run from -3.75 to 3.75, about one 5-bit step of 8 levels, and average zero. They
    // depend only on the pixel's place, so the pattern does not flicker between frames.
    const float offset = (kBayer[y & 3][x & 3] - 7.5f) / 2;
    auto channel = [offset](float v) {
        return std::uint8_t(std::clamp(std::lround(v + offset), 0L, 255L));
    };
    return {channel(c.r), channel(c.g), channel(c.b), 255};
}

} // namespace

std::vector<platform::Rgba8> RenderLogoFrame(int index) {
    const float t = float(index) / kLogoFramesPerSecond;
    // Rises over the first 0.4 seconds and falls from 2.5 to 2.95, so frame 0 is black and the
    // last one nearly so.
    const float fade = Ramp(t, 0, 0.4f) * (1 - Ramp(t, 2.5f, 0.45f));

    float letterAlpha[kWord.size()], lift[kWord.size()];
    for (std::size_t i = 0; i < kWord.size(); ++i) {
        // Letters start 0.12 seconds apart: the first at 0.3, the eighth at 1.14, complete at
        // 1.64.
        const float shown = Ramp(t, 0.3f + 0.12f * i, 0.5f);
        letterAlpha[i] = shown;
        lift[i] = std::round((1 - shown) * 6); // whole pixels, so that the hold is still
    }
    const auto letters = PlaceWord(lift);
    const float underline = Ramp(t, 1.3f, 0.6f);         // grows from the middle outwards
    // The band's position runs from -40 to 220 in 0.6 seconds, so it starts left of the word and
    // ends beyond it.
    const float gleamAt = -40 + (t - 1.6f) / 0.6f * 260; // a diagonal band crossing the word
    const bool gleaming = t >= 1.6f && t <= 2.2f;

    std::vector<platform::Rgba8> pixels(kLogoWidth * kLogoHeight);
    for (int y = 0; y < kLogoHeight; ++y) {
        for (int x = 0; x < kLogoWidth; ++x) {
            const float px = x + 0.5f, py = y + 0.5f;
            Color c = Mix(kBackgroundTop, kBackgroundBottom, py / kLogoHeight);
            float ink = 0, glow = 0;
            for (std::size_t i = 0; i < letters.size(); ++i) {
                const float d = DistanceToStrokes(px, py, letters[i]);
                // Ink is full up to 0.9 pixels from the stroke and gone at 1.9, a soft edge one
                // pixel wide. Taking the maximum keeps neighbouring letters from adding up.
                ink =
                    std::max(ink, letterAlpha[i] * std::clamp(kPenHalfWidth + 0.5f - d, 0.f, 1.f));
                // Reaches zero 5.4 pixels out; squaring makes it drop quickly near the stroke.
                const float halo = std::clamp(1 - (d - kPenHalfWidth) / kGlowReach, 0.f, 1.f);
                glow = std::max(glow, letterAlpha[i] * halo * halo * 0.45f);
            }
            const float halfLine = underline * kLogoWidth * 0.42f;
            // Negative inside the line's span, so there only the vertical distance counts.
            // Multiplying by underline below keeps a dot from showing in the middle before the
            // line starts to grow.
            const float lineDistance =
                std::max(std::abs(py - kUnderlineY), std::abs(px - kLogoWidth / 2.f) - halfLine);
            ink = std::max(ink, underline * std::clamp(0.8f - lineDistance, 0.f, 1.f) * 0.8f);
            c = Mix(c, kGlow, glow);
            Color inkColor = kInk;
            if (gleaming) {
                const float band = std::abs(px + 0.5f * py - gleamAt);
                inkColor = Mix(kInk, kGleam, std::clamp(1 - band / 10, 0.f, 1.f));
            }
            // Ink goes over the glow, so full ink hides it.
            c = Mix(c, inkColor, ink);
            // The fade scales the finished colour, background included, and comes before dithering
            // so that the offsets keep their full size.
            pixels[y * kLogoWidth + x] = ToPixel({c.r * fade, c.g * fade, c.b * fade}, x, y);
        }
    }
    return pixels;
}
