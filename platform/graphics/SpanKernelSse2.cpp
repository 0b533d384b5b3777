// The fused kernels eight pixels at a time in SSE2, which every x86-64 has. Channels are 16-bit
// lanes; depth, colours and texture coordinates step in 32-bit lanes exactly as the scalar kernel
// steps them, so both give the same pixels. A group of eight whose depths all fail is skipped
// before any texel is read.

#include "platform/graphics/SpanPixelOps.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace platform::raster {

#if defined(__SSE2__)
namespace {

// A fixed-point attribute for eight pixels: lanes 0-3 and 4-7, and the step of eight pixels.
struct Lanes {
    __m128i lo, hi, step8;

    Lanes(std::int32_t start, std::int32_t step) {
        const auto s = static_cast<std::uint32_t>(start), d = static_cast<std::uint32_t>(step);
        lo = _mm_setr_epi32(static_cast<int>(s), static_cast<int>(s + d),
                            static_cast<int>(s + 2 * d), static_cast<int>(s + 3 * d));
        hi = _mm_add_epi32(lo, _mm_set1_epi32(static_cast<int>(4 * d)));
        step8 = _mm_set1_epi32(static_cast<int>(8 * d));
    }
    void Advance() {
        lo = _mm_add_epi32(lo, step8);
        hi = _mm_add_epi32(hi, step8);
    }
    // The 16.16 value's whole part (0..255) in 16-bit lanes.
    __m128i Whole16() const {
        return _mm_packs_epi32(_mm_srli_epi32(lo, 16), _mm_srli_epi32(hi, 16));
    }
    // The 16.14 depth's whole part clamped to 0..65535 in 16-bit lanes: biased into the signed
    // range so that the saturating pack clamps it, then unbiased.
    __m128i Depth16() const {
        const __m128i bias = _mm_set1_epi32(32768);
        const __m128i a = _mm_sub_epi32(_mm_srai_epi32(lo, kZFraction), bias);
        const __m128i b = _mm_sub_epi32(_mm_srai_epi32(hi, kZFraction), bias);
        return _mm_xor_si128(_mm_packs_epi32(a, b), _mm_set1_epi16(-32768));
    }
};

inline __m128i Mask16(std::uint16_t bits) {
    return _mm_set1_epi16(static_cast<short>(bits));
}

// (a * (b + 1)) >> 8, as Mul255.
inline __m128i Mul255x8(__m128i a, __m128i b) {
    return _mm_srli_epi16(_mm_mullo_epi16(a, _mm_add_epi16(b, _mm_set1_epi16(1))), 8);
}

// x / 255 rounded for x up to 65025, as Div255.
inline __m128i Div255x8(__m128i x) {
    const __m128i t = _mm_add_epi16(x, _mm_set1_epi16(128));
    return _mm_srli_epi16(_mm_add_epi16(t, _mm_srli_epi16(t, 8)), 8);
}

template <PixelKind K>
inline void Unpack8(__m128i p, __m128i& r, __m128i& g, __m128i& b) {
    if constexpr (K == PixelKind::Rgb565) {
        r = _mm_or_si128(_mm_and_si128(_mm_srli_epi16(p, 8), Mask16(0xF8)), _mm_srli_epi16(p, 13));
        g = _mm_or_si128(_mm_and_si128(_mm_srli_epi16(p, 3), Mask16(0xFC)),
                         _mm_and_si128(_mm_srli_epi16(p, 9), Mask16(3)));
    } else if constexpr (K == PixelKind::Rgb555 || K == PixelKind::Argb1555) {
        r = _mm_or_si128(_mm_and_si128(_mm_srli_epi16(p, 7), Mask16(0xF8)),
                         _mm_and_si128(_mm_srli_epi16(p, 12), Mask16(7)));
        g = _mm_or_si128(_mm_and_si128(_mm_srli_epi16(p, 2), Mask16(0xF8)),
                         _mm_and_si128(_mm_srli_epi16(p, 7), Mask16(7)));
    } else {
        const __m128i seventeen = _mm_set1_epi16(17), nibble = Mask16(15);
        r = _mm_mullo_epi16(_mm_and_si128(_mm_srli_epi16(p, 8), nibble), seventeen);
        g = _mm_mullo_epi16(_mm_and_si128(_mm_srli_epi16(p, 4), nibble), seventeen);
        b = _mm_mullo_epi16(_mm_and_si128(p, nibble), seventeen);
        return;
    }
    b = _mm_or_si128(_mm_and_si128(_mm_slli_epi16(p, 3), Mask16(0xF8)),
                     _mm_and_si128(_mm_srli_epi16(p, 2), Mask16(7)));
}

inline __m128i Pack565x8(__m128i r, __m128i g, __m128i b) {
    return _mm_or_si128(_mm_or_si128(_mm_slli_epi16(_mm_and_si128(r, Mask16(0xF8)), 8),
                                     _mm_slli_epi16(_mm_and_si128(g, Mask16(0xFC)), 3)),
                        _mm_srli_epi16(b, 3));
}

inline __m128i Select(__m128i mask, __m128i yes, __m128i no) {
    return _mm_or_si128(_mm_and_si128(mask, yes), _mm_andnot_si128(mask, no));
}

constexpr int kShortestVectorRun = 6;

template <PixelKind K, CmpFunc F, bool DepthWrite, bool Keyed, bool Pow2, bool Fog, bool Linear>
struct Sse2Kernel {
    using Reference = ScalarKernel<K, F, DepthWrite, Keyed, Pow2, Fog, Linear>;
    static constexpr bool kReadsDepth = F != D3DCMP_ALWAYS || DepthWrite;

