/*
 * Turns arrays of vertices into triangles, lines and points for the rasteriser. Setup reduces the
 * matrices, viewport and fog to scales, offsets and clip planes, which LoadLit then applies. Both
 * loaders fill clip_ and screen_ under the same index and give each vertex an outcode, from which
 * the drawing methods decide whether to drop, pass on or clip a primitive. Setup must come before
 * LoadLit, and a load before any drawing; a later Setup does not change vertices already loaded.
 * Lit vertices are clipped in clip space and then projected, transformed ones directly in screen
 * space.
 */
#include "platform/graphics/Geometry.h"

#include "platform/graphics/Rasterizer.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace platform {

// Screen vertices are copied to and from arrays of kFloats floats and read through a float
// pointer, so the struct must hold exactly that many, without padding.
static_assert(sizeof(raster::ScreenVertex) == sizeof(float) * VertexPipeline::kFloats);

namespace {

constexpr int kClipPlanes = 7; // near, far, four guard-band planes, w > 0
constexpr std::uint32_t kClipMask = VertexPipeline::kClipPlaneBits;
static_assert(kClipMask == (1u << kClipPlanes) - 1);
constexpr std::uint32_t kRejectShift = kClipPlanes; // four viewport edges, for rejection only
// The least w a vertex may have and still be projected, which bounds 1/w at about 100000. It also
// replaces an unusable rhw in LoadTransformed.
constexpr float kMinW = 1e-5f;
constexpr std::uint32_t kInvalid = VertexPipeline::kNotANumber;

#if defined(__SSE2__)
const __m64* AsPair(const float* f) {
    return reinterpret_cast<const __m64*>(f);
}
#endif

bool AllFinite(const float* f, int count) {
    for (int i = 0; i < count; ++i)
        if (!std::isfinite(f[i]))
            return false;
    return true;
}
// Clipping a convex polygon against one plane adds at most one vertex, so a triangle cut by all
// seven has at most 10. The other two places are spare.
constexpr int kMaxPolygon = 3 + kClipPlanes + 2;

#if defined(__SSE2__)
// Bytes B, G, R, A widened to four ints, as floats (exact), turned to R, G, B, A.
__m128 ColorLanes(Color32 c) {
    // For 0xFF102030 the widened lanes are 48, 32, 16, 255, and the shuffle swaps the first and
    // third to give 16, 32, 48, 255.
    const __m128i zero = _mm_setzero_si128();
    const __m128i bgra =
        _mm_unpacklo_epi16(_mm_unpacklo_epi8(_mm_cvtsi32_si128(static_cast<int>(c)), zero), zero);
    const __m128 channels = _mm_cvtepi32_ps(bgra);
    return _mm_shuffle_ps(channels, channels, _MM_SHUFFLE(3, 0, 1, 2));
}
// As std::clamp, a NaN stays a NaN.
__m128 Clamp(__m128 v, float lo, float hi) {
    // The operand order matters: these instructions return their second operand when either is a
    // NaN, so v has to stand second in both.
    return _mm_max_ps(_mm_set1_ps(lo), _mm_min_ps(_mm_set1_ps(hi), v));
}
#endif

// Channels keep the range 0 to 255 and are not scaled to 1; the computed fog is multiplied by 255
// to match.
void UnpackColor(Color32 c, float* rgba) {
#if defined(__SSE2__)
    _mm_storeu_ps(rgba, ColorLanes(c));
#else
    rgba[0] = static_cast<float>((c >> 16) & 0xFF);
    rgba[1] = static_cast<float>((c >> 8) & 0xFF);
    rgba[2] = static_cast<float>(c & 0xFF);
    rgba[3] = static_cast<float>(c >> 24);
#endif
}

float PlaneDistance(const float* plane, const float* f, bool screenSpace) {
    // The fourth float of a screen vertex is rhw, not w, so in screen space the plane's constant
    // is taken with a factor of 1.
    const float w = screenSpace ? 1.0f : f[3];
    return plane[0] * f[0] + plane[1] * f[1] + plane[2] * f[2] + plane[3] * w;
}

// The guard band of transformed vertices, in pixels (planes 2..5; near and far do not apply).
constexpr float G = raster::kGuardBand;
// Rows are indexed by outcode bit. The two zero rows are not reached, because ScreenOutcode sets
// none but bits 2 to 5.
constexpr float kScreenPlanes[6][4] = {{0, 0, 0, 0},  {0, 0, 0, 0}, {1, 0, 0, G},
                                       {-1, 0, 0, G}, {0, 1, 0, G}, {0, -1, 0, G}};

} // namespace

