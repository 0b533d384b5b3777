/*
 * Stores pixels in system memory and performs blits, fills, flips and locks on them in software.
 * Blt and BltFast check the state of both surfaces, settle rectangles and colour key, then hand
 * over to CopyRect, which clips and runs StretchCopy for the pixel size. Successful blits, flips,
 * unlocks and context releases end in PresentIfPrimary, which passes a primary surface to its
 * owner. A lost surface refuses pixel work until Restore, and locked_, set by both Lock and GetDC,
 * makes blits and flips report busy. Attached surfaces, palettes and clippers are held through
 * counted references that the destructor drops.
 */
#include "platform/graphics/DrawSurface.h"

#include "platform/graphics/DirectDraw.h"
#include "platform/graphics/Gdi.h"
#include "platform/graphics/GraphicsEnvironment.h"

#include <algorithm>
#include <cstring>
#include <unordered_map>

namespace platform {

namespace {
// Built on first use, so a lookup works whatever the order in which static objects are
// initialised. Entries are unowned pointers; a surface's destructor removes its own.
std::unordered_map<TextureHandle, DrawSurface*>& TextureHandles() {
    static std::unordered_map<TextureHandle, DrawSurface*> handles;
    return handles;
}
// Counts upwards from 1, because a handle_ of 0 means that none has been assigned.
TextureHandle nextTextureHandle = 1;

// Holds a new reference in a slot, giving up the old one.
template <typename T>
void Replace(T*& slot, T* value) {
    // Taking the new reference first matters when the same object is set again: releasing first
    // could drop its last reference and destroy it before it is stored. A null value just empties
    // the slot.
    if (value)
        value->AddRef();
    if (slot)
        slot->Release();
    slot = value;
}

// Rectangles that do not overlap give an empty or inverted result, so callers test IsEmpty or use
// it as bounds that then reject each sample.
Rect Intersect(const Rect& a, const Rect& b) {
    return {std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right),
            std::min(a.bottom, b.bottom)};
}

template <typename Pixel>
void StretchCopy(DrawSurface& dst, const Rect& d, const Rect& clip, const DrawSurface& src,
                 const Rect& s, const Rect& srcBounds, bool keyed, std::uint32_t key) {
    // Scaling uses the full destination rectangle d, not the clipped part, so cutting off an edge
    // does not shift the image. With 4 source rows on 2 destination rows from top 0, row 0 samples
    // (1 * 4) / 4 = 1 and row 1 samples (3 * 4) / 4 = 3. The sizes are 64-bit, so the products are
    // formed in 64 bits.
    const std::int64_t dw = d.Width(), dh = d.Height(), sw = s.Width(), sh = s.Height();
    const Pixel keyValue = static_cast<Pixel>(key);
    for (std::int32_t y = clip.top; y < clip.bottom; ++y) {
        // Sample the source at the centre of each destination pixel.
        const std::int32_t sy =
            s.top + static_cast<std::int32_t>(((2 * (y - d.top) + 1) * sh) / (2 * dh));
        if (sy < srcBounds.top || sy >= srcBounds.bottom)
            continue;
        const auto* srow = reinterpret_cast<const Pixel*>(
            src.Pixels() + static_cast<std::size_t>(sy) * src.Pitch());
        auto* drow =
            reinterpret_cast<Pixel*>(dst.Pixels() + static_cast<std::size_t>(y) * dst.Pitch());
        // Equal widths without a key allow a whole row to be moved at once. The source limits are
        // translated into destination columns: with s.left 4 and d.left 10, shift is -6 and source
        // column 4 lands in column 10.
        if (sw == dw && !keyed) {
            const std::int32_t shift = s.left - d.left; // source x = x + shift
            const std::int32_t from = std::max(clip.left, srcBounds.left - shift);
            const std::int32_t to = std::min(clip.right, srcBounds.right - shift);
            if (to > from)
                std::memmove(drow + from, srow + from + shift, (to - from) * sizeof(Pixel));
            continue;
        }
        for (std::int32_t x = clip.left; x < clip.right; ++x) {
            const std::int32_t sx =
                sw == dw
                    ? s.left + (x - d.left)
                    : s.left + static_cast<std::int32_t>(((2 * (x - d.left) + 1) * sw) / (2 * dw));
            // Samples outside the source leave the destination pixel as it was.
            if (sx < srcBounds.left || sx >= srcBounds.right)
                continue;
            const Pixel p = srow[sx];
            if (keyed && p == keyValue)
                continue;
            drow[x] = p;
        }
    }
}
} // namespace