    static void Run(const SpanShader::FastChunk& c) {
        if constexpr (F != D3DCMP_ALWAYS && F != D3DCMP_LESSEQUAL) {
            Reference::Run(c);
        } else {
            // Setting up the lanes costs about as much as a few pixels one at a time (or one
            // filtered pixel).
            if (c.n < (Linear ? 2 : kShortestVectorRun))
                Reference::Run(c);
            else
                Vector(c);
        }
    }

    static void Vector(const SpanShader::FastChunk& c) {
        Lanes z(c.z, c.dz), r(c.r, c.dr), g(c.g, c.dg), b(c.b, c.db), fog(c.fog, c.dfog);
        Lanes u(static_cast<std::int32_t>(c.u), static_cast<std::int32_t>(c.du));
        Lanes v(static_cast<std::int32_t>(c.v), static_cast<std::int32_t>(c.dv));
        const __m128i laneIndex = _mm_setr_epi16(0, 1, 2, 3, 4, 5, 6, 7);
        const __m128i keyValue = _mm_set1_epi16(static_cast<short>(c.key));
        const __m128i fogR = _mm_set1_epi16(static_cast<short>(c.fogR));
        const __m128i fogG = _mm_set1_epi16(static_cast<short>(c.fogG));
        const __m128i fogB = _mm_set1_epi16(static_cast<short>(c.fogB));
        for (int i = 0; i < c.n; i += 8, z.Advance(), r.Advance(), g.Advance(), b.Advance(),
                 fog.Advance(), u.Advance(), v.Advance()) {
            const int left = c.n - i;
            if (left < 8 && c.room - i < 8) {
                // Too near the end of the row for a full group: the rest one pixel at a time.
                Tail(c, i);
                return;
            }
            __m128i pass =
                left >= 8 ? _mm_set1_epi16(-1)
                          : _mm_cmplt_epi16(laneIndex, _mm_set1_epi16(static_cast<short>(left)));
            __m128i depth = _mm_setzero_si128(), stored = _mm_setzero_si128();
            if constexpr (kReadsDepth) {
                depth = z.Depth16();
                stored = _mm_loadu_si128(reinterpret_cast<const __m128i*>(c.depth + i));
            }
            if constexpr (F == D3DCMP_LESSEQUAL) {
                pass = _mm_and_si128(
                    pass, _mm_cmpeq_epi16(_mm_subs_epu16(depth, stored), _mm_setzero_si128()));
                if (_mm_movemask_epi8(pass) == 0)
                    continue;
            }

            __m128i tr, tg, tb, key;
            if constexpr (Linear)
                Filtered(c, i, u, v, tr, tg, tb, key);
            else
                Nearest(c, i, u, v, tr, tg, tb, key);
            if constexpr (Keyed) {
                pass = _mm_andnot_si128(_mm_cmpeq_epi16(key, keyValue), pass);
                if (_mm_movemask_epi8(pass) == 0)
                    continue;
            }

            tr = Mul255x8(tr, r.Whole16());
            tg = Mul255x8(tg, g.Whole16());
            tb = Mul255x8(tb, b.Whole16());
            if constexpr (Fog) {
                const __m128i keep = fog.Whole16();
                const __m128i inv = _mm_sub_epi16(_mm_set1_epi16(255), keep);
                tr = Div255x8(_mm_add_epi16(_mm_mullo_epi16(tr, keep), _mm_mullo_epi16(fogR, inv)));
                tg = Div255x8(_mm_add_epi16(_mm_mullo_epi16(tg, keep), _mm_mullo_epi16(fogG, inv)));
                tb = Div255x8(_mm_add_epi16(_mm_mullo_epi16(tb, keep), _mm_mullo_epi16(fogB, inv)));
            }
            __m128i* color = reinterpret_cast<__m128i*>(c.color + i);
            _mm_storeu_si128(color, Select(pass, Pack565x8(tr, tg, tb), _mm_loadu_si128(color)));
            if constexpr (DepthWrite)
                _mm_storeu_si128(reinterpret_cast<__m128i*>(c.depth + i),
                                 Select(pass, depth, stored));
        }
    }

