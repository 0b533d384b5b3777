/*
 * Shades horizontal spans of triangles into a 16-bit 565 colour buffer, with optional depth,
 * texture, blending, specular and fog. Configure comes first and turns the render state into
 * function pointers and, where the state allows, one fused kernel; BeginTriangle then prepares
 * what Shade and ShadeSpans read for a triangle. With a kernel, a span without perspective goes
 * out in one piece and one with perspective in chunks. Without a kernel, Shade builds fixed-point
 * ramps and ShadeChunk runs depth, texel, combine, specular, fog and write steps over a Chunk,
 * whose keep mask carries each pixel's fate from step to step.
 */
#include "platform/graphics/SpanShader.h"

#include "platform/graphics/SpanPixelOps.h"

#include <algorithm>
#include <cmath>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace platform::raster {

namespace {

// ---- depth test ------------------------------------------------------------------------------

template <CmpFunc F>
bool DepthTest(Chunk& c, const std::uint16_t* zrow, std::int32_t z, std::int32_t dz) {
    // Writes one mask per pixel, 0xFFFF for a pass and 0 for a fail, so that later steps can
    // select with AND instead of branching. The result tells ShadeChunk whether any pixel passed,
    // which lets it drop a hidden chunk before fetching texels.
    std::uint32_t any = 0;
    for (int i = 0; i < c.n; ++i) {
        // The shift drops the fraction bits and the clamp comes after it, so a ramp that strays
        // slightly past either end still gives a valid 16-bit depth instead of wrapping round to
        // the opposite end.
        const std::int32_t v = std::clamp((z + i * dz) >> kZFraction, 0, 65535);
        // The depth is kept for failed pixels too; ShadeChunk masks them out when it writes the
        // depth row.
        c.z[i] = static_cast<std::uint16_t>(v);
        const std::uint16_t pass =
            DepthPasses<F>(static_cast<std::uint32_t>(v), zrow[i]) ? 0xFFFF : 0;
        c.keep[i] = pass;
        any |= pass;
    }
    return any != 0;
}

// ---- texel fetch -------------------------------------------------------------------------------

// Texture coordinates are fractions of the texture in 0.32 fixed point, so wrapping is free.
template <PixelKind K, bool Keyed, bool Pow2>
void FetchNearest(Chunk& c, const TextureLevel& t, std::uint32_t u, std::uint32_t du,
                  std::uint32_t v, std::uint32_t dv, std::uint16_t key) {
    // u and v wrap modulo 2^32, which is exactly one texture: 0xC0000000 (0.75) plus a step of
    // 0x80000000 (0.5) gives 0x40000000 (0.25). The mask is only narrowed here, so the depth test
    // or the fill in ShadeChunk must have set it before.
    for (int i = 0; i < c.n; ++i) {
        const std::uint32_t p = t.texels[TexelIndex<Pow2>(t, u, v)];
        if constexpr (Keyed)
            c.keep[i] &= p == key ? 0 : 0xFFFF;
        // Runs for rejected pixels as well; their colours are computed but the mask keeps them out
        // of the frame buffer.
        Unpack<K>(p, c.tr[i], c.tg[i], c.tb[i], c.ta[i]);
        u += du;
        v += dv;
    }
}

// The colour key is compared with the raw nearest texel and not with the filtered colour, because
// a blend of the key with its neighbours would no longer equal the key. As in FetchNearest, the
// mask is only narrowed.
template <PixelKind K, bool Keyed>
void FetchLinear(Chunk& c, const TextureLevel& t, std::uint32_t u, std::uint32_t du,
                 std::uint32_t v, std::uint32_t dv, std::uint16_t key) {
    for (int i = 0; i < c.n; ++i, u += du, v += dv) {
        Bilinear<K>(t, u, v, c.tr[i], c.tg[i], c.tb[i], c.ta[i]);
        if constexpr (Keyed)
            c.keep[i] &= NearestRaw(t, u, v) == key ? 0 : 0xFFFF;
    }
}

// The linear fetchers have no power-of-two variant, so pow2 matters only for nearest sampling and
// is ignored when linear is set.
template <PixelKind K>
SpanShader::FetchFn PickFetch(bool linear, bool keyed, bool pow2) {
    if (linear)
        return keyed ? &FetchLinear<K, true> : &FetchLinear<K, false>;
    if (pow2)
        return keyed ? &FetchNearest<K, true, true> : &FetchNearest<K, false, true>;
    return keyed ? &FetchNearest<K, true, false> : &FetchNearest<K, false, false>;
}

// Turns the run-time pixel kind into a template argument, so the unpacking is fixed at compile
// time inside the loops. A kind without a fetcher gives null, which the shading code reads as
// untextured.
SpanShader::FetchFn PickFetch(PixelKind kind, bool linear, bool keyed, bool pow2) {
    switch (kind) {
    case PixelKind::Rgb565:
        return PickFetch<PixelKind::Rgb565>(linear, keyed, pow2);
    case PixelKind::Rgb555:
        return PickFetch<PixelKind::Rgb555>(linear, keyed, pow2);
    case PixelKind::Argb1555:
        return PickFetch<PixelKind::Argb1555>(linear, keyed, pow2);
    case PixelKind::Argb4444:
        return PickFetch<PixelKind::Argb4444>(linear, keyed, pow2);
    default:
        return nullptr;
    }
}

// ---- colour combination ------------------------------------------------------------------------

enum class Combine { Untextured, Decal, Modulate, DecalAlpha, ModulateAlpha, Add };

// Reads the texel arrays (tr, tg, tb, ta) and the interpolated diffuse arrays (dr, dg, db, da) and
// leaves the result in r, g, b, a. The mode is a template argument, so the loop holds no mode
// test. TextureAlpha is consulted only by Modulate, to choose whose alpha is passed on.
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
            // The two weights add up to 255, so the sum before the division is at most 255 * 255 =
            // 65025 and the result stays in 0 to 255. Texture alpha is used up as the weight here;
            // the pixel's own alpha is the diffuse one.
            const std::uint32_t at = c.ta[i], inv = 255 - at;
            c.r[i] = Div255(c.tr[i] * at + c.dr[i] * inv);
            c.g[i] = Div255(c.tg[i] * at + c.dg[i] * inv);
            c.b[i] = Div255(c.tb[i] * at + c.db[i] * inv);
            c.a[i] = c.da[i];
        } else {
            // The 16-bit operands are promoted to int before the addition, so the sum is exact
            // when it is capped: 200 + 100 = 300 becomes 255.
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

void WriteOpaque(Chunk& c, std::uint16_t* dst, const SpanShader&) {
    // Each mask is all ones or all zeros, so the expression picks either the new pixel or the old
    // one without a branch. A rejected pixel is written back with the value it already had.
    for (int i = 0; i < c.n; ++i) {
        const std::uint16_t p = Pack565(c.r[i], c.g[i], c.b[i]);
        dst[i] = static_cast<std::uint16_t>((p & c.keep[i]) | (dst[i] & ~c.keep[i]));
    }
}

// Factor of one channel; the frame buffer has no alpha of its own, so destination alpha is 255.
inline std::uint32_t Factor(BlendFactor f, std::uint32_t sc, std::uint32_t sa, std::uint32_t dc) {
    // Factors run from 0 to 255, with 255 standing for one. The BOTH factors have no case here and
    // would fall to the default of 0, so WriteGeneric has to replace them before calling.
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

// Handles the factor pairs for which Configure has no special writer. It works pixel by pixel and
// re-evaluates the factors for each channel, since the colour factors depend on that channel's
// source or destination value.
void WriteGeneric(Chunk& c, std::uint16_t* dst, const SpanShader& s) {
    BlendFactor sf = s.src_, df = s.dst_;
    // Either BOTH factor given as the source decides both sides, whatever destination factor was
    // set.
    if (sf == D3DBLEND_BOTHSRCALPHA) {
        sf = D3DBLEND_SRCALPHA;
        df = D3DBLEND_INVSRCALPHA;
    } else if (sf == D3DBLEND_BOTHINVSRCALPHA) {
        sf = D3DBLEND_INVSRCALPHA;
        df = D3DBLEND_SRCALPHA;
    }
    for (int i = 0; i < c.n; ++i) {
        // Skipping leaves the frame buffer untouched, so a rejected pixel needs neither the read
        // nor the blend.
        if (!c.keep[i])
            continue;
        std::uint32_t d[3];
        Unpack565(dst[i], d[0], d[1], d[2]);
        const std::uint32_t src[3] = {c.r[i], c.g[i], c.b[i]};
        std::uint32_t out[3];
        for (int ch = 0; ch < 3; ++ch) {
            // Each product is at most 65025, so the sum is at most 130050 and fits easily.
            // Anything from 65025 up is full intensity: source 200 and destination 100, both with
            // factor ONE, give 51000 + 25500 = 76500 and so 255.
            const std::uint32_t v = src[ch] * Factor(sf, src[ch], c.a[i], d[ch]) +
                                    d[ch] * Factor(df, src[ch], c.a[i], d[ch]);
            out[ch] = v >= 65025 ? 255 : Div255(v);
        }
        dst[i] = Pack565(out[0], out[1], out[2]);
    }
}

// ---- fused loop --------------------------------------------------------------------------------

// ---- small per-chunk helpers -------------------------------------------------------------------

inline void Ramp(std::uint16_t* out, std::int32_t start, std::int32_t step, int n) {
    // Each value is computed from the start and not by running addition, then clamped after the
    // fraction is dropped, so a ramp can never hand the combine step a channel outside 0 to 255.
    for (int i = 0; i < n; ++i)
        out[i] =
            static_cast<std::uint16_t>(std::clamp((start + i * step) >> kColorFraction, 0, 255));
}

// A texture coordinate in textures (any range) as a 0.32 fraction; the whole part wraps away.
inline std::uint32_t ToFraction(float u) {
    // Scaling by 2^32 and keeping the low 32 bits discards the whole part: 1.25 becomes 0x40000000
    // and -0.25 becomes 0xC0000000, the same place as 0.75. The clamp keeps the product near
    // 4.3e15 at most, well within 64 bits, and the detour through a signed type is what lets
    // negative values wrap correctly.
    return static_cast<std::uint32_t>(
        static_cast<std::int64_t>(std::clamp(u, -1.0e6f, 1.0e6f) * 4294967296.0f));
}

// 1/k for chunk lengths.
struct Reciprocals {
    float value[kChunk + 1];
    constexpr Reciprocals() : value() {
        // Chunk ramps index this table with n - 1. For a single pixel that is entry 0, and the
        // zero there gives a step of 0 where a real reciprocal would be infinite.
        value[0] = 0;
        for (int k = 1; k <= kChunk; ++k)
            value[k] = 1.0f / static_cast<float>(k);
    }
};
constexpr Reciprocals kReciprocal;

// Tells whether texels are blended within a level. The plain mip filters count as nearest, and no
// filter blends between two levels, since SelectLevel settles on one.
bool IsLinear(TextureFilter f) {
    return f == D3DFILTER_LINEAR || f == D3DFILTER_LINEARMIPNEAREST ||
           f == D3DFILTER_LINEARMIPLINEAR;
}
// Relies on the numeric order of the Direct3D filter values, in which the mip filters come after
// NEAREST and LINEAR.
bool IsMip(TextureFilter f) {
    return f >= D3DFILTER_MIPNEAREST;
}

} // namespace

// Must run before BeginTriangle or any shading, and again after a change of target or state. All
// choices that depend on state are made here, so the loops need not make them per pixel. Target
// and state are copied, but the buffers and the texture are still reached through pointers and
// have to stay alive while spans are shaded.
void SpanShader::Configure(const RenderTarget& target, const RasterState& state) {
    target_ = target;
    state_ = state;

    // Null means no depth test at all: ShadeChunk then accepts every pixel. This covers both a
    // disabled test and a target without a depth buffer.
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
        // Takes in D3DCMP_LESSEQUAL itself as well as any value outside the list.
        default:
            zTest_ = &DepthTest<D3DCMP_LESSEQUAL>;
            break;
        }
    }

    const RasterTexture* tex = state.texture;
    // A texture without levels or of unknown kind is drawn as if none were set. Later code
    // recognises this state by a null fetchMag_.
    const bool textured = tex && tex->levelCount > 0 && tex->kind != PixelKind::Unknown;
    fetchMag_ = fetchMin_ = nullptr;
    mipmapped_ = false;
    bool pow2 = true;
    if (textured) {
        // One fetcher serves whichever level SelectLevel picks, so a single level that is not a
        // power of two moves the whole texture to the general indexing.
        for (int l = 0; l < tex->levelCount; ++l)
            pow2 = pow2 && tex->levels[l].pow2;
        const bool keyed = state.colorKey && tex->hasKey;
        fetchMag_ = PickFetch(tex->kind, IsLinear(state.magFilter), keyed, pow2);
        fetchMin_ = PickFetch(tex->kind, IsLinear(state.minFilter), keyed, pow2);
        // With only one level there is nothing to choose, so a mip filter on such a texture is
        // treated as its plain counterpart.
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
    // The order matters: with blending off the factors are ignored. ONE with ZERO leaves the
    // source colour as it is, so it shares the opaque writer and, through the test on write_
    // below, may also use a fused kernel.
    if (!state.alphaBlend)
        write_ = &WriteOpaque;
    else if ((src_ == D3DBLEND_SRCALPHA && dst_ == D3DBLEND_INVSRCALPHA) ||
             src_ == D3DBLEND_BOTHSRCALPHA)
        write_ = state.vectorKernels ? VectorAlphaOver() : &WriteAlphaOver;
    else if (src_ == D3DBLEND_ONE && dst_ == D3DBLEND_ZERO)
        write_ = &WriteOpaque;
    else
        write_ = &WriteGeneric;

    // Null leaves the draw on the general pipeline. The tests below let a kernel in only for
    // opaque output without specular, and for textured draws only when the colours are modulated.
    fast_ = nullptr;
    foggedColour_ = false;
    const bool modulate =
        state.textureBlend == D3DTBLEND_MODULATE || state.textureBlend == D3DTBLEND_MODULATEMASK;
    // A kernel is fixed for the whole draw and cannot switch filter between magnified and minified
    // parts, so both filters must agree on being linear or nearest.
    const bool linear = IsLinear(state.magFilter);
    if (textured && modulate && write_ == &WriteOpaque && !state.specular &&
        linear == IsLinear(state.minFilter)) {
        const bool depth = state.zEnable && target.depth;
        const FastChoice choice{depth && state.zWrite, state.colorKey && tex->hasKey, pow2,
                                state.fog, linear};
        // Without a depth test the kernel gets ALWAYS, and the first field of the choice already
        // turns depth writes off, so no kernel is asked to write to a missing depth buffer.
        const CmpFunc func = depth ? state.zFunc : D3DCMP_ALWAYS;
        fast_ = state.vectorKernels ? PickVectorKernel(tex->kind, func, choice)
                                    : KernelPicker<ScalarKernel>::Pick(tex->kind, func, choice);
    } else if (!textured && write_ == &WriteOpaque && !state.specular) {
        // The models' colour materials: diffuse, fogged, opaque.
        const bool depth = state.zEnable && target.depth;
        const bool depthWrite = depth && state.zWrite;
        const CmpFunc func = depth ? state.zFunc : D3DCMP_ALWAYS;
        fast_ = state.vectorKernels
                    ? PickVectorUntextured(func, depthWrite, state.fog)
                    : KernelPicker<ScalarKernel>::PickUntextured(func, depthWrite, state.fog);
#if defined(__SSE2__)
        // Short spans of either kernel run FoggedColourPixels; ShadeFoggedColour runs it itself.
        foggedColour_ = fast_ && func == D3DCMP_LESSEQUAL && depthWrite && state.fog;
#endif
    }

    // Untextured draws need no perspective: colours, fog and depth are linear on screen. The
    // fused kernels read no alpha.
    usedCount_ = 0;
    auto use = [&](Gradients::Attribute k) { used_[usedCount_++] = static_cast<std::uint8_t>(k); };
    use(Gradients::Z);
    if (textured) {
        use(Gradients::Rhw);
        use(Gradients::Uw);
        use(Gradients::Vw);
    }
    use(Gradients::R);
    use(Gradients::G);
    use(Gradients::B);
    if (!fast_)
        use(Gradients::A);
    if (state.specular) {
        use(Gradients::Sr);
        use(Gradients::Sg);
        use(Gradients::Sb);
    }
    if (state.fog)
        use(Gradients::Fog);

    // The fog colour is packed with red in bits 16 to 23, green in 8 to 15 and blue in 0 to 7, so
    // 0x00FF8040 gives 255, 128 and 64.
    fogR_ = static_cast<std::uint16_t>((state.fogColor >> 16) & 0xFF);
    fogG_ = static_cast<std::uint16_t>((state.fogColor >> 8) & 0xFF);
    fogB_ = static_cast<std::uint16_t>(state.fogColor & 0xFF);
    chunkTemplate_ = FastChunk{};
    if (fast_) {
        chunkTemplate_.texture = textured ? &tex->levels[0] : nullptr;
        chunkTemplate_.key = textured ? tex->key : 0;
        // Full fog value means no fog at all. It stays in force for draws without fog, where
        // SetKernelRamps does not touch the field.
        chunkTemplate_.fog = 255 << kColorFraction;
        chunkTemplate_.fogR = fogR_;
        chunkTemplate_.fogG = fogG_;
        chunkTemplate_.fogB = fogB_;
    }
    // What the triangles of the draw do not set stays as the template has it.
    affineChunk_ = chunkTemplate_;
}