DrawSurface::DrawSurface(DirectDraw* owner, const SurfaceDesc& desc, PixelKind kind)
    : owner_(owner), desc_(desc), kind_(kind) {
    CountGraphicsObject(1);
}

DrawSurface::~DrawSurface() {
    // A handle left in the map would let FromHandle return a destroyed surface.
    if (handle_)
        TextureHandles().erase(handle_);
    delete dc_;
    if (backBuffer_) {
        // The link back is cleared before the reference goes, so a back buffer destroyed by this
        // Release does not write to the surface being torn down. One that outlives it is left
        // without a front buffer.
        backBuffer_->frontBuffer_ = nullptr;
        backBuffer_->Release();
    }
    if (frontBuffer_)
        frontBuffer_->backBuffer_ = nullptr;
    if (mipNext_)
        mipNext_->Release();
    if (zbuffer_)
        zbuffer_->Release();
    if (palette_)
        palette_->Release();
    if (clipper_)
        clipper_->Release();
    // Snapshots made by CopyRect have no owner and skip this.
    if (owner_)
        owner_->Forget(this);
    CountGraphicsObject(-1);
}

void DrawSurface::Allocate() {
    pixels_.assign(static_cast<std::size_t>(desc_.pitch) * desc_.height, 0);
}

DrawSurface* DrawSurface::FromHandle(TextureHandle handle) {
    auto it = TextureHandles().find(handle);
    return it == TextureHandles().end() ? nullptr : it->second;
}

HResult DrawSurface::CheckUsable(GraphicsOp op) const {
    if (HResult r = Graphics().faults.Check(op))
        return r;
    if (lost_)
        return DDERR_SURFACELOST;
    return DD_OK;
}

HResult DrawSurface::QueryInterface(DrawSurface** out) {
    if (!out)
        return DDERR_INVALIDPARAMS;
    *out = nullptr;
    if (HResult r = Graphics().faults.Check(GraphicsOp::QueryInterface))
        return r;
    AddRef();
    *out = this;
    return DD_OK;
}

HResult DrawSurface::GetSurfaceDesc(SurfaceDesc* out) const {
    if (!out)
        return DDERR_INVALIDPARAMS;
    if (HResult r = Graphics().faults.Check(GraphicsOp::GetSurfaceDesc))
        return r;
    *out = desc_;
    out->size = 108;
    out->flags |= DDSD_CAPS | DDSD_WIDTH | DDSD_HEIGHT | DDSD_PITCH | DDSD_PIXELFORMAT;
    if (desc_.mipMapCount)
        out->flags |= DDSD_MIPMAPCOUNT;
    if (hasSourceKey_) {
        out->flags |= DDSD_CKSRCBLT;
        out->ckSrcBlt = sourceKey_;
    }
    // The pixel address is handed out by Lock, which fills this field after calling here.
    out->surface = nullptr;
    return DD_OK;
}