// Vertices are row vectors here, so the product applies a first and b second. The result is built
// in its own matrix, so either operand may be overwritten with it.
Matrix4 Multiply(const Matrix4& a, const Matrix4& b) {
    Matrix4 out;
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            out.m[r][c] = a.m[r][0] * b.m[0][c] + a.m[r][1] * b.m[1][c] + a.m[r][2] * b.m[2][c] +
                          a.m[r][3] * b.m[3][c];
    return out;
}

void VertexPipeline::Setup(const Matrix4& world, const Matrix4& view, const Matrix4& projection,
                           const ViewportDesc& vp, const FogSetup& fog) {
    const Matrix4 worldView = Multiply(world, view);
    wvp_ = Multiply(worldView, projection);
    // The third column of world times view gives a vertex's view-space z, the distance that the
    // fog is computed from.
    for (int r = 0; r < 4; ++r)
        depthColumn_[r] = worldView.m[r][2];
    fog_ = fog;

    const float W = static_cast<float>(vp.width), H = static_cast<float>(vp.height);
    const float X = static_cast<float>(vp.x), Y = static_cast<float>(vp.y);
    // A clip width or height of zero falls back to 2, the span from -1 to 1, which also avoids a
    // division by zero below.
    const float clipW = vp.clipWidth != 0 ? vp.clipWidth : 2.0f;
    const float clipH = vp.clipHeight != 0 ? vp.clipHeight : 2.0f;
    // Maps x/w to pixels. With x 0, width 640, clipX -1 and clipW 2, scale and offset are both
    // 320, so -1 lands on 0 and 1 on 640. The y scale is negative because clip space points up and
    // the screen points down.
    sxScale_ = W / clipW;
    sxOffset_ = X - vp.clipX * W / clipW;
    syScale_ = -H / clipH;
    syOffset_ = Y + vp.clipY * H / clipH;
    zScale_ = vp.maxZ - vp.minZ;
    zOffset_ = vp.minZ;

    // Projected x/w and y/w that land on the guard band's edges. Every plane here and in the
    // viewport's edges below is one coordinate, plus or minus, and a multiple of w: LoadLitFour
    // tests them so.
    const float xLo = (-G - sxOffset_) / sxScale_, xHi = (G - sxOffset_) / sxScale_;
    // With the negative y scale the edge at +G gives the lower y/w and the edge at -G the upper
    // one, the reverse of x.
    const float yLo = (G - syOffset_) / syScale_, yHi = (-G - syOffset_) / syScale_;
    // The row order fixes the outcode bits: near, far, then left, right and the two y edges.
    // ClipOutcode, LoadLitFour, ClipPolygon and kScreenPlanes all depend on it.
    const float planes[6][4] = {{0, 0, 1, 0},    {0, 0, -1, 1},   {1, 0, 0, -xLo},
                                {-1, 0, 0, xHi}, {0, 1, 0, -yLo}, {0, -1, 0, yHi}};
    std::memcpy(planes_, planes, sizeof planes);
    // A vertex beyond one of these edges is not clipped there. The bits serve to drop a primitive
    // whose vertices all lie beyond the same edge.
    const float rejects[4][4] = {{1, 0, 0, -vp.clipX},
                                 {-1, 0, 0, vp.clipX + clipW},
                                 {0, 1, 0, -(vp.clipY - clipH)},
                                 {0, -1, 0, vp.clipY}};
    std::memcpy(reject_, rejects, sizeof rejects);

    // Bits 0-5 the clip planes, bit 6 w below its least, bits 7-10 the viewport's edges, and
    // a twelfth lane that is never negative.
    lanes_ = OutcodeLanes{};
    // Stores a plane across the arrays, one coefficient in each, so that a single load fetches the
    // same coefficient of four planes.
    auto lane = [&](int k, const float* plane, float c) {
        lanes_.x[k] = plane[0];
        lanes_.y[k] = plane[1];
        lanes_.z[k] = plane[2];
        lanes_.w[k] = plane[3];
        lanes_.c[k] = c;
    };
    for (int p = 0; p < 6; ++p)
        lane(p, planes_[p], 0.0f);
    const float wAxis[4] = {0, 0, 0, 1};
    lane(6, wAxis, -kMinW); // w - kMinW < 0 exactly when w < kMinW
    for (int p = 0; p < 4; ++p)
        lane(int(kRejectShift) + p, reject_[p], 0.0f);
    static_assert(kRejectShift == 7 && kClipPlanes == 7);

    auto fill = [](float(&to)[4], float value) { std::fill(to, to + 4, value); };
    for (int r = 0; r < 4; ++r) {
        for (int c = 0; c < 4; ++c)
            fill(four_.matrix[r][c], wvp_.m[r][c]);
        fill(four_.depthColumn[r], depthColumn_[r]);
    }
    fill(four_.fogEnd, fog_.end);
    fill(four_.fogRange, fog_.end - fog_.start);
    for (int p = 0; p < 4; ++p) {
        // Entries 0 to 3 belong to the guard band and 4 to 7 to the viewport's edges. LoadLitFour
        // picks them by these numbers, so both places must change together.
        fill(four_.planeW[p], planes_[2 + p][3]);
        fill(four_.planeW[4 + p], reject_[p][3]);
    }
    fill(four_.sxScale, sxScale_);
    fill(four_.sxOffset, sxOffset_);
    fill(four_.syScale, syScale_);
    fill(four_.syOffset, syOffset_);
    fill(four_.zScale, zScale_);
    fill(four_.zOffset, zOffset_);
}

