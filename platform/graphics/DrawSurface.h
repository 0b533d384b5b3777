#pragma once
// One surface of the display layer: the primary and back buffers, Z-buffers, offscreen bitmaps,
// textures and mip levels. A surface is also its own texture interface (GetHandle, Load).

#include "platform/graphics/D3DTypes.h"
#include "platform/graphics/DrawObjects.h"
#include "platform/graphics/GraphicsEnvironment.h"
#include "platform/graphics/PixelFormat.h"

#include <cstdint>
#include <vector>

namespace platform {

class DirectDraw;
class DeviceContext;
class Device3D;

class DrawSurface : public RefCounted {
public:
    // Queries: the same object serves every surface and texture interface.
    HResult QueryInterface(DrawSurface** out);

    HResult GetSurfaceDesc(SurfaceDesc* out) const;
    HResult GetAttachedSurface(const SurfaceCaps* caps, DrawSurface** out);
    HResult AddAttachedSurface(DrawSurface* surface);
    HResult DeleteAttachedSurface(std::uint32_t flags, DrawSurface* surface);

    // Whole-surface locks only (rect must be null); the description gets memory and pitch.
    HResult Lock(const Rect* rect, SurfaceDesc* out, std::uint32_t flags, void* event = nullptr);
    HResult Unlock(void* memory);

    HResult IsLost() const;
    HResult Restore();

    HResult Flip(DrawSurface* target, std::uint32_t flags);
    HResult Blt(const Rect* dstRect, DrawSurface* src, const Rect* srcRect, std::uint32_t flags,
                const BltFx* fx);
    HResult BltFast(std::uint32_t x, std::uint32_t y, DrawSurface* src, const Rect* srcRect,
                    std::uint32_t flags);

    HResult SetColorKey(std::uint32_t flags, const ColorKey* key);
    HResult GetColorKey(std::uint32_t flags, ColorKey* key) const;
    HResult SetPalette(DrawPalette* palette);
    HResult GetPalette(DrawPalette** out) const;
    HResult SetClipper(DrawClipper* clipper);

    HResult GetDC(DeviceContext** out);
    HResult ReleaseDC(DeviceContext* dc);

    // Texture interface. Handles belong to the surface, not to the device, so they stay valid
    // across device rebuilds.
    HResult GetHandle(Device3D* device, TextureHandle* out);
    HResult Load(DrawSurface* source); // copies every mip level (and the palette)

    // Test seam: the surface reports DDERR_SURFACELOST until restored.
    void MarkLost() { lost_ = true; }

    // Direct access for the layer itself (rasteriser, GDI, presentation).
    std::uint32_t Width() const { return desc_.width; }
    std::uint32_t Height() const { return desc_.height; }
    std::int32_t Pitch() const { return desc_.pitch; }
    PixelKind Kind() const { return kind_; }
    std::uint8_t* Pixels() { return pixels_.data(); }
    const std::uint8_t* Pixels() const { return pixels_.data(); }
    std::uint32_t Caps() const { return desc_.caps.caps; }
    bool HasSourceKey() const { return hasSourceKey_; }
    std::uint32_t SourceKey() const { return sourceKey_.colorSpaceLowValue; }
    DrawSurface* NextMipLevel() const { return mipNext_; }
    DrawSurface* AttachedZBuffer() const { return zbuffer_; }
    TextureHandle Handle() const { return handle_; }
    bool IsPrimary() const { return (desc_.caps.caps & DDSCAPS_PRIMARYSURFACE) != 0; }
    std::uint16_t* Row16(std::uint32_t y) {
        return reinterpret_cast<std::uint16_t*>(pixels_.data() +
                                                static_cast<std::size_t>(y) * desc_.pitch);
    }

    // Looks a texture up by handle; null when no live surface has it.
    static DrawSurface* FromHandle(TextureHandle handle);

private:
    friend class DirectDraw;
    DrawSurface(DirectDraw* owner, const SurfaceDesc& desc, PixelKind kind);
    ~DrawSurface() override;

    HResult CheckUsable(GraphicsOp op) const;
    void Allocate();
    HResult CopyRect(const Rect& dst, DrawSurface& src, const Rect& srcRect, bool keyed,
                     std::uint32_t key);
    void FillRect(const Rect& dst, std::uint32_t value);
    void PresentIfPrimary();

    DirectDraw* owner_;
    SurfaceDesc desc_;
    PixelKind kind_;
    std::vector<std::uint8_t> pixels_;
    std::uint32_t videoBytes_ = 0; // charged to the owner's budget
    bool lost_ = false;
    bool locked_ = false;
    bool hasSourceKey_ = false;
    ColorKey sourceKey_;
    DrawPalette* palette_ = nullptr;
    DrawClipper* clipper_ = nullptr;
    DrawSurface* backBuffer_ = nullptr;  // flip chain: owned by the front buffer
    DrawSurface* frontBuffer_ = nullptr; // flip chain: back-pointer from the back buffer
    DrawSurface* mipNext_ = nullptr;     // owned by the level above
    DrawSurface* zbuffer_ = nullptr;     // attached, holds a reference
    DeviceContext* dc_ = nullptr;
    TextureHandle handle_ = 0;
};

} // namespace platform
