#pragma once
// Shades horizontal spans of a triangle: depth test, texturing, colour combination, specular,
// fog, blending and writes. Spans are cut into chunks of up to 16 pixels; each step of the
// chunk is a specialised loop chosen once per draw, so no pixel branches on state.

#include "platform/graphics/RasterTypes.h"

namespace platform::raster {

// Plane equations of the attributes of one triangle: value(x, y) = base + dx*(x - x0) + dy*(y -
// y0).
struct Gradients {
    enum Attribute { Z, Rhw, Uw, Vw, R, G, B, A, Sr, Sg, Sb, Fog, Count };
    float x0, y0;
    alignas(16) float base[Count];
    alignas(16) float dx[Count];
    alignas(16) float dy[Count];

    Gradients() : x0(0), y0(0), base(), dx(), dy() {}
    // For a set-up that writes every value itself: clearing them cost as much as a small
    // triangle's planes.
    struct Unset {};
    explicit Gradients(Unset) {}
};

struct Chunk;
struct Segment;

class SpanShader {
public:
    void Configure(const RenderTarget& target, const RasterState& state);
    // Once per triangle, before its spans.
    void BeginTriangle(const Gradients& g);
    // Shades pixels x0..x1-1 of row y (already inside the scissor).
    void Shade(const Gradients& g, int y, int x0, int x1);
    // The same for several spans of one triangle, top to bottom.
    struct Span {
        int y, x0, x1;
    };
    void ShadeSpans(const Gradients& g, const Span* spans, int count);

    // The planes a fused kernel starts from: depth and colours side by side, then fog.
    struct KernelPlanes {
        alignas(16) float base[4], dx[4], dy[4];
        float fogBase, fogDx, fogDy;
        float x0, y0; // where base holds
    };
    // The models' colour material (untextured, fogged, depth less-or-equal and written, opaque)
    // needs no more of a triangle than these planes, so its triangles skip the general set-up
    // and BeginTriangle and are shaded from the planes alone.
    bool ShadesFoggedColour() const { return foggedColour_; }
    void ShadeFoggedColour(const KernelPlanes& p, const Span* spans, int count);

    using ZTestFn = bool (*)(Chunk&, const std::uint16_t* zrow, std::int32_t z, std::int32_t dz);
    using FetchFn = void (*)(Chunk&, const TextureLevel&, std::uint32_t u, std::uint32_t du,
                             std::uint32_t v, std::uint32_t dv, std::uint16_t key);
    using CombineFn = void (*)(Chunk&);
    using WriteFn = void (*)(Chunk&, std::uint16_t* dst, const SpanShader&);

    // One chunk of the fused loop used for the commonest states: nearest texturing, modulate,
    // less-or-equal or no depth test, optional fog, opaque writes, no specular.
    struct FastChunk {
        int n;
        int room; // pixels from the start that lie in the row of both buffers (n or more)
        std::uint16_t* color;
        std::uint16_t* depth;
        std::int32_t z, dz;
        std::uint32_t u, du, v, dv;
        std::int32_t r, dr, g, dg, b, db; // 16.16
        std::int32_t fog, dfog;           // 16.16, 255 = no fog
        const TextureLevel* texture;
        std::uint16_t key;
        std::uint16_t fogR, fogG, fogB;
    };
    using FastFn = void (*)(const FastChunk&);

private:
    // One row of the target: where it starts in each buffer and how far both reach.
    struct Row {
        std::uint16_t* color;
        std::uint16_t* depth;
        std::int32_t end;
    };
    void ShadeAffine(const Gradients& g, const Span* spans, int count);
    void ShadeFoggedColourSpan(const KernelPlanes& p, const Span& span);
    void ShadePerspective(const Gradients& g, int y, int x0, int x1);
    void Emit(const Segment& s, const Row& row, int x);
    void ShadeChunk(const Segment& s, int offset, int n, const Row& row, int x);
    int SelectLevel(const Gradients& g, float fx, float fy, float u0, float dudx, float v0,
                    float dvdx) const;

    RenderTarget target_;
    RasterState state_;
    ZTestFn zTest_ = nullptr;
    FetchFn fetchMag_ = nullptr;
    FetchFn fetchMin_ = nullptr;
    CombineFn combine_ = nullptr;
    WriteFn write_ = nullptr;
    FastFn fast_ = nullptr;
    bool mipmapped_ = false;
    bool foggedColour_ = false; // untextured, fogged, depth less-or-equal and written, opaque
    std::uint8_t used_[Gradients::Count] = {};
    int usedCount_ = 0;
    bool affine_ = false; // nothing needs perspective correction
    float invW_ = 1;      // 1 / rhw of an affine triangle
    // Gathered once per triangle so that each span's starts take one vector.
    KernelPlanes kernelPlanes_{};
    FastChunk affineChunk_{};
    FastChunk chunkTemplate_{}; // what every chunk of a draw shares

public:
    // Blend and fog parameters read by the write step.
    std::uint16_t fogR_ = 0, fogG_ = 0, fogB_ = 0;
    BlendFactor src_ = D3DBLEND_ONE, dst_ = D3DBLEND_ZERO;
};

} // namespace platform::raster