// Sets bit p when the vertex lies on the negative side of plane p; a vertex exactly on a plane
// counts as inside. A position or texture coordinate that is not finite gives kInvalid alone,
// since comparisons with a NaN are false and would make the vertex look inside.
inline std::uint32_t VertexPipeline::ClipOutcode([[maybe_unused]] const OutcodeLanes& lanes,
                                                 const float* f) const {
#if defined(__SSE2__)
    // v - v is 0 for a finite number and NaN otherwise.
    const __m128 xyzw = _mm_loadu_ps(f);
    const __m128 uv = _mm_set_ps(0.0f, 0.0f, f[5], f[4]);
    if (_mm_movemask_ps(_mm_cmpunord_ps(_mm_sub_ps(xyzw, xyzw), _mm_sub_ps(uv, uv))))
        return kInvalid;
    const __m128 x = _mm_set1_ps(f[0]), y = _mm_set1_ps(f[1]), z = _mm_set1_ps(f[2]),
                 w = _mm_set1_ps(f[3]), zero = _mm_setzero_ps();
    std::uint32_t code = 0;
    for (int k = 0; k < 12; k += 4) {
        // Summed in the order PlaneDistance sums, so that both give the same signs.
        __m128 d = _mm_add_ps(_mm_mul_ps(_mm_load_ps(lanes.x + k), x),
                              _mm_mul_ps(_mm_load_ps(lanes.y + k), y));
        d = _mm_add_ps(d, _mm_mul_ps(_mm_load_ps(lanes.z + k), z));
        d = _mm_add_ps(d, _mm_mul_ps(_mm_load_ps(lanes.w + k), w));
        d = _mm_add_ps(d, _mm_load_ps(lanes.c + k));
        // The mask holds four bits, moved up to their place in the outcode: the second lane of the
        // group at k = 8 becomes bit 9.
        code |= static_cast<std::uint32_t>(_mm_movemask_ps(_mm_cmplt_ps(d, zero))) << k;
    }
    return code;
#else
    if (!AllFinite(f, 6))
        return kInvalid;
    std::uint32_t code = 0;
    for (int p = 0; p < 6; ++p)
        if (PlaneDistance(planes_[p], f, false) < 0)
            code |= 1u << p;
    if (f[3] < kMinW)
        code |= 1u << 6;
    for (int p = 0; p < 4; ++p)
        if (PlaneDistance(reject_[p], f, false) < 0)
            code |= 1u << (kRejectShift + p);
    return code;
#endif
}

// Uses the same bits as the guard-band planes in ClipPolygon. Near and far bits are not needed
// because LoadTransformed has already clamped z, and viewport edges are not recorded, so a
// triangle beyond one is still passed on if it lies within the band.
std::uint32_t VertexPipeline::ScreenOutcode(const raster::ScreenVertex& v) const {
    if (!AllFinite(&v.x, 6))
        return kInvalid;
    std::uint32_t code = 0;
    code |= (v.x < -G) ? 1u << 2 : 0;
    code |= (v.x > G) ? 1u << 3 : 0;
    code |= (v.y < -G) ? 1u << 4 : 0;
    code |= (v.y > G) ? 1u << 5 : 0;
    return code;
}