// Returns -1 when the texture is magnified, meaning at most one texel per pixel, and otherwise the
// mip level nearest to the pixel's footprint. Needs a texture in the state. u0, v0 and the x
// slopes are in whole textures; the width and height of level 0 turn them into texels.
int SpanShader::SelectLevel(const Gradients& g, float fx, float fy, float u0, float dudx, float v0,
                            float dvdx) const {
    const RasterTexture& tex = *state_.texture;
    const float w = static_cast<float>(tex.levels[0].width),
                h = static_cast<float>(tex.levels[0].height);
    // Texels per pixel along x from the chunk, along y from the plane equations.
    const float rhw =
        g.base[Gradients::Rhw] + g.dx[Gradients::Rhw] * fx + g.dy[Gradients::Rhw] * fy;
    // A vanishing or negative Rhw gives zero here, so the y slopes drop out and the x slopes alone
    // decide, with no infinity in the result.
    const float invW = rhw > 1e-20f ? 1.0f / rhw : 0.0f;
    // The quotient rule for u = Uw / Rhw: the slope of u is the slope of Uw less u times the slope
    // of Rhw, all divided by Rhw.
    const float dudy = (g.dy[Gradients::Uw] - u0 * g.dy[Gradients::Rhw]) * invW * w;
    const float dvdy = (g.dy[Gradients::Vw] - v0 * g.dy[Gradients::Rhw]) * invW * h;
    const float ux = dudx * w, vx = dvdx * h;
    // The longer of the two footprint axes decides. It is kept squared, which saves a square root
    // and leaves the comparison with 1 valid.
    const float rho2 = std::max(ux * ux + vx * vx, dudy * dudy + dvdy * dvdy);
    if (rho2 <= 1.0f)
        return -1; // magnified
    // Half the logarithm of the square is the logarithm of the length. Four texels per pixel give
    // rho2 = 16 and level 2; three give 9, a lod of about 1.58, and again level 2 after rounding.
    // The result is then capped at the smallest level present.
    const float lod = 0.5f * std::log2(rho2);
    return std::clamp(static_cast<int>(lod + 0.5f), 0, tex.levelCount - 1);
}

