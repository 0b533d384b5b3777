// The textures of the explosions, sprays, sparks, blood, halos and shots, each as a Targa with
// an alpha channel and as a BMP colour-keyed on black. Animated ones are grids of frames read
// left to right, top to bottom: a ball or ring that grows, fades or turns from frame to frame.

#include "common/renderer/Bmp.h"
#include "tools/mkdemo/Generators.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

constexpr int kFrame = 32; // pixels a side of one frame
constexpr const char* kFolder = "bitmaps/SFX";
constexpr float kPi = 3.14159265f;

struct Rgba {
    float r, g, b, a; // 0..1
};

enum class Shape { Ball, Ring, Star, Splat, Smoke, Bolt };

struct Recipe {
    const char* name;
    int columns, rows;
    Shape shape;
    Rgba start, end;          // colour over the animation
    float sizeStart, sizeEnd; // radius as a share of the half frame
    bool tgaOnly;             // used as ".tga" in both texture forms
};

constexpr Rgba kWhite{1, 1, 1, 1}, kGold{1, 0.85f, 0.2f, 1}, kRed{1, 0.25f, 0.2f, 1},
    kGreen{0.3f, 1, 0.3f, 1}, kBlue{0.3f, 0.6f, 1, 1};

// An animation from one colour and size to another.
constexpr Recipe Anim(const char* name, int columns, int rows, Shape shape, Rgba start, Rgba end,
                      float sizeStart, float sizeEnd) {
    return {name, columns, rows, shape, start, end, sizeStart, sizeEnd, false};
}
// One still frame.
constexpr Recipe Still(const char* name, Shape shape, Rgba colour, float size,
                       bool tgaOnly = false) {
    return {name, 1, 1, shape, colour, colour, size, size, tgaOnly};
}
// A blast that flashes from a pale core to its colour and fades as it grows.
constexpr Recipe Blast(const char* name, Rgba core, Rgba fade) {
    return Anim(name, 3, 3, Shape::Ball, core, fade, 0.3f, 1.0f);
}
// A ring of the Zots sparks: turning through eight frames.
constexpr Recipe ZotsRing(const char* name, Rgba light, Rgba colour) {
    return Anim(name, 4, 2, Shape::Ring, light, colour, 0.7f, 0.7f);
}

