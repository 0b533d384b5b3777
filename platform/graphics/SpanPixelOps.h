#pragma once
// Per-pixel arithmetic shared by the span pipeline and the fused kernels: channel products,
// texel unpacking and fetching, depth comparison and 565 packing, all in integers so that every
// path gives the same pixels.

#include "platform/graphics/SpanShader.h"

#include <algorithm>
#include <cstdint>
#include <type_traits>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace platform::raster {

constexpr int kZFraction = 14; // depth is stepped as 16.14 fixed point
constexpr int kColorFraction = 16;
// Spans shorter than this take the one-pixel-at-a-time loops even where vectors are there:
// setting up the lanes costs about as much as a few pixels.
constexpr int kShortestVectorRun = 6;

constexpr int kChunk = 16;

// Up to kChunk pixels of the general pipeline, one array per channel and step.
struct Chunk {
    int n = 0;
    alignas(32) std::uint16_t keep[kChunk];
    alignas(32) std::uint16_t z[kChunk];
    alignas(32) std::uint16_t tr[kChunk], tg[kChunk], tb[kChunk], ta[kChunk];
    alignas(32) std::uint16_t dr[kChunk], dg[kChunk], db[kChunk], da[kChunk];
    alignas(32) std::uint16_t sr[kChunk], sg[kChunk], sb[kChunk], fog[kChunk];
    alignas(32) std::uint16_t r[kChunk], g[kChunk], b[kChunk], a[kChunk];
};

// a*b/255 for a, b in 0..255, within one unit; exact at 0 and 255.
inline std::uint16_t Mul255(std::uint32_t a, std::uint32_t b) {
    return static_cast<std::uint16_t>((a * (b + 1)) >> 8);
}
// x/255 rounded, for x in 0..65025.
inline std::uint16_t Div255(std::uint32_t x) {
    const std::uint32_t t = x + 128;
    return static_cast<std::uint16_t>((t + (t >> 8)) >> 8);
}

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

// The four texels around a coordinate pair, wrapping, and the weights of the right and lower
// ones in 1/256; texel centres sit at half-texel positions.
struct BilinearTaps {
    std::uint32_t row0, row1, x0, x1, fx, fy;
};
inline BilinearTaps Taps(const TextureLevel& t, std::uint32_t u, std::uint32_t v) {
    const std::uint64_t w = t.width, h = t.height;
    const std::int64_t pu = static_cast<std::int64_t>(u * w) - (std::int64_t(1) << 31);
    const std::int64_t pv = static_cast<std::int64_t>(v * h) - (std::int64_t(1) << 31);
    std::int64_t x0 = pu >> 32, y0 = pv >> 32;
    if (x0 < 0)
        x0 += static_cast<std::int64_t>(w);
    if (y0 < 0)
        y0 += static_cast<std::int64_t>(h);
    const auto x1 = static_cast<std::uint32_t>(x0 + 1 == static_cast<std::int64_t>(w) ? 0 : x0 + 1);
    const auto y1 = static_cast<std::uint32_t>(y0 + 1 == static_cast<std::int64_t>(h) ? 0 : y0 + 1);
    return {static_cast<std::uint32_t>(y0) * t.pitch,
            y1 * t.pitch,
            static_cast<std::uint32_t>(x0),
            x1,
            static_cast<std::uint32_t>((pu >> 24) & 0xFF),
            static_cast<std::uint32_t>((pv >> 24) & 0xFF)};
}

