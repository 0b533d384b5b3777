// The fused kernels eight pixels at a time in SSE2, which every x86-64 has. Channels are 16-bit
// lanes; depth, colours and texture coordinates step in 32-bit lanes exactly as the scalar kernel
// steps them, so both give the same pixels. A group of eight whose depths all fail is skipped
// before any texel is read.

#include "platform/graphics/SpanPixelOps.h"

#include <cstddef>
#include <cstring>
#include <type_traits>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace platform::raster {

#if defined(__SSE2__)
namespace {

// A fixed-point attribute for eight pixels: lanes 0-3 and 4-7, and the step of eight pixels.
struct Lanes {
    __m128i lo, hi, step8;

    // From the first four lanes and the step in every lane (wrapping, as the scalar steps).
    Lanes(__m128i first4, __m128i step)
        : lo(first4), hi(_mm_add_epi32(first4, _mm_slli_epi32(step, 2))),
          step8(_mm_slli_epi32(step, 3)) {}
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

// The lanes of four attributes from their starts and steps side by side: the rows start,
// start + step, start + 2 step and start + 3 step, transposed. Fewer operations than building
// each attribute's lanes from scalars, and the same integers.
struct FourLanes {
    Lanes a, b, c, d;
};
[[gnu::always_inline]] inline FourLanes LanesOfFour(__m128i start, __m128i step) {
    const __m128i row1 = _mm_add_epi32(start, step);
    const __m128i row2 = _mm_add_epi32(row1, step);
    const __m128i row3 = _mm_add_epi32(row2, step);
    const __m128i low01 = _mm_unpacklo_epi32(start, row1), low23 = _mm_unpacklo_epi32(row2, row3);
    const __m128i high01 = _mm_unpackhi_epi32(start, row1), high23 = _mm_unpackhi_epi32(row2, row3);
    return {
        Lanes(_mm_unpacklo_epi64(low01, low23), _mm_shuffle_epi32(step, _MM_SHUFFLE(0, 0, 0, 0))),
        Lanes(_mm_unpackhi_epi64(low01, low23), _mm_shuffle_epi32(step, _MM_SHUFFLE(1, 1, 1, 1))),
        Lanes(_mm_unpacklo_epi64(high01, high23), _mm_shuffle_epi32(step, _MM_SHUFFLE(2, 2, 2, 2))),
        Lanes(_mm_unpackhi_epi64(high01, high23),
              _mm_shuffle_epi32(step, _MM_SHUFFLE(3, 3, 3, 3)))};
}

// A chunk's starts and steps lie in it side by side, z and dz to fog and dfog.
static_assert(std::is_standard_layout_v<SpanShader::FastChunk>);
constexpr std::size_t kRampsAt = offsetof(SpanShader::FastChunk, z);
static_assert(offsetof(SpanShader::FastChunk, u) == kRampsAt + 8 &&
              offsetof(SpanShader::FastChunk, v) == kRampsAt + 16 &&
              offsetof(SpanShader::FastChunk, r) == kRampsAt + 24 &&
              offsetof(SpanShader::FastChunk, g) == kRampsAt + 32 &&
              offsetof(SpanShader::FastChunk, b) == kRampsAt + 40 &&
              offsetof(SpanShader::FastChunk, fog) == kRampsAt + 48 &&
              offsetof(SpanShader::FastChunk, dfog) == kRampsAt + 52);

// Every attribute's lanes of a chunk, in two groups of four: depth and colours; fog and the
// texture coordinates (and red again).
struct ChunkLanes {
    FourLanes colour, other;
};
[[gnu::always_inline]] inline ChunkLanes LanesOf(const SpanShader::FastChunk& c) {
    const auto* ramps = reinterpret_cast<const char*>(&c) + kRampsAt;
    auto load = [&](std::size_t at) {
        return _mm_castsi128_ps(_mm_loadu_si128(reinterpret_cast<const __m128i*>(ramps + at)));
    };
    const __m128 zu = load(0), vr = load(16), gb = load(32); // start, step, start, step
    const __m128 fog = _mm_castsi128_ps(
        _mm_loadl_epi64(reinterpret_cast<const __m128i*>(ramps + 48)));   // fog, dfog
    const __m128 zr = _mm_shuffle_ps(zu, vr, _MM_SHUFFLE(3, 2, 1, 0));    // z, dz, r, dr
    const __m128 fogU = _mm_shuffle_ps(fog, zu, _MM_SHUFFLE(3, 2, 1, 0)); // fog, dfog, u, du
    auto starts = [](__m128 a, __m128 b) {
        return _mm_castps_si128(_mm_shuffle_ps(a, b, _MM_SHUFFLE(2, 0, 2, 0)));
    };
    auto steps = [](__m128 a, __m128 b) {
        return _mm_castps_si128(_mm_shuffle_ps(a, b, _MM_SHUFFLE(3, 1, 3, 1)));
    };
    return {LanesOfFour(starts(zr, gb), steps(zr, gb)),
            LanesOfFour(starts(fogU, vr), steps(fogU, vr))};
}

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

// Channel c of n bits sitting at bit 16 - n (or anywhere with the bits below cleared) widened to
// eight bits by repeating its top bits: the high half of one multiply by the constant that
// shifts c into place and adds its copy, exactly as the scalar Unpack does.
inline __m128i Widen(__m128i field, int constant) {
    return _mm_mulhi_epu16(field, _mm_set1_epi16(static_cast<short>(constant)));
}

// One 8-bit channel (0 red, 1 green, 2 blue) of eight texels.
template <PixelKind K, int Channel>
inline __m128i Channel8(__m128i p) {
    if constexpr (K == PixelKind::Rgb565) {
        if constexpr (Channel == 0)
            return Widen(_mm_and_si128(p, Mask16(0xF800)), 264); // r5 << 11: r5 * 33 / 4
        else if constexpr (Channel == 1)
            return Widen(_mm_and_si128(p, Mask16(0x07E0)), 8320); // g6 << 5: g6 * 65 / 16
        else
            return Widen(_mm_slli_epi16(p, 11), 264); // b5 << 11
    } else if constexpr (K == PixelKind::Rgb555 || K == PixelKind::Argb1555) {
        if constexpr (Channel == 0)
            return Widen(_mm_and_si128(p, Mask16(0x7C00)), 528); // r5 << 10
        else if constexpr (Channel == 1)
            return Widen(_mm_and_si128(p, Mask16(0x03E0)), 16896); // g5 << 5
        else
            return Widen(_mm_slli_epi16(p, 11), 264); // b5 << 11
    } else {
        if constexpr (Channel == 0)
            return Widen(_mm_and_si128(p, Mask16(0x0F00)), 17 << 8); // r4 << 8: r4 * 17
        else if constexpr (Channel == 1)
            return _mm_mullo_epi16(_mm_and_si128(_mm_srli_epi16(p, 4), Mask16(15)),
                                   _mm_set1_epi16(17));
        else
            return _mm_mullo_epi16(_mm_and_si128(p, Mask16(15)), _mm_set1_epi16(17));
    }
}

template <PixelKind K>
inline void Unpack8(__m128i p, __m128i& r, __m128i& g, __m128i& b) {
    r = Channel8<K, 0>(p);
    g = Channel8<K, 1>(p);
    b = Channel8<K, 2>(p);
}

inline __m128i Pack565x8(__m128i r, __m128i g, __m128i b) {
    return _mm_or_si128(_mm_or_si128(_mm_slli_epi16(_mm_and_si128(r, Mask16(0xF8)), 8),
                                     _mm_slli_epi16(_mm_and_si128(g, Mask16(0xFC)), 3)),
                        _mm_srli_epi16(b, 3));
}

inline __m128i Select(__m128i mask, __m128i yes, __m128i no) {
    return _mm_or_si128(_mm_and_si128(mask, yes), _mm_andnot_si128(mask, no));
}

// What bilinear sampling of a power-of-two texture reads of it for every group of pixels.
struct Sampler {
    __m128i halfU, halfV;               // half a texel in the 0.32 fractions
    __m128i uShift, vShift, pitchShift; // whole texels, rows
    __m128i uFraction, vFraction;       // the weight's eight bits
    __m128i lastX, pitch, lastIndex;    // last column, one row, the last index of the last row