// The armies: 1 gold, 2 red, 3 green, 4 blue.
const Recipe kRecipes[] = {
    Blast("explosion_anim", {1, 0.95f, 0.6f, 1}, {0.8f, 0.2f, 0.05f, 0.2f}),
    Blast("green_blast_anim", {0.8f, 1, 0.6f, 1}, {0.1f, 0.6f, 0.1f, 0.2f}),
    Blast("blue_blast_anim", {0.7f, 0.85f, 1, 1}, {0.1f, 0.2f, 0.8f, 0.2f}),
    Blast("red_blast_anim", {1, 0.7f, 0.6f, 1}, {0.7f, 0.05f, 0.05f, 0.2f}),
    Blast("yellow_blast_anim", {1, 1, 0.7f, 1}, {0.8f, 0.6f, 0.05f, 0.2f}),
    Anim("smoke_grey_anim", 3, 3, Shape::Smoke, {0.6f, 0.6f, 0.6f, 0.8f},
         {0.35f, 0.35f, 0.35f, 0.1f}, 0.4f, 1.0f),
    Anim("smoke_red_anim", 3, 3, Shape::Smoke, {1, 0.5f, 0.2f, 0.9f}, {0.4f, 0.2f, 0.2f, 0.1f},
         0.3f, 1.0f),
    Anim("acid_blob_anim", 3, 3, Shape::Splat, {0.7f, 1, 0.2f, 1}, {0.3f, 0.8f, 0.1f, 0.8f}, 0.6f,
         0.8f),
    Anim("ring_blast_anim", 3, 3, Shape::Ring, kWhite, {0.4f, 0.7f, 1, 0.2f}, 0.2f, 0.95f),
    Anim("blip_anim", 3, 3, Shape::Star, kWhite, {0.5f, 0.8f, 1, 0.3f}, 0.9f, 0.3f),
    Anim("light_ball_b", 3, 3, Shape::Ball, {0.9f, 0.95f, 1, 1}, {0.4f, 0.6f, 1, 0.8f}, 0.6f, 0.9f),
    Anim("energy_ball_anim", 3, 3, Shape::Ball, {1, 0.8f, 1, 1}, {0.5f, 0.2f, 1, 1}, 0.7f, 0.95f),
    Anim("lghtng_base_anim", 2, 2, Shape::Bolt, {0.8f, 0.9f, 1, 1}, {0.3f, 0.5f, 1, 0.8f}, 0.8f,
         1.0f),
    ZotsRing("green_ring_anim", {0.6f, 1, 0.5f, 1}, {0.1f, 0.8f, 0.2f, 1}),
    ZotsRing("blue_ring_anim", {0.6f, 0.8f, 1, 1}, {0.1f, 0.3f, 1, 1}),
    ZotsRing("red_ring_anim", {1, 0.6f, 0.5f, 1}, {0.9f, 0.1f, 0.1f, 1}),
    Still("light_star", Shape::Star, {1, 1, 0.8f, 1}, 1.0f),
    Still("napalm_head", Shape::Ball, {1, 0.7f, 0.2f, 1}, 0.9f, true),
    Still("white_particles", Shape::Ball, kWhite, 0.9f, true),
    Still("green_particles", Shape::Ball, kGreen, 0.9f),
    Still("blue_particles", Shape::Ball, {0.3f, 0.5f, 1, 1}, 0.9f),
    Still("red_particles", Shape::Ball, {1, 0.2f, 0.15f, 1}, 0.9f),
    Still("suck_ring", Shape::Ring, {0.3f, 1, 0.6f, 1}, 0.75f),
    Still("army1_particle", Shape::Ball, kGold, 0.9f),
    Still("army2_particle", Shape::Ball, kRed, 0.9f),
    Still("army3_particle", Shape::Ball, kGreen, 0.9f),
    Still("army4_particle", Shape::Ball, kBlue, 0.9f),
    Still("army1ring", Shape::Ring, kGold, 0.8f),
    Still("army2ring", Shape::Ring, kRed, 0.8f),
    Still("army3ring", Shape::Ring, kGreen, 0.8f),
    Still("army4ring", Shape::Ring, kBlue, 0.8f),
    Still("green_blood", Shape::Splat, {0.2f, 0.6f, 0.1f, 0.9f}, 0.9f),
    Still("blue_blood", Shape::Splat, {0.1f, 0.2f, 0.7f, 0.9f}, 0.9f),
    Still("red_blood", Shape::Splat, {0.6f, 0.05f, 0.05f, 0.9f}, 0.9f),
    Still("scorch", Shape::Splat, {0.15f, 0.12f, 0.1f, 0.8f}, 0.9f),
};

float Mix(float a, float b, float t) {
    return a + (b - a) * t;
}

// A cheap smooth wobble of the angle, fixed per seed.
float Wobble(float angle, int seed) {
    return 0.15f * std::sin(3.0f * angle + float(seed)) +
           0.1f * std::sin(7.0f * angle + 2.0f * float(seed));
}

// Coverage 0..1 of a point (x, y in -1..1) of frame t (0..1).
float Coverage(Shape shape, float x, float y, float radius, float t, int frame) {
    const float d = std::sqrt(x * x + y * y);
    const float angle = std::atan2(y, x);
    switch (shape) {
    case Shape::Ball:
        return std::clamp(1.0f - d / std::max(radius, 0.05f), 0.0f, 1.0f);
    case Shape::Ring: {
        // Rings turn: a brighter arc runs round with the frames.
        const float band = std::clamp(1.0f - std::fabs(d - radius) / 0.18f, 0.0f, 1.0f);
        const float arc = 0.6f + 0.4f * std::cos(angle - 2.0f * kPi * t);
        return band * arc;
    }
    case Shape::Star: {
        const float rays = std::pow(std::fabs(std::cos(2.0f * angle)), 8.0f);
        const float core = std::clamp(1.0f - d / (0.35f * radius), 0.0f, 1.0f);
        return std::clamp(core + rays * std::clamp(1.0f - d / radius, 0.0f, 1.0f), 0.0f, 1.0f);
    }
    case Shape::Splat:
        return std::clamp((radius * (0.75f + Wobble(angle, frame)) - d) * 6.0f, 0.0f, 1.0f);
    case Shape::Smoke:
        return std::clamp(1.0f - d / (radius * (0.85f + Wobble(angle, frame))), 0.0f, 1.0f) * 0.9f;
    case Shape::Bolt: {
        // A forked flash round the centre.
        const float fork = std::pow(std::fabs(std::sin(3.0f * angle + float(frame))), 12.0f);
        const float core = std::clamp(1.0f - d / 0.3f, 0.0f, 1.0f);
        return std::clamp(core + fork * std::clamp(1.0f - d / radius, 0.0f, 1.0f), 0.0f, 1.0f);
    }
    }
    return 0.0f;
}