namespace {
// Fixed-point start and per-pixel step of an attribute.
struct Ramped {
    std::int32_t start, step;

    // The same ramp from `offset` pixels further on.
    Ramped From(int offset) const {
        // The product and sum are done unsigned because signed overflow is undefined in C++.
        // Negative steps still come out right: a start of 100 and a step of -3 give 76 at offset
        // 8.
        return {static_cast<std::int32_t>(static_cast<std::uint32_t>(start) +
                                          static_cast<std::uint32_t>(offset) *
                                              static_cast<std::uint32_t>(step)),
                step};
    }
};

// A ramp over a chunk from its values at the first and last pixel, both clamped to the range so
// that no pixel in between leaves it.
inline Ramped RampOver(float first, float last, float lo, float hi, float scale, int n) {
    // n counts pixels, so the last one lies n - 1 steps from the first. It must be at least 1 and
    // is at most kChunk at the callers, which keeps the table index in bounds; a single pixel gets
    // step 0.
    const float a = std::clamp(first, lo, hi) * scale;
    const float b = std::clamp(last, lo, hi) * scale;
    // Rounded toward the start value, so the last pixel never passes the clamped end.
    return {static_cast<std::int32_t>(a),
            static_cast<std::int32_t>((b - a) * kReciprocal.value[n - 1])};
}

// A ramp over a whole span from the value at its first pixel and the gradient: no division.
// Steps round toward zero, so while both ends lie in the range every pixel does; otherwise the
// ends are clamped as over a chunk.
inline Ramped RampAlong(float first, float dx, float lo, float hi, float scale, int n) {
    // A linear value whose two ends lie in the range cannot leave it in between, so testing the
    // ends is enough.
    const float last = first + dx * static_cast<float>(n - 1);
    if (first >= lo && first <= hi && last >= lo && last <= hi)
        return {static_cast<std::int32_t>(first * scale), static_cast<std::int32_t>(dx * scale)};
    // Clamping changes the slope of the whole span and does not flatten only its end: first = 250
    // and dx = 2 over 5 pixels would reach 258, so the ramp runs to 255 with a step of 1.25. The
    // division is a real one because n may exceed the range of kReciprocal.
    const float a = std::clamp(first, lo, hi) * scale;
    const float b = std::clamp(last, lo, hi) * scale;
    return {static_cast<std::int32_t>(a),
            n > 1 ? static_cast<std::int32_t>((b - a) / static_cast<float>(n - 1)) : 0};
}

// Depth 1.0 maps to 65535 with kZFraction bits below it, so the shift in the depth test gives back
// the full 16-bit range.
constexpr float kZScale = 65535.0f * static_cast<float>(1 << kZFraction);
constexpr float kColorScale = static_cast<float>(1 << kColorFraction);

// Sets the ramps the fused kernels read, depth, the colours and fog (with `fog`), each from
// `ramp(k, hi, scale)` for attribute k, its upper bound and its fixed-point scale.
template <class RampFn>
void SetKernelRamps(SpanShader::FastChunk& f, bool fog, RampFn&& ramp) {
    auto set = [&](Gradients::Attribute k, float hi, float scale, std::int32_t& value,
                   std::int32_t& step) {
        const Ramped r = ramp(k, hi, scale);
        value = r.start;
        step = r.step;
    };
    set(Gradients::Z, 1.0f, kZScale, f.z, f.dz);
    set(Gradients::R, 255.0f, kColorScale, f.r, f.dr);
    set(Gradients::G, 255.0f, kColorScale, f.g, f.dg);
    set(Gradients::B, 255.0f, kColorScale, f.b, f.db);
    // Without fog the chunk keeps the fog value and step it was copied with, which come from the
    // template that Configure filled.
    if (fog)
        set(Gradients::Fog, 255.0f, kColorScale, f.fog, f.dfog);
}

#if defined(__SSE2__)
// (Z, R, G, B) of one of a triangle's planes (16-byte aligned, in Gradients' order): what the
// fused kernels ramp, side by side.
inline __m128 DepthAndColours(const float* plane) {
    // The load below takes four floats from R on and needs R at a multiple of four for its
    // alignment. The shuffle moves R, G and B up by one lane and drops the fourth float, then Z
    // goes into the lowest lane.
    static_assert(Gradients::Z == 0 && Gradients::R == 4 && Gradients::B == 6);
    const __m128 rgba = _mm_load_ps(plane + Gradients::R);
    return _mm_move_ss(_mm_shuffle_ps(rgba, rgba, _MM_SHUFFLE(2, 1, 0, 0)),
                       _mm_load_ss(plane + Gradients::Z));
}
#endif

} // namespace