HResult DrawSurface::GetAttachedSurface(const SurfaceCaps* caps, DrawSurface** out) {
    if (!caps || !out)
        return DDERR_INVALIDPARAMS;
    *out = nullptr;
    if (HResult r = Graphics().faults.Check(GraphicsOp::GetAttachedSurface))
        return r;
    DrawSurface* found = nullptr;
    // The tests run in order, so a request with both the mipmap and Z-buffer bits gets the next
    // mip level.
    if (caps->caps & DDSCAPS_MIPMAP)
        found = mipNext_;
    else if (caps->caps & (DDSCAPS_BACKBUFFER | DDSCAPS_FLIP))
        found = backBuffer_;
    else if (caps->caps & DDSCAPS_ZBUFFER)
        found = zbuffer_;
    if (!found)
        return DDERR_NOTFOUND;
    found->AddRef();
    *out = found;
    return DD_OK;
}

HResult DrawSurface::AddAttachedSurface(DrawSurface* surface) {
    if (HResult r = Graphics().faults.Check(GraphicsOp::AddAttachedSurface))
        return r;
    if (!surface || surface == this)
        return DDERR_INVALIDPARAMS;
    if (surface->kind_ != PixelKind::Z16)
        return DDERR_CANNOTATTACHSURFACE;
    if (zbuffer_)
        return DDERR_SURFACEALREADYATTACHED;
    surface->AddRef();
    zbuffer_ = surface;
    return DD_OK;
}

HResult DrawSurface::DeleteAttachedSurface(std::uint32_t, DrawSurface* surface) {
    if (!zbuffer_ || (surface && surface != zbuffer_))
        return DDERR_SURFACENOTATTACHED;
    zbuffer_->Release();
    zbuffer_ = nullptr;
    return DD_OK;
}

HResult DrawSurface::Lock(const Rect* rect, SurfaceDesc* out, std::uint32_t, void*) {
    if (!out)
        return DDERR_INVALIDPARAMS;
    if (HResult r = CheckUsable(GraphicsOp::Lock))
        return r;
    if (locked_)
        return DDERR_SURFACEBUSY;
    std::size_t offset = 0;
    if (rect) {
        if (rect->left < 0 || rect->top < 0 || rect->IsEmpty() ||
            rect->right > static_cast<std::int32_t>(desc_.width) ||
            rect->bottom > static_cast<std::int32_t>(desc_.height))
            return DDERR_INVALIDRECT;
        // The returned address points at the rectangle's top-left pixel, while the pitch stays
        // that of the full surface. With pitch 1280, 2 bytes per pixel, left 10 and top 2, the
        // offset is 2 * 1280 + 10 * 2 = 2580.
        offset =
            static_cast<std::size_t>(rect->top) * desc_.pitch +
            static_cast<std::size_t>(rect->left) * std::max<std::uint32_t>(1, BytesPerPixel(kind_));
    }
    GetSurfaceDesc(out);
    out->flags |= DDSD_LPSURFACE;
    out->surface = pixels_.data() + offset;
    locked_ = true;
    return DD_OK;
}

HResult DrawSurface::Unlock(void*) {
    if (HResult r = Graphics().faults.Check(GraphicsOp::Unlock))
        return r;
    if (!locked_)
        return DDERR_NOTLOCKED;
    locked_ = false;
    // Writes through the locked pointer are presented here, since nothing else tells the owner
    // about them.
    PresentIfPrimary();
    return DD_OK;
}

HResult DrawSurface::IsLost() const {
    return lost_ ? DDERR_SURFACELOST : DD_OK;
}

HResult DrawSurface::Restore() {
    if (HResult r = Graphics().faults.Check(GraphicsOp::Restore))
        return r;
    if (lost_) {
        std::fill(pixels_.begin(), pixels_.end(), 0); // the memory was taken away
        lost_ = false;
    }
    if (backBuffer_)
        backBuffer_->Restore();
    if (mipNext_)
        mipNext_->Restore();
    return DD_OK;
}

void DrawSurface::PresentIfPrimary() {
    if (IsPrimary() && owner_)
        owner_->Present(*this);
}