    // Texel indices of eight power-of-two coordinate pairs, at whole-texel offsets dx, dy.
    static void Pow2Index(const TextureLevel& t, __m128i ulo, __m128i uhi, __m128i vlo, __m128i vhi,
                          std::uint32_t* index) {
        const __m128i uShift = _mm_cvtsi32_si128(static_cast<int>(t.uShift));
        const __m128i vShift = _mm_cvtsi32_si128(static_cast<int>(t.vShift));
        const __m128i pitchShift = _mm_cvtsi32_si128(static_cast<int>(t.pitchShift));
        _mm_store_si128(reinterpret_cast<__m128i*>(index),
                        _mm_or_si128(_mm_sll_epi32(_mm_srl_epi32(vlo, vShift), pitchShift),
                                     _mm_srl_epi32(ulo, uShift)));
        _mm_store_si128(reinterpret_cast<__m128i*>(index + 4),
                        _mm_or_si128(_mm_sll_epi32(_mm_srl_epi32(vhi, vShift), pitchShift),
                                     _mm_srl_epi32(uhi, uShift)));
    }

    // Eight texels by index, one insert each.
    static __m128i Gather(const std::uint16_t* texels, const std::uint32_t* index) {
        __m128i p = _mm_cvtsi32_si128(texels[index[0]]);
        p = _mm_insert_epi16(p, texels[index[1]], 1);
        p = _mm_insert_epi16(p, texels[index[2]], 2);
        p = _mm_insert_epi16(p, texels[index[3]], 3);
        p = _mm_insert_epi16(p, texels[index[4]], 4);
        p = _mm_insert_epi16(p, texels[index[5]], 5);
        p = _mm_insert_epi16(p, texels[index[6]], 6);
        return _mm_insert_epi16(p, texels[index[7]], 7);
    }

