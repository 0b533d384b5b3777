/*
 * Computes the effect textures from formulas and writes each as a bitmap with a text list that
 * makes black transparent. WriteEffectTextures names the files, sizes and cell grids; WriteTexture
 * visits each pixel and asks a shader function for its colour. The shaders know only their cell
 * and the position u, v inside it, and return exact black where nothing should show.
 */
#include "EffectTextures.h"

#include "common/renderer/Bmp.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <vector>

namespace {

struct Rgb {
    float r, g, b;
};

// Black is keyed out, so drawn colours never quite reach it.
Rgb Visible(Rgb c) {
    // No shader here returns a negative channel, so a sum of 6 or more means some channel is at
    // least 2 and survives the cast to a byte. Without this, 0.5 in each channel would be cut to
    // black and vanish.
    return c.r + c.g + c.b < 6.0f ? Rgb{2.0f, 2.0f, 2.0f} : c;
}

// Fills a width x height image from a shader of (cell column, cell row, u, v in the cell).
bool WriteTexture(const std::string& folder, const char* base, int width, int height, int columns,
                  int rows, const std::function<Rgb(int, int, float, float)>& shade) {
    std::vector<std::uint8_t> pixels(static_cast<std::size_t>(width) * height * 3);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            // Sampling at pixel centres keeps the cell index in range and copes with cells that
            // are not whole pixels wide. With 128 pixels in 3 columns, x = 42 gives 0.996, still
            // column 0, and x = 43 gives 1.02, column 1.
            const float cx = (x + 0.5f) * columns / width;
            const float cy = (y + 0.5f) * rows / height;
            const int column = static_cast<int>(cx), row = static_cast<int>(cy);
            Rgb c = shade(column, row, cx - column, cy - row);
            // Exact black is the shader's request for transparency and must bypass Visible, which
            // would turn it grey.
            if (c.r + c.g + c.b > 0.0f)
                c = Visible(c);
            std::uint8_t* p = &pixels[(static_cast<std::size_t>(y) * width + x) * 3];
            // Bytes go blue, green, red, as 24-bit BMPs store them. The clamp must precede the
            // cast: the middle of a spark asks for a red of nearly 295.
            p[0] = static_cast<std::uint8_t>(std::clamp(c.b, 0.0f, 255.0f));
            p[1] = static_cast<std::uint8_t>(std::clamp(c.g, 0.0f, 255.0f));
            p[2] = static_cast<std::uint8_t>(std::clamp(c.r, 0.0f, 255.0f));
        }
    }
    BMP bmp;
    bmp.SetImage24(width, height, pixels.data());
    std::ofstream image(folder + "/" + base + ".bmp", std::ios::binary);
    std::ofstream list(folder + "/" + base + ".cxp");
    list << "// " << base << ": black is transparent\nmaterial " << base
         << ".bmp\n    colorkey 0 0 0\nend\n";
    return bmp.Write(image) == 0 && list.good();
}

float Radius(float u, float v) {
    return std::hypot(u - 0.5f, v - 0.5f) * 2.0f; // 0 at the centre, 1 at the cell's edge
}

// A spark that burns down through eight frames, white-yellow to deep red.
Rgb Spark(int column, int row, float u, float v) {
    // Runs from 0 in the first cell to 1 in the eighth, (1 * 4 + 3) / 7, so it holds only for a
    // grid of 4 columns and 2 rows.
    const float age = (row * 4 + column) / 7.0f;
    const float size = 0.95f - 0.6f * age;
    const float d = Radius(u, v) / size;
    if (d >= 1.0f)
        return {0, 0, 0};
    // Falls from 1 at the centre to 0 at the rim, where the added 40 of red keeps a dark edge
    // visible.
    const float glow = 1.0f - d * d;
    return {255.0f * glow + 40.0f, (230.0f - 190.0f * age) * glow, (160.0f - 160.0f * age) * glow};
}