    static Sampler For(const TextureLevel& t) {
        auto shift = [](std::uint32_t n) { return _mm_cvtsi32_si128(static_cast<int>(n)); };
        auto all = [](std::uint32_t n) { return _mm_set1_epi32(static_cast<int>(n)); };
        return {all(1u << (t.uShift - 1)),
                all(1u << (t.vShift - 1)),
                shift(t.uShift),
                shift(t.vShift),
                shift(t.pitchShift),
                shift(t.uShift - 8),
                shift(t.vShift - 8),
                all(t.width - 1),
                all(t.pitch),
                all((t.height << t.pitchShift) - 1)};
    }
};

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
        const ChunkLanes lanes = LanesOf(c);
        Lanes z = lanes.colour.a, r = lanes.colour.b, g = lanes.colour.c, b = lanes.colour.d;
        Lanes fog = lanes.other.a, u = lanes.other.b, v = lanes.other.c;
        const __m128i laneIndex = _mm_setr_epi16(0, 1, 2, 3, 4, 5, 6, 7);
        const __m128i keyValue = _mm_set1_epi16(static_cast<short>(c.key));
        const __m128i fogR = _mm_set1_epi16(static_cast<short>(c.fogR));
        const __m128i fogG = _mm_set1_epi16(static_cast<short>(c.fogG));
        const __m128i fogB = _mm_set1_epi16(static_cast<short>(c.fogB));
        Sampler sampler{};
        if constexpr (Linear && Pow2)
            sampler = Sampler::For(*c.texture);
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