#if defined(__SSE2__)
// Four vertices as the loop in LoadLit loads them one at a time, every step four vertices wide
// with the same operations in the same order, so that each value is the same to the bit. The
// divisions (fog, projection) are shared, and each outcode plane is one coordinate, plus or
// minus, and a multiple of w, as Setup lays the planes out, instead of twelve lanes of four
// products. A vertex outside a clip plane is projected too; nothing reads it.
void VertexPipeline::LoadLitFour(const LVertex* v, std::uint32_t first) {
    // The loads below take four floats starting at x and two starting at tu, so these members have
    // to be adjacent.
    static_assert(offsetof(LVertex, x) == 0 && offsetof(LVertex, tv) == offsetof(LVertex, tu) + 4);
    const FourLanes& k = four_;
    auto at = [](const float(&lanes)[4]) { return _mm_load_ps(lanes); };
    // Model-space positions, one coordinate a vector (the fourth is the reserved word).
    __m128 x = _mm_loadu_ps(&v[0].x), y = _mm_loadu_ps(&v[1].x), z = _mm_loadu_ps(&v[2].x),
           reserved = _mm_loadu_ps(&v[3].x);
    _MM_TRANSPOSE4_PS(x, y, z, reserved);
    auto column = [&](int c) {
        __m128 p = _mm_add_ps(_mm_mul_ps(x, at(k.matrix[0][c])), _mm_mul_ps(y, at(k.matrix[1][c])));
        p = _mm_add_ps(p, _mm_mul_ps(z, at(k.matrix[2][c])));
        return _mm_add_ps(p, at(k.matrix[3][c]));
    };
    const __m128 cx = column(0), cy = column(1), cz = column(2), cw = column(3);
    const __m128 uv01 =
        _mm_loadh_pi(_mm_loadl_pi(_mm_setzero_ps(), AsPair(&v[0].tu)), AsPair(&v[1].tu));
    const __m128 uv23 =
        _mm_loadh_pi(_mm_loadl_pi(_mm_setzero_ps(), AsPair(&v[2].tu)), AsPair(&v[3].tu));
    // uv01 holds u0, v0, u1, v1 and uv23 the same for the other two vertices. The even places give
    // the four u values and the odd places the four v values.
    const __m128 u = _mm_shuffle_ps(uv01, uv23, _MM_SHUFFLE(2, 0, 2, 0));
    const __m128 tv = _mm_shuffle_ps(uv01, uv23, _MM_SHUFFLE(3, 1, 3, 1));

    const bool computedFog = fog_.enabled && fog_.mode != D3DFOG_NONE; // linear only here
    __m128 fog = _mm_setzero_ps();
    if (computedFog) {
        __m128 d =
            _mm_add_ps(_mm_mul_ps(x, at(k.depthColumn[0])), _mm_mul_ps(y, at(k.depthColumn[1])));
        d = _mm_add_ps(_mm_add_ps(d, _mm_mul_ps(z, at(k.depthColumn[2]))), at(k.depthColumn[3]));
        // Linear fog falls from 1 at start to 0 at end. With start 100, end 300 and d = 150 it is
        // 150 / 200 = 0.75, stored as 191.25. Equal start and end give 1 instead of a division by
        // zero.
        const __m128 keep = fog_.end != fog_.start
                                ? _mm_div_ps(_mm_sub_ps(at(k.fogEnd), d), at(k.fogRange))
                                : _mm_set1_ps(1.0f);
        fog = _mm_mul_ps(Clamp(keep, 0.0f, 1.0f), _mm_set1_ps(255.0f));
    }

    // Outcodes: a coordinate that is not a finite number makes the vertex invalid.
    const __m128 zero = _mm_setzero_ps();
    auto notNumber = [](__m128 a, __m128 b) {
        return _mm_cmpunord_ps(_mm_sub_ps(a, a), _mm_sub_ps(b, b));
    };
    const __m128 invalid =
        _mm_or_ps(_mm_or_ps(notNumber(cx, cy), notNumber(cz, cw)), notNumber(u, tv));
    __m128i code = _mm_setzero_si128();
    // The comparison fills a lane with ones where the distance is negative, so the AND leaves just
    // this plane's bit in the lanes of the vertices outside it.
    auto plane = [&](int bit, __m128 distance) {
        const __m128i outside = _mm_castps_si128(_mm_cmplt_ps(distance, zero));
        code = _mm_or_si128(code, _mm_and_si128(outside, _mm_set1_epi32(1 << bit)));
    };
    auto plus = [&](__m128 c, int p) { return _mm_add_ps(c, _mm_mul_ps(cw, at(k.planeW[p]))); };
    auto minus = [&](__m128 c, int p) { return _mm_sub_ps(_mm_mul_ps(cw, at(k.planeW[p])), c); };
    plane(0, cz);                 // near: z
    plane(1, _mm_sub_ps(cw, cz)); // far: w - z
    plane(2, plus(cx, 0));
    plane(3, minus(cx, 1));
    plane(4, plus(cy, 2));
    plane(5, minus(cy, 3));
    plane(6, _mm_sub_ps(cw, _mm_set1_ps(kMinW)));
    plane(kRejectShift + 0, plus(cx, 4));
    plane(kRejectShift + 1, minus(cx, 5));
    plane(kRejectShift + 2, plus(cy, 6));
    plane(kRejectShift + 3, minus(cy, 7));
    const __m128i bad = _mm_castps_si128(invalid);
    // An invalid vertex loses its plane bits and keeps kInvalid alone, as ClipOutcode returns it.
    code = _mm_or_si128(_mm_andnot_si128(bad, code),
                        _mm_and_si128(bad, _mm_set1_epi32(static_cast<int>(kInvalid))));

    // The projection.
    const __m128 rhw = _mm_div_ps(_mm_set1_ps(1.0f), cw);
    __m128 sx = _mm_add_ps(_mm_mul_ps(_mm_mul_ps(cx, rhw), at(k.sxScale)), at(k.sxOffset));
    __m128 sy = _mm_add_ps(_mm_mul_ps(_mm_mul_ps(cy, rhw), at(k.syScale)), at(k.syOffset));
    __m128 sz =
        Clamp(_mm_add_ps(at(k.zOffset), _mm_mul_ps(_mm_mul_ps(cz, rhw), at(k.zScale))), 0.0f, 1.0f);
    __m128 sw = rhw;
    // Until here each vector holds one coordinate of four vertices. Afterwards sx holds all of
    // vertex 0 (x, y, z, rhw), sy all of vertex 1, and so on; the same goes for px to pw below.
    _MM_TRANSPOSE4_PS(sx, sy, sz, sw);
    const __m128 uw = _mm_mul_ps(u, rhw), vw = _mm_mul_ps(tv, rhw);
    const __m128 screenUv01 = _mm_unpacklo_ps(uw, vw), screenUv23 = _mm_unpackhi_ps(uw, vw);
    __m128 px = cx, py = cy, pz = cz, pw = cw;
    _MM_TRANSPOSE4_PS(px, py, pz, pw);

    // Each vertex's clip-space and screen copies.
    ClipVertex* const clip = clip_.data() + first;
    raster::ScreenVertex* const screen = screen_.data() + first;
    auto store = [&](int i, __m128 position, __m128 screenPosition, __m128 fogLanes,
                     std::uint32_t outcode) {
        const __m128 colour = ColorLanes(v[i].color);
        __m128 specular = ColorLanes(v[i].specular); // its alpha is the fog unless computed
        // The unpack puts blue and fog side by side, and the shuffle joins red and green in front
        // of them, so that the fog takes the place of the specular alpha.
        if (computedFog)
            specular = _mm_shuffle_ps(specular, _mm_unpackhi_ps(specular, fogLanes),
                                      _MM_SHUFFLE(1, 0, 1, 0));
        float* f = clip[i].f;
        _mm_storeu_ps(f, position);
        std::memcpy(f + 4, &v[i].tu, 2 * sizeof(float));
        _mm_storeu_ps(f + 6, colour);
        _mm_storeu_ps(f + 10, specular);
        clip[i].outcode = outcode;
        raster::ScreenVertex& s = screen[i];
        // The three stores cover x to rhw, r to a and sr to fog. The gap, uw and vw, is filled
        // after the four calls of store.
        _mm_storeu_ps(&s.x, screenPosition);
        _mm_storeu_ps(&s.r, colour);
        _mm_storeu_ps(&s.sr, specular);
    };
    // Vertex i's fog in every lane.
    auto fogOf = [&](int i) {
        const __m128i bits = _mm_castps_si128(fog);
        return _mm_castsi128_ps(i == 0   ? _mm_shuffle_epi32(bits, _MM_SHUFFLE(0, 0, 0, 0))
                                : i == 1 ? _mm_shuffle_epi32(bits, _MM_SHUFFLE(1, 1, 1, 1))
                                : i == 2 ? _mm_shuffle_epi32(bits, _MM_SHUFFLE(2, 2, 2, 2))
                                         : _mm_shuffle_epi32(bits, _MM_SHUFFLE(3, 3, 3, 3)));
    };
    alignas(16) std::uint32_t codes[4];
    _mm_store_si128(reinterpret_cast<__m128i*>(codes), code);
    store(0, px, sx, fogOf(0), codes[0]);
    store(1, py, sy, fogOf(1), codes[1]);
    store(2, pz, sz, fogOf(2), codes[2]);
    store(3, pw, sw, fogOf(3), codes[3]);
    // Each half of screenUv01 and screenUv23 is one vertex's uw and vw, written together as eight
    // bytes.
    _mm_storel_pi(reinterpret_cast<__m64*>(&screen[0].uw), screenUv01);
    _mm_storeh_pi(reinterpret_cast<__m64*>(&screen[1].uw), screenUv01);
    _mm_storel_pi(reinterpret_cast<__m64*>(&screen[2].uw), screenUv23);
    _mm_storeh_pi(reinterpret_cast<__m64*>(&screen[3].uw), screenUv23);
}
#endif

