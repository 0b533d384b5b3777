/*
 * Keeps a picture as one row-by-row array of colours and draws shapes into it by testing every
 * pixel of the canvas. A shape decides by the pixel's centre, at x + 0.5 and y + 0.5, and paints
 * through Set, which drops what lies outside. Drawing overwrites without blending, so the order of
 * calls decides what stays on top. Saving turns the array into blue, green, red bytes and hands
 * them to the BMP writer.
 */
#include "Canvas.h"

#include "common/renderer/Bmp.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>

Canvas::Canvas(int width, int height, Rgb fill)
    : mWidth(width), mHeight(height), mPixels(std::size_t(width) * std::size_t(height), fill) {}

// Outside the canvas the answer is black, which cannot be told from a black pixel.
Rgb Canvas::Get(int x, int y) const {
    if (x < 0 || y < 0 || x >= mWidth || y >= mHeight)
        return {};
    return mPixels[std::size_t(y) * std::size_t(mWidth) + std::size_t(x)];
}

void Canvas::Set(int x, int y, Rgb color) {
    if (x < 0 || y < 0 || x >= mWidth || y >= mHeight)
        return;
    mPixels[std::size_t(y) * std::size_t(mWidth) + std::size_t(x)] = color;
}

void Canvas::FillPolygon(const std::vector<std::pair<double, double>>& points, Rgb color) {
    for (int y = 0; y < mHeight; ++y) {
        const double py = y + 0.5;
        for (int x = 0; x < mWidth; ++x) {
            const double px = x + 0.5;
            bool inside = false;
            // Pairs each corner with the one before it, starting with the last, so the outline
            // closes by itself.
            for (std::size_t i = 0, j = points.size() - 1; i < points.size(); j = i++) {
                const auto [xi, yi] = points[i];
                const auto [xj, yj] = points[j];
                // Counts the edges that a line to the right of the pixel centre crosses, and an
                // odd count means inside. The first test also rules out level edges, where yj - yi
                // would be zero.
                if ((yi > py) != (yj > py) && px < (xj - xi) * (py - yi) / (yj - yi) + xi)
                    inside = !inside;
            }
            if (inside)
                Set(x, y, color);
        }
    }
}

void Canvas::FillRing(double cx, double cy, double inner, double outer, Rgb color) {
    for (int y = 0; y < mHeight; ++y)
        for (int x = 0; x < mWidth; ++x) {
            const double d = std::hypot(x + 0.5 - cx, y + 0.5 - cy);
            if (d >= inner && d <= outer)
                Set(x, y, color);
        }
}

void Canvas::DrawLine(double x0, double y0, double x1, double y1, double thickness, Rgb color) {
    const double dx = x1 - x0, dy = y1 - y0;
    const double lengthSquared = dx * dx + dy * dy;
    for (int y = 0; y < mHeight; ++y)
        for (int x = 0; x < mWidth; ++x) {
            const double px = x + 0.5 - x0, py = y + 0.5 - y0;
            // The nearest point of the line, as a share of its length. Clamping rounds the ends,
            // and a line of no length becomes a dot. From (0, 0) to (10, 0) with thickness 2,
            // pixel (10, 0) is 0.71 from the end and gets painted.
            const double t =
                lengthSquared > 0 ? std::clamp((px * dx + py * dy) / lengthSquared, 0.0, 1.0) : 0.0;
            if (std::hypot(px - t * dx, py - t * dy) <= thickness / 2)
                Set(x, y, color);
        }
}

void Canvas::Outline(Rgb background, Rgb outline) {
    std::vector<std::pair<int, int>> edge;
    for (int y = 0; y < mHeight; ++y)
        for (int x = 0; x < mWidth; ++x) {
            if (!(Get(x, y) == background))
                continue;
            bool touches = false;
            for (int oy = -1; oy <= 1 && !touches; ++oy)
                for (int ox = -1; ox <= 1; ++ox) {
                    const int nx = x + ox, ny = y + oy;
                    // The bounds are checked first because Get gives black outside, which could
                    // pass for a drawn pixel. Outline pixels do not count as drawn, so a second
                    // call adds no further ring.
                    if (nx >= 0 && ny >= 0 && nx < mWidth && ny < mHeight &&
                        !(Get(nx, ny) == background) && !(Get(nx, ny) == outline)) {
                        touches = true;
                        break;
                    }
                }
            if (touches)
                edge.emplace_back(x, y);
        }
    for (const auto& [x, y] : edge)
        Set(x, y, outline);
}

bool Canvas::SaveBmp(const std::string& path) const {
    std::vector<std::uint8_t> bgr;
    bgr.reserve(mPixels.size() * 3);
    for (const Rgb& p : mPixels)
        bgr.insert(bgr.end(), {p.b, p.g, p.r});
    BMP bmp;
    bmp.SetImage24(mWidth, mHeight, bgr.data());
    const std::filesystem::path file(path);
    // A bare file name has no parent, so there is no directory to make.
    if (file.has_parent_path())
        std::filesystem::create_directories(file.parent_path());
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    return out.is_open() && bmp.Write(out) == 0;
}