HResult DrawSurface::Flip(DrawSurface* target, std::uint32_t) {
    if (HResult r = CheckUsable(GraphicsOp::Flip))
        return r;
    DrawSurface* back = target ? target : backBuffer_;
    // A null target selects the attached back buffer; naming a different surface is refused.
    if (!backBuffer_ || back != backBuffer_)
        return DDERR_NOTFLIPPABLE;
    if (back->lost_)
        return DDERR_SURFACELOST;
    if (locked_ || back->locked_)
        return DDERR_SURFACEBUSY;
    // Swapping the two buffers avoids a copy. The pixel addresses change owners with them, so a
    // pointer taken from Pixels() before a flip then belongs to the other surface.
    pixels_.swap(back->pixels_);
    PresentIfPrimary();
    return DD_OK;
}

void DrawSurface::FillRect(const Rect& d, std::uint32_t value) {
    // The rectangle must already lie inside the surface, because no bounds are tested here; Blt
    // clips before calling. The value is cut to the pixel size: 0x12345 is stored as 0x2345 in a
    // 2-byte pixel.
    const std::uint32_t bpp = BytesPerPixel(kind_);
    for (std::int32_t y = d.top; y < d.bottom; ++y) {
        std::uint8_t* row = pixels_.data() + static_cast<std::size_t>(y) * desc_.pitch;
        if (bpp == 2)
            std::fill_n(reinterpret_cast<std::uint16_t*>(row) + d.left, d.Width(),
                        static_cast<std::uint16_t>(value));
        else
            std::fill_n(row + d.left, d.Width(), static_cast<std::uint8_t>(value));
    }
}

HResult DrawSurface::CopyRect(const Rect& d, DrawSurface& src, const Rect& s, bool keyed,
                              std::uint32_t key) {
    // Pixels are copied raw, without colour conversion, so the byte sizes have to match. A kind
    // whose size is reported as 0 is refused.
    if (BytesPerPixel(kind_) != BytesPerPixel(src.kind_) || BytesPerPixel(kind_) == 0)
        return DDERR_INVALIDPIXELFORMAT;
    const Rect clip = Intersect(
        d, {0, 0, static_cast<std::int32_t>(desc_.width), static_cast<std::int32_t>(desc_.height)});
    if (clip.IsEmpty() || s.IsEmpty() || d.IsEmpty())
        return DD_OK;
    const Rect srcBounds = Intersect(s, {0, 0, static_cast<std::int32_t>(src.desc_.width),
                                         static_cast<std::int32_t>(src.desc_.height)});
    if (&src == this) {
        // Overlapping copy within one surface: go through a snapshot.
        DrawSurface copy(nullptr, desc_, kind_);
        // Rows are written from the top down, so without the snapshot an image moved downwards
        // would read rows already overwritten. The nested call sees a different source object and
        // goes straight to the copy.
        copy.pixels_ = pixels_;
        return CopyRect(d, copy, s, keyed, key);
    }
    if (BytesPerPixel(kind_) == 2)
        StretchCopy<std::uint16_t>(*this, d, clip, src, s, srcBounds, keyed, key);
    else
        StretchCopy<std::uint8_t>(*this, d, clip, src, s, srcBounds, keyed, key);
    return DD_OK;
}

