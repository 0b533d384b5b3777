// The four edges of the information window for both screen sizes: a dark bronze frame with a
// lighter inner rim and a faint bevel, laid out as the window blits them (top and bottom span
// the whole window, left and right run between them).

#include "common/renderer/Bmp.h"
#include "tools/mkdemo/Generators.h"

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

struct Edge {
    const char* name;
    bool horizontal; // a strip across the window (top or bottom), else a side
    bool outerFirst; // the outer rim is at row or column 0
};

const Edge kEdges[] = {
    {"bigmapborder1.bmp", true, true},   // top
    {"bigmapborder2.bmp", true, false},  // bottom
    {"bigmapborder3.bmp", false, true},  // left
    {"bigmapborder4.bmp", false, false}, // right
};

// Blue, green, red of a pixel at depth d (0 outermost) of a frame `border` deep, along position
// p of its length.
void FramePixel(int depth, int border, int along, uint8_t* bgr) {
    const bool inner = depth == border - 1, outer = depth == 0;
    int r = 96, g = 58, b = 24; // bronze
    if (outer)
        r = 48, g = 28, b = 10;
    else if (inner)
        r = 210, g = 150, b = 60;
    const int shade = (along / 4) % 2 ? 6 : 0; // a faint grain along the edge
    bgr[0] = uint8_t(std::clamp(b + shade, 0, 255));
    bgr[1] = uint8_t(std::clamp(g + shade, 0, 255));
    bgr[2] = uint8_t(std::clamp(r + shade, 0, 255));
}

bool WriteEdge(const std::string& folder, const Edge& edge, int border, int interior) {
    const int window = interior + 2 * border;
    const int width = edge.horizontal ? window : border;
    const int height = edge.horizontal ? border : interior;
    std::vector<uint8_t> bgr(size_t(width) * size_t(height) * 3);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            int depth = edge.horizontal ? y : x;
            if (!edge.outerFirst)
                depth = border - 1 - depth;
            // The top and bottom strips cover the corners: there the sides' depth counts too.
            if (edge.horizontal) {
                const int fromSide = std::min(x, window - 1 - x);
                depth = std::min(depth, fromSide);
            }
            FramePixel(std::min(depth, border - 1), border, edge.horizontal ? x : y,
                       &bgr[(size_t(y) * size_t(width) + size_t(x)) * 3]);
        }
    BMP bmp;
    bmp.SetImage24(width, height, bgr.data());
    std::filesystem::create_directories(folder);
    std::ofstream file(folder + "/" + edge.name, std::ios::binary);
    return file && bmp.Write(file) == 0;
}

bool GenerateInfoWindowBorders() {
    struct Size {
        const char* folder;
        int border, interior;
    };
    const Size sizes[] = {{"bitmaps/640x480", 6, 320}, {"bitmaps/320x240", 3, 160}};
    bool ok = true;
    for (const Size& size : sizes)
        for (const Edge& edge : kEdges)
            ok = WriteEdge(size.folder, edge, size.border, size.interior) && ok;
    return ok;
}

const bool kRegistered =
    mkdemo::RegisterGenerator("info_window_borders", GenerateInfoWindowBorders);

} // namespace