// Replaces whatever was loaded before, so indices given to Triangle, Line and Point refer to this
// array from now on. The matrices, viewport and fog are those of the last Setup.
void VertexPipeline::LoadLit(const LVertex* vertices, std::uint32_t count) {
    transformed_ = false;
    clip_.resize(count);
    screen_.resize(count);
    // Shared by both loops: of 10 vertices the wide path takes 0 to 7 and the single loop goes on
    // with 8 and 9. If the wide path does not apply, the single loop starts at 0.
    std::uint32_t i = 0;
#if defined(__SSE2__)
    // Exponential fog is left to the one-at-a-time loop.
    if (!fog_.enabled || fog_.mode == D3DFOG_NONE || fog_.mode == D3DFOG_LINEAR)
        for (; i + 4 <= count; i += 4)
            LoadLitFour(vertices + i, i);
#endif
    const Matrix4& m = wvp_;
    const OutcodeLanes lanes = lanes_;
#if defined(__SSE2__)
    const __m128 row0 = _mm_loadu_ps(m.m[0]), row1 = _mm_loadu_ps(m.m[1]),
                 row2 = _mm_loadu_ps(m.m[2]), row3 = _mm_loadu_ps(m.m[3]);
#endif
    for (; i < count; ++i) {
        const LVertex& v = vertices[i];
        float* f = clip_[i].f;
#if defined(__SSE2__)
        // Summed in the same order as one column at a time.
        __m128 p =
            _mm_add_ps(_mm_mul_ps(_mm_set1_ps(v.x), row0), _mm_mul_ps(_mm_set1_ps(v.y), row1));
        p = _mm_add_ps(p, _mm_mul_ps(_mm_set1_ps(v.z), row2));
        _mm_storeu_ps(f, _mm_add_ps(p, row3));
#else
        for (int c = 0; c < 4; ++c)
            f[c] = v.x * m.m[0][c] + v.y * m.m[1][c] + v.z * m.m[2][c] + m.m[3][c];
#endif
        f[4] = v.tu;
        f[5] = v.tv;
        UnpackColor(v.color, f + 6);
        UnpackColor(v.specular, f + 10); // its alpha, in f[13], is the fog unless fog is computed
        float fog = f[13];
        if (fog_.enabled && fog_.mode != D3DFOG_NONE) {
            const float d = v.x * depthColumn_[0] + v.y * depthColumn_[1] + v.z * depthColumn_[2] +
                            depthColumn_[3];
            // This is the share of 255 that the fog value gets. With density 0.01 and d = 200,
            // D3DFOG_EXP gives exp(-2), about 0.135, and the squared form exp(-4), about 0.018.
            float keep = 1.0f;
            if (fog_.mode == D3DFOG_LINEAR)
                keep = fog_.end != fog_.start ? (fog_.end - d) / (fog_.end - fog_.start) : 1.0f;
            else if (fog_.mode == D3DFOG_EXP)
                keep = std::exp(-fog_.density * d);
            else
                keep = std::exp(-(fog_.density * d) * (fog_.density * d));
            // The clamp is needed for the exponential form too: a negative d makes exp larger than
            // 1.
            fog = std::clamp(keep, 0.0f, 1.0f) * 255.0f;
        }
        f[13] = fog;
        const std::uint32_t outcode = ClipOutcode(lanes, f);
        clip_[i].outcode = outcode;
        // A vertex outside a clip plane leaves its screen_ entry unset, since w may be zero or
        // negative. The drawing methods read that entry only when no clip bit is set.
        // Viewport-edge bits do not prevent projection, because a triangle reaching over an edge
        // still needs the vertex.
        if (!(outcode & (kClipMask | kInvalid)))
            screen_[i] = Project(f);
    }
}