HResult DrawSurface::Blt(const Rect* dstRect, DrawSurface* src, const Rect* srcRect,
                         std::uint32_t flags, const BltFx* fx) {
    if (HResult r = CheckUsable(GraphicsOp::Blt))
        return r;
    if (locked_)
        return DDERR_SURFACEBUSY;
    const Rect full{0, 0, static_cast<std::int32_t>(desc_.width),
                    static_cast<std::int32_t>(desc_.height)};
    const Rect d = dstRect ? *dstRect : full;
    // A fill ignores the source arguments, and one that is clipped away completely still succeeds.
    if (flags & DDBLT_COLORFILL) {
        if (!fx)
            return DDERR_INVALIDPARAMS;
        const Rect clip = Intersect(d, full);
        if (!clip.IsEmpty())
            FillRect(clip, fx->fillColor);
        PresentIfPrimary();
        return DD_OK;
    }
    if (!src)
        return DDERR_INVALIDPARAMS;
    if (src->lost_)
        return DDERR_SURFACELOST;
    if (src->locked_)
        return DDERR_SURFACEBUSY;
    const Rect s = srcRect ? *srcRect
                           : Rect{0, 0, static_cast<std::int32_t>(src->desc_.width),
                                  static_cast<std::int32_t>(src->desc_.height)};
    bool keyed = false;
    std::uint32_t key = 0;
    // The override takes the key from fx even if the source has its own; the plain key flag
    // requires one on the source.
    if (flags & DDBLT_KEYSRCOVERRIDE) {
        if (!fx)
            return DDERR_INVALIDPARAMS;
        keyed = true;
        key = fx->ckSrcColorkey.colorSpaceLowValue;
    } else if (flags & DDBLT_KEYSRC) {
        if (!src->hasSourceKey_)
            return DDERR_NOCOLORKEY;
        keyed = true;
        key = src->sourceKey_.colorSpaceLowValue;
    }
    HResult r = CopyRect(d, *src, s, keyed, key);
    if (r == DD_OK)
        PresentIfPrimary();
    return r;
}

HResult DrawSurface::BltFast(std::uint32_t x, std::uint32_t y, DrawSurface* src,
                             const Rect* srcRect, std::uint32_t flags) {
    if (HResult r = CheckUsable(GraphicsOp::BltFast))
        return r;
    if (!src)
        return DDERR_INVALIDPARAMS;
    if (src->lost_)
        return DDERR_SURFACELOST;
    if (locked_ || src->locked_)
        return DDERR_SURFACEBUSY;
    const Rect s = srcRect ? *srcRect
                           : Rect{0, 0, static_cast<std::int32_t>(src->desc_.width),
                                  static_cast<std::int32_t>(src->desc_.height)};
    // Unlike in Blt, a requested key that the source lacks is dropped and the copy becomes opaque.
    const bool keyed = (flags & DDBLTFAST_SRCCOLORKEY) && src->hasSourceKey_;
    // The destination takes the source rectangle's size, so this path does not stretch.
    const Rect d{static_cast<std::int32_t>(x), static_cast<std::int32_t>(y),
                 static_cast<std::int32_t>(x) + s.Width(),
                 static_cast<std::int32_t>(y) + s.Height()};
    HResult r = CopyRect(d, *src, s, keyed, src->sourceKey_.colorSpaceLowValue);
    if (r == DD_OK)
        PresentIfPrimary();
    return r;
}

HResult DrawSurface::SetColorKey(std::uint32_t flags, const ColorKey* key) {
    if (HResult r = Graphics().faults.Check(GraphicsOp::SetColorKey))
        return r;
    if (!(flags & DDCKEY_SRCBLT))
        return DDERR_UNSUPPORTED;
    if (!key) {
        hasSourceKey_ = false;
        return DD_OK;
    }
    sourceKey_ = *key;
    hasSourceKey_ = true;
    return DD_OK;
}

HResult DrawSurface::GetColorKey(std::uint32_t flags, ColorKey* key) const {
    if (HResult r = Graphics().faults.Check(GraphicsOp::GetColorKey))
        return r;
    if (!key || !(flags & DDCKEY_SRCBLT))
        return DDERR_INVALIDPARAMS;
    if (!hasSourceKey_)
        return DDERR_NOCOLORKEY;
    *key = sourceKey_;
    return DD_OK;
}

HResult DrawSurface::SetPalette(DrawPalette* palette) {
    if (HResult r = Graphics().faults.Check(GraphicsOp::SetPalette))
        return r;
    Replace(palette_, palette);
    return DD_OK;
}