// The fixed-point attributes of a run of pixels of one row: a whole span when the texture needs
// no perspective correction, else one chunk.
struct Segment {
    int n = 0;
    Ramped z{}, r{}, g{}, b{}, a{}, sr{}, sg{}, sb{}, fog{};
    std::uint32_t u = 0, du = 0, v = 0, dv = 0;
    // Level and fetcher hold for the whole segment, so under perspective both can change only from
    // one chunk to the next.
    int level = 0;
    SpanShader::FetchFn fetch = nullptr; // null: untextured
};

// Call after Configure and before shading the triangle's spans through Shade or ShadeSpans. A
// triangle counts as affine only if Rhw is exactly constant; untextured draws always do, as
// nothing in them is divided by Rhw. With perspective it returns early, since the rest is read
// only on the affine paths.
void SpanShader::BeginTriangle(const Gradients& g) {
    const bool textured = fetchMag_ != nullptr;
    affine_ = !textured || (g.dx[Gradients::Rhw] == 0.0f && g.dy[Gradients::Rhw] == 0.0f);
    if (!affine_)
        return;
    // Rhw is the same everywhere on such a triangle, so this one division serves all its spans.
    // The lower bound keeps a zero or negative Rhw from giving an infinite or negative factor.
    invW_ = textured ? 1.0f / std::max(g.base[Gradients::Rhw], 1e-20f) : 1.0f;
    if (!fast_)
        return;
    KernelPlanes& planes = kernelPlanes_;
#if defined(__SSE2__)
    _mm_store_ps(planes.base, DepthAndColours(g.base));
    _mm_store_ps(planes.dx, DepthAndColours(g.dx));
    _mm_store_ps(planes.dy, DepthAndColours(g.dy));
#else
    // The same lane order as the SSE2 branch, depth first and then the three colours; ShadeAffine
    // and ShadeFoggedColourSpan both depend on it.
    for (int lane = 0; lane < 4; ++lane) {
        const int k = lane == 0 ? int(Gradients::Z) : Gradients::R + lane - 1;
        planes.base[lane] = g.base[k];
        planes.dx[lane] = g.dx[k];
        planes.dy[lane] = g.dy[k];
    }
#endif
    planes.fogBase = g.base[Gradients::Fog];
    planes.fogDx = g.dx[Gradients::Fog];
    planes.fogDy = g.dy[Gradients::Fog];
    // Everything but the start values is the same for every span of the triangle.
    FastChunk& f = affineChunk_;
    // These casts truncate toward zero exactly as RampAlong does for a span within range, so a
    // span gets the same steps whichever way it is set up.
    f.dz = static_cast<std::int32_t>(g.dx[Gradients::Z] * kZScale);
    f.dr = static_cast<std::int32_t>(g.dx[Gradients::R] * kColorScale);
    f.dg = static_cast<std::int32_t>(g.dx[Gradients::G] * kColorScale);
    f.db = static_cast<std::int32_t>(g.dx[Gradients::B] * kColorScale);
    f.dfog = state_.fog ? static_cast<std::int32_t>(g.dx[Gradients::Fog] * kColorScale) : 0;
    if (!textured)
        return;
    const float stepU = g.dx[Gradients::Uw] * invW_, stepV = g.dx[Gradients::Vw] * invW_;
    f.du = ToFraction(stepU);
    f.dv = ToFraction(stepV);
    int level = 0;
    // The zeros for position and for u and v are harmless: in SelectLevel they are only multiplied
    // with the Rhw gradients, which are zero here. A magnified result of -1 becomes level 0.
    if (mipmapped_) // the level is the same all over a triangle without perspective
        level = std::max(0, SelectLevel(g, 0.0f, 0.0f, 0.0f, stepU, 0.0f, stepV));
    f.texture = &state_.texture->levels[level];
}