// Writes the screen vertex and the outcode but leaves clip_[i].f alone. With transformed_ set,
// Source reads screen_ instead, so clipping never sees those stale floats.
void VertexPipeline::LoadTransformed(const TLVertex* vertices, std::uint32_t count) {
    transformed_ = true;
    clip_.resize(count);
    screen_.resize(count);
    for (std::uint32_t i = 0; i < count; ++i) {
        const TLVertex& v = vertices[i];
        raster::ScreenVertex& s = screen_[i];
        s.x = v.sx;
        s.y = v.sy;
        s.z = std::clamp(v.sz, 0.0f, 1.0f);
        // The comparison is false for a NaN as well as for zero and negative values, so all of
        // these become kMinW.
        s.rhw = v.rhw > 0 ? v.rhw : kMinW;
        // Texture coordinates are stored multiplied by rhw, because u/w and 1/w, unlike u itself,
        // vary linearly across the screen.
        s.uw = v.tu * s.rhw;
        s.vw = v.tv * s.rhw;
        float c[4], spec[4];
        UnpackColor(v.color, c);
        UnpackColor(v.specular, spec);
        s.r = c[0];
        s.g = c[1];
        s.b = c[2];
        s.a = c[3];
        s.sr = spec[0];
        s.sg = spec[1];
        s.sb = spec[2];
        s.fog = spec[3];
        clip_[i].outcode = ScreenOutcode(s);
    }
}

