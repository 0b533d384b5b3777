#pragma once
// A 24-bit picture in memory with the few drawing operations the generated bitmaps need.

#include <cstdint>
#include <string>
#include <vector>

struct Rgb {
    std::uint8_t r = 0, g = 0, b = 0;
    friend bool operator==(const Rgb&, const Rgb&) = default;
};

class Canvas {
public:
    Canvas(int width, int height, Rgb fill = {});

    int Width() const { return mWidth; }
    int Height() const { return mHeight; }
    Rgb Get(int x, int y) const;
    void Set(int x, int y, Rgb color); // outside the canvas: ignored

    // Fills the polygon (even-odd rule, pixel centres) with the colour.
    void FillPolygon(const std::vector<std::pair<double, double>>& points, Rgb color);
    // Pixels whose centre lies between the two radii around (cx, cy).
    void FillRing(double cx, double cy, double inner, double outer, Rgb color);
    // A line of the given thickness between two points.
    void DrawLine(double x0, double y0, double x1, double y1, double thickness, Rgb color);
    // Every background pixel next to a non-background one becomes the outline colour.
    void Outline(Rgb background, Rgb outline);

    // Writes a 24-bit BMP, making the directory when needed; false on failure.
    bool SaveBmp(const std::string& path) const;

private:
    int mWidth, mHeight;
    std::vector<Rgb> mPixels;
};