    // The raw nearest texels of pixels i..i+7 (tested against the key under any filter).
    static __m128i NearestRaw8(const SpanShader::FastChunk& c, int i, const Lanes& u,
                               const Lanes& v) {
        const TextureLevel& t = *c.texture;
        alignas(16) std::uint32_t index[8];
        if constexpr (Pow2) {
            Pow2Index(t, u.lo, u.hi, v.lo, v.hi, index);
        } else {
            std::uint32_t uu = c.u + static_cast<std::uint32_t>(i) * c.du;
            std::uint32_t vv = c.v + static_cast<std::uint32_t>(i) * c.dv;
            for (int k = 0; k < 8; ++k, uu += c.du, vv += c.dv)
                index[k] = TexelIndex<false>(t, uu, vv);
        }
        return Gather(t.texels, index);
    }

    static void Nearest(const SpanShader::FastChunk& c, int i, const Lanes& u, const Lanes& v,
                        __m128i& r, __m128i& g, __m128i& b, __m128i& raw) {
        raw = NearestRaw8(c, i, u, v);
        Unpack8<K>(raw, r, g, b);
    }

    // (a * (256 - f) + b * f + 128) >> 8: one direction of the bilinear blend.
    static __m128i Lerp8(__m128i a, __m128i b, __m128i f, __m128i inverse) {
        return _mm_srli_epi16(
            _mm_add_epi16(_mm_add_epi16(_mm_mullo_epi16(a, inverse), _mm_mullo_epi16(b, f)),
                          _mm_set1_epi16(128)),
            8);
    }

    // Bilinear samples as Bilinear gives them: the four texel indices and the weights of each
    // pixel, then the blend of all eight at once.
    static void Filtered(const SpanShader::FastChunk& c, int i, const Lanes& u, const Lanes& v,
                         __m128i& r, __m128i& g, __m128i& b, __m128i& raw) {
        const TextureLevel& t = *c.texture;
        alignas(16) std::uint32_t index[4][8];
        __m128i fx, fy;
        if constexpr (Pow2) {
            // Half a texel back, wrapping in the 0.32 fraction; whole texels above the shift,
            // the weight in the eight bits below.
            const __m128i halfU = _mm_set1_epi32(static_cast<int>(1u << (t.uShift - 1)));
            const __m128i halfV = _mm_set1_epi32(static_cast<int>(1u << (t.vShift - 1)));
            const __m128i ulo = _mm_sub_epi32(u.lo, halfU), uhi = _mm_sub_epi32(u.hi, halfU);
            const __m128i vlo = _mm_sub_epi32(v.lo, halfV), vhi = _mm_sub_epi32(v.hi, halfV);
            const __m128i uShift = _mm_cvtsi32_si128(static_cast<int>(t.uShift));
            const __m128i vShift = _mm_cvtsi32_si128(static_cast<int>(t.vShift));
            const __m128i pitchShift = _mm_cvtsi32_si128(static_cast<int>(t.pitchShift));
            const __m128i one = _mm_set1_epi32(1);
            const __m128i lastX = _mm_set1_epi32(static_cast<int>(t.width - 1));
            const __m128i lastY = _mm_set1_epi32(static_cast<int>(t.height - 1));
            auto corners = [&](__m128i uu, __m128i vv, int half) {
                const __m128i x0 = _mm_srl_epi32(uu, uShift);
                const __m128i x1 = _mm_and_si128(_mm_add_epi32(x0, one), lastX);
                const __m128i y0 = _mm_srl_epi32(vv, vShift);
                const __m128i y1 = _mm_and_si128(_mm_add_epi32(y0, one), lastY);
                const __m128i row0 = _mm_sll_epi32(y0, pitchShift);
                const __m128i row1 = _mm_sll_epi32(y1, pitchShift);
                const __m128i at[4] = {_mm_or_si128(row0, x0), _mm_or_si128(row0, x1),
                                       _mm_or_si128(row1, x0), _mm_or_si128(row1, x1)};
                for (int k = 0; k < 4; ++k)
                    _mm_store_si128(reinterpret_cast<__m128i*>(index[k] + 4 * half), at[k]);
            };
            corners(ulo, vlo, 0);
            corners(uhi, vhi, 1);
            const __m128i uFraction = _mm_cvtsi32_si128(static_cast<int>(t.uShift - 8));
            const __m128i vFraction = _mm_cvtsi32_si128(static_cast<int>(t.vShift - 8));
            const __m128i byte = _mm_set1_epi32(0xFF);
            fx = _mm_packs_epi32(_mm_and_si128(_mm_srl_epi32(ulo, uFraction), byte),
                                 _mm_and_si128(_mm_srl_epi32(uhi, uFraction), byte));
            fy = _mm_packs_epi32(_mm_and_si128(_mm_srl_epi32(vlo, vFraction), byte),
                                 _mm_and_si128(_mm_srl_epi32(vhi, vFraction), byte));
        } else {
            alignas(16) std::uint16_t wx[8], wy[8];
            std::uint32_t uu = c.u + static_cast<std::uint32_t>(i) * c.du;
            std::uint32_t vv = c.v + static_cast<std::uint32_t>(i) * c.dv;
            for (int k = 0; k < 8; ++k, uu += c.du, vv += c.dv) {
                const BilinearTaps taps = Taps(t, uu, vv);
                index[0][k] = taps.row0 + taps.x0;
                index[1][k] = taps.row0 + taps.x1;
                index[2][k] = taps.row1 + taps.x0;
                index[3][k] = taps.row1 + taps.x1;
                wx[k] = static_cast<std::uint16_t>(taps.fx);
                wy[k] = static_cast<std::uint16_t>(taps.fy);
            }
            fx = _mm_load_si128(reinterpret_cast<const __m128i*>(wx));
            fy = _mm_load_si128(reinterpret_cast<const __m128i*>(wy));
        }
        __m128i q[4][3];
        for (int k = 0; k < 4; ++k)
            Unpack8<K>(Gather(t.texels, index[k]), q[k][0], q[k][1], q[k][2]);
        const __m128i full = _mm_set1_epi16(256);
        const __m128i ix = _mm_sub_epi16(full, fx), iy = _mm_sub_epi16(full, fy);
        __m128i out[3];
        for (int ch = 0; ch < 3; ++ch)
            out[ch] =
                Lerp8(Lerp8(q[0][ch], q[1][ch], fx, ix), Lerp8(q[2][ch], q[3][ch], fx, ix), fy, iy);
        r = out[0];
        g = out[1];
        b = out[2];
        raw = Keyed ? NearestRaw8(c, i, u, v) : _mm_setzero_si128();
    }

