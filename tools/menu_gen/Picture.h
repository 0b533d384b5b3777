#pragma once
// A 24-bit picture in memory, painted pixel by pixel by the designs, halved for the small
// screen and written as a BMP.

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

struct Colour {
    std::uint8_t r = 0, g = 0, b = 0;
};

// The colour the keyed front-end pictures leave transparent.
constexpr Colour kKeyColour{255, 0, 255};

Colour Mix(Colour a, Colour b, double t); // t 0 gives a, 1 gives b

class Picture {
public:
    Picture(int width, int height, Colour fill = {});

    int Width() const { return mWidth; }
    int Height() const { return mHeight; }
    Colour Get(int x, int y) const;
    void Set(int x, int y, Colour colour); // outside: ignored

    // Calls the painter for every pixel with its centre and current colour.
    void Paint(const std::function<Colour(double x, double y, Colour old)>& painter);

    // Half the size: keyed pictures take every other pixel so that no edge blends with the
    // key colour; others average each 2 x 2 block.
    Picture Halved(bool keyed) const;

    // Writes a 24-bit BMP, making the directory when needed; false on failure.
    bool Save(const std::string& path) const;

private:
    int mWidth, mHeight;
    std::vector<Colour> mPixels;
};
