#pragma once
// Vertex processing: lit vertices go through world, view and projection, are clipped against
// the near and far planes and a guard band around the viewport, and are mapped to the screen;
// transformed vertices only get the guard-band clip. Primitives then go to the rasteriser.

#include "platform/graphics/D3DTypes.h"
#include "platform/graphics/RasterTypes.h"
#include "platform/graphics/Rasterizer.h"

#include <cstdint>
#include <vector>

namespace platform {

struct FogSetup {
    bool enabled = false;
    FogMode mode = D3DFOG_NONE;
    float start = 0, end = 1, density = 1;
};

Matrix4 Multiply(const Matrix4& a, const Matrix4& b);

class VertexPipeline {
public:
    void Setup(const Matrix4& world, const Matrix4& view, const Matrix4& projection,
               const ViewportDesc& viewport, const FogSetup& fog);
    void LoadLit(const LVertex* vertices, std::uint32_t count);
    void LoadTransformed(const TLVertex* vertices, std::uint32_t count);

    // flat: the vertex whose colours a flat-shaded triangle takes. Inline, so that a draw's
    // loop tests and culls each triangle without a call.
    void Triangle(raster::Rasterizer& r, std::uint32_t a, std::uint32_t b, std::uint32_t c,
                  std::uint32_t flat) {
        const std::uint32_t ca = clip_[a].outcode, cb = clip_[b].outcode, cc = clip_[c].outcode;
        if ((ca & cb & cc) || ((ca | cb | cc) & kNotANumber))
            return; // wholly outside one plane or one edge of the viewport, or not a number
        const std::uint32_t crossing = (ca | cb | cc) & kClipPlaneBits;
        if (!crossing && !r.ShadesFlat()) { // the common case: nothing to clip, no colours to carry
            const raster::ScreenVertex& first = Projected(a);
            r.Triangle(first, Projected(b), Projected(c), first);
            return;
        }
        ClippedOrFlatTriangle(r, a, b, c, flat, crossing);
    }
    void Line(raster::Rasterizer& r, std::uint32_t a, std::uint32_t b);
    void Point(raster::Rasterizer& r, std::uint32_t a);

    // A vertex in clip space: x, y, z, w then the attributes (u, v, colours, fog).
    static constexpr int kFloats = 14;
    struct ClipVertex {
        float f[kFloats];
        std::uint32_t outcode;
    };
    // An outcode's bits for the planes a triangle is clipped against, and for a vertex with a
    // coordinate that is not a finite number.
    static constexpr std::uint32_t kClipPlaneBits = (1u << 7) - 1;
    static constexpr std::uint32_t kNotANumber = 1u << 31;

private:
    // The rest of Triangle: flat colours to carry, or planes to clip against.
    void ClippedOrFlatTriangle(raster::Rasterizer& r, std::uint32_t a, std::uint32_t b,
                               std::uint32_t c, std::uint32_t flat, std::uint32_t crossing);
    // The floats a vertex is clipped from: clip space, or screen space for transformed vertices.
    const float* Source(std::uint32_t i) const {
        return transformed_ ? reinterpret_cast<const float*>(&screen_[i]) : clip_[i].f;
    }
    // Every vertex inside the clip planes is projected as it is loaded.
    const raster::ScreenVertex& Projected(std::uint32_t i) const { return screen_[i]; }
    raster::ScreenVertex Project(const float* f) const;
    std::uint32_t ScreenOutcode(const raster::ScreenVertex& v) const;
    int ClipPolygon(float (*poly)[kFloats], int count, std::uint32_t planes,
                    bool screenSpace) const;

    bool transformed_ = false;
    Matrix4 wvp_;
    float depthColumn_[4] = {0, 0, 1, 0};
    FogSetup fog_;
    float sxScale_ = 1, sxOffset_ = 0, syScale_ = 1, syOffset_ = 0, zScale_ = 1, zOffset_ = 0;
    float planes_[6][4] = {}; // guard band and near/far, homogeneous
    float reject_[4][4] = {}; // the viewport's own edges
    // The outcode's planes side by side, one lane each in the outcode's bit order, for testing
    // a vertex against four at a time: distance = x*X + y*Y + z*Z + w*W + C.
    struct OutcodeLanes {
        alignas(16) float x[12], y[12], z[12], w[12], c[12];
    } lanes_{};
    // The lanes are passed in so that a caller's loop can hold them in a local of its own: the
    // vertex stores it makes could otherwise alias the member.
    std::uint32_t ClipOutcode(const OutcodeLanes& lanes, const float* f) const;
    void LoadLitFour(const LVertex* vertices, std::uint32_t first);
    // What LoadLitFour reads of the set-up, each value repeated in four lanes.
    struct FourLanes {
        alignas(16) float matrix[4][4][4];
        float depthColumn[4][4];
        float fogEnd[4], fogRange[4];
        float planeW[10][4]; // w's factor in the outcode's planes 2-5 and 7-10
        float sxScale[4], sxOffset[4], syScale[4], syOffset[4], zScale[4], zOffset[4];
    } four_{};
    std::vector<ClipVertex> clip_;
    std::vector<raster::ScreenVertex> screen_;
};

} // namespace platform