// The fused kernel over whole spans of a triangle without perspective: start values only, the
// steps were set up with the triangle. Gives the same ramps as the general set-up. What every
// span reads is held in locals, since the kernel call could change any member.
void SpanShader::ShadeAffine(const Gradients& g, const Span* spans, int count) {
    // Expects a kernel in fast_ and a BeginTriangle call for this same triangle, because the
    // steps, the texture level and the planes come from there.
    const bool textured = fetchMag_ != nullptr, fog = state_.fog;
    const FastFn kernel = fast_;
    std::uint16_t* const colorBase = target_.color;
    std::uint16_t* const depthBase = target_.depth;
    const std::ptrdiff_t colorPitch = target_.colorPitch, depthPitch = target_.depthPitch;
    // A kernel works on both rows at once, so the shorter pitch sets the limit. With pitches of
    // 640 and 700, a span starting at x0 = 600 has room for 40 pixels.
    const std::ptrdiff_t room = depthBase ? std::min(colorPitch, depthPitch) : colorPitch;
    const float invW = invW_;
    const KernelPlanes p = kernelPlanes_;
#if defined(__SSE2__)
    const __m128 base = _mm_load_ps(p.base), dx = _mm_load_ps(p.dx), dy = _mm_load_ps(p.dy);
    const __m128 hi = _mm_setr_ps(1.0f, 255.0f, 255.0f, 255.0f), zero = _mm_setzero_ps();
    const __m128 scale = _mm_setr_ps(kZScale, kColorScale, kColorScale, kColorScale);
#endif
    FastChunk& chunk = affineChunk_;
    for (const Span* span = spans; span != spans + count; ++span) {
        // Attributes are sampled at pixel centres, hence the half, and measured from the origin of
        // the triangle's planes.
        const float fy = static_cast<float>(span->y) + 0.5f - g.y0;
        const float fx = static_cast<float>(span->x0) + 0.5f - g.x0;
        // x1 is one past the last pixel, so n is the pixel count and the last pixel lies n - 1
        // steps on.
        const int n = span->x1 - span->x0;
        auto at = [&](int k) { return (g.base[k] + g.dy[k] * fy) + g.dx[k] * fx; };
        // Fills in what depends on the span's place, whichever ramps the chunk carries, and starts
        // the kernel. The caller must have set the ramps before.
        auto run = [&](FastChunk& f) {
            if (textured) {
                f.u = ToFraction(at(Gradients::Uw) * invW);
                f.v = ToFraction(at(Gradients::Vw) * invW);
            }
            f.n = n;
            f.color = colorBase + static_cast<std::ptrdiff_t>(span->y) * colorPitch + span->x0;
            f.depth = depthBase
                          ? depthBase + static_cast<std::ptrdiff_t>(span->y) * depthPitch + span->x0
                          : nullptr;
            f.room = static_cast<int>(room - span->x0);
            kernel(f);
        };
        // When depth, colours and fog stay in their ranges over the span (the common case), the
        // triangle's steps hold and only the starts are new. Each start is summed as the general
        // set-up sums it, (base + dy*y) + dx*x.
        const float last = static_cast<float>(n - 1);
        bool inRange = true;
        std::int32_t fogStart = 0;
        if (fog) {
            const float first = (p.fogBase + p.fogDy * fy) + p.fogDx * fx;
            const float end = first + p.fogDx * last;
            inRange = first >= 0.0f && first <= 255.0f && end >= 0.0f && end <= 255.0f;
            if (inRange)
                fogStart = static_cast<std::int32_t>(first * kColorScale);
        }
        alignas(16) std::int32_t value[4];
#if defined(__SSE2__)
        const __m128 first = _mm_add_ps(_mm_add_ps(base, _mm_mul_ps(dy, _mm_set1_ps(fy))),
                                        _mm_mul_ps(dx, _mm_set1_ps(fx)));
        const __m128 end = _mm_add_ps(first, _mm_mul_ps(dx, _mm_set1_ps(last)));
        // Compares all four lanes at both ends of the span. A NaN fails each comparison, so it
        // also sends the span to the slower path below.
        const __m128 ok = _mm_and_ps(_mm_and_ps(_mm_cmpge_ps(first, zero), _mm_cmple_ps(first, hi)),
                                     _mm_and_ps(_mm_cmpge_ps(end, zero), _mm_cmple_ps(end, hi)));
        inRange = inRange && _mm_movemask_ps(ok) == 0xF;
        // Converted before the range is known to hold; the values are used only if it does.
        _mm_store_si128(reinterpret_cast<__m128i*>(value),
                        _mm_cvttps_epi32(_mm_mul_ps(first, scale)));
#else
        for (int lane = 0; lane < 4; ++lane) {
            const float top = lane == 0 ? 1.0f : 255.0f;
            const float first = (p.base[lane] + p.dy[lane] * fy) + p.dx[lane] * fx;
            const float end = first + p.dx[lane] * last;
            inRange = inRange && first >= 0.0f && first <= top && end >= 0.0f && end <= top;
            if (inRange)
                value[lane] =
                    static_cast<std::int32_t>(first * (lane == 0 ? kZScale : kColorScale));
        }
#endif
        // The triangle's own chunk is reused, and only start values are overwritten, so its steps
        // remain valid for the next span.
        if (inRange) {
            chunk.z = value[0];
            chunk.r = value[1];
            chunk.g = value[2];
            chunk.b = value[3];
            if (fog)
                chunk.fog = fogStart;
            run(chunk);
            continue;
        }
        // The others get steps of their own.
        FastChunk f = chunk;
        SetKernelRamps(f, fog, [&](int k, float hi, float scale) {
            return RampAlong(at(k), g.dx[k], 0.0f, hi, scale, n);
        });
        run(f);
    }
}

// As ShadeAffine for the same spans, from the planes alone, and a short span's pixels are shaded
// here from the starts as they are computed, without the kernel call: most of the models' spans
// are 1-3 pixels, and the call cost more than their pixels. Only set up under SSE2.
void SpanShader::ShadeFoggedColour([[maybe_unused]] const KernelPlanes& p,
                                   [[maybe_unused]] const Span* spans, [[maybe_unused]] int count) {
#if defined(__SSE2__)
    // May be used only when Configure has set foggedColour_. That guarantees a depth buffer, so
    // the depth rows are formed without a null check.
    std::uint16_t* const colorBase = target_.color;
    std::uint16_t* const depthBase = target_.depth;
    const std::ptrdiff_t colorPitch = target_.colorPitch, depthPitch = target_.depthPitch;
    const __m128 base = _mm_load_ps(p.base), dx = _mm_load_ps(p.dx), dy = _mm_load_ps(p.dy);
    const __m128 hi = _mm_setr_ps(1.0f, 255.0f, 255.0f, 255.0f), zero = _mm_setzero_ps();
    const __m128 scale = _mm_setr_ps(kZScale, kColorScale, kColorScale, kColorScale);
    // The steps along a row, truncated as BeginTriangle truncates them: dz, dr, dg, db.
    const __m128i steps = _mm_cvttps_epi32(_mm_mul_ps(dx, scale));
    // Lane 0 is the depth step. The byte shift then moves the three colour steps down to lanes 0
    // to 2, the layout the pixel loop takes for the colour starts as well.
    const std::int32_t dz = _mm_cvtsi128_si32(steps);
    const __m128i colorStep = _mm_srli_si128(steps, 4);
    const auto dfog = static_cast<std::int32_t>(p.fogDx * kColorScale);
    const __m128i fogColor = _mm_setr_epi32(fogR_ << 16, fogG_ << 16, fogB_ << 16, 0);
    const float fogBase = p.fogBase, fogDx = p.fogDx, fogDy = p.fogDy, x0 = p.x0, y0 = p.y0;
    for (const Span* span = spans; span != spans + count; ++span) {
        const float fy = static_cast<float>(span->y) + 0.5f - y0;
        const float fx = static_cast<float>(span->x0) + 0.5f - x0;
        const int n = span->x1 - span->x0;
        const float last = static_cast<float>(n - 1);
        const float fogFirst = (fogBase + fogDy * fy) + fogDx * fx;
        const float fogEnd = fogFirst + fogDx * last;
        const __m128 first = _mm_add_ps(_mm_add_ps(base, _mm_mul_ps(dy, _mm_set1_ps(fy))),
                                        _mm_mul_ps(dx, _mm_set1_ps(fx)));
        const __m128 end = _mm_add_ps(first, _mm_mul_ps(dx, _mm_set1_ps(last)));
        const __m128 ok = _mm_and_ps(_mm_and_ps(_mm_cmpge_ps(first, zero), _mm_cmple_ps(first, hi)),
                                     _mm_and_ps(_mm_cmpge_ps(end, zero), _mm_cmple_ps(end, hi)));
        // Both conditions are needed: the inline loop is meant for runs shorter than
        // kShortestVectorRun, and the shared steps are valid only while every ramp stays in its
        // range to the last pixel.
        if (n < kShortestVectorRun && _mm_movemask_ps(ok) == 0xF && fogFirst >= 0.0f &&
            fogFirst <= 255.0f && fogEnd >= 0.0f && fogEnd <= 255.0f) {
            const __m128i starts = _mm_cvttps_epi32(_mm_mul_ps(first, scale));
            // Lanes Z, R, G, B: the colours move down to lanes 0-2.
            FoggedColourPixels<D3DCMP_LESSEQUAL, true>(
                colorBase + static_cast<std::ptrdiff_t>(span->y) * colorPitch + span->x0,
                depthBase + static_cast<std::ptrdiff_t>(span->y) * depthPitch + span->x0, n,
                _mm_cvtsi128_si32(starts), dz, _mm_srli_si128(starts, 4), colorStep,
                static_cast<std::int32_t>(fogFirst * kColorScale), dfog, fogColor);
            continue;
        }
        // The fallback computes its starts again from the planes, so nothing has to be passed on
        // from this loop.
        ShadeFoggedColourSpan(p, *span);
    }
#endif
}

