#include "platform/graphics/SpanShader.h"

#include <algorithm>
#include <cmath>

namespace platform::raster {

constexpr int kChunk = 16;
constexpr int kZFraction = 14; // depth is stepped as 16.14 fixed point
constexpr int kColorFraction = 16;

struct Chunk {
    int n = 0;
    alignas(32) std::uint16_t keep[kChunk];
    alignas(32) std::uint16_t z[kChunk];
    alignas(32) std::uint16_t tr[kChunk], tg[kChunk], tb[kChunk], ta[kChunk];
    alignas(32) std::uint16_t dr[kChunk], dg[kChunk], db[kChunk], da[kChunk];
    alignas(32) std::uint16_t sr[kChunk], sg[kChunk], sb[kChunk], fog[kChunk];
    alignas(32) std::uint16_t r[kChunk], g[kChunk], b[kChunk], a[kChunk];
};

namespace {

// a*b/255 for a, b in 0..255, within one unit; exact at 0 and 255.
inline std::uint16_t Mul255(std::uint32_t a, std::uint32_t b) {
    return static_cast<std::uint16_t>((a * (b + 1)) >> 8);
}
// x/255 rounded, for x in 0..65025.
inline std::uint16_t Div255(std::uint32_t x) {
    const std::uint32_t t = x + 128;
    return static_cast<std::uint16_t>((t + (t >> 8)) >> 8);
}

// ---- depth test ------------------------------------------------------------------------------

template <CmpFunc F>
inline bool DepthPasses(std::uint32_t z, std::uint32_t stored) {
    if constexpr (F == D3DCMP_NEVER)
        return false;
    else if constexpr (F == D3DCMP_LESS)
        return z < stored;
    else if constexpr (F == D3DCMP_EQUAL)
        return z == stored;
    else if constexpr (F == D3DCMP_LESSEQUAL)
        return z <= stored;
    else if constexpr (F == D3DCMP_GREATER)
        return z > stored;
    else if constexpr (F == D3DCMP_NOTEQUAL)
        return z != stored;
    else if constexpr (F == D3DCMP_GREATEREQUAL)
        return z >= stored;
    else
        return true;
}

template <CmpFunc F>
bool DepthTest(Chunk& c, const std::uint16_t* zrow, std::int32_t z, std::int32_t dz) {
    std::uint32_t any = 0;
    for (int i = 0; i < c.n; ++i) {
        const std::int32_t v = std::clamp((z + i * dz) >> kZFraction, 0, 65535);
        c.z[i] = static_cast<std::uint16_t>(v);
        const std::uint16_t pass =
            DepthPasses<F>(static_cast<std::uint32_t>(v), zrow[i]) ? 0xFFFF : 0;
        c.keep[i] = pass;
        any |= pass;
    }
    return any != 0;
}

// ---- texel fetch -------------------------------------------------------------------------------

template <PixelKind K>
inline void Unpack(std::uint32_t p, std::uint16_t& r, std::uint16_t& g, std::uint16_t& b,
                   std::uint16_t& a) {
    if constexpr (K == PixelKind::Rgb565) {
        r = static_cast<std::uint16_t>(((p >> 8) & 0xF8) | (p >> 13));
        g = static_cast<std::uint16_t>(((p >> 3) & 0xFC) | ((p >> 9) & 3));
        b = static_cast<std::uint16_t>(((p << 3) & 0xF8) | ((p >> 2) & 7));
        a = 255;
    } else if constexpr (K == PixelKind::Rgb555 || K == PixelKind::Argb1555) {
        r = static_cast<std::uint16_t>(((p >> 7) & 0xF8) | ((p >> 12) & 7));
        g = static_cast<std::uint16_t>(((p >> 2) & 0xF8) | ((p >> 7) & 7));
        b = static_cast<std::uint16_t>(((p << 3) & 0xF8) | ((p >> 2) & 7));
        if constexpr (K == PixelKind::Argb1555)
            a = (p & 0x8000) ? 255 : 0;
        else
            a = 255;
    } else {
        r = static_cast<std::uint16_t>(((p >> 8) & 15) * 17);
        g = static_cast<std::uint16_t>(((p >> 4) & 15) * 17);
        b = static_cast<std::uint16_t>((p & 15) * 17);
        a = static_cast<std::uint16_t>(((p >> 12) & 15) * 17);
    }
}

// Texture coordinates are fractions of the texture in 0.32 fixed point, so wrapping is free.
template <PixelKind K, bool Keyed>
void FetchNearest(Chunk& c, const TextureLevel& t, std::uint32_t u, std::uint32_t du,
                  std::uint32_t v, std::uint32_t dv, std::uint16_t key) {
    const std::uint64_t w = t.width, h = t.height;
    for (int i = 0; i < c.n; ++i) {
        const std::uint32_t tx = static_cast<std::uint32_t>((u * w) >> 32);
        const std::uint32_t ty = static_cast<std::uint32_t>((v * h) >> 32);
        const std::uint32_t p = t.texels[ty * t.pitch + tx];
        if constexpr (Keyed)
            c.keep[i] &= p == key ? 0 : 0xFFFF;
        Unpack<K>(p, c.tr[i], c.tg[i], c.tb[i], c.ta[i]);
        u += du;
        v += dv;
    }
}

// Bilinear sample with wrapping; texel centres sit at half-texel positions.
template <PixelKind K>
inline void Bilinear(const TextureLevel& t, std::uint32_t u, std::uint32_t v, std::uint16_t& r,
                     std::uint16_t& g, std::uint16_t& b, std::uint16_t& a) {
    const std::uint64_t w = t.width, h = t.height;
    const std::int64_t pu = static_cast<std::int64_t>(u * w) - (std::int64_t(1) << 31);
    const std::int64_t pv = static_cast<std::int64_t>(v * h) - (std::int64_t(1) << 31);
    std::int64_t x0 = pu >> 32, y0 = pv >> 32;
    if (x0 < 0)
        x0 += static_cast<std::int64_t>(w);
    if (y0 < 0)
        y0 += static_cast<std::int64_t>(h);
    const std::uint32_t x1 =
        static_cast<std::uint32_t>(x0 + 1 == static_cast<std::int64_t>(w) ? 0 : x0 + 1);
    const std::uint32_t y1 =
        static_cast<std::uint32_t>(y0 + 1 == static_cast<std::int64_t>(h) ? 0 : y0 + 1);
    const std::uint32_t fx = static_cast<std::uint32_t>((pu >> 24) & 0xFF);
    const std::uint32_t fy = static_cast<std::uint32_t>((pv >> 24) & 0xFF);
    const std::uint16_t* row0 = t.texels + static_cast<std::uint32_t>(y0) * t.pitch;
    const std::uint16_t* row1 = t.texels + y1 * t.pitch;
    std::uint16_t q[4][4];
    Unpack<K>(row0[x0], q[0][0], q[0][1], q[0][2], q[0][3]);
    Unpack<K>(row0[x1], q[1][0], q[1][1], q[1][2], q[1][3]);
    Unpack<K>(row1[x0], q[2][0], q[2][1], q[2][2], q[2][3]);
    Unpack<K>(row1[x1], q[3][0], q[3][1], q[3][2], q[3][3]);
    std::uint16_t out[4];
    for (int ch = 0; ch < 4; ++ch) {
        const std::uint32_t top = q[0][ch] * (256 - fx) + q[1][ch] * fx;
        const std::uint32_t bottom = q[2][ch] * (256 - fx) + q[3][ch] * fx;
        out[ch] = static_cast<std::uint16_t>((top * (256 - fy) + bottom * fy + 32768) >> 16);
    }
    r = out[0];
    g = out[1];
    b = out[2];
    a = out[3];
}

// The raw texel nearest to a coordinate pair; keys are tested on it under any filter.
inline std::uint32_t NearestRaw(const TextureLevel& t, std::uint32_t u, std::uint32_t v) {
    const std::uint32_t x = static_cast<std::uint32_t>((u * std::uint64_t{t.width}) >> 32);
    const std::uint32_t y = static_cast<std::uint32_t>((v * std::uint64_t{t.height}) >> 32);
    return t.texels[y * t.pitch + x];
}

template <PixelKind K, bool Keyed>
void FetchLinear(Chunk& c, const TextureLevel& t, std::uint32_t u, std::uint32_t du,
                 std::uint32_t v, std::uint32_t dv, std::uint16_t key) {
    for (int i = 0; i < c.n; ++i, u += du, v += dv) {
        Bilinear<K>(t, u, v, c.tr[i], c.tg[i], c.tb[i], c.ta[i]);
        if constexpr (Keyed)
            c.keep[i] &= NearestRaw(t, u, v) == key ? 0 : 0xFFFF;
    }
}

template <PixelKind K>
SpanShader::FetchFn PickFetch(bool linear, bool keyed) {
    if (linear)
        return keyed ? &FetchLinear<K, true> : &FetchLinear<K, false>;
    return keyed ? &FetchNearest<K, true> : &FetchNearest<K, false>;
}

SpanShader::FetchFn PickFetch(PixelKind kind, bool linear, bool keyed) {
    switch (kind) {
    case PixelKind::Rgb565:
        return PickFetch<PixelKind::Rgb565>(linear, keyed);
    case PixelKind::Rgb555:
        return PickFetch<PixelKind::Rgb555>(linear, keyed);
    case PixelKind::Argb1555:
        return PickFetch<PixelKind::Argb1555>(linear, keyed);
    case PixelKind::Argb4444:
        return PickFetch<PixelKind::Argb4444>(linear, keyed);
    default:
        return nullptr;
    }
}

// ---- colour combination ------------------------------------------------------------------------

enum class Combine { Untextured, Decal, Modulate, DecalAlpha, ModulateAlpha, Add };

template <Combine M, bool TextureAlpha>
void CombineChunk(Chunk& c) {
    for (int i = 0; i < c.n; ++i) {
        if constexpr (M == Combine::Untextured) {
            c.r[i] = c.dr[i];
            c.g[i] = c.dg[i];
            c.b[i] = c.db[i];
            c.a[i] = c.da[i];
        } else if constexpr (M == Combine::Decal) {
            c.r[i] = c.tr[i];
            c.g[i] = c.tg[i];
            c.b[i] = c.tb[i];
            c.a[i] = c.ta[i];
        } else if constexpr (M == Combine::Modulate || M == Combine::ModulateAlpha) {
            c.r[i] = Mul255(c.tr[i], c.dr[i]);
            c.g[i] = Mul255(c.tg[i], c.dg[i]);
            c.b[i] = Mul255(c.tb[i], c.db[i]);
            if constexpr (M == Combine::ModulateAlpha)
                c.a[i] = Mul255(c.ta[i], c.da[i]);
            else
                c.a[i] = TextureAlpha ? c.ta[i] : c.da[i];
        } else if constexpr (M == Combine::DecalAlpha) {
            const std::uint32_t at = c.ta[i], inv = 255 - at;
            c.r[i] = Div255(c.tr[i] * at + c.dr[i] * inv);
            c.g[i] = Div255(c.tg[i] * at + c.dg[i] * inv);
            c.b[i] = Div255(c.tb[i] * at + c.db[i] * inv);
            c.a[i] = c.da[i];
        } else {
            c.r[i] = static_cast<std::uint16_t>(std::min(255, c.tr[i] + c.dr[i]));
            c.g[i] = static_cast<std::uint16_t>(std::min(255, c.tg[i] + c.dg[i]));
            c.b[i] = static_cast<std::uint16_t>(std::min(255, c.tb[i] + c.db[i]));
            c.a[i] = c.da[i];
        }
    }
}

template <Combine M>
SpanShader::CombineFn PickCombine(bool textureAlpha) {
    return textureAlpha ? &CombineChunk<M, true> : &CombineChunk<M, false>;
}

// ---- output ------------------------------------------------------------------------------------

inline std::uint16_t Pack565(std::uint32_t r, std::uint32_t g, std::uint32_t b) {
    return static_cast<std::uint16_t>(((r & 0xF8) << 8) | ((g & 0xFC) << 3) | (b >> 3));
}

void WriteOpaque(Chunk& c, std::uint16_t* dst, const SpanShader&) {
    for (int i = 0; i < c.n; ++i) {
        const std::uint16_t p = Pack565(c.r[i], c.g[i], c.b[i]);
        dst[i] = static_cast<std::uint16_t>((p & c.keep[i]) | (dst[i] & ~c.keep[i]));
    }
}

inline void Unpack565(std::uint16_t p, std::uint32_t& r, std::uint32_t& g, std::uint32_t& b) {
    r = ((p >> 8) & 0xF8) | (p >> 13);
    g = ((p >> 3) & 0xFC) | ((p >> 9) & 3);
    b = ((p << 3) & 0xF8) | ((p >> 2) & 7);
}

// Source alpha over the frame buffer: the pair used for shadows, glass and effects.
void WriteAlphaOver(Chunk& c, std::uint16_t* dst, const SpanShader&) {
    for (int i = 0; i < c.n; ++i) {
        std::uint32_t r, g, b;
        Unpack565(dst[i], r, g, b);
        const std::uint32_t a = c.a[i], inv = 255 - a;
        const std::uint16_t p = Pack565(Div255(c.r[i] * a + r * inv), Div255(c.g[i] * a + g * inv),
                                        Div255(c.b[i] * a + b * inv));
        dst[i] = static_cast<std::uint16_t>((p & c.keep[i]) | (dst[i] & ~c.keep[i]));
    }
}

// Factor of one channel; the frame buffer has no alpha of its own, so destination alpha is 255.
inline std::uint32_t Factor(BlendFactor f, std::uint32_t sc, std::uint32_t sa, std::uint32_t dc) {
    switch (f) {
    case D3DBLEND_ZERO:
        return 0;
    case D3DBLEND_ONE:
    case D3DBLEND_DESTALPHA:
        return 255;
    case D3DBLEND_SRCCOLOR:
        return sc;
    case D3DBLEND_INVSRCCOLOR:
        return 255 - sc;
    case D3DBLEND_SRCALPHA:
        return sa;
    case D3DBLEND_INVSRCALPHA:
        return 255 - sa;
    case D3DBLEND_DESTCOLOR:
        return dc;
    case D3DBLEND_INVDESTCOLOR:
        return 255 - dc;
    case D3DBLEND_SRCALPHASAT: // min(As, 1 - Ad) with Ad = 1
    case D3DBLEND_INVDESTALPHA:
    default:
        return 0;
    }
}

void WriteGeneric(Chunk& c, std::uint16_t* dst, const SpanShader& s) {
    BlendFactor sf = s.src_, df = s.dst_;
    if (sf == D3DBLEND_BOTHSRCALPHA) {
        sf = D3DBLEND_SRCALPHA;
        df = D3DBLEND_INVSRCALPHA;
    } else if (sf == D3DBLEND_BOTHINVSRCALPHA) {
        sf = D3DBLEND_INVSRCALPHA;
        df = D3DBLEND_SRCALPHA;
    }
    for (int i = 0; i < c.n; ++i) {
        if (!c.keep[i])
            continue;
        std::uint32_t d[3];
        Unpack565(dst[i], d[0], d[1], d[2]);
        const std::uint32_t src[3] = {c.r[i], c.g[i], c.b[i]};
        std::uint32_t out[3];
        for (int ch = 0; ch < 3; ++ch) {
            const std::uint32_t v = src[ch] * Factor(sf, src[ch], c.a[i], d[ch]) +
                                    d[ch] * Factor(df, src[ch], c.a[i], d[ch]);
            out[ch] = v >= 65025 ? 255 : Div255(v);
        }
        dst[i] = Pack565(out[0], out[1], out[2]);
    }
}

// ---- fused loop --------------------------------------------------------------------------------

// Texel index of a 0.32 coordinate pair: shifts for power-of-two sizes, else multiplies.
template <bool Pow2>
inline std::uint32_t TexelIndex(const TextureLevel& t, std::uint32_t u, std::uint32_t v) {
    if constexpr (Pow2) {
        return static_cast<std::uint32_t>(((std::uint64_t{v} >> t.vShift) << t.pitchShift) |
                                          (std::uint64_t{u} >> t.uShift));
    } else {
        const std::uint32_t tx = static_cast<std::uint32_t>((u * std::uint64_t{t.width}) >> 32);
        const std::uint32_t ty = static_cast<std::uint32_t>((v * std::uint64_t{t.height}) >> 32);
        return ty * t.pitch + tx;
    }
}

// Nearest texel modulated by the diffuse colour, optionally fogged, written opaque. (Blending
// stays in the general pipeline, whose write step vectorises better.)
template <PixelKind K, CmpFunc F, bool DepthWrite, bool Keyed, bool Pow2, bool Fog, bool Linear>
void FastLoop(const SpanShader::FastChunk& c) {
    const TextureLevel& t = *c.texture;
    std::uint32_t u = c.u, v = c.v;
    std::int32_t z = c.z, r = c.r, g = c.g, b = c.b, fog = c.fog;
    for (int i = 0; i < c.n;
         ++i, u += c.du, v += c.dv, z += c.dz, r += c.dr, g += c.dg, b += c.db, fog += c.dfog) {
        const std::uint32_t zi = static_cast<std::uint32_t>(z >> kZFraction);
        if constexpr (F != D3DCMP_ALWAYS) {
            if (!DepthPasses<F>(zi, c.depth[i]))
                continue;
        }
        std::uint16_t tr, tg, tb, ta;
        if constexpr (Linear) {
            if constexpr (Keyed) {
                if (NearestRaw(t, u, v) == c.key)
                    continue;
            }
            Bilinear<K>(t, u, v, tr, tg, tb, ta);
        } else {
            const std::uint32_t p = t.texels[TexelIndex<Pow2>(t, u, v)];
            if constexpr (Keyed) {
                if (p == c.key)
                    continue;
            }
            Unpack<K>(p, tr, tg, tb, ta);
        }
        tr = Mul255(tr, static_cast<std::uint32_t>(r >> kColorFraction));
        tg = Mul255(tg, static_cast<std::uint32_t>(g >> kColorFraction));
        tb = Mul255(tb, static_cast<std::uint32_t>(b >> kColorFraction));
        if constexpr (Fog) {
            const std::uint32_t keep = static_cast<std::uint32_t>(fog >> kColorFraction);
            const std::uint32_t inv = 255 - keep;
            tr = Div255(tr * keep + c.fogR * inv);
            tg = Div255(tg * keep + c.fogG * inv);
            tb = Div255(tb * keep + c.fogB * inv);
        }
        c.color[i] = Pack565(tr, tg, tb);
        if constexpr (DepthWrite)
            c.depth[i] = static_cast<std::uint16_t>(zi);
    }
}

struct FastChoice {
    bool depthWrite, keyed, pow2, fog, linear;
};

template <PixelKind K, CmpFunc F, bool DW, bool Keyed, bool Pow2>
SpanShader::FastFn PickFast(const FastChoice& f) {
    // Bilinear sampling does not use the power-of-two shortcut.
    if (f.linear)
        return Pow2    ? nullptr
               : f.fog ? &FastLoop<K, F, DW, Keyed, false, true, true>
                       : &FastLoop<K, F, DW, Keyed, false, false, true>;
    return f.fog ? &FastLoop<K, F, DW, Keyed, Pow2, true, false>
                 : &FastLoop<K, F, DW, Keyed, Pow2, false, false>;
}

template <PixelKind K, CmpFunc F>
SpanShader::FastFn PickFast(const FastChoice& f) {
    if (f.depthWrite) {
        if (f.keyed)
            return f.pow2 ? PickFast<K, F, true, true, true>(f)
                          : PickFast<K, F, true, true, false>(f);
        return f.pow2 ? PickFast<K, F, true, false, true>(f)
                      : PickFast<K, F, true, false, false>(f);
    }
    if (f.keyed)
        return f.pow2 ? PickFast<K, F, false, true, true>(f)
                      : PickFast<K, F, false, true, false>(f);
    return f.pow2 ? PickFast<K, F, false, false, true>(f) : PickFast<K, F, false, false, false>(f);
}

template <PixelKind K>
SpanShader::FastFn PickFast(CmpFunc func, const FastChoice& f) {
    switch (func) {
    case D3DCMP_LESSEQUAL:
        return PickFast<K, D3DCMP_LESSEQUAL>(f);
    case D3DCMP_ALWAYS:
        return PickFast<K, D3DCMP_ALWAYS>(f);
    default:
        return nullptr;
    }
}

SpanShader::FastFn PickFast(PixelKind kind, CmpFunc func, const FastChoice& f) {
    switch (kind) {
    case PixelKind::Rgb565:
        return PickFast<PixelKind::Rgb565>(func, f);
    case PixelKind::Rgb555:
        return PickFast<PixelKind::Rgb555>(func, f);
    case PixelKind::Argb1555:
        return PickFast<PixelKind::Argb1555>(func, f);
    case PixelKind::Argb4444:
        return PickFast<PixelKind::Argb4444>(func, f);
    default:
        return nullptr;
    }
}

// ---- small per-chunk helpers -------------------------------------------------------------------

inline void Ramp(std::uint16_t* out, std::int32_t start, std::int32_t step, int n) {
    for (int i = 0; i < n; ++i)
        out[i] =
            static_cast<std::uint16_t>(std::clamp((start + i * step) >> kColorFraction, 0, 255));
}

// A texture coordinate in textures (any range) as a 0.32 fraction; the whole part wraps away.
inline std::uint32_t ToFraction(float u) {
    return static_cast<std::uint32_t>(
        static_cast<std::int64_t>(std::clamp(u, -1.0e6f, 1.0e6f) * 4294967296.0f));
}

// 1/k for chunk lengths.
struct Reciprocals {
    float value[kChunk + 1];
    constexpr Reciprocals() : value() {
        value[0] = 0;
        for (int k = 1; k <= kChunk; ++k)
            value[k] = 1.0f / static_cast<float>(k);
    }
};
constexpr Reciprocals kReciprocal;

bool IsLinear(TextureFilter f) {
    return f == D3DFILTER_LINEAR || f == D3DFILTER_LINEARMIPNEAREST ||
           f == D3DFILTER_LINEARMIPLINEAR;
}
bool IsMip(TextureFilter f) {
    return f >= D3DFILTER_MIPNEAREST;
}

} // namespace

void SpanShader::Configure(const RenderTarget& target, const RasterState& state) {
    target_ = target;
    state_ = state;

    zTest_ = nullptr;
    if (state.zEnable && target.depth) {
        switch (state.zFunc) {
        case D3DCMP_NEVER:
            zTest_ = &DepthTest<D3DCMP_NEVER>;
            break;
        case D3DCMP_LESS:
            zTest_ = &DepthTest<D3DCMP_LESS>;
            break;
        case D3DCMP_EQUAL:
            zTest_ = &DepthTest<D3DCMP_EQUAL>;
            break;
        case D3DCMP_GREATER:
            zTest_ = &DepthTest<D3DCMP_GREATER>;
            break;
        case D3DCMP_NOTEQUAL:
            zTest_ = &DepthTest<D3DCMP_NOTEQUAL>;
            break;
        case D3DCMP_GREATEREQUAL:
            zTest_ = &DepthTest<D3DCMP_GREATEREQUAL>;
            break;
        case D3DCMP_ALWAYS:
            zTest_ = &DepthTest<D3DCMP_ALWAYS>;
            break;
        default:
            zTest_ = &DepthTest<D3DCMP_LESSEQUAL>;
            break;
        }
    }

    const RasterTexture* tex = state.texture;
    const bool textured = tex && tex->levelCount > 0 && tex->kind != PixelKind::Unknown;
    fetchMag_ = fetchMin_ = nullptr;
    mipmapped_ = false;
    if (textured) {
        const bool keyed = state.colorKey && tex->hasKey;
        fetchMag_ = PickFetch(tex->kind, IsLinear(state.magFilter), keyed);
        fetchMin_ = PickFetch(tex->kind, IsLinear(state.minFilter), keyed);
        mipmapped_ = IsMip(state.minFilter) && tex->levelCount > 1;
    }
    const bool textureAlpha = textured && HasAlpha(tex->kind);
    if (!textured) {
        combine_ = &CombineChunk<Combine::Untextured, false>;
    } else {
        switch (state.textureBlend) {
        case D3DTBLEND_DECAL:
        case D3DTBLEND_DECALMASK:
        case D3DTBLEND_COPY:
            combine_ = PickCombine<Combine::Decal>(textureAlpha);
            break;
        case D3DTBLEND_DECALALPHA:
            combine_ = PickCombine<Combine::DecalAlpha>(textureAlpha);
            break;
        case D3DTBLEND_MODULATEALPHA:
            combine_ = PickCombine<Combine::ModulateAlpha>(textureAlpha);
            break;
        case D3DTBLEND_ADD:
            combine_ = PickCombine<Combine::Add>(textureAlpha);
            break;
        default:
            combine_ = PickCombine<Combine::Modulate>(textureAlpha);
            break;
        }
    }

    src_ = state.srcBlend;
    dst_ = state.destBlend;
    if (!state.alphaBlend)
        write_ = &WriteOpaque;
    else if ((src_ == D3DBLEND_SRCALPHA && dst_ == D3DBLEND_INVSRCALPHA) ||
             src_ == D3DBLEND_BOTHSRCALPHA)
        write_ = &WriteAlphaOver;
    else if (src_ == D3DBLEND_ONE && dst_ == D3DBLEND_ZERO)
        write_ = &WriteOpaque;
    else
        write_ = &WriteGeneric;

    fast_ = nullptr;
    const bool modulate =
        state.textureBlend == D3DTBLEND_MODULATE || state.textureBlend == D3DTBLEND_MODULATEMASK;
    const bool linear = IsLinear(state.magFilter);
    if (textured && modulate && write_ == &WriteOpaque && !state.specular &&
        linear == IsLinear(state.minFilter)) {
        const bool depth = state.zEnable && target.depth;
        bool pow2 = true;
        for (int l = 0; l < tex->levelCount; ++l)
            pow2 = pow2 && tex->levels[l].pow2;
        const FastChoice choice{depth && state.zWrite, state.colorKey && tex->hasKey,
                                pow2 && !linear, state.fog, linear};
        fast_ = PickFast(tex->kind, depth ? state.zFunc : D3DCMP_ALWAYS, choice);
    }

    // Attributes are ordered so that those a draw needs come first.
    usedAttributes_ = state.fog        ? Gradients::Count
                      : state.specular ? Gradients::Fog
                                       : Gradients::Sr;

    fogR_ = static_cast<std::uint16_t>((state.fogColor >> 16) & 0xFF);
    fogG_ = static_cast<std::uint16_t>((state.fogColor >> 8) & 0xFF);
    fogB_ = static_cast<std::uint16_t>(state.fogColor & 0xFF);
}

int SpanShader::SelectLevel(const Gradients& g, float fx, float fy, float u0, float dudx, float v0,
                            float dvdx) const {
    const RasterTexture& tex = *state_.texture;
    const float w = static_cast<float>(tex.levels[0].width),
                h = static_cast<float>(tex.levels[0].height);
    // Texels per pixel along x from the chunk, along y from the plane equations.
    const float rhw =
        g.base[Gradients::Rhw] + g.dx[Gradients::Rhw] * fx + g.dy[Gradients::Rhw] * fy;
    const float invW = rhw > 1e-20f ? 1.0f / rhw : 0.0f;
    const float dudy = (g.dy[Gradients::Uw] - u0 * g.dy[Gradients::Rhw]) * invW * w;
    const float dvdy = (g.dy[Gradients::Vw] - v0 * g.dy[Gradients::Rhw]) * invW * h;
    const float ux = dudx * w, vx = dvdx * h;
    const float rho2 = std::max(ux * ux + vx * vx, dudy * dudy + dvdy * dvdy);
    if (rho2 <= 1.0f)
        return -1; // magnified
    const float lod = 0.5f * std::log2(rho2);
    return std::clamp(static_cast<int>(lod + 0.5f), 0, tex.levelCount - 1);
}

namespace {
// Fixed-point start and per-pixel step of an attribute over a chunk, from its values at the first
// and last pixel, both clamped to the range so that no pixel in between leaves it.
struct Ramped {
    std::int32_t start, step;
};
inline Ramped RampOver(float first, float last, float lo, float hi, float scale, int n) {
    const float a = std::clamp(first, lo, hi) * scale;
    const float b = std::clamp(last, lo, hi) * scale;
    // Rounded toward the start value, so the last pixel never passes the clamped end.
    return {static_cast<std::int32_t>(a),
            static_cast<std::int32_t>((b - a) * kReciprocal.value[n - 1])};
}

} // namespace

void SpanShader::Shade(const Gradients& g, int y, int x0, int x1) {
    const float fy = static_cast<float>(y) + 0.5f - g.y0;
    float rowBase[Gradients::Count];
    for (int k = 0; k < usedAttributes_; ++k)
        rowBase[k] = g.base[k] + g.dy[k] * fy;
    auto at = [&](int k, float fx) { return rowBase[k] + g.dx[k] * fx; };

    std::uint16_t* crow = target_.color + static_cast<std::ptrdiff_t>(y) * target_.colorPitch;
    std::uint16_t* zrow = target_.depth
                              ? target_.depth + static_cast<std::ptrdiff_t>(y) * target_.depthPitch
                              : nullptr;
    const bool textured = fetchMag_ != nullptr;
    const bool zWrite = state_.zEnable && state_.zWrite && zrow;
    const float zScale = 65535.0f * static_cast<float>(1 << kZFraction);
    const float colorScale = static_cast<float>(1 << kColorFraction);
    auto ramp = [&](int k, float fx, float fxEnd, int n) {
        return RampOver(at(k, fx), at(k, fxEnd), 0.0f, 255.0f, colorScale, n);
    };

    Chunk c;
    bool haveNext = false;
    float nextU = 0, nextV = 0;
    for (int x = x0; x < x1; x += kChunk) {
        const int n = std::min(kChunk, x1 - x);
        const float fx = static_cast<float>(x) + 0.5f - g.x0;
        const float fxEnd = fx + static_cast<float>(n - 1);
        const Ramped z =
            RampOver(at(Gradients::Z, fx), at(Gradients::Z, fxEnd), 0.0f, 1.0f, zScale, n);

        std::uint32_t us = 0, du = 0, vs = 0, dv = 0;
        int level = 0;
        FetchFn fetch = fetchMag_;
        if (textured) {
            // Exact at the chunk's first pixel and one past its last; linear in between. The far
            // end is the next chunk's start, so each chunk costs one division.
            if (!haveNext) {
                const float w0 = 1.0f / std::max(at(Gradients::Rhw, fx), 1e-20f);
                nextU = at(Gradients::Uw, fx) * w0;
                nextV = at(Gradients::Vw, fx) * w0;
            }
            const float u0 = nextU, v0 = nextV;
            const float fxNext = fx + static_cast<float>(n);
            const float w1 = 1.0f / std::max(at(Gradients::Rhw, fxNext), 1e-20f);
            nextU = at(Gradients::Uw, fxNext) * w1;
            nextV = at(Gradients::Vw, fxNext) * w1;
            haveNext = true;
            const float stepU = (nextU - u0) * kReciprocal.value[n];
            const float stepV = (nextV - v0) * kReciprocal.value[n];
            if (mipmapped_ || fetchMin_ != fetchMag_) {
                const int chosen = SelectLevel(g, fx, fy, u0, stepU, v0, stepV);
                if (chosen >= 0) {
                    fetch = fetchMin_;
                    level = mipmapped_ ? chosen : 0;
                }
            }
            us = ToFraction(u0);
            vs = ToFraction(v0);
            du = ToFraction(stepU);
            dv = ToFraction(stepV);
        }
        const Ramped r = ramp(Gradients::R, fx, fxEnd, n);
        const Ramped gr = ramp(Gradients::G, fx, fxEnd, n);
        const Ramped b = ramp(Gradients::B, fx, fxEnd, n);

        if (fast_) {
            const Ramped fog =
                state_.fog ? ramp(Gradients::Fog, fx, fxEnd, n) : Ramped{255 << kColorFraction, 0};
            FastChunk f;
            f.n = n;
            f.color = crow + x;
            f.depth = zrow ? zrow + x : nullptr;
            f.z = z.start;
            f.dz = z.step;
            f.u = us;
            f.du = du;
            f.v = vs;
            f.dv = dv;
            f.r = r.start;
            f.dr = r.step;
            f.g = gr.start;
            f.dg = gr.step;
            f.b = b.start;
            f.db = b.step;
            f.fog = fog.start;
            f.dfog = fog.step;
            f.texture = &state_.texture->levels[level];
            f.key = state_.texture->key;
            f.fogR = fogR_;
            f.fogG = fogG_;
            f.fogB = fogB_;
            fast_(f);
            continue;
        }

        c.n = n;
        if (zTest_) {
            if (!zTest_(c, zrow + x, z.start, z.step))
                continue;
        } else {
            std::fill_n(c.keep, n, std::uint16_t{0xFFFF});
            if (zWrite)
                for (int i = 0; i < n; ++i)
                    c.z[i] = static_cast<std::uint16_t>((z.start + i * z.step) >> kZFraction);
        }
        if (textured)
            fetch(c, state_.texture->levels[level], us, du, vs, dv, state_.texture->key);

        Ramp(c.dr, r.start, r.step, n);
        Ramp(c.dg, gr.start, gr.step, n);
        Ramp(c.db, b.start, b.step, n);
        const Ramped a = ramp(Gradients::A, fx, fxEnd, n);
        Ramp(c.da, a.start, a.step, n);
        combine_(c);

        if (state_.specular) {
            const Ramped sr = ramp(Gradients::Sr, fx, fxEnd, n),
                         sg = ramp(Gradients::Sg, fx, fxEnd, n),
                         sb = ramp(Gradients::Sb, fx, fxEnd, n);
            Ramp(c.sr, sr.start, sr.step, n);
            Ramp(c.sg, sg.start, sg.step, n);
            Ramp(c.sb, sb.start, sb.step, n);
            for (int i = 0; i < n; ++i) {
                c.r[i] = static_cast<std::uint16_t>(std::min(255, c.r[i] + c.sr[i]));
                c.g[i] = static_cast<std::uint16_t>(std::min(255, c.g[i] + c.sg[i]));
                c.b[i] = static_cast<std::uint16_t>(std::min(255, c.b[i] + c.sb[i]));
            }
        }
        if (state_.fog) {
            const Ramped f = ramp(Gradients::Fog, fx, fxEnd, n);
            Ramp(c.fog, f.start, f.step, n);
            for (int i = 0; i < n; ++i) {
                const std::uint32_t keep = c.fog[i], inv = 255 - keep;
                c.r[i] = Div255(c.r[i] * keep + fogR_ * inv);
                c.g[i] = Div255(c.g[i] * keep + fogG_ * inv);
                c.b[i] = Div255(c.b[i] * keep + fogB_ * inv);
            }
        }

        write_(c, crow + x, *this);
        if (zWrite) {
            std::uint16_t* zp = zrow + x;
            for (int i = 0; i < n; ++i)
                zp[i] = static_cast<std::uint16_t>((c.z[i] & c.keep[i]) | (zp[i] & ~c.keep[i]));
        }
    }
}

} // namespace platform::raster

namespace platform::raster {

void TextureLevel::SetUp(const std::uint16_t* data, std::uint32_t w, std::uint32_t h,
                         std::uint32_t pitchTexels) {
    texels = data;
    width = w;
    height = h;
    pitch = pitchTexels;
    auto log2 = [](std::uint32_t x) {
        std::uint32_t n = 0;
        while ((1u << n) < x)
            ++n;
        return n;
    };
    auto isPow2 = [](std::uint32_t x) { return x && (x & (x - 1)) == 0; };
    pow2 = isPow2(w) && isPow2(h) && isPow2(pitchTexels);
    uShift = 32 - log2(w);
    vShift = 32 - log2(h);
    pitchShift = log2(pitchTexels);
}

} // namespace platform::raster