    static void Tail(const SpanShader::FastChunk& c, int from) {
        SpanShader::FastChunk rest = c;
        const auto k = static_cast<std::uint32_t>(from);
        rest.n = c.n - from;
        rest.room = c.room - from;
        rest.color += from;
        if (rest.depth)
            rest.depth += from;
        rest.z = static_cast<std::int32_t>(static_cast<std::uint32_t>(c.z) +
                                           k * static_cast<std::uint32_t>(c.dz));
        rest.u = c.u + k * c.du;
        rest.v = c.v + k * c.dv;
        rest.r = static_cast<std::int32_t>(static_cast<std::uint32_t>(c.r) +
                                           k * static_cast<std::uint32_t>(c.dr));
        rest.g = static_cast<std::int32_t>(static_cast<std::uint32_t>(c.g) +
                                           k * static_cast<std::uint32_t>(c.dg));
        rest.b = static_cast<std::int32_t>(static_cast<std::uint32_t>(c.b) +
                                           k * static_cast<std::uint32_t>(c.db));
        rest.fog = static_cast<std::int32_t>(static_cast<std::uint32_t>(c.fog) +
                                             k * static_cast<std::uint32_t>(c.dfog));
        Reference::Run(rest);
    }
};

} // namespace

SpanShader::FastFn PickVectorKernel(PixelKind kind, CmpFunc func, const FastChoice& choice) {
    return KernelPicker<Sse2Kernel>::Pick(kind, func, choice);
}

#else

SpanShader::FastFn PickVectorKernel(PixelKind kind, CmpFunc func, const FastChoice& choice) {
    return KernelPicker<ScalarKernel>::Pick(kind, func, choice);
}

#endif

} // namespace platform::raster
