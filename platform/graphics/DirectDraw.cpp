/*
 * Implements the display driver: it lists and opens drivers, tracks the window and display mode,
 * and creates surfaces against a video-memory budget. SetCooperativeLevel must come before
 * SetDisplayMode and before a primary surface, because both look at the flags it stores.
 * CreateSurface validates the request, then has NewSurface place each level or buffer, which
 * charges the budget through Charge; Refund and Forget undo that. The driver lists its surfaces by
 * plain pointer, so it can mark them lost and detach them when it is destroyed.
 */
#include "platform/graphics/DirectDraw.h"

#include "platform/graphics/Direct3D.h"
#include "platform/graphics/GraphicsEnvironment.h"

#include <algorithm>

namespace platform {

const Guid GUID_SecondaryDriver{
    0x51f3a0c1, 0x2b7d, 0x4e19, {0x9a, 0x31, 0x5c, 0x0e, 0x77, 0x12, 0x3d, 0x01}};

namespace {
constexpr const char* kPrimaryDescription = "Primary Display Driver";
constexpr const char* kSecondaryDescription = "Secondary 3D Accelerator";

// Gives the bytes per row, rounded up to a multiple of 4. An RGB565 row of 5 pixels needs 10 bytes
// and gets 12; a Pal4 row of 5 pixels packs into 3 bytes and gets 4.
std::uint32_t PitchFor(PixelKind kind, std::uint32_t width) {
    const std::uint32_t bytes =
        kind == PixelKind::Pal4 ? (width + 1) / 2 : width * BytesPerPixel(kind);
    return (bytes + 3u) & ~3u;
}
} // namespace

// The primary driver is reported with a null identifier, the same value that DirectDrawCreate
// takes to open it. A false return after the first entry skips the second and is still a success.
HResult DirectDrawEnumerate(DriverEnumFn callback, void* context) {
    if (HResult r = Graphics().faults.Check(GraphicsOp::EnumerateDrivers))
        return r;
    if (!callback)
        return DDERR_INVALIDPARAMS;
    if (!callback(nullptr, kPrimaryDescription, "display", context))
        return DD_OK;
    if (Graphics().config.offerSecondaryDriver)
        callback(&GUID_SecondaryDriver, kSecondaryDescription, "accel3d", context);
    return DD_OK;
}

HResult DirectDrawCreate(const Guid* guid, DirectDraw** out) {
    if (!out)
        return DDERR_INVALIDPARAMS;
    *out = nullptr;
    if (HResult r = Graphics().faults.Check(GraphicsOp::CreateDirectDraw))
        return r;
    bool secondary = false;
    // The secondary identifier works only while the configuration offers that driver. Any other
    // non-null identifier is refused.
    if (guid) {
        if (!(*guid == GUID_SecondaryDriver) || !Graphics().config.offerSecondaryDriver)
            return DDERR_INVALIDPARAMS;
        secondary = true;
    }
    *out = new DirectDraw(secondary);
    return DD_OK;
}

// The budget is copied from the configuration here, so later changes there do not reach an open
// driver; SetVideoMemoryBudget does.
DirectDraw::DirectDraw(bool secondary)
    : secondary_(secondary), budget_(Graphics().config.videoMemoryBytes) {
    CountGraphicsObject(1);
}

DirectDraw::~DirectDraw() {
    // Surfaces the caller still holds outlive us, detached from the budget.
    for (DrawSurface* s : surfaces_)
        s->owner_ = nullptr;
    // Otherwise the window would stay full-screen after its driver is gone.
    if (fullscreen_)
        Presenter::SetFullscreen(window_, false);
    CountGraphicsObject(-1);
}

// Hands out this same object with one more reference, which the caller must release separately.
HResult DirectDraw::QueryInterface(DirectDraw** out) {
    if (!out)
        return DDERR_INVALIDPARAMS;
    if (HResult r = Graphics().faults.Check(GraphicsOp::QueryInterface)) {
        *out = nullptr;
        return r;
    }
    AddRef();
    *out = this;
    return DD_OK;
}

// Each call makes a new Direct3D object. Its constructor takes a reference on this driver, so the
// driver outlives it.
HResult DirectDraw::QueryDirect3D(Direct3D** out) {
    if (!out)
        return DDERR_INVALIDPARAMS;
    *out = nullptr;
    if (HResult r = Graphics().faults.Check(GraphicsOp::QueryInterface))
        return r;
    *out = new Direct3D(this);
    return DD_OK;
}

HResult DirectDraw::GetCaps(DriverCaps* hardware, DriverCaps* emulation) const {
    if (HResult r = Graphics().faults.Check(GraphicsOp::GetCaps))
        return r;
    const std::uint32_t caps = DDCAPS_3D | DDCAPS_BLT | DDCAPS_BLTSTRETCH | DDCAPS_COLORKEY;
    // SetVideoMemoryBudget can lower the budget below what is already used. With a budget of 100
    // and 150 used, the unsigned subtraction would wrap to a huge number; the test gives 0
    // instead.
    const std::uint32_t freeBytes = budget_ > videoUsed_ ? budget_ - videoUsed_ : 0;
    if (hardware) {
        *hardware = DriverCaps{};
        hardware->caps = caps;
        hardware->vidMemTotal = budget_;
        hardware->vidMemFree = freeBytes;
    }
    if (emulation) {
        *emulation = DriverCaps{};
        // Emulation reports no 3D cap and leaves the memory figures at their defaults.
        emulation->caps = DDCAPS_BLT | DDCAPS_BLTSTRETCH | DDCAPS_COLORKEY;
    }
    return DD_OK;
}

HResult DirectDraw::GetDisplayMode(SurfaceDesc* out) const {
    if (!out)
        return DDERR_INVALIDPARAMS;
    if (HResult r = Graphics().faults.Check(GraphicsOp::GetDisplayMode))
        return r;
    const DisplayModeInfo& desktop = Graphics().config.desktop;
    *out = SurfaceDesc{};
    out->flags = DDSD_WIDTH | DDSD_HEIGHT | DDSD_PITCH | DDSD_PIXELFORMAT;
    // A stored size of 0 means that no mode has been set, so the desktop size is reported. The
    // format is RGB565 in either case.
    out->width = modeWidth_ ? modeWidth_ : desktop.width;
    out->height = modeHeight_ ? modeHeight_ : desktop.height;
    out->pixelFormat = MakeRgb565Format();
    out->pitch = static_cast<std::int32_t>(PitchFor(PixelKind::Rgb565, out->width));
    return DD_OK;
}

// The filter compares width and height only, and each only when its flag is set; a null filter
// lets every mode through. The callback stops the listing by returning false.
HResult DirectDraw::EnumDisplayModes(std::uint32_t, const SurfaceDesc* filter, void* context,
                                     DisplayModeEnumFn callback) const {
    if (HResult r = Graphics().faults.Check(GraphicsOp::EnumDisplayModes))
        return r;
    if (!callback)
        return DDERR_INVALIDPARAMS;
    for (const DisplayModeInfo& mode : Graphics().config.displayModes) {
        if (filter && (filter->flags & DDSD_WIDTH) && filter->width != mode.width)
            continue;
        if (filter && (filter->flags & DDSD_HEIGHT) && filter->height != mode.height)
            continue;
        SurfaceDesc desc;
        desc.flags = DDSD_WIDTH | DDSD_HEIGHT | DDSD_PITCH | DDSD_PIXELFORMAT;
        desc.width = mode.width;
        desc.height = mode.height;
        // Only 16-bit modes get a full pixel format. For other depths the bit count is the one
        // field filled in, so callers should not rely on colour masks there.
        desc.pixelFormat = mode.bitsPerPixel == 16 ? MakeRgb565Format() : PixelFormat{};
        desc.pixelFormat.rgbBitCount = mode.bitsPerPixel;
        // Rounds the depth up to whole bytes, without the 4-byte row alignment of PitchFor: 640
        // pixels at 24 bits give 1920.
        desc.pitch = static_cast<std::int32_t>(mode.width * ((mode.bitsPerPixel + 7) / 8));
        if (!callback(&desc, context))
            break;
    }
    return DD_OK;
}

HResult DirectDraw::SetCooperativeLevel(SDL_Window* window, std::uint32_t flags) {
    if (HResult r = Graphics().faults.Check(GraphicsOp::SetCooperativeLevel))
        return r;
    const bool wantFull = (flags & DDSCL_FULLSCREEN) != 0;
    // Full-screen and exclusive must be requested together or not at all. A request without them
    // must carry DDSCL_NORMAL, so zero flags are refused and coopFlags_ stays 0 until a valid
    // call.
    if (wantFull != ((flags & DDSCL_EXCLUSIVE) != 0))
        return DDERR_INVALIDPARAMS;
    if (!wantFull && !(flags & DDSCL_NORMAL))
        return DDERR_INVALIDPARAMS;
    window_ = window;
    coopFlags_ = flags;
    if (!wantFull && fullscreen_) {
        Presenter::SetFullscreen(window_, false);
        // Zero sizes make GetDisplayMode report the desktop again.
        modeWidth_ = modeHeight_ = modeBpp_ = 0;
    }
    // Only records the wish. The window itself goes full-screen in SetDisplayMode.
    fullscreen_ = wantFull;
    return DD_OK;
}

HResult DirectDraw::SetDisplayMode(std::uint32_t width, std::uint32_t height,
                                   std::uint32_t bitsPerPixel) {
    if (HResult r = Graphics().faults.Check(GraphicsOp::SetDisplayMode))
        return r;
    if (!(coopFlags_ & DDSCL_EXCLUSIVE))
        return DDERR_NOEXCLUSIVEMODE;
    const auto& modes = Graphics().config.displayModes;
    // All three values must match one configured mode exactly. A listed mode of another depth can
    // be enumerated but is still refused below, since only 16-bit modes can be set.
    const bool listed = std::any_of(modes.begin(), modes.end(), [&](const DisplayModeInfo& m) {
        return m.width == width && m.height == height && m.bitsPerPixel == bitsPerPixel;
    });
    if (!listed || bitsPerPixel != 16)
        return DDERR_INVALIDMODE;
    // The presenter goes first, so a refusal leaves the previously stored mode untouched.
    if (!Presenter::SetFullscreen(window_, true))
        return DDERR_UNSUPPORTED;
    modeWidth_ = width;
    modeHeight_ = height;
    modeBpp_ = bitsPerPixel;
    return DD_OK;
}

HResult DirectDraw::RestoreDisplayMode() {
    if (HResult r = Graphics().faults.Check(GraphicsOp::RestoreDisplayMode))
        return r;
    // With no mode set there is nothing to undo, so the window is left alone. The cooperative
    // level and the full-screen flag keep their values either way.
    if (modeWidth_ != 0)
        Presenter::SetFullscreen(window_, false);
    modeWidth_ = modeHeight_ = modeBpp_ = 0;
    return DD_OK;
}

// The surface caps are ignored, because there is a single pool. Either output may be null.
HResult DirectDraw::GetAvailableVidMem(const SurfaceCaps*, std::uint32_t* total,
                                       std::uint32_t* free) const {
    if (HResult r = Graphics().faults.Check(GraphicsOp::GetAvailableVidMem))
        return r;
    if (total)
        *total = budget_;
    if (free)
        *free = budget_ > videoUsed_ ? budget_ - videoUsed_ : 0;
    return DD_OK;
}

// Compares against the remaining room rather than adding first, so a large request cannot overflow
// the sum. With a budget of 100 and 60 used, 40 bytes fit and 41 do not. A refusal changes
// nothing.
bool DirectDraw::Charge(DrawSurface* surface, std::uint32_t bytes) {
    if (videoUsed_ > budget_ || bytes > budget_ - videoUsed_)
        return false;
    videoUsed_ += bytes;
    surface->videoBytes_ = bytes;
    return true;
}

// Clearing the surface's own count makes a second refund harmless, and the minimum keeps the total
// from wrapping below zero.
void DirectDraw::Refund(DrawSurface* surface) {
    videoUsed_ -= std::min(videoUsed_, surface->videoBytes_);
    surface->videoBytes_ = 0;
}

// Drops every trace of the surface: its charge, the primary mark if it held it, and its list
// entry. A surface that was never listed is simply not found.
void DirectDraw::Forget(DrawSurface* surface) {
    Refund(surface);
    if (surface->IsPrimary())
        primaryExists_ = false;
    surfaces_.erase(std::remove(surfaces_.begin(), surfaces_.end(), surface), surfaces_.end());
}

// Tries video memory if wanted, then either fails or falls back to system memory, depending on
// mustBeVideo. It returns null only in the failing case, with the reason in result. A 256 by 256
// RGB565 surface has a pitch of 512 and is charged 131072 bytes.
DrawSurface* DirectDraw::NewSurface(const SurfaceDesc& desc, PixelKind kind, bool wantVideo,
                                    bool mustBeVideo, HResult& result) {
    SurfaceDesc d = desc;
    // The caller's placement bits are a request. They are cleared here so that the final bits say
    // where the surface really landed, which CreateSurface reads back for mip levels.
    d.caps.caps &= ~(DDSCAPS_VIDEOMEMORY | DDSCAPS_SYSTEMMEMORY | DDSCAPS_LOCALVIDMEM);
    d.pitch = static_cast<std::int32_t>(PitchFor(kind, d.width));
    auto* surface = new DrawSurface(this, d, kind);
    const std::uint32_t bytes = static_cast<std::uint32_t>(d.pitch) * d.height;
    if (wantVideo && Charge(surface, bytes)) {
        surface->desc_.caps.caps |= DDSCAPS_VIDEOMEMORY | DDSCAPS_LOCALVIDMEM;
    } else if (mustBeVideo) {
        // The charge was refused and the surface is not yet listed, so releasing it is all the
        // clean-up needed.
        surface->Release();
        result = DDERR_OUTOFVIDEOMEMORY;
        return nullptr;
    } else {
        surface->desc_.caps.caps |= DDSCAPS_SYSTEMMEMORY;
    }
    surface->Allocate();
    surfaces_.push_back(surface);
    result = DD_OK;
    return surface;
}

HResult DirectDraw::CreateSurface(const SurfaceDesc* descIn, DrawSurface** out) {
    if (!descIn || !out)
        return DDERR_INVALIDPARAMS;
    *out = nullptr;
    if (HResult r = Graphics().faults.Check(GraphicsOp::CreateSurface))
        return r;
    SurfaceDesc desc = *descIn;
    // Caps count only when the flags say that the field is filled in; otherwise the request is
    // treated as having none.
    const std::uint32_t caps = (desc.flags & DDSD_CAPS) ? desc.caps.caps : 0;
    const bool primary = caps & DDSCAPS_PRIMARYSURFACE;
    const bool zbuffer = caps & DDSCAPS_ZBUFFER;
    const bool texture = caps & DDSCAPS_TEXTURE;
    // Needs both the cap and a valid count. A mipmap cap without DDSD_MIPMAPCOUNT gives a single
    // level.
    const bool mipmap = (caps & DDSCAPS_MIPMAP) && (desc.flags & DDSD_MIPMAPCOUNT);
    const bool wantsSystem = caps & DDSCAPS_SYSTEMMEMORY;
    const bool wantsVideo = caps & DDSCAPS_VIDEOMEMORY;
    if (wantsSystem && wantsVideo)
        return DDERR_INVALIDCAPS;

    if (primary) {
        if (primaryExists_)
            return DDERR_INVALIDCAPS; // one primary per driver
        if (coopFlags_ == 0)
            return DDERR_NOCOOPERATIVELEVELSET;
        SurfaceDesc mode;
        GetDisplayMode(&mode);
        // A primary covers the current mode, so any size the caller passed is overwritten.
        desc.width = mode.width;
        desc.height = mode.height;
        desc.flags |= DDSD_WIDTH | DDSD_HEIGHT;
    } else if (!(desc.flags & DDSD_WIDTH) || !(desc.flags & DDSD_HEIGHT) || desc.width == 0 ||
               desc.height == 0) {
        return DDERR_INVALIDPARAMS;
    }
    // The limit also keeps the byte count within 32 bits: 8192 by 8192 at two bytes per pixel is
    // 134217728.
    if (desc.width > 8192 || desc.height > 8192)
        return DDERR_TOOBIGSIZE;

    PixelKind kind = PixelKind::Rgb565;
    if (zbuffer) {
        // The depth comes from the dedicated field if flagged, else from the pixel format's bit
        // count, else it is 16. Only 16 is accepted.
        const std::uint32_t depth = (desc.flags & DDSD_ZBUFFERBITDEPTH) ? desc.zBufferBitDepth
                                    : (desc.flags & DDSD_PIXELFORMAT) ? desc.pixelFormat.rgbBitCount
                                                                      : 16;
        if (depth != 16)
            return DDERR_INVALIDPIXELFORMAT;
        kind = PixelKind::Z16;
        desc.pixelFormat = MakeZBufferFormat(16);
        desc.zBufferBitDepth = 16;
    } else if (desc.flags & DDSD_PIXELFORMAT) {
        kind = ClassifyFormat(desc.pixelFormat);
        // A depth format without DDSCAPS_ZBUFFER is refused, so a Z16 surface can come only from
        // the branch above.
        if (kind == PixelKind::Unknown || kind == PixelKind::Z16)
            return DDERR_INVALIDPIXELFORMAT;
    } else {
        desc.pixelFormat = MakeRgb565Format(); // the primary's format
    }
    desc.flags |= DDSD_CAPS | DDSD_PIXELFORMAT | DDSD_PITCH;
    if (zbuffer)
        desc.flags |= DDSD_ZBUFFERBITDEPTH;

    // Textures that do not fit in video memory land in system memory, so that callers can
    // notice and shrink; render targets and Z-buffers fail instead.
    const bool wantVideo = !wantsSystem;
    // Only an explicit video-memory request on a non-texture is binding. With neither placement
    // cap, the surface tries video memory and may end in system memory.
    const bool mustBeVideo = wantsVideo && !texture;
    HResult result = DD_OK;

    // A requested count of 0 is raised to 1, the top level itself.
    std::uint32_t levels = mipmap ? std::max<std::uint32_t>(desc.mipMapCount, 1) : 1;
    desc.mipMapCount = mipmap ? levels : 0;
    DrawSurface* top = NewSurface(desc, kind, wantVideo, mustBeVideo, result);
    if (!top)
        return result;
    if (primary)
        primaryExists_ = true;

    // A texture placed in system memory keeps all of its levels there.
    const bool levelsVideo = (top->Caps() & DDSCAPS_VIDEOMEMORY) != 0;
    DrawSurface* above = top;
    // Each level halves both sides but never goes below 1. A 64 by 16 texture with 7 levels ends
    // with 4 by 1, 2 by 1 and 1 by 1. Each level's mipMapCount is the number left from it down,
    // here 7 to 1.
    for (std::uint32_t level = 1; level < levels; ++level) {
        SurfaceDesc ld = desc;
        ld.width = std::max<std::uint32_t>(1, desc.width >> level);
        ld.height = std::max<std::uint32_t>(1, desc.height >> level);
        ld.mipMapCount = levels - level;
        // With mustBeVideo false this cannot return null. A level that no longer fits comes back
        // in system memory, and the test below then fails the whole call, so a chain is never
        // split between the two.
        DrawSurface* next = NewSurface(ld, kind, levelsVideo, false, result);
        if (levelsVideo && !(next->Caps() & DDSCAPS_VIDEOMEMORY)) {
            next->Release();
            top->Release();
            return DDERR_OUTOFVIDEOMEMORY;
        }
        above->mipNext_ = next;
        above = next;
    }

    // The flip cap matters only on a primary and needs the full-screen cooperative level.
    if (primary && (caps & DDSCAPS_FLIP)) {
        if (!fullscreen_) {
            top->Release();
            return DDERR_NOEXCLUSIVEMODE;
        }
        SurfaceDesc bd = desc;
        // The back buffer keeps the caller's other caps, such as DDSCAPS_3DDEVICE, so it can be a
        // render target when the primary was requested as one. It must lose the primary cap, since
        // a driver has one primary.
        bd.caps.caps =
            (caps & ~(DDSCAPS_PRIMARYSURFACE | DDSCAPS_FRONTBUFFER)) | DDSCAPS_BACKBUFFER;
        bd.backBufferCount = 0;
        // Unlike the primary's link to it, placement is decided afresh: without an explicit
        // video-memory request the back buffer may land in system memory while the primary is in
        // video memory.
        DrawSurface* back = NewSurface(bd, kind, wantVideo, wantsVideo, result);
        if (!back) {
            top->Release();
            return result;
        }
        top->desc_.caps.caps |= DDSCAPS_FRONTBUFFER;
        // The two surfaces point at each other, so each can find its partner.
        top->backBuffer_ = back;
        back->frontBuffer_ = top;
    }
    *out = top;
    return DD_OK;
}

HResult DirectDraw::CreateClipper(std::uint32_t, DrawClipper** out) {
    if (!out)
        return DDERR_INVALIDPARAMS;
    *out = nullptr;
    if (HResult r = Graphics().faults.Check(GraphicsOp::CreateClipper))
        return r;
    *out = new DrawClipper();
    return DD_OK;
}

HResult DirectDraw::CreatePalette(std::uint32_t caps, const PaletteEntry* entries,
                                  DrawPalette** out) {
    if (!out)
        return DDERR_INVALIDPARAMS;
    *out = nullptr;
    if (HResult r = Graphics().faults.Check(GraphicsOp::CreatePalette))
        return r;
    // At least one of the two size caps is required.
    if (!(caps & (DDPCAPS_4BIT | DDPCAPS_8BIT)))
        return DDERR_INVALIDPARAMS;
    auto* palette = new DrawPalette(caps);
    // Entries are loaded only when the cap asks for it and the pointer is not null. In that case
    // the caller must supply as many entries as the palette's full size.
    if ((caps & DDPCAPS_INITIALIZE) && entries)
        palette->SetEntries(0, 0, palette->Size(), entries);
    *out = palette;
    return DD_OK;
}

// Surfaces in plain system memory are spared, but a primary or back buffer is marked wherever it
// landed.
void DirectDraw::MarkAllSurfacesLost() {
    for (DrawSurface* s : surfaces_)
        if (s->Caps() & (DDSCAPS_VIDEOMEMORY | DDSCAPS_PRIMARYSURFACE | DDSCAPS_BACKBUFFER))
            s->MarkLost();
}

// The window and full-screen flag are those of the last successful SetCooperativeLevel.
void DirectDraw::Present(const DrawSurface& primary) {
    presenter_.Present(window_, reinterpret_cast<const std::uint16_t*>(primary.Pixels()),
                       static_cast<int>(primary.Width()), static_cast<int>(primary.Height()),
                       primary.Pitch(), fullscreen_);
}

} // namespace platform