// A span the kernel shades: a long one, or one whose depth, colours or fog leave their ranges
// (each ramp then clamps its own ends). Apart, so that the short spans' loop keeps its registers.
[[gnu::noinline]] void SpanShader::ShadeFoggedColourSpan(const KernelPlanes& p, const Span& span) {
    const float fy = static_cast<float>(span.y) + 0.5f - p.y0;
    const float fx = static_cast<float>(span.x0) + 0.5f - p.x0;
    const int n = span.x1 - span.x0;
    // Starts from the template and not from affineChunk_, so it does not depend on steps left
    // there by BeginTriangle. Every ramp, fog included, is set just below.
    FastChunk f = chunkTemplate_;
    SetKernelRamps(f, true, [&](int k, float hi, float scale) {
        float base = p.fogBase, dx = p.fogDx, dy = p.fogDy;
        if (k != Gradients::Fog) { // lane 0 of the planes is depth, lanes 1-3 the colours
            const int lane = k == Gradients::Z ? 0 : k - Gradients::R + 1;
            base = p.base[lane];
            dx = p.dx[lane];
            dy = p.dy[lane];
        }
        // The order of the additions matches ShadeAffine and the short-span loop, so rounding does
        // not differ between short and long spans of one triangle.
        return RampAlong((base + dy * fy) + dx * fx, dx, 0.0f, hi, scale, n);
    });
    f.n = n;
    f.color = target_.color + static_cast<std::ptrdiff_t>(span.y) * target_.colorPitch + span.x0;
    f.depth = target_.depth + static_cast<std::ptrdiff_t>(span.y) * target_.depthPitch + span.x0;
    f.room = std::min(target_.colorPitch, target_.depthPitch) - span.x0;
    fast_(f);
}

// Affine spans with a kernel are handed over as a batch, so the per-triangle values are loaded
// once for all of them. Everything else goes span by span through Shade, which chooses between
// perspective and the general pipeline.
void SpanShader::ShadeSpans(const Gradients& g, const Span* spans, int count) {
    if (fast_ && affine_) {
        ShadeAffine(g, spans, count);
        return;
    }
    for (const Span* span = spans; span != spans + count; ++span)
        Shade(g, span->y, span->x0, span->x1);
}

