/*
 * Keeps a grid of colours row after row in one vector, lets painters fill it, shrinks it and
 * writes it out as a BMP. Paint and Halved reach the pixels through Get and Set; Set drops points
 * outside the picture, while Get leaves the range to its caller.
 */
#include "Picture.h"

#include "common/renderer/Bmp.h"

#include <algorithm>
#include <filesystem>
#include <fstream>

Colour Mix(Colour a, Colour b, double t) {
    t = std::clamp(t, 0.0, 1.0);
    auto channel = [t](std::uint8_t from, std::uint8_t to) {
        // Adding 0.5 before the cut rounds to nearest: halfway from 0 to 255 gives 128. The
        // difference is an int, so a falling channel works too.
        return static_cast<std::uint8_t>(from + (to - from) * t + 0.5);
    };
    return {channel(a.r, b.r), channel(a.g, b.g), channel(a.b, b.b)};
}

Picture::Picture(int width, int height, Colour fill)
    : mWidth(width), mHeight(height), mPixels(static_cast<size_t>(width) * height, fill) {}

Colour Picture::Get(int x, int y) const {
    return mPixels[static_cast<size_t>(y) * mWidth + x];
}

void Picture::Set(int x, int y, Colour colour) {
    if (x >= 0 && y >= 0 && x < mWidth && y < mHeight)
        mPixels[static_cast<size_t>(y) * mWidth + x] = colour;
}

// Each result is stored before the next call, so a painter that reads this same picture elsewhere
// would meet pixels already repainted.
void Picture::Paint(const std::function<Colour(double x, double y, Colour old)>& painter) {
    for (int y = 0; y < mHeight; ++y)
        for (int x = 0; x < mWidth; ++x)
            Set(x, y, painter(x + 0.5, y + 0.5, Get(x, y)));
}

Picture Picture::Halved(bool keyed) const {
    // An odd size loses its last column or row, 5 becoming 2, but a size of 1 stays 1.
    Picture half(std::max(1, mWidth / 2), std::max(1, mHeight / 2));
    for (int y = 0; y < half.mHeight; ++y) {
        for (int x = 0; x < half.mWidth; ++x) {
            if (keyed) {
                half.Set(x, y, Get(2 * x, 2 * y));
                continue;
            }
            int r = 0, g = 0, b = 0;
            for (int dy = 0; dy < 2; ++dy)
                for (int dx = 0; dx < 2; ++dx) {
                    // The limits matter for a picture one pixel wide or high, where the second
                    // sample would lie outside; the single pixel is then counted twice.
                    const Colour c =
                        Get(std::min(2 * x + dx, mWidth - 1), std::min(2 * y + dy, mHeight - 1));
                    r += c.r, g += c.g, b += c.b;
                }
            half.Set(
                x, y,
                {std::uint8_t((r + 2) / 4), std::uint8_t((g + 2) / 4), std::uint8_t((b + 2) / 4)});
        }
    }
    return half;
}

bool Picture::Save(const std::string& path) const {
    std::vector<std::uint8_t> bgr;
    bgr.reserve(mPixels.size() * 3);
    for (const Colour& c : mPixels) {
        bgr.push_back(c.b);
        bgr.push_back(c.g);
        bgr.push_back(c.r);
    }
    BMP bmp;
    bmp.SetImage24(mWidth, mHeight, bgr.data());
    // A directory that can't be made needs no check here, because the stream then fails to open
    // and Save returns false.
    std::error_code ignored;
    const std::filesystem::path file(path);
    if (file.has_parent_path())
        std::filesystem::create_directories(file.parent_path(), ignored);
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    return bmp.Write(out) == 0 && out.good();
}