struct Image {
    int width, height;
    std::vector<Rgba> pixels; // top-down
};

Image Render(const Recipe& recipe) {
    const int frames = recipe.columns * recipe.rows;
    Image image{recipe.columns * kFrame, recipe.rows * kFrame, {}};
    image.pixels.assign(size_t(image.width) * image.height, Rgba{0, 0, 0, 0});
    for (int frame = 0; frame < frames; ++frame) {
        const float t = frames > 1 ? float(frame) / float(frames - 1) : 0.0f;
        const float radius = Mix(recipe.sizeStart, recipe.sizeEnd, t);
        const Rgba colour{
            Mix(recipe.start.r, recipe.end.r, t), Mix(recipe.start.g, recipe.end.g, t),
            Mix(recipe.start.b, recipe.end.b, t), Mix(recipe.start.a, recipe.end.a, t)};
        const int left = (frame % recipe.columns) * kFrame;
        const int top = (frame / recipe.columns) * kFrame;
        for (int y = 0; y < kFrame; ++y) {
            for (int x = 0; x < kFrame; ++x) {
                const float u = (x + 0.5f) / kFrame * 2.0f - 1.0f;
                const float v = (y + 0.5f) / kFrame * 2.0f - 1.0f;
                const float c = Coverage(recipe.shape, u, v, radius, t, frame);
                // The centre of a glow burns whiter.
                const float heat = recipe.shape == Shape::Ball ? c * c * 0.4f : 0.0f;
                image.pixels[size_t(top + y) * image.width + left + x] =
                    Rgba{std::min(1.0f, colour.r + heat), std::min(1.0f, colour.g + heat),
                         std::min(1.0f, colour.b + heat), colour.a * c};
            }
        }
    }
    return image;
}

uint8_t Byte(float value) {
    return uint8_t(std::clamp(value * 255.0f + 0.5f, 0.0f, 255.0f));
}

bool WriteTga(const std::string& path, const Image& image) {
    std::ofstream file(path, std::ios::binary);
    uint8_t header[18] = {};
    header[2] = 2; // true colour
    header[12] = uint8_t(image.width & 0xFF);
    header[13] = uint8_t(image.width >> 8);
    header[14] = uint8_t(image.height & 0xFF);
    header[15] = uint8_t(image.height >> 8);
    header[16] = 32;
    header[17] = 0x20 | 8; // top-down rows, 8 alpha bits
    file.write(reinterpret_cast<const char*>(header), sizeof header);
    for (const Rgba& p : image.pixels) {
        const uint8_t bgra[4] = {Byte(p.b), Byte(p.g), Byte(p.r), Byte(p.a)};
        file.write(reinterpret_cast<const char*>(bgra), 4);
    }
    return file.good();
}

// Colour-keyed: transparent black where the alpha is low, the colour at full strength elsewhere
// (never black itself, which would punch a hole).
bool WriteBmp(const std::string& path, const Image& image) {
    std::vector<uint8_t> bgr(size_t(image.width) * image.height * 3);
    for (size_t i = 0; i < image.pixels.size(); ++i) {
        const Rgba& p = image.pixels[i];
        const bool shown = p.a >= 0.3f;
        const auto channel = [shown](float value) {
            return shown ? std::max<uint8_t>(Byte(value), 8) : uint8_t(0);
        };
        bgr[i * 3] = channel(p.b);
        bgr[i * 3 + 1] = channel(p.g);
        bgr[i * 3 + 2] = channel(p.r);
    }
    BMP bmp;
    bmp.SetImage24(image.width, image.height, bgr.data());
    std::ofstream file(path, std::ios::binary);
    return bmp.Write(file) == 0 && file.good();
}

bool GenerateEffectSprites() {
    std::error_code error;
    std::filesystem::create_directories(kFolder, error);
    if (error)
        return false;
    bool ok = true;
    for (const Recipe& recipe : kRecipes) {
        const Image image = Render(recipe);
        const std::string base = std::string(kFolder) + "/" + recipe.name;
        ok = WriteTga(base + ".tga", image) && ok;
        if (!recipe.tgaOnly)
            ok = WriteBmp(base + ".bmp", image) && ok;
    }
    return ok;
}

const bool kRegistered = mkdemo::RegisterGenerator("effect_sprites", GenerateEffectSprites);

} // namespace