HResult DrawSurface::GetPalette(DrawPalette** out) const {
    if (!out)
        return DDERR_INVALIDPARAMS;
    *out = palette_;
    if (!palette_)
        return DDERR_NOPALETTEATTACHED;
    // The added reference passes to the caller, who must release it. Without a palette the output
    // has already been set to null.
    palette_->AddRef();
    return DD_OK;
}

HResult DrawSurface::SetClipper(DrawClipper* clipper) {
    if (HResult r = Graphics().faults.Check(GraphicsOp::SetClipper))
        return r;
    Replace(clipper_, clipper);
    return DD_OK;
}

HResult DrawSurface::GetDC(DeviceContext** out) {
    if (!out)
        return DDERR_INVALIDPARAMS;
    *out = nullptr;
    if (HResult r = CheckUsable(GraphicsOp::GetDC))
        return r;
    if (locked_ || dc_)
        return DDERR_SURFACEBUSY;
    if (kind_ != PixelKind::Rgb565 && kind_ != PixelKind::Rgb555)
        return DDERR_CANTCREATEDC;
    dc_ = new DeviceContext(this);
    // The context holds the surface locked until ReleaseDC, so blits and flips meanwhile report
    // busy.
    locked_ = true;
    *out = dc_;
    return DD_OK;
}

HResult DrawSurface::ReleaseDC(DeviceContext* dc) {
    if (!dc || dc != dc_)
        return DDERR_NODC;
    delete dc_;
    dc_ = nullptr;
    locked_ = false;
    PresentIfPrimary();
    return DD_OK;
}

HResult DrawSurface::GetHandle(Device3D* device, TextureHandle* out) {
    if (!out)
        return DDERR_INVALIDPARAMS;
    *out = 0;
    if (HResult r = Graphics().faults.Check(GraphicsOp::GetTextureHandle))
        return r;
    if (!device)
        return DDERR_INVALIDPARAMS;
    if (!(desc_.caps.caps & DDSCAPS_TEXTURE))
        return D3DERR_TEXTURE_NO_SUPPORT;
    // The handle is assigned on the first request and kept for the surface's lifetime, so repeated
    // calls return the same number.
    if (!handle_) {
        handle_ = nextTextureHandle++;
        TextureHandles()[handle_] = this;
    }
    *out = handle_;
    return D3D_OK;
}

HResult DrawSurface::Load(DrawSurface* source) {
    if (HResult r = Graphics().faults.Check(GraphicsOp::LoadTexture))
        return r;
    if (!source)
        return DDERR_INVALIDPARAMS;
    if (lost_ || source->lost_)
        return DDERR_SURFACELOST;
    if (source->kind_ != kind_)
        return DDERR_INVALIDPIXELFORMAT;
    DrawSurface* to = this;
    DrawSurface* from = source;
    while (to && from) {
        // Levels are checked as the walk reaches them, so a mismatch further down returns after
        // the larger levels have been copied.
        if (to->desc_.width != from->desc_.width || to->desc_.height != from->desc_.height)
            return D3DERR_TEXTURE_LOAD_FAILED;
        // Pitches may differ for equal widths; the smaller one keeps both the read and the write
        // inside their rows.
        const std::size_t rowBytes = std::min(to->desc_.pitch, from->desc_.pitch);
        for (std::uint32_t y = 0; y < to->desc_.height; ++y)
            std::memcpy(to->pixels_.data() + static_cast<std::size_t>(y) * to->desc_.pitch,
                        from->pixels_.data() + static_cast<std::size_t>(y) * from->desc_.pitch,
                        rowBytes);
        to = to->mipNext_;
        from = from->mipNext_;
    }
    if (palette_ && source->palette_) {
        PaletteEntry entries[256];
        source->palette_->GetEntries(0, 0, source->palette_->Size(), entries);
        // The smaller size bounds the transfer: from 256 entries to 16, the first 16 are copied
        // and SetEntries accepts the range.
        palette_->SetEntries(0, 0, std::min(palette_->Size(), source->palette_->Size()), entries);
    }
    return D3D_OK;
}

} // namespace platform