// The fused kernel over the chunks of a span with perspective: the texture coordinates are exact
// at both ends of each chunk, as in the general pipeline, and each chunk costs one division.
void SpanShader::ShadePerspective(const Gradients& g, int y, int x0, int x1) {
    const float fy = static_cast<float>(y) + 0.5f - g.y0;
    // The alignment is required: DepthAndColours reads this array with aligned loads. All
    // attributes are filled in, not only the used ones, since it loads a fixed group.
    alignas(16) float rowBase[Gradients::Count];
    for (int k = 0; k < Gradients::Count; ++k)
        rowBase[k] = g.base[k] + g.dy[k] * fy;
    auto at = [&](int k, float fx) { return rowBase[k] + g.dx[k] * fx; };

    FastChunk f = chunkTemplate_;
    std::uint16_t* color = target_.color + static_cast<std::ptrdiff_t>(y) * target_.colorPitch;
    std::uint16_t* depth = target_.depth
                               ? target_.depth + static_cast<std::ptrdiff_t>(y) * target_.depthPitch
                               : nullptr;
    const int end = depth ? std::min(target_.colorPitch, target_.depthPitch) : target_.colorPitch;
    const float fx0 = static_cast<float>(x0) + 0.5f - g.x0;
    // Untextured spans need no texture coordinates, and so no division.
    const bool textured = fetchMag_ != nullptr;
    float nextU = 0.0f, nextV = 0.0f;
    if (textured) {
        // Start of the first chunk only. Later chunks take nextU and nextV from the chunk before,
        // so neighbouring chunks meet at the same coordinates.
        const float w0 = 1.0f / std::max(at(Gradients::Rhw, fx0), 1e-20f);
        nextU = at(Gradients::Uw, fx0) * w0;
        nextV = at(Gradients::Vw, fx0) * w0;
    }
#if defined(__SSE2__)
    // The kernels ramp depth, the colours and fog alone, each as RampOver ramps it over a chunk:
    // the first four side by side. As std::clamp, min(hi, v) keeps a NaN, and so does max(lo, v).
    const __m128 rowLanes = DepthAndColours(rowBase), slopeLanes = DepthAndColours(g.dx);
    const __m128 rowFog = _mm_set_ss(rowBase[Gradients::Fog]);
    const __m128 slopeFog = _mm_set_ss(g.dx[Gradients::Fog]);
    const __m128 hiLanes = _mm_setr_ps(1.0f, 255.0f, 255.0f, 255.0f), hiFog = _mm_set_ss(255.0f);
    const __m128 scaleLanes = _mm_setr_ps(kZScale, kColorScale, kColorScale, kColorScale);
    const __m128 scaleFog = _mm_set_ss(kColorScale), zero = _mm_setzero_ps();
#endif
    for (int x = x0; x < x1; x += kChunk) {
        const int n = std::min(kChunk, x1 - x);
        const float fx = static_cast<float>(x) + 0.5f - g.x0;
        const float fxEnd = fx + static_cast<float>(n - 1);
#if defined(__SSE2__)
        {
            const __m128 first = _mm_set1_ps(fx), last = _mm_set1_ps(fxEnd);
            // For a chunk of one pixel this is entry 0 of the table, so all steps become 0.
            const __m128 reciprocal = _mm_set1_ps(kReciprocal.value[n - 1]);
            auto clamp = [&](__m128 v, __m128 hi) { return _mm_max_ps(zero, _mm_min_ps(hi, v)); };
            const __m128 a = _mm_mul_ps(
                clamp(_mm_add_ps(rowLanes, _mm_mul_ps(slopeLanes, first)), hiLanes), scaleLanes);
            const __m128 b = _mm_mul_ps(
                clamp(_mm_add_ps(rowLanes, _mm_mul_ps(slopeLanes, last)), hiLanes), scaleLanes);
            alignas(16) std::int32_t start[4], step[4];
            _mm_store_si128(reinterpret_cast<__m128i*>(start), _mm_cvttps_epi32(a));
            // Truncating conversion, matching the static_cast in RampOver, so that a step is
            // rounded toward zero and never carries the ramp past its clamped end.
            _mm_store_si128(reinterpret_cast<__m128i*>(step),
                            _mm_cvttps_epi32(_mm_mul_ps(_mm_sub_ps(b, a), reciprocal)));
            f.z = start[0];
            f.dz = step[0];
            f.r = start[1];
            f.dr = step[1];
            f.g = start[2];
            f.dg = step[2];
            f.b = start[3];
            f.db = step[3];
            if (state_.fog) {
                // The fog lane by the same operations, one lane wide.
                auto fogAt = [&](__m128 x) {
                    return _mm_mul_ss(
                        _mm_max_ss(zero,
                                   _mm_min_ss(hiFog, _mm_add_ss(rowFog, _mm_mul_ss(slopeFog, x)))),
                        scaleFog);
                };
                const __m128 fogA = fogAt(first), fogB = fogAt(last);
                f.fog = _mm_cvttss_si32(fogA);
                f.dfog = _mm_cvttss_si32(_mm_mul_ss(_mm_sub_ss(fogB, fogA), reciprocal));
            }
        }
#else
        SetKernelRamps(f, state_.fog, [&](int k, float hi, float scale) {
            return RampOver(at(k, fx), at(k, fxEnd), 0.0f, hi, scale, n);
        });
#endif
        if (textured) {
            const float u0 = nextU, v0 = nextV;
            // The texture runs to the first pixel of the next chunk and so takes n steps, while
            // the other ramps take n - 1 steps to the last pixel. For 8 pixels that is a factor of
            // 1/8 here against 1/7 there. In the last chunk this point lies beyond the span, where
            // Rhw may have fallen to zero or below; the lower bound covers that.
            const float fxNext = fx + static_cast<float>(n);
            const float w1 = 1.0f / std::max(at(Gradients::Rhw, fxNext), 1e-20f);
            nextU = at(Gradients::Uw, fxNext) * w1;
            nextV = at(Gradients::Vw, fxNext) * w1;
            const float stepU = (nextU - u0) * kReciprocal.value[n];
            const float stepV = (nextV - v0) * kReciprocal.value[n];
            if (mipmapped_) {
                const int chosen = SelectLevel(g, fx, fy, u0, stepU, v0, stepV);
                // Magnified chunks, reported as -1, use level 0. No change of filter is needed, as
                // Configure allows a kernel only when both filters agree.
                f.texture = &state_.texture->levels[std::max(chosen, 0)];
            }
            f.u = ToFraction(u0);
            f.v = ToFraction(v0);
            // A negative step also works as a fraction: -0.25 becomes 0xC0000000, and adding it
            // modulo 2^32 moves the coordinate back by a quarter of the texture.
            f.du = ToFraction(stepU);
            f.dv = ToFraction(stepV);
        }
        f.n = n;
        f.room = end - x;
        f.color = color + x;
        f.depth = depth ? depth + x : nullptr;
        fast_(f);
    }
}

// Shades the pixels from x0 up to but not including x1 in row y. A kernel takes over completely
// when there is one; otherwise the span is cut into segments whose ramps Emit passes on to
// ShadeChunk.
[[gnu::flatten]] void SpanShader::Shade(const Gradients& g, int y, int x0, int x1) {
    if (fast_) {
        if (affine_) {
            const Span span{y, x0, x1};
            ShadeAffine(g, &span, 1);
        } else
            ShadePerspective(g, y, x0, x1);
        return;
    }
    const float fy = static_cast<float>(y) + 0.5f - g.y0;
    float rowBase[Gradients::Count];
    // Only the attributes chosen by Configure are valid in rowBase after this loop; the helpers
    // below must not ask for others.
    for (int i = 0; i < usedCount_; ++i) {
        const int k = used_[i];
        rowBase[k] = g.base[k] + g.dy[k] * fy;
    }
    auto at = [&](int k, float fx) { return rowBase[k] + g.dx[k] * fx; };

    Row row;
    row.color = target_.color + static_cast<std::ptrdiff_t>(y) * target_.colorPitch;
    row.depth = target_.depth ? target_.depth + static_cast<std::ptrdiff_t>(y) * target_.depthPitch
                              : nullptr;
    row.end = row.depth ? std::min(target_.colorPitch, target_.depthPitch) : target_.colorPitch;
    const bool textured = fetchMag_ != nullptr;

    Segment s;
    // Every colour ramp the draw reads, from a function giving one attribute's ramp.
    auto rampColors = [&](auto ramp) {
        s.r = ramp(Gradients::R, 0.0f, 255.0f, kColorScale);
        s.g = ramp(Gradients::G, 0.0f, 255.0f, kColorScale);
        s.b = ramp(Gradients::B, 0.0f, 255.0f, kColorScale);
        // Alpha is safe to read here: this code is reached only without a kernel, and in that case
        // Configure has listed it.
        s.a = ramp(Gradients::A, 0.0f, 255.0f, kColorScale);
        if (state_.specular) {
            s.sr = ramp(Gradients::Sr, 0.0f, 255.0f, kColorScale);
            s.sg = ramp(Gradients::Sg, 0.0f, 255.0f, kColorScale);
            s.sb = ramp(Gradients::Sb, 0.0f, 255.0f, kColorScale);
        }
        s.fog = state_.fog ? ramp(Gradients::Fog, 0.0f, 255.0f, kColorScale)
                           : Ramped{255 << kColorFraction, 0};
    };
    // Texture coordinates at the first pixel and their steps, and the level they pick.
    auto mapTexture = [&](float fx, float u0, float v0, float stepU, float stepV) {
        s.fetch = fetchMag_;
        s.level = 0;
        // With one filter and one level there is nothing to decide, so the cost of SelectLevel, a
        // logarithm included, is saved.
        if (mipmapped_ || fetchMin_ != fetchMag_) {
            const int chosen = SelectLevel(g, fx, fy, u0, stepU, v0, stepV);
            // A result of -1 keeps the magnifying filter and level 0. Otherwise the minifying
            // filter applies, and the chosen level counts only if the filter asks for mip levels;
            // without one the call serves just to tell the two filters apart.
            if (chosen >= 0) {
                s.fetch = fetchMin_;
                s.level = mipmapped_ ? chosen : 0;
            }
        }
        s.u = ToFraction(u0);
        s.v = ToFraction(v0);
        s.du = ToFraction(stepU);
        s.dv = ToFraction(stepV);
    };

    if (affine_) {
        const int n = x1 - x0;
        const float fx = static_cast<float>(x0) + 0.5f - g.x0;
        auto ramp = [&](int k, float lo, float hi, float scale) {
            return RampAlong(at(k, fx), g.dx[k], lo, hi, scale, n);
        };
        // No perspective, so the coordinates are linear over the whole span and one segment covers
        // it however long it is.
        s.n = n;
        s.z = ramp(Gradients::Z, 0.0f, 1.0f, kZScale);
        rampColors(ramp);
        if (textured)
            mapTexture(fx, at(Gradients::Uw, fx) * invW_, at(Gradients::Vw, fx) * invW_,
                       g.dx[Gradients::Uw] * invW_, g.dx[Gradients::Vw] * invW_);
        Emit(s, row, x0);
        return;
    }

    // False only for the first chunk, which has to compute its own starting coordinates.
    bool haveNext = false;
    float nextU = 0, nextV = 0;
    for (int x = x0; x < x1; x += kChunk) {
        const int n = std::min(kChunk, x1 - x);
        const float fx = static_cast<float>(x) + 0.5f - g.x0;
        const float fxEnd = fx + static_cast<float>(n - 1);
        auto ramp = [&](int k, float lo, float hi, float scale) {
            return RampOver(at(k, fx), at(k, fxEnd), lo, hi, scale, n);
        };
        s.n = n;
        s.z = ramp(Gradients::Z, 0.0f, 1.0f, kZScale);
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
            mapTexture(fx, u0, v0, (nextU - u0) * kReciprocal.value[n],
                       (nextV - v0) * kReciprocal.value[n]);
        }
        rampColors(ramp);
        Emit(s, row, x);
    }
}