            // Each channel from texel to shaded value in one go, so that fewer values are live.
            auto finish = [&](const auto& texels) {
                if constexpr (Keyed) {
                    pass = _mm_andnot_si128(_mm_cmpeq_epi16(texels.raw, keyValue), pass);
                    if (_mm_movemask_epi8(pass) == 0)
                        return;
                }
                const __m128i keep = Fog ? fog.Whole16() : _mm_setzero_si128();
                const __m128i inv = _mm_sub_epi16(_mm_set1_epi16(255), keep);
                auto shade = [&](__m128i texel, const Lanes& diffuse, __m128i fogColor) {
                    const __m128i lit = K == PixelKind::Unknown
                                            ? diffuse.Whole16()
                                            : Mul255x8(texel, diffuse.Whole16());
                    if constexpr (Fog) {
                        return Div255x8(_mm_add_epi16(_mm_mullo_epi16(lit, keep),
                                                      _mm_mullo_epi16(fogColor, inv)));
                    } else {
                        return lit;
                    }
                };
                const __m128i out = Pack565x8(shade(texels.template Get<0>(), r, fogR),
                                              shade(texels.template Get<1>(), g, fogG),
                                              shade(texels.template Get<2>(), b, fogB));
                __m128i* color = reinterpret_cast<__m128i*>(c.color + i);
                _mm_storeu_si128(color, Select(pass, out, _mm_loadu_si128(color)));
                if constexpr (DepthWrite)
                    _mm_storeu_si128(reinterpret_cast<__m128i*>(c.depth + i),
                                     Select(pass, depth, stored));
            };
            if constexpr (K == PixelKind::Unknown)
                finish(White{});
            else if constexpr (Linear)
                finish(Filtered(c, sampler, i, u, v));
            else
                finish(Nearest(c, i, u, v));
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

    // No texture: the diffuse colour is used as it is.
    struct White {
        __m128i raw = _mm_setzero_si128();
        template <int Channel>
        __m128i Get() const {
            return _mm_setzero_si128();
        }
    };

    // Eight nearest texels; their channels on demand.
    struct NearestTexels {
        __m128i raw;
        template <int Channel>
        __m128i Get() const {
            return Channel8<K, Channel>(raw);
        }
    };
    static NearestTexels Nearest(const SpanShader::FastChunk& c, int i, const Lanes& u,
                                 const Lanes& v) {
        return {NearestRaw8(c, i, u, v)};
    }

    // (a * (256 - f) + b * f + 128) >> 8: one direction of the bilinear blend.
    static __m128i Lerp8(__m128i a, __m128i b, __m128i f, __m128i inverse) {
        return _mm_srli_epi16(
            _mm_add_epi16(_mm_add_epi16(_mm_mullo_epi16(a, inverse), _mm_mullo_epi16(b, f)),
                          _mm_set1_epi16(128)),
            8);
    }