// Expects f[3] to have passed the kMinW test, by outcode or by clipping, because it divides by it
// without checking. LoadLitFour repeats these steps in the same order, so a change here has to be
// made there too.
raster::ScreenVertex VertexPipeline::Project(const float* f) const {
    raster::ScreenVertex s;
    const float rhw = 1.0f / f[3];
    s.x = f[0] * rhw * sxScale_ + sxOffset_;
    s.y = f[1] * rhw * syScale_ + syOffset_;
    // Interpolation while clipping can leave z slightly outside the near or far plane, and the
    // clamp brings it back into range.
    s.z = std::clamp(zOffset_ + f[2] * rhw * zScale_, 0.0f, 1.0f);
    s.rhw = rhw;
    s.uw = f[4] * rhw;
    s.vw = f[5] * rhw;
    // Copies both colours and the fog as one run of eight floats, which relies on r to fog
    // following each other in ScreenVertex. Unlike the texture coordinates they are not multiplied
    // by rhw.
    std::memcpy(&s.r, f + 6, 8 * sizeof(float));
    return s;
}

// Clips a convex polygon in place against the planes named in the mask, one after another, each
// working on the previous result. poly needs room for kMaxPolygon vertices, not just count. A
// result below 3 means that nothing is left to draw.
int VertexPipeline::ClipPolygon(float (*poly)[kFloats], int count, std::uint32_t planes,
                                bool screenSpace) const {
    float scratch[kMaxPolygon][kFloats];
    float(*in)[kFloats] = poly;
    float(*out)[kFloats] = scratch;
    for (int p = 0; p < kClipPlanes && count >= 3; ++p) {
        if (!(planes & (1u << p)))
            continue;
        auto distance = [&](const float* f) {
            if (p == 6)
                return f[3] - kMinW;
            return PlaneDistance(screenSpace ? kScreenPlanes[p] : planes_[p], f, screenSpace);
        };
        int n = 0;
        for (int i = 0; i < count; ++i) {
            const float* a = in[i];
            // The remainder closes the polygon by pairing the last vertex with the first.
            const float* b = in[(i + 1) % count];
            const float da = distance(a), db = distance(b);
            if (da >= 0)
                std::memcpy(out[n++], a, sizeof(float) * kFloats);
            // Where an edge crosses the plane, a new vertex is made with all 14 floats
            // interpolated. With da = 3 and db = -1, t is 0.75. The signs differ, so da - db
            // cannot be zero. A triangle with one corner outside leaves as four vertices: two kept
            // and two new.
            if ((da >= 0) != (db >= 0)) {
                const float t = da / (da - db);
                for (int k = 0; k < kFloats; ++k)
                    out[n][k] = a[k] + (b[k] - a[k]) * t;
                ++n;
            }
        }
        count = n;
        std::swap(in, out);
    }
    // After an odd number of planes the result lies in scratch and has to be copied back to the
    // caller's array.
    if (in != poly)
        std::memcpy(poly, in, sizeof(float) * kFloats * static_cast<std::size_t>(count));
    return count;
}