// Bilinear sample with wrapping.
template <PixelKind K>
inline void Bilinear(const TextureLevel& t, std::uint32_t u, std::uint32_t v, std::uint16_t& r,
                     std::uint16_t& g, std::uint16_t& b, std::uint16_t& a) {
    const BilinearTaps taps = Taps(t, u, v);
    const std::uint32_t fx = taps.fx, fy = taps.fy, x0 = taps.x0, x1 = taps.x1;
    const std::uint16_t* row0 = t.texels + taps.row0;
    const std::uint16_t* row1 = t.texels + taps.row1;
    std::uint16_t q[4][4];
    Unpack<K>(row0[x0], q[0][0], q[0][1], q[0][2], q[0][3]);
    Unpack<K>(row0[x1], q[1][0], q[1][1], q[1][2], q[1][3]);
    Unpack<K>(row1[x0], q[2][0], q[2][1], q[2][2], q[2][3]);
    Unpack<K>(row1[x1], q[3][0], q[3][1], q[3][2], q[3][3]);
    std::uint16_t out[4];
    // Rounded to whole units after each direction, so that every product fits 16 bits.
    for (int ch = 0; ch < 4; ++ch) {
        const std::uint32_t top = (q[0][ch] * (256 - fx) + q[1][ch] * fx + 128) >> 8;
        const std::uint32_t bottom = (q[2][ch] * (256 - fx) + q[3][ch] * fx + 128) >> 8;
        out[ch] = static_cast<std::uint16_t>((top * (256 - fy) + bottom * fy + 128) >> 8);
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

inline std::uint16_t Pack565(std::uint32_t r, std::uint32_t g, std::uint32_t b) {
    return static_cast<std::uint16_t>(((r & 0xF8) << 8) | ((g & 0xFC) << 3) | (b >> 3));
}

inline void Unpack565(std::uint16_t p, std::uint32_t& r, std::uint32_t& g, std::uint32_t& b) {
    r = ((p >> 8) & 0xF8) | (p >> 13);
    g = ((p >> 3) & 0xFC) | ((p >> 9) & 3);
    b = ((p << 3) & 0xF8) | ((p >> 2) & 7);
}

// Source alpha over the frame buffer: the pair used for shadows, glass and effects. Pixels
// from..n-1 of the chunk.
inline void WriteAlphaOverFrom(const Chunk& c, std::uint16_t* dst, int from) {
    for (int i = from; i < c.n; ++i) {
        std::uint32_t r, g, b;
        Unpack565(dst[i], r, g, b);
        const std::uint32_t a = c.a[i], inv = 255 - a;
        const std::uint16_t p = Pack565(Div255(c.r[i] * a + r * inv), Div255(c.g[i] * a + g * inv),
                                        Div255(c.b[i] * a + b * inv));
        dst[i] = static_cast<std::uint16_t>((p & c.keep[i]) | (dst[i] & ~c.keep[i]));
    }
}
inline void WriteAlphaOver(Chunk& c, std::uint16_t* dst, const SpanShader&) {
    WriteAlphaOverFrom(c, dst, 0);
}

// The same eight pixels at a time where the machine has vectors.
SpanShader::WriteFn VectorAlphaOver();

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

// The fused loop one pixel at a time: nearest or bilinear texel modulated by the diffuse colour,
// optionally fogged, written opaque. The reference for the vector kernels, and their tail.
template <PixelKind K, CmpFunc F, bool DepthWrite, bool Keyed, bool Pow2, bool Fog, bool Linear>
struct ScalarKernel {
    static void Run(const SpanShader::FastChunk& c);
};

#if defined(__SSE2__)
// Pack565 of the channels in lanes 0-2 (each 0..255): their kept bits, paired into 16-bit lanes,
// weighted into place by one multiply-add. The bits do not overlap, so the sum is the or.
inline std::uint16_t Pack565Lanes(__m128i rgb) {
    const __m128i kept = _mm_and_si128(rgb, _mm_setr_epi32(0xF8, 0xFC, 0xF8, 0));
    const __m128i weighted = _mm_madd_epi16(_mm_packs_epi32(kept, kept),
                                            _mm_setr_epi16(1 << 11, 1 << 6, 1, 0, 0, 0, 0, 0));
    const __m128i sum = _mm_add_epi32(weighted, _mm_srli_si128(weighted, 4));
    return static_cast<std::uint16_t>(static_cast<std::uint32_t>(_mm_cvtsi128_si32(sum)) >> 3);
}

// The untextured, fogged loop with the three channels side by side: one add steps them and one
// multiply-add fogs them, with the same integers as one channel at a time (colour and fog stay
// within 0..255, as the shader's ramps keep them). `rgb` and `step` hold R, G, B in lanes 0-2,
// `fogColor` the fog's channels shifted up 16.
template <CmpFunc F, bool DepthWrite>
inline void FoggedColourPixels(std::uint16_t* color, std::uint16_t* depth, int n, std::int32_t z,
                               std::int32_t dz, __m128i rgb, __m128i step, std::int32_t fog,
                               std::int32_t dfog, __m128i fogColor) {
    const __m128i half = _mm_set1_epi32(128);
    // Stepped as unsigned: the step past the last pixel may leave the range of an int.
    auto zu = static_cast<std::uint32_t>(z), fogu = static_cast<std::uint32_t>(fog);
    for (int i = 0; i < n; ++i, zu += static_cast<std::uint32_t>(dz),
             fogu += static_cast<std::uint32_t>(dfog), rgb = _mm_add_epi32(rgb, step)) {
        z = static_cast<std::int32_t>(zu);
        fog = static_cast<std::int32_t>(fogu);
        const auto zi = static_cast<std::uint32_t>(std::clamp(z >> kZFraction, 0, 65535));
        if constexpr (F != D3DCMP_ALWAYS) {
            if (!DepthPasses<F>(zi, depth[i]))
                continue;
        }
        const auto keep = static_cast<std::uint32_t>(fog >> kColorFraction);
        // Each lane: channel * keep + fog colour * (255 - keep), then Div255.
        const __m128i weights = _mm_set1_epi32(static_cast<int>(keep | (255 - keep) << 16));
        const __m128i pairs = _mm_or_si128(_mm_srli_epi32(rgb, kColorFraction), fogColor);
        const __m128i t = _mm_add_epi32(_mm_madd_epi16(pairs, weights), half);
        const __m128i out = _mm_srli_epi32(_mm_add_epi32(t, _mm_srli_epi32(t, 8)), 8);
        color[i] = Pack565Lanes(out);
        if constexpr (DepthWrite)
            depth[i] = static_cast<std::uint16_t>(zi);
    }
}

inline __m128i FogColourLanes(const SpanShader::FastChunk& c) {
    return _mm_setr_epi32(c.fogR << 16, c.fogG << 16, c.fogB << 16, 0);
}

template <CmpFunc F, bool DepthWrite>
void RunFoggedColour(const SpanShader::FastChunk& c) {
    FoggedColourPixels<F, DepthWrite>(
        c.color, c.depth, c.n, c.z, c.dz, _mm_setr_epi32(c.r, c.g, c.b, 0),
        _mm_setr_epi32(c.dr, c.dg, c.db, 0), c.fog, c.dfog, FogColourLanes(c));
}
#endif

// Untextured draws use the kernels with PixelKind::Unknown: the diffuse colour alone, which is
// what modulating a white texel gives (Mul255(255, d) == d).
template <PixelKind K, CmpFunc F, bool DepthWrite, bool Keyed, bool Pow2, bool Fog, bool Linear>
void ScalarKernel<K, F, DepthWrite, Keyed, Pow2, Fog, Linear>::Run(const SpanShader::FastChunk& c) {
#if defined(__SSE2__)
    if constexpr (K == PixelKind::Unknown && Fog) {
        RunFoggedColour<F, DepthWrite>(c);
        return;
    }
#endif
    const TextureLevel* t = c.texture;
    std::uint32_t u = c.u, v = c.v;
    std::int32_t z = c.z, r = c.r, g = c.g, b = c.b, fog = c.fog;
    for (int i = 0; i < c.n;
         ++i, u += c.du, v += c.dv, z += c.dz, r += c.dr, g += c.dg, b += c.db, fog += c.dfog) {
        const auto zi = static_cast<std::uint32_t>(std::clamp(z >> kZFraction, 0, 65535));
        if constexpr (F != D3DCMP_ALWAYS) {
            if (!DepthPasses<F>(zi, c.depth[i]))
                continue;
        }
        std::uint16_t tr, tg, tb, ta;
        if constexpr (K == PixelKind::Unknown) {
            tr = static_cast<std::uint16_t>(r >> kColorFraction);
            tg = static_cast<std::uint16_t>(g >> kColorFraction);
            tb = static_cast<std::uint16_t>(b >> kColorFraction);
        } else {
            if constexpr (Linear) {
                if constexpr (Keyed) {
                    if (NearestRaw(*t, u, v) == c.key)
                        continue;
                }
                Bilinear<K>(*t, u, v, tr, tg, tb, ta);
            } else {
                const std::uint32_t p = t->texels[TexelIndex<Pow2>(*t, u, v)];
                if constexpr (Keyed) {
                    if (p == c.key)
                        continue;
                }
                Unpack<K>(p, tr, tg, tb, ta);
            }
            tr = Mul255(tr, static_cast<std::uint32_t>(r >> kColorFraction));
            tg = Mul255(tg, static_cast<std::uint32_t>(g >> kColorFraction));
            tb = Mul255(tb, static_cast<std::uint32_t>(b >> kColorFraction));
        }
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

// Which fused kernel a draw needs, beyond the texel format and the depth function.
struct FastChoice {
    bool depthWrite, keyed, pow2, fog, linear;
};

// The instance of a kernel family (ScalarKernel or a vector one) for a draw; null when the
// state has none.
template <template <PixelKind, CmpFunc, bool, bool, bool, bool, bool> class Kernel>
struct KernelPicker {
    template <PixelKind K, CmpFunc F, bool DW, bool Keyed, bool Pow2>
    static SpanShader::FastFn Pick(const FastChoice& f) {
        if (f.linear)
            return f.fog ? &Kernel<K, F, DW, Keyed, Pow2, true, true>::Run
                         : &Kernel<K, F, DW, Keyed, Pow2, false, true>::Run;
        return f.fog ? &Kernel<K, F, DW, Keyed, Pow2, true, false>::Run
                     : &Kernel<K, F, DW, Keyed, Pow2, false, false>::Run;
    }

    template <PixelKind K, CmpFunc F>
    static SpanShader::FastFn Pick(const FastChoice& f) {
        if (f.depthWrite) {
            if (f.keyed)
                return f.pow2 ? Pick<K, F, true, true, true>(f) : Pick<K, F, true, true, false>(f);
            return f.pow2 ? Pick<K, F, true, false, true>(f) : Pick<K, F, true, false, false>(f);
        }
        if (f.keyed)
            return f.pow2 ? Pick<K, F, false, true, true>(f) : Pick<K, F, false, true, false>(f);
        return f.pow2 ? Pick<K, F, false, false, true>(f) : Pick<K, F, false, false, false>(f);
    }

    template <PixelKind K>
    static SpanShader::FastFn Pick(CmpFunc func, const FastChoice& f) {
        switch (func) {
        case D3DCMP_LESSEQUAL:
            return Pick<K, D3DCMP_LESSEQUAL>(f);
        case D3DCMP_ALWAYS:
            return Pick<K, D3DCMP_ALWAYS>(f);
        default:
            return nullptr;
        }
    }

    // Untextured: the diffuse colour, optionally fogged, written opaque.
    static SpanShader::FastFn PickUntextured(CmpFunc func, bool depthWrite, bool fog) {
        constexpr PixelKind K = PixelKind::Unknown;
        const auto pick = [&](auto depthTest) -> SpanShader::FastFn {
            constexpr CmpFunc F = decltype(depthTest)::value;
            if (depthWrite)
                return fog ? &Kernel<K, F, true, false, true, true, false>::Run
                           : &Kernel<K, F, true, false, true, false, false>::Run;
            return fog ? &Kernel<K, F, false, false, true, true, false>::Run
                       : &Kernel<K, F, false, false, true, false, false>::Run;
        };
        switch (func) {
        case D3DCMP_LESSEQUAL:
            return pick(std::integral_constant<CmpFunc, D3DCMP_LESSEQUAL>());
        case D3DCMP_ALWAYS:
            return pick(std::integral_constant<CmpFunc, D3DCMP_ALWAYS>());
        default:
            return nullptr;
        }
    }

    static SpanShader::FastFn Pick(PixelKind kind, CmpFunc func, const FastChoice& f) {
        switch (kind) {
        case PixelKind::Rgb565:
            return Pick<PixelKind::Rgb565>(func, f);
        case PixelKind::Rgb555:
            return Pick<PixelKind::Rgb555>(func, f);
        case PixelKind::Argb1555:
            return Pick<PixelKind::Argb1555>(func, f);
        case PixelKind::Argb4444:
            return Pick<PixelKind::Argb4444>(func, f);
        default:
            return nullptr;
        }
    }
};

// The vector kernels where the machine has them, else the scalar ones.
SpanShader::FastFn PickVectorKernel(PixelKind kind, CmpFunc func, const FastChoice& choice);
SpanShader::FastFn PickVectorUntextured(CmpFunc func, bool depthWrite, bool fog);

} // namespace platform::raster