    // Two neighbouring texels of a row in one 32-bit lane, the left one low.
    static __m128i Pair(const std::uint16_t* at) {
        std::uint32_t both;
        std::memcpy(&both, at, sizeof both);
        return _mm_cvtsi32_si128(static_cast<int>(both));
    }

    // The texels at eight indices and their right neighbours, each set in 16-bit lanes: one
    // load per pair, then the pairs split into their halves.
    static void Pairs(const std::uint16_t* texels, const std::uint32_t* index, __m128i& left,
                      __m128i& right) {
        auto four = [&](const std::uint32_t* k) {
            return _mm_unpacklo_epi64(_mm_unpacklo_epi32(Pair(texels + k[0]), Pair(texels + k[1])),
                                      _mm_unpacklo_epi32(Pair(texels + k[2]), Pair(texels + k[3])));
        };
        const __m128i lo = four(index), hi = four(index + 4);
        // Sign-extended first so that the saturating pack keeps every 16-bit value.
        left = _mm_packs_epi32(_mm_srai_epi32(_mm_slli_epi32(lo, 16), 16),
                               _mm_srai_epi32(_mm_slli_epi32(hi, 16), 16));
        right = _mm_packs_epi32(_mm_srai_epi32(lo, 16), _mm_srai_epi32(hi, 16));
    }

