#pragma once
// Scan conversion of screen-space triangles, lines and points.
//
// Pixel centres are at (x + 0.5, y + 0.5). Vertices are snapped to 1/16 pixel and edges are
// walked with exact integer arithmetic, so the fill rule holds exactly: a pixel is drawn when its
// centre lies inside the triangle, or on a left edge or a top edge (top-left rule). Two triangles
// sharing an edge therefore never both draw a pixel of it and never leave a gap.

#include "platform/graphics/RasterTypes.h"
#include "platform/graphics/SpanShader.h"

namespace platform::raster {

// Vertices further out than this are clipped away before rasterising (guard band).
constexpr float kGuardBand = 8192.0f;

class Rasterizer {
public:
    void Begin(const RenderTarget& target, const RasterState& state);

    // Culls by winding, then draws solid, wireframe or points as the fill mode says. With flat
    // shading the colours of `flat` are used for the whole triangle.
    void Triangle(const ScreenVertex& a, const ScreenVertex& b, const ScreenVertex& c,
                  const ScreenVertex& flat);
    void Line(const ScreenVertex& a, const ScreenVertex& b);
    void Point(const ScreenVertex& v);

    RasterStats& Stats() { return stats_; }
    // Whether Triangle reads the colours of `flat`.
    bool ShadesFlat() const { return state_.shade == D3DSHADE_FLAT; }

private:
    void Fill(const ScreenVertex& a, const ScreenVertex& b, const ScreenVertex& c);
    void ShadePixel(const ScreenVertex& v, int x, int y);

    SpanShader shader_;
    RenderTarget target_;
    RasterState state_;
    RasterStats stats_;
};

} // namespace platform::raster