// An affine segment may be longer than the arrays of a Chunk and is cut here; a perspective
// segment already fits and passes through in one turn. Each piece gets its offset, from which
// ShadeChunk moves the ramps forward.
void SpanShader::Emit(const Segment& s, const Row& row, int x) {
    for (int o = 0; o < s.n; o += kChunk)
        ShadeChunk(s, o, std::min(kChunk, s.n - o), row, x + o);
}

// The general pipeline over up to kChunk pixels of a segment, from pixel `o` of it.
// Flattened: the ramps and the depth fill are small loops worth inlining into the chunk.
[[gnu::flatten]] void SpanShader::ShadeChunk(const Segment& s, int o, int n, const Row& row,
                                             int x) {
    // Depth is written only if the test is enabled too, and only if there is a buffer to write to.
    const bool zWrite = state_.zEnable && state_.zWrite && row.depth;
    const Ramped z = s.z.From(o);
    Chunk c;
    c.n = n;
    // The depth test comes first since it sets the mask that the fetch narrows, and because a
    // chunk that fails as a whole can stop here with both colour and depth rows untouched.
    if (zTest_) {
        if (!zTest_(c, row.depth + x, z.start, z.step))
            return;
    } else {
        std::fill_n(c.keep, n, std::uint16_t{0xFFFF});
        if (zWrite)
            for (int i = 0; i < n; ++i)
                c.z[i] = static_cast<std::uint16_t>((z.start + i * z.step) >> kZFraction);
    }
    if (s.fetch) {
        // The offset is applied in unsigned arithmetic, so the coordinates wrap just as they would
        // have by stepping pixel by pixel.
        const auto k = static_cast<std::uint32_t>(o);
        s.fetch(c, state_.texture->levels[s.level], s.u + k * s.du, s.du, s.v + k * s.dv, s.dv,
                state_.texture->key);
    }

    auto ramp = [&](std::uint16_t* out, const Ramped& r) {
        const Ramped at = r.From(o);
        Ramp(out, at.start, at.step, n);
    };
    ramp(c.dr, s.r);
    ramp(c.dg, s.g);
    ramp(c.db, s.b);
    ramp(c.da, s.a);
    combine_(c);

    // Added after the combine step, so the texture does not darken the highlight, and before fog,
    // so that fog covers it too. Sums are capped at 255.
    if (state_.specular) {
        ramp(c.sr, s.sr);
        ramp(c.sg, s.sg);
        ramp(c.sb, s.sb);
        for (int i = 0; i < n; ++i) {
            c.r[i] = static_cast<std::uint16_t>(std::min(255, c.r[i] + c.sr[i]));
            c.g[i] = static_cast<std::uint16_t>(std::min(255, c.g[i] + c.sg[i]));
            c.b[i] = static_cast<std::uint16_t>(std::min(255, c.b[i] + c.sb[i]));
        }
    }
    if (state_.fog) {
        ramp(c.fog, s.fog);
        for (int i = 0; i < n; ++i) {
            // The fog value is the share of the pixel's own colour: 255 leaves it alone and 0
            // replaces it with the fog colour. With 204, a red of 100 and a fog red of 200, the
            // sum is 20400 + 10200 = 30600, which is 120 after division by 255.
            const std::uint32_t keep = c.fog[i], inv = 255 - keep;
            c.r[i] = Div255(c.r[i] * keep + fogR_ * inv);
            c.g[i] = Div255(c.g[i] * keep + fogG_ * inv);
            c.b[i] = Div255(c.b[i] * keep + fogB_ * inv);
        }
    }

    // Receives the shader itself because WriteGeneric needs the blend factors; the opaque writer
    // ignores it.
    write_(c, row.color + x, *this);
    if (zWrite) {
        std::uint16_t* zp = row.depth + x;
        // Uses the final mask, which holds the colour key result as well as the depth test, so a
        // keyed-out texel leaves the old depth in place and does not hide what is drawn behind it
        // later.
        for (int i = 0; i < n; ++i)
            zp[i] = static_cast<std::uint16_t>((c.z[i] & c.keep[i]) | (zp[i] & ~c.keep[i]));
    }
}

} // namespace platform::raster

namespace platform::raster {

// Keeps the pointer without copying the texels, so the data must outlive the level. The pitch is
// given in texels, not bytes.
void TextureLevel::SetUp(const std::uint16_t* data, std::uint32_t w, std::uint32_t h,
                         std::uint32_t pitchTexels) {
    texels = data;
    width = w;
    height = h;
    pitch = pitchTexels;
    auto log2 = [](std::uint32_t x) {
        std::uint32_t n = 0;
        // Rounds up: 8 gives 3, and so does 5. For powers of two the result is exact.
        while ((1u << n) < x)
            ++n;
        return n;
    };
    auto isPow2 = [](std::uint32_t x) { return x && (x & (x - 1)) == 0; };
    // The pitch has to be a power of two as well as the sizes, since the row offset can only then
    // be formed by a shift. Zero does not count as a power of two.
    pow2 = isPow2(w) && isPow2(h) && isPow2(pitchTexels);
    // Shifting a 0.32 coordinate right by this leaves its top bits as the texel column: a width of
    // 256 gives a shift of 24, and 0x80000000, half the texture, becomes column 128.
    uShift = 32 - log2(w);
    vShift = 32 - log2(h);
    pitchShift = log2(pitchTexels);
}

} // namespace platform::raster