    // Bilinear samples as Bilinear gives them: the four texels and the weights of each pixel,
    // then the blend of all eight at once.
    // The four texels around eight pixels and their weights; each channel blended on demand.
    struct FilteredTexels {
        __m128i q[4]; // upper left, upper right, lower left, lower right
        __m128i fx, ix, fy, iy, raw;
        template <int Channel>
        __m128i Get() const {
            return Lerp8(Lerp8(Channel8<K, Channel>(q[0]), Channel8<K, Channel>(q[1]), fx, ix),
                         Lerp8(Channel8<K, Channel>(q[2]), Channel8<K, Channel>(q[3]), fx, ix), fy,
                         iy);
        }
    };
    static FilteredTexels Filtered(const SpanShader::FastChunk& c, const Sampler& s, int i,
                                   const Lanes& u, const Lanes& v) {
        const TextureLevel& t = *c.texture;
        FilteredTexels out;
        __m128i* q = out.q;
        __m128i fx, fy;
        if constexpr (Pow2) {
            // Half a texel back, wrapping in the 0.32 fraction; whole texels above the shift,
            // the weight in the eight bits below.
            const __m128i ulo = _mm_sub_epi32(u.lo, s.halfU), uhi = _mm_sub_epi32(u.hi, s.halfU);
            const __m128i vlo = _mm_sub_epi32(v.lo, s.halfV), vhi = _mm_sub_epi32(v.hi, s.halfV);
            alignas(16) std::uint32_t upper[8], lower[8];
            __m128i lastColumn = _mm_setzero_si128();
            auto rows = [&](__m128i uu, __m128i vv, int half) {
                const __m128i x0 = _mm_srl_epi32(uu, s.uShift);
                const __m128i at =
                    _mm_or_si128(_mm_sll_epi32(_mm_srl_epi32(vv, s.vShift), s.pitchShift), x0);
                _mm_store_si128(reinterpret_cast<__m128i*>(upper + 4 * half), at);
                // One row down, from the last row back to the first.
                _mm_store_si128(reinterpret_cast<__m128i*>(lower + 4 * half),
                                _mm_and_si128(_mm_add_epi32(at, s.pitch), s.lastIndex));
                lastColumn = _mm_or_si128(lastColumn, _mm_cmpeq_epi32(x0, s.lastX));
            };
            rows(ulo, vlo, 0);
            rows(uhi, vhi, 1);
            if (_mm_movemask_epi8(lastColumn) == 0) {
                Pairs(t.texels, upper, q[0], q[1]);
                Pairs(t.texels, lower, q[2], q[3]);
            } else {
                // The right neighbour of the last column wraps to the first: one texel at a
                // time. Rows start at multiples of the width, so the column is the low bits.
                const std::uint32_t last = t.width - 1;
                alignas(16) std::uint32_t upperRight[8], lowerRight[8];
                for (int k = 0; k < 8; ++k) {
                    upperRight[k] = (upper[k] & ~last) | ((upper[k] + 1) & last);
                    lowerRight[k] = (lower[k] & ~last) | ((lower[k] + 1) & last);
                }
                q[0] = Gather(t.texels, upper);
                q[1] = Gather(t.texels, upperRight);
                q[2] = Gather(t.texels, lower);
                q[3] = Gather(t.texels, lowerRight);
            }
            const __m128i byte = _mm_set1_epi32(0xFF);
            fx = _mm_packs_epi32(_mm_and_si128(_mm_srl_epi32(ulo, s.uFraction), byte),
                                 _mm_and_si128(_mm_srl_epi32(uhi, s.uFraction), byte));
            fy = _mm_packs_epi32(_mm_and_si128(_mm_srl_epi32(vlo, s.vFraction), byte),
                                 _mm_and_si128(_mm_srl_epi32(vhi, s.vFraction), byte));
        } else {
            alignas(16) std::uint32_t index[4][8];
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
            for (int k = 0; k < 4; ++k)
                q[k] = Gather(t.texels, index[k]);
            fx = _mm_load_si128(reinterpret_cast<const __m128i*>(wx));
            fy = _mm_load_si128(reinterpret_cast<const __m128i*>(wy));
        }
        const __m128i full = _mm_set1_epi16(256);
        out.fx = fx;
        out.fy = fy;
        out.ix = _mm_sub_epi16(full, fx);
        out.iy = _mm_sub_epi16(full, fy);
        out.raw = Keyed ? NearestRaw8(c, i, u, v) : _mm_setzero_si128();
        return out;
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

// Eight pixels of a chunk from pixel i over eight of the frame buffer.
inline __m128i AlphaOver8(const Chunk& c, int i, __m128i under) {
    auto load = [&](const std::uint16_t* p) {
        return _mm_load_si128(reinterpret_cast<const __m128i*>(p + i));
    };
    __m128i r, g, b;
    Unpack8<PixelKind::Rgb565>(under, r, g, b);
    const __m128i a = load(c.a), inv = _mm_sub_epi16(_mm_set1_epi16(255), a);
    auto over = [&](__m128i src, __m128i old) {
        return Div255x8(_mm_add_epi16(_mm_mullo_epi16(src, a), _mm_mullo_epi16(old, inv)));
    };
    const __m128i p = Pack565x8(over(load(c.r), r), over(load(c.g), g), over(load(c.b), b));
    return Select(load(c.keep), p, under);
}

// The chunk's arrays are kChunk long, so the last group reads lanes past n but writes only n.
void WriteAlphaOverSse2(Chunk& c, std::uint16_t* dst, const SpanShader&) {
    int i = 0;
    for (; i + 8 <= c.n; i += 8) {
        __m128i* out = reinterpret_cast<__m128i*>(dst + i);
        _mm_storeu_si128(out, AlphaOver8(c, i, _mm_loadu_si128(out)));
    }
    if (i < c.n) {
        const auto rest = static_cast<std::size_t>(c.n - i) * sizeof(std::uint16_t);
        alignas(16) std::uint16_t under[8] = {};
        std::memcpy(under, dst + i, rest);
        _mm_store_si128(reinterpret_cast<__m128i*>(under),
                        AlphaOver8(c, i, _mm_load_si128(reinterpret_cast<const __m128i*>(under))));
        std::memcpy(dst + i, under, rest);
    }
}

} // namespace

SpanShader::FastFn PickVectorKernel(PixelKind kind, CmpFunc func, const FastChoice& choice) {
    return KernelPicker<Sse2Kernel>::Pick(kind, func, choice);
}

SpanShader::FastFn PickVectorUntextured(CmpFunc func, bool depthWrite, bool fog) {
    return KernelPicker<Sse2Kernel>::PickUntextured(func, depthWrite, fog);
}

SpanShader::WriteFn VectorAlphaOver() {
    return &WriteAlphaOverSse2;
}

#else

SpanShader::FastFn PickVectorKernel(PixelKind kind, CmpFunc func, const FastChoice& choice) {
    return KernelPicker<ScalarKernel>::Pick(kind, func, choice);
}

SpanShader::FastFn PickVectorUntextured(CmpFunc func, bool depthWrite, bool fog) {
    return KernelPicker<ScalarKernel>::PickUntextured(func, depthWrite, fog);
}

SpanShader::WriteFn VectorAlphaOver() {
    return &WriteAlphaOver;
}

#endif

} // namespace platform::raster