void VertexPipeline::ClippedOrFlatTriangle(raster::Rasterizer& r, std::uint32_t a, std::uint32_t b,
                                           std::uint32_t c, std::uint32_t flat,
                                           std::uint32_t crossing) {
    const bool flatShade = r.ShadesFlat();
    // Flat shading takes the colours of the triangle's first vertex, wherever it ends up.
    raster::ScreenVertex colors;
    // For lit vertices this copies clip-space floats into a screen vertex, so its position means
    // nothing. The colours are right because both layouts keep them from the seventh float on.
    if (flatShade)
        std::memcpy(static_cast<void*>(&colors), Source(flat), sizeof colors);
    // Triangle sends an uncrossed triangle here only when shading is flat, so colors has been
    // filled by now.
    if (!crossing) {
        r.Triangle(Projected(a), Projected(b), Projected(c), colors);
        return;
    }
    float poly[kMaxPolygon][kFloats];
    std::memcpy(poly[0], Source(a), sizeof poly[0]);
    std::memcpy(poly[1], Source(b), sizeof poly[1]);
    std::memcpy(poly[2], Source(c), sizeof poly[2]);
    const int n = ClipPolygon(poly, 3, crossing, transformed_);
    if (n < 3)
        return;
    raster::ScreenVertex s[kMaxPolygon];
    for (int i = 0; i < n; ++i) {
        // Transformed vertices were clipped in screen space and already have the layout of
        // ScreenVertex, so they must not be projected again.
        if (transformed_)
            std::memcpy(static_cast<void*>(&s[i]), poly[i], sizeof s[i]);
        else
            s[i] = Project(poly[i]);
    }
    // The clipped polygon stays convex, so a fan from its first vertex covers it: five vertices
    // give (0, 1, 2), (0, 2, 3) and (0, 3, 4).
    for (int i = 1; i + 1 < n; ++i)
        r.Triangle(s[0], s[i], s[i + 1], flatShade ? colors : s[0]);
}

// Drops the segment if both ends lie outside the same plane or edge, or if either is invalid.
// Otherwise it narrows the range t0 to t1 of the part inside, and interpolates the ends once after
// all planes.
void VertexPipeline::Line(raster::Rasterizer& r, std::uint32_t a, std::uint32_t b) {
    const std::uint32_t ca = clip_[a].outcode, cb = clip_[b].outcode;
    if ((ca & cb) || ((ca | cb) & kInvalid))
        return;
    const std::uint32_t crossing = (ca | cb) & kClipMask;
    if (!crossing) {
        r.Line(Projected(a), Projected(b));
        return;
    }
    float poly[2][kFloats];
    std::memcpy(poly[0], Source(a), sizeof poly[0]);
    std::memcpy(poly[1], Source(b), sizeof poly[1]);
    // Parametric clip of the segment.
    float t0 = 0, t1 = 1;
    for (int p = 0; p < kClipPlanes; ++p) {
        if (!(crossing & (1u << p)))
            continue;
        auto distance = [&](const float* f) {
            if (p == 6)
                return f[3] - kMinW;
            return PlaneDistance(transformed_ ? kScreenPlanes[p] : planes_[p], f, transformed_);
        };
        // Distances are measured at the original ends for each plane, so all t values share one
        // scale. With da = -1 and db = 3, t0 rises to 0.25; with da = 3 and db = -1, t1 falls to
        // 0.75.
        const float da = distance(poly[0]), db = distance(poly[1]);
        if (da < 0 && db < 0)
            return;
        if (da < 0)
            t0 = std::max(t0, da / (da - db));
        else if (db < 0)
            t1 = std::min(t1, da / (da - db));
    }
    // The segment can cross two planes and still miss the inside, passing by a corner; the entry
    // then lies at or beyond the exit.
    if (t0 >= t1)
        return;
    float ends[2][kFloats];
    for (int k = 0; k < kFloats; ++k) {
        ends[0][k] = poly[0][k] + (poly[1][k] - poly[0][k]) * t0;
        ends[1][k] = poly[0][k] + (poly[1][k] - poly[0][k]) * t1;
    }
    raster::ScreenVertex s[2];
    for (int i = 0; i < 2; ++i) {
        if (transformed_)
            std::memcpy(static_cast<void*>(&s[i]), ends[i], sizeof s[i]);
        else
            s[i] = Project(ends[i]);
    }
    r.Line(s[0], s[1]);
}

// A point is drawn whole or not at all. Viewport-edge bits are not tested, so a point beyond the
// viewport but inside the guard band still goes to the rasteriser.
void VertexPipeline::Point(raster::Rasterizer& r, std::uint32_t a) {
    if (clip_[a].outcode & (kClipMask | kInvalid))
        return;
    r.Point(Projected(a));
}

} // namespace platform