// A puff of smoke that grows and thins through nine frames.
Rgb Smoke(int column, int row, float u, float v) {
    const float age = (row * 3 + column) / 8.0f;
    const float angle = std::atan2(v - 0.5f, u - 0.5f);
    // The sine gives the puff five lobes and turns them with age. The rim lies between 0.385 and
    // 0.55 in the first frame and reaches at most 0.95 in the last, so it stays inside the cell.
    const float edge = (0.55f + 0.4f * age) * (0.85f + 0.15f * std::sin(5.0f * angle + 3.0f * age));
    const float d = Radius(u, v) / edge;
    if (d >= 1.0f)
        return {0, 0, 0};
    const float grey = 150.0f - 60.0f * age + 60.0f * (1.0f - d);
    return {grey, grey, grey + 8.0f};
}

Rgb Ring(int, int, float u, float v) {
    // Distance from a circle of radius 0.75; the band covers radii 0.57 to 0.93.
    const float d = std::fabs(Radius(u, v) - 0.75f);
    if (d > 0.18f)
        return {0, 0, 0};
    const float t = 1.0f - d / 0.18f;
    return {80.0f * t, 160.0f + 90.0f * t, 255.0f};
}

Rgb Scorch(int, int, float u, float v) {
    const float angle = std::atan2(v - 0.5f, u - 0.5f);
    // Seven lobes, with the rim swinging between 0.6 and 1.0.
    const float edge = 0.8f + 0.2f * std::sin(7.0f * angle);
    const float d = Radius(u, v) / edge;
    if (d >= 1.0f)
        return {0, 0, 0};
    const float heat = d < 0.3f ? (0.3f - d) / 0.3f : 0.0f;
    return {20.0f + 40.0f * d + 200.0f * heat, 14.0f + 30.0f * d + 80.0f * heat, 10.0f + 20.0f * d};
}

// A target painted on the ground: rings and a cross.
Rgb Target(int, int, float u, float v) {
    const float d = Radius(u, v);
    const bool ring = std::fabs(d - 0.9f) < 0.06f || std::fabs(d - 0.55f) < 0.05f;
    const bool cross = (std::fabs(u - 0.5f) < 0.025f || std::fabs(v - 0.5f) < 0.025f) && d < 0.95f;
    if (ring || cross)
        return {250.0f, 220.0f, 40.0f};
    return d < 0.95f ? Rgb{60.0f, 40.0f, 90.0f} : Rgb{0, 0, 0};
}

// A banner on a pole, standing on its base.
Rgb Banner(int, int, float u, float v) {
    if (std::fabs(u - 0.2f) < 0.05f)
        return {120.0f, 90.0f, 60.0f};
    if (u > 0.25f && u < 0.95f && v > 0.05f && v < 0.45f) {
        // Diagonal stripes, each an eighth wide in u + v: 0.3 gives 2 and is red, 0.4 gives 3 and
        // is pale.
        const bool stripe = static_cast<int>((u + v) * 8.0f) % 2 == 0;
        return stripe ? Rgb{220.0f, 40.0f, 40.0f} : Rgb{250.0f, 240.0f, 230.0f};
    }
    return {0, 0, 0};
}

} // namespace

bool WriteEffectTextures(const std::string& folder) {
    std::error_code error;
    // The error code overload reports failure without throwing. If the folder cannot be used,
    // opening the files fails and the first WriteTexture returns false, which ends the chain
    // below.
    std::filesystem::create_directories(folder, error);
    return WriteTexture(folder, "spark_anim", 128, 64, 4, 2, Spark) &&
           WriteTexture(folder, "smoke_anim", 128, 128, 3, 3, Smoke) &&
           WriteTexture(folder, "ring", 64, 64, 1, 1, Ring) &&
           WriteTexture(folder, "scorch", 64, 64, 1, 1, Scorch) &&
           WriteTexture(folder, "target", 64, 64, 1, 1, Target) &&
           WriteTexture(folder, "banner", 32, 64, 1, 1, Banner);
}
