#include "platform/graphics/Rasterizer.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstddef>
#include <type_traits>
#include <utility>

#if defined(__SSE2__)
#include <emmintrin.h>
#include <xmmintrin.h>
#endif

namespace platform::raster {

namespace {

constexpr std::int64_t kSub = 16; // sub-pixel steps per pixel
constexpr std::int64_t kHalf = kSub / 2;

// Exact for |n|, d below 2^50: the double quotient is off by at most one from the true one,
// and the integer check corrects it; cheaper than an integer division or a library floor.
inline std::int64_t FloorDiv(std::int64_t n, std::int64_t d) { // d > 0
    std::int64_t q = static_cast<std::int64_t>(static_cast<double>(n) / static_cast<double>(d));
    if (q * d > n)
        --q;
    else if (q * d + d <= n)
        ++q;
    return q;
}
inline std::int64_t CeilDiv(std::int64_t n, std::int64_t d) { // d > 0
    return -FloorDiv(-n, d);
}

// The first row whose pixel centre is at or below a sub-pixel y (or column, right of an x).
inline std::int64_t RowAtOrBelow(std::int64_t y) {
    return (y - kHalf + kSub - 1) >> 4;
}
static_assert(kSub == 16);

// To the nearest 1/16 pixel, ties to even (as lrint in the default rounding mode).
inline std::int32_t Snap(float v) {
#if defined(__SSE2__)
    return _mm_cvtss_si32(_mm_set_ss(v * kSub));
#else
    return static_cast<std::int32_t>(std::lrint(v * kSub));
#endif
}

// Walks one edge, top to bottom, giving for each row the first pixel whose centre is at or
// right of the edge. Exact: the result depends only on the edge's end points and the row.
class EdgeWalker {
public:
    void Start(std::int64_t xa, std::int64_t ya, std::int64_t xb, std::int64_t yb,
               std::int64_t row) {
        const std::int64_t dy = yb - ya, dx = xb - xa;
        denominator_ = kSub * dy;
        const std::int64_t numerator = xa * dy + (kSub * row + kHalf - ya) * dx - kHalf * dy;
        x_ = CeilDiv(numerator, denominator_);
        error_ = x_ * denominator_ - numerator;
        const std::int64_t rowStep = kSub * dx;
        stepX_ = FloorDiv(rowStep, denominator_);
        stepError_ = rowStep - stepX_ * denominator_;
    }
    std::int64_t X() const { return x_; }
    // Branch-free: whether the error wraps is as good as random from row to row.
    void Step() {
        error_ -= stepError_;
        const std::int64_t wrapped = error_ >> 63; // all ones when negative
        x_ += stepX_ - wrapped;
        error_ += wrapped & denominator_;
    }

private:
    std::int64_t x_ = 0, error_ = 0, denominator_ = 1, stepX_ = 0, stepError_ = 0;
};

void Attributes(const ScreenVertex& v, float out[Gradients::Count]) {
    out[Gradients::Z] = v.z;
    out[Gradients::Rhw] = v.rhw;
    out[Gradients::Uw] = v.uw;
    out[Gradients::Vw] = v.vw;
    out[Gradients::R] = v.r;
    out[Gradients::G] = v.g;
    out[Gradients::B] = v.b;
    out[Gradients::A] = v.a;
    out[Gradients::Sr] = v.sr;
    out[Gradients::Sg] = v.sg;
    out[Gradients::Sb] = v.sb;
    out[Gradients::Fog] = v.fog;
}

// The attributes lie in the vertex in Gradients' order from z on.
static_assert(std::is_standard_layout_v<ScreenVertex> && offsetof(ScreenVertex, z) == 8 &&
              offsetof(ScreenVertex, fog) == 8 + sizeof(float) * (Gradients::Count - 1));
const float* AttributesOf(const ScreenVertex& v) {
    return reinterpret_cast<const float*>(&v) + 2;
}

// Triangles whose vertices lie within this many 1/16 pixels across and down are filled by
// testing the pixel centres of their bounding box against the three edges: no divisions and
// no sorting, which is most of the cost of a triangle of a few pixels. The box holds at most
// eight columns (two vectors of four) and as many rows as one batch of spans.
constexpr std::int64_t kSmallWidth = 8 * kSub;
constexpr std::int64_t kSmallHeight = 32 * kSub;

struct Box {
    std::int64_t minX, maxX, minY, maxY;
    bool Small() const { return maxX - minX < kSmallWidth && maxY - minY < kSmallHeight; }
};
Box BoxOf(const std::int64_t* X, const std::int64_t* Y) {
    return {std::min({X[0], X[1], X[2]}), std::max({X[0], X[1], X[2]}),
            std::min({Y[0], Y[1], Y[2]}), std::max({Y[0], Y[1], Y[2]})};
}

// The three edge functions of a small triangle at the first pixel centre of its box, each kept as
// e + bias, where bias is -1 on an edge that does not own its points (neither a left nor a top
// edge), so that a pixel is drawn when no edge value is negative; and their steps.
struct SmallEdges {
#if defined(__SSE2__)
    __m128i columns[3][2]; // edge i over the box's columns 0-3 and 4-7
    __m128i down[3];       // edge i's step to the next row, in every lane
#else
    std::int32_t start[3], stepX[3], stepY[3];
#endif
};

// Edge i runs from vertex i to the next, positive inside for either winding. Relative to the
// box, every factor fits in 16 bits (the box is at most 8 x 32 pixels) and every value far
// inside 32.
SmallEdges EdgesOf(const std::int64_t* X, const std::int64_t* Y, std::int64_t area2,
                   [[maybe_unused]] const Box& box, std::int64_t left, std::int64_t top) {
    SmallEdges e;
#if defined(__SSE2__)
    auto rel = [](std::int64_t v, std::int64_t origin) { return static_cast<int>(v - origin); };
    // Lane i: vertex i, then vertex i + 1.
    const __m128i xi =
        _mm_setr_epi32(rel(X[0], box.minX), rel(X[1], box.minX), rel(X[2], box.minX), 0);
    const __m128i yi =
        _mm_setr_epi32(rel(Y[0], box.minY), rel(Y[1], box.minY), rel(Y[2], box.minY), 0);
    const __m128i xj = _mm_shuffle_epi32(xi, _MM_SHUFFLE(3, 0, 2, 1));
    const __m128i yj = _mm_shuffle_epi32(yi, _MM_SHUFFLE(3, 0, 2, 1));
    const __m128i flip = _mm_set1_epi32(area2 < 0 ? -1 : 0), zero = _mm_setzero_si128();
    auto signed_ = [&](__m128i v) { return _mm_sub_epi32(_mm_xor_si128(v, flip), flip); };
    const __m128i a = signed_(_mm_sub_epi32(yi, yj)), b = signed_(_mm_sub_epi32(xj, xi));
    const __m128i owns =
        _mm_or_si128(_mm_cmpgt_epi32(a, zero),
                     _mm_and_si128(_mm_cmpeq_epi32(a, zero), _mm_cmpgt_epi32(b, zero)));
    // From each edge's first vertex to the box's first pixel centre.
    const __m128i dx = _mm_sub_epi32(_mm_set1_epi32(rel(kSub * left + kHalf, box.minX)), xi);
    const __m128i dy = _mm_sub_epi32(_mm_set1_epi32(rel(kSub * top + kHalf, box.minY)), yi);
    const __m128i low = _mm_set1_epi32(0xFFFF);
    auto pairs = [&](__m128i lo, __m128i hi) {
        return _mm_or_si128(_mm_and_si128(lo, low), _mm_slli_epi32(hi, 16));
    };
    const __m128i start = _mm_add_epi32(_mm_madd_epi16(pairs(a, b), pairs(dx, dy)),
                                        _mm_andnot_si128(owns, _mm_set1_epi32(-1)));
    const __m128i stepX = _mm_slli_epi32(a, 4), stepY = _mm_slli_epi32(b, 4);
    static_assert(kSub == 16);
    // The rows start + k * stepX, k = 0..3, turned into one vector per edge.
    const __m128i r1 = _mm_add_epi32(start, stepX), r2 = _mm_add_epi32(r1, stepX),
                  r3 = _mm_add_epi32(r2, stepX);
    const __m128i t0 = _mm_unpacklo_epi32(start, r1), t1 = _mm_unpacklo_epi32(r2, r3);
    const __m128i t2 = _mm_unpackhi_epi32(start, r1), t3 = _mm_unpackhi_epi32(r2, r3);
    e.columns[0][0] = _mm_unpacklo_epi64(t0, t1);
    e.columns[1][0] = _mm_unpackhi_epi64(t0, t1);
    e.columns[2][0] = _mm_unpacklo_epi64(t2, t3);
    const __m128i four = _mm_slli_epi32(stepX, 2);
    e.columns[0][1] = _mm_add_epi32(e.columns[0][0], _mm_shuffle_epi32(four, 0x00));
    e.columns[1][1] = _mm_add_epi32(e.columns[1][0], _mm_shuffle_epi32(four, 0x55));
    e.columns[2][1] = _mm_add_epi32(e.columns[2][0], _mm_shuffle_epi32(four, 0xAA));
    e.down[0] = _mm_shuffle_epi32(stepY, 0x00);
    e.down[1] = _mm_shuffle_epi32(stepY, 0x55);
    e.down[2] = _mm_shuffle_epi32(stepY, 0xAA);
#else
    const std::int32_t sign = area2 > 0 ? 1 : -1;
    for (int i = 0; i < 3; ++i) {
        const int j = i == 2 ? 0 : i + 1;
        const std::int32_t a = static_cast<std::int32_t>(Y[i] - Y[j]) * sign;
        const std::int32_t b = static_cast<std::int32_t>(X[j] - X[i]) * sign;
        const bool owns = a > 0 || (a == 0 && b > 0);
        e.start[i] = a * static_cast<std::int32_t>(kSub * left + kHalf - X[i]) +
                     b * static_cast<std::int32_t>(kSub * top + kHalf - Y[i]) - (owns ? 0 : 1);
        e.stepX[i] = a * static_cast<std::int32_t>(kSub);
        e.stepY[i] = b * static_cast<std::int32_t>(kSub);
    }
#endif
    return e;
}

// The rows of a small triangle as spans; `Vectors` groups of four columns. A row's pixels are one
// run, found from its first and last drawn column without a branch on whether there are any.
template <int Vectors>
int SmallTriangleRows(SmallEdges& e, std::uint32_t columns, std::int64_t left, std::int64_t top,
                      std::int64_t bottom, SpanShader::Span* spans, std::uint64_t& pixels) {
    const int x0 = static_cast<int>(left);
    int count = 0;
    std::uint64_t drawn = 0;
    for (std::int64_t row = top; row < bottom; ++row) {
        std::uint32_t outside = 0;
#if defined(__SSE2__)
        // A lane's sign bit is set when any edge puts its centre outside.
        for (int k = 0; k < Vectors; ++k) {
            const __m128i any =
                _mm_or_si128(_mm_or_si128(e.columns[0][k], e.columns[1][k]), e.columns[2][k]);
            outside |= static_cast<std::uint32_t>(_mm_movemask_ps(_mm_castsi128_ps(any)))
                       << (4 * k);
            for (int i = 0; i < 3; ++i)
                e.columns[i][k] = _mm_add_epi32(e.columns[i][k], e.down[i]);
        }
#else
        for (int k = 0; k < 4 * Vectors; ++k)
            for (int i = 0; i < 3; ++i)
                if (e.start[i] + k * e.stepX[i] < 0)
                    outside |= 1u << k;
        for (int i = 0; i < 3; ++i)
            e.start[i] += e.stepY[i];
#endif
        const std::uint32_t inside = ~outside & columns;
        const int first = std::countr_zero(inside), end = 32 - std::countl_zero(inside);
        // Written always, kept only when the row has pixels; a box has no more rows than spans.
        spans[count] = {static_cast<int>(row), x0 + first, x0 + end};
        count += inside != 0;
        drawn += inside != 0 ? static_cast<std::uint64_t>(end - first) : 0;
    }
    pixels += drawn;
    return count;
}

// The spans of a small triangle, top to bottom, inside the scissor; returns how many. A pixel is
// drawn when its centre is inside every edge or on an edge that is a left edge or a top edge,
// the same pixels as the edge walk gives.
int SmallTriangleSpans(const std::int64_t* X, const std::int64_t* Y, std::int64_t area2,
                       const Box& box, const Rect& sc, SpanShader::Span* spans,
                       std::uint64_t& pixels) {
    // Columns and rows whose centres lie in the box, cut to the scissor.
    const std::int64_t left = std::max<std::int64_t>(RowAtOrBelow(box.minX), sc.left);
    const std::int64_t right = std::min<std::int64_t>(((box.maxX - kHalf) >> 4) + 1, sc.right);
    const std::int64_t top = std::max<std::int64_t>(RowAtOrBelow(box.minY), sc.top);
    const std::int64_t bottom = std::min<std::int64_t>(((box.maxY - kHalf) >> 4) + 1, sc.bottom);
    if (left >= right || top >= bottom)
        return 0;
    SmallEdges edges = EdgesOf(X, Y, area2, box, left, top);
    const std::uint32_t columns = (1u << (right - left)) - 1;
    return right - left <= 4
               ? SmallTriangleRows<1>(edges, columns, left, top, bottom, spans, pixels)
               : SmallTriangleRows<2>(edges, columns, left, top, bottom, spans, pixels);
}

ScreenVertex WithColors(ScreenVertex v, const ScreenVertex& from) {
    v.r = from.r;
    v.g = from.g;
    v.b = from.b;
    v.a = from.a;
    v.sr = from.sr;
    v.sg = from.sg;
    v.sb = from.sb;
    return v;
}

} // namespace

void Rasterizer::Begin(const RenderTarget& target, const RasterState& state) {
    target_ = target;
    state_ = state;
    target_.scissor.left = std::max(target_.scissor.left, 0);
    target_.scissor.top = std::max(target_.scissor.top, 0);
    target_.scissor.right = std::min(target_.scissor.right, target_.width);
    target_.scissor.bottom = std::min(target_.scissor.bottom, target_.height);
    shader_.Configure(target_, state_);
}

void Rasterizer::Outline(const ScreenVertex& a, const ScreenVertex& b, const ScreenVertex& c,
                         const ScreenVertex& flat) {
    const bool flatShade = state_.shade == D3DSHADE_FLAT;
    switch (state_.fill) {
    case D3DFILL_POINT:
        Point(flatShade ? WithColors(a, flat) : a);
        Point(flatShade ? WithColors(b, flat) : b);
        Point(flatShade ? WithColors(c, flat) : c);
        return;
    case D3DFILL_WIREFRAME:
        if (flatShade) {
            const ScreenVertex fa = WithColors(a, flat), fb = WithColors(b, flat),
                               fc = WithColors(c, flat);
            Line(fa, fb);
            Line(fb, fc);
            Line(fc, fa);
        } else {
            Line(a, b);
            Line(b, c);
            Line(c, a);
        }
        return;
    default:
        Fill(WithColors(a, flat), WithColors(b, flat), WithColors(c, flat));
    }
}

namespace {

// Up to this many spans go to the shader at once, so that its set-up is paid once for most
// triangles.
constexpr int kBatch = 32;
static_assert(kSmallHeight <= kBatch * kSub);

// The spans of a triangle inside the scissor, top to bottom, handed to `shade` in batches; adds
// their pixels to `pixels`.
template <class ShadeFn>
void Cover(const std::int64_t* X, const std::int64_t* Y, std::int64_t area2, const Rect& sc,
           std::uint64_t& pixelCount, ShadeFn&& shade) {
    SpanShader::Span spans[kBatch];
    if (const Box box = BoxOf(X, Y); box.Small()) {
        if (const int count = SmallTriangleSpans(X, Y, area2, box, sc, spans, pixelCount))
            shade(spans, count);
        return;
    }

    // Order by y: top t, middle m, bottom b.
    int t = 0, m = 1, bo = 2;
    if (Y[t] > Y[m] || (Y[t] == Y[m] && X[t] > X[m]))
        std::swap(t, m);
    if (Y[m] > Y[bo] || (Y[m] == Y[bo] && X[m] > X[bo]))
        std::swap(m, bo);
    if (Y[t] > Y[m] || (Y[t] == Y[m] && X[t] > X[m]))
        std::swap(t, m);

    const std::int64_t rowTop = RowAtOrBelow(Y[t]);
    const std::int64_t rowMid = RowAtOrBelow(Y[m]);
    const std::int64_t rowBottom = RowAtOrBelow(Y[bo]);
    const std::int64_t first = std::max<std::int64_t>(rowTop, sc.top);
    const std::int64_t last = std::min<std::int64_t>(rowBottom, sc.bottom);
    if (first >= last)
        return;
    // Is the middle vertex left of the long edge?
    const bool middleLeft = (X[m] - X[t]) * (Y[bo] - Y[t]) < (Y[m] - Y[t]) * (X[bo] - X[t]);

    // The rows run in two stretches, above and below the middle vertex, and what every row reads
    // is held in locals.
    int batched = 0;
    const std::int64_t clipLeft = sc.left, clipRight = sc.right;
    std::uint64_t pixels = 0;
    EdgeWalker longEdge, shortEdge;
    auto rows = [&](std::int64_t from, std::int64_t to) {
        for (std::int64_t row = from; row < to; ++row) {
            const std::int64_t left =
                std::max<std::int64_t>(middleLeft ? shortEdge.X() : longEdge.X(), clipLeft);
            const std::int64_t right =
                std::min<std::int64_t>(middleLeft ? longEdge.X() : shortEdge.X(), clipRight);
            if (left < right) {
                pixels += static_cast<std::uint64_t>(right - left);
                spans[batched++] = {static_cast<int>(row), static_cast<int>(left),
                                    static_cast<int>(right)};
                if (batched == kBatch) {
                    shade(spans, batched);
                    batched = 0;
                }
            }
            longEdge.Step();
            shortEdge.Step();
        }
    };
    const std::int64_t middle = std::clamp(rowMid, first, last);
    longEdge.Start(X[t], Y[t], X[bo], Y[bo], first);
    if (first < middle) {
        shortEdge.Start(X[t], Y[t], X[m], Y[m], first);
        rows(first, middle);
    }
    if (middle < last) {
        shortEdge.Start(X[m], Y[m], X[bo], Y[bo], middle);
        rows(middle, last);
    }
    if (batched)
        shade(spans, batched);
    pixelCount += pixels;
}

// Where the plane equations are based, and the triangle's other two corners from there; all from
// the snapped positions.
struct Corners {
    float x0, y0, x1, y1, x2, y2;
    float invArea;
};
Corners CornersOf(const std::int64_t* X, const std::int64_t* Y) {
    Corners k;
    k.x0 = static_cast<float>(X[0]) / kSub;
    k.y0 = static_cast<float>(Y[0]) / kSub;
    k.x1 = static_cast<float>(X[1]) / kSub - k.x0;
    k.y1 = static_cast<float>(Y[1]) / kSub - k.y0;
    k.x2 = static_cast<float>(X[2]) / kSub - k.x0;
    k.y2 = static_cast<float>(Y[2]) / kSub - k.y0;
    k.invArea = 1.0f / (k.x1 * k.y2 - k.x2 * k.y1);
    return k;
}

#if defined(__SSE2__)
// The plane of each lane of `a0`, from its values at the other corners: the same products and
// sums, lane by lane, as the general set-up.
struct PlaneLanes {
    __m128 dx, dy;
};
PlaneLanes PlanesOf(const Corners& k, __m128 a0, __m128 b0, __m128 c0) {
    const __m128 d1 = _mm_sub_ps(b0, a0), d2 = _mm_sub_ps(c0, a0);
    const __m128 inv = _mm_set1_ps(k.invArea);
    return {
        _mm_mul_ps(_mm_sub_ps(_mm_mul_ps(d1, _mm_set1_ps(k.y2)), _mm_mul_ps(d2, _mm_set1_ps(k.y1))),
                   inv),
        _mm_mul_ps(_mm_sub_ps(_mm_mul_ps(d2, _mm_set1_ps(k.x1)), _mm_mul_ps(d1, _mm_set1_ps(k.x2))),
                   inv)};
}

// A vertex's depth and colours as the fused kernels take them: (Z, R, G, B).
__m128 DepthAndColours(const ScreenVertex& v) {
    const __m128 rgba = _mm_loadu_ps(AttributesOf(v) + Gradients::R);
    return _mm_move_ss(_mm_shuffle_ps(rgba, rgba, _MM_SHUFFLE(2, 1, 0, 0)),
                       _mm_load_ss(AttributesOf(v) + Gradients::Z));
}

SpanShader::KernelPlanes FoggedColourPlanes(const Corners& k, const ScreenVertex& a,
                                            const ScreenVertex& b, const ScreenVertex& c) {
    SpanShader::KernelPlanes p;
    p.x0 = k.x0;
    p.y0 = k.y0;
    const __m128 a0 = DepthAndColours(a);
    const PlaneLanes zrgb = PlanesOf(k, a0, DepthAndColours(b), DepthAndColours(c));
    _mm_store_ps(p.base, a0);
    _mm_store_ps(p.dx, zrgb.dx);
    _mm_store_ps(p.dy, zrgb.dy);
    const PlaneLanes fog = PlanesOf(k, _mm_set_ss(a.fog), _mm_set_ss(b.fog), _mm_set_ss(c.fog));
    p.fogBase = a.fog;
    p.fogDx = _mm_cvtss_f32(fog.dx);
    p.fogDy = _mm_cvtss_f32(fog.dy);
    return p;
}
#endif

} // namespace

void Rasterizer::Fill(const ScreenVertex& a, const ScreenVertex& b, const ScreenVertex& c) {
    const ScreenVertex* v[3] = {&a, &b, &c};
    std::int64_t X[3], Y[3];
    for (int i = 0; i < 3; ++i) {
        X[i] = Snap(v[i]->x);
        Y[i] = Snap(v[i]->y);
    }
    const std::int64_t area2 = (X[1] - X[0]) * (Y[2] - Y[0]) - (X[2] - X[0]) * (Y[1] - Y[0]);
    if (area2 == 0)
        return;
    ++stats_.triangles;

    // Plane equations from the snapped positions: of depth, colours and fog alone for the models'
    // colour material, else of every attribute.
    const Corners k = CornersOf(X, Y);
    Gradients g{Gradients::Unset{}};
    SpanShader::KernelPlanes p;
    const bool foggedColour = shader_.ShadesFoggedColour();
#if defined(__SSE2__)
    if (foggedColour) {
        p = FoggedColourPlanes(k, a, b, c);
    } else {
        g.x0 = k.x0;
        g.y0 = k.y0;
        // Every attribute, whether the draw reads it or not: four at a time costs less than
        // choosing.
        for (int i = 0; i < Gradients::Count; i += 4) {
            const __m128 a0 = _mm_loadu_ps(AttributesOf(a) + i);
            const PlaneLanes lanes = PlanesOf(k, a0, _mm_loadu_ps(AttributesOf(b) + i),
                                              _mm_loadu_ps(AttributesOf(c) + i));
            _mm_store_ps(g.base + i, a0);
            _mm_store_ps(g.dx + i, lanes.dx);
            _mm_store_ps(g.dy + i, lanes.dy);
        }
        shader_.BeginTriangle(g);
    }
#else
    g.x0 = k.x0;
    g.y0 = k.y0;
    float A0[Gradients::Count], A1[Gradients::Count], A2[Gradients::Count];
    Attributes(a, A0);
    Attributes(b, A1);
    Attributes(c, A2);
    for (int i = 0; i < Gradients::Count; ++i) {
        const float d1 = A1[i] - A0[i], d2 = A2[i] - A0[i];
        g.base[i] = A0[i];
        g.dx[i] = (d1 * k.y2 - d2 * k.y1) * k.invArea;
        g.dy[i] = (d2 * k.x1 - d1 * k.x2) * k.invArea;
    }
    shader_.BeginTriangle(g);
#endif
    Cover(X, Y, area2, target_.scissor, stats_.pixels,
          [&](const SpanShader::Span* spans, int count) {
              if (foggedColour)
                  shader_.ShadeFoggedColour(p, spans, count);
              else
                  shader_.ShadeSpans(g, spans, count);
          });
}

void Rasterizer::ShadePixel(const ScreenVertex& v, int x, int y) {
    const Rect& sc = target_.scissor;
    if (x < sc.left || x >= sc.right || y < sc.top || y >= sc.bottom)
        return;
    Gradients g;
    g.x0 = static_cast<float>(x) + 0.5f;
    g.y0 = static_cast<float>(y) + 0.5f;
    Attributes(v, g.base);
    shader_.BeginTriangle(g);
    ++stats_.pixels;
    shader_.Shade(g, y, x, x + 1);
}

void Rasterizer::Point(const ScreenVertex& v) {
    ShadePixel(v, static_cast<int>(std::floor(v.x)), static_cast<int>(std::floor(v.y)));
}

// Steps along the major axis from pixel centre to pixel centre; the last pixel is left out so
// that joined segments do not draw their joints twice.
void Rasterizer::Line(const ScreenVertex& a, const ScreenVertex& b) {
    const float dx = b.x - a.x, dy = b.y - a.y;
    const bool xMajor = std::fabs(dx) >= std::fabs(dy);
    const float major0 = xMajor ? a.x : a.y, major1 = xMajor ? b.x : b.y;
    const float length = major1 - major0;
    if (length == 0.0f)
        return;
    const int step = length > 0 ? 1 : -1;
    // First and past-the-end pixel along the major axis (centres at +0.5).
    int from = static_cast<int>(std::ceil(major0 - 0.5f));
    int to = static_cast<int>(std::ceil(major1 - 0.5f));
    if (step < 0) {
        from = static_cast<int>(std::floor(major0 - 0.5f));
        to = static_cast<int>(std::floor(major1 - 0.5f));
    }
    float A[Gradients::Count], B[Gradients::Count];
    Attributes(a, A);
    Attributes(b, B);
    for (int p = from; p != to; p += step) {
        const float t = std::clamp((static_cast<float>(p) + 0.5f - major0) / length, 0.0f, 1.0f);
        ScreenVertex v;
        float mix[Gradients::Count];
        for (int k = 0; k < Gradients::Count; ++k)
            mix[k] = A[k] + (B[k] - A[k]) * t;
        v.z = mix[Gradients::Z];
        v.rhw = mix[Gradients::Rhw];
        v.uw = mix[Gradients::Uw];
        v.vw = mix[Gradients::Vw];
        v.r = mix[Gradients::R];
        v.g = mix[Gradients::G];
        v.b = mix[Gradients::B];
        v.a = mix[Gradients::A];
        v.sr = mix[Gradients::Sr];
        v.sg = mix[Gradients::Sg];
        v.sb = mix[Gradients::Sb];
        v.fog = mix[Gradients::Fog];
        const float minor = xMajor ? a.y + dy * t : a.x + dx * t;
        const int q = static_cast<int>(std::floor(minor));
        if (xMajor)
            ShadePixel(v, p, q);
        else
            ShadePixel(v, q, p);
    }
}

} // namespace platform::raster
