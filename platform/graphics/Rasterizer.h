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
    // Here, so that the commonest triangle (solid, not flat) goes from the caller straight to Fill.
    void Triangle(const ScreenVertex& a, const ScreenVertex& b, const ScreenVertex& c,
                  const ScreenVertex& flat) {
        // Winding on screen (y down): positive area is clockwise.
        const float area = (b.x - a.x) * (c.y - a.y) - (c.x - a.x) * (b.y - a.y);
        if ((state_.cull == D3DCULL_CCW && area < 0) || (state_.cull == D3DCULL_CW && area > 0))
            return;
        if (state_.fill == D3DFILL_POINT || state_.fill == D3DFILL_WIREFRAME ||
            state_.shade == D3DSHADE_FLAT)
            Outline(a, b, c, flat);
        else
            Fill(a, b, c);
    }
    void Line(const ScreenVertex& a, const ScreenVertex& b);
    void Point(const ScreenVertex& v);

    RasterStats& Stats() { return stats_; }
    // Whether Triangle reads the colours of `flat`.
    bool ShadesFlat() const { return state_.shade == D3DSHADE_FLAT; }

private:
    void Fill(const ScreenVertex& a, const ScreenVertex& b, const ScreenVertex& c);
    // A triangle drawn as points or lines, or filled with flat shading.
    void Outline(const ScreenVertex& a, const ScreenVertex& b, const ScreenVertex& c,
                 const ScreenVertex& flat);
    void ShadePixel(const ScreenVertex& v, int x, int y);

    SpanShader shader_;
    RenderTarget target_;
    RasterState state_;
    RasterStats stats_;
};

} // namespace platform::raster
