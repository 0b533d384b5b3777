/*
 * Owns a DirectDraw surface from creation through filling, keying and blitting to release.
 * Creation goes through CreateSurface, which drops whatever was held and caches the new
 * description in mDesc and mRect; the pixel writers are handed mDesc and the blits offset their
 * rectangles by mRect. LoadImage fills an ImageConverter from the cache or by decoding the file,
 * then passes it to LoadConvertedImage for the top level and to LoadMipLevels for the smaller
 * ones. LoadFromPixels takes raw rows straight to a new surface. mLockedBits records the single
 * lock a surface may have, so Lock and Unlock must be paired.
 */
#include "common/renderer/Surface.h"

#include "common/renderer/ImageConverter.h"
#include "common/renderer/ImageFiles.h"
#include "common/renderer/ImagePixels.h"
#include "common/renderer/ImageStream.h"
#include "common/renderer/Renderer.h"
#include "common/renderer/TextureManager.h"
#include "foundation/Debugger.h"
#include "platform/graphics/DirectDraw.h"

#include <bit>

using namespace platform;

namespace {

constexpr int kReloadMaxWidth = 640;
constexpr int kReloadMaxHeight = 480;

bool IsPalettised(const PixelFormat& format) {
    return (format.flags & (DDPF_PALETTEINDEXED8 | DDPF_PALETTEINDEXED4)) != 0;
}

// The description of a surface that loaded pixels go into.
SurfaceDesc LoadingDesc(const PixelFormat& format, std::uint32_t caps, int width, int height) {
    SurfaceDesc desc;
    desc.flags = DDSD_CAPS | DDSD_HEIGHT | DDSD_WIDTH | DDSD_PIXELFORMAT;
    desc.pixelFormat = format;
    // The texture capability is added whatever the caller passed, so caps only needs to choose the
    // memory type and the like.
    desc.caps.caps = caps | DDSCAPS_TEXTURE;
    desc.width = static_cast<std::uint32_t>(width);
    desc.height = static_cast<std::uint32_t>(height);
    return desc;
}

// The format images are loaded in when the caller names none.
PixelFormat DefaultTextureFormat() {
    // The order of preference is the texture manager's current format, then the back buffer's,
    // then 5-6-5 when neither exists yet.
    if (gRenderer.mTextureManager)
        if (const PixelFormat* format = gRenderer.mTextureManager->GetCurrentFormat())
            return *format;
    return gRenderer.mBackBuffer ? gRenderer.mBackBuffer->mDesc.pixelFormat : MakeRgb565Format();
}

} // namespace

Surface::~Surface() {
    ReleaseSurface();
    mHasColorKey = 0;
    mHasAlpha = 0;
}

void Surface::ReleaseSurface() {
    // The lock has to be given back while the interface is still held. Each interface pointer then
    // carries its own reference, so both are released separately. Clearing the pointers makes a
    // second call harmless.
    if (mSurface && mLockedBits)
        mSurface->Unlock(mLockedBits);
    mLockedBits = nullptr;
    if (mSurface3)
        mSurface3->Release();
    if (mSurface)
        mSurface->Release();
    mSurface3 = nullptr;
    mSurface = nullptr;
}

// Replaces the held surface. The old one goes first, so a failed creation leaves the object empty.
// The result also depends on reading the description back, because the later steps work from mDesc
// and not from the request.
bool Surface::CreateSurface(SurfaceDesc& desc) {
    ReleaseSurface();
    DrawSurface* surface = nullptr;
    DrawSurface* surface3 = nullptr;
    if (Failed(gRenderer.CreateSurface(desc, &surface, &surface3)) || !surface) {
        // Either pointer may have been filled in although the call as a whole did not succeed, so
        // each is released on its own to avoid leaking a reference.
        if (surface3)
            surface3->Release();
        if (surface)
            surface->Release();
        return false;
    }
    mSurface = surface;
    mSurface3 = surface3;
    // A new surface has neither a colour key nor alpha pixels yet.
    mHasColorKey = 0;
    mHasAlpha = 0;
    return GetSurfaceDesc() != 0;
}

bool Surface::CreateTextureSurface(int width, int height) {
    SurfaceDesc desc;
    desc.flags = DDSD_CAPS | DDSD_HEIGHT | DDSD_WIDTH | DDSD_PIXELFORMAT;
    desc.caps.caps = DDSCAPS_TEXTURE | DDSCAPS_SYSTEMMEMORY;
    desc.width = static_cast<std::uint32_t>(width);
    desc.height = static_cast<std::uint32_t>(height);
    desc.pixelFormat =
        gRenderer.mBackBuffer ? gRenderer.mBackBuffer->mDesc.pixelFormat : MakeRgb565Format();
    // The sizes are tested before CreateSurface runs, so a negative width that the cast above
    // turned into a huge unsigned number never reaches DirectDraw, and the surface already held
    // survives the refusal.
    return width > 0 && height > 0 && CreateSurface(desc);
}

bool Surface::CreateOffscreen(int width, int height) {
    SurfaceDesc desc;
    // Without DDSD_PIXELFORMAT DirectDraw chooses the format itself, which is why none is filled
    // in here.
    desc.flags = DDSD_CAPS | DDSD_HEIGHT | DDSD_WIDTH;
    desc.caps.caps = DDSCAPS_OFFSCREENPLAIN | DDSCAPS_SYSTEMMEMORY;
    desc.width = static_cast<std::uint32_t>(width);
    desc.height = static_cast<std::uint32_t>(height);
    return width > 0 && height > 0 && CreateSurface(desc);
}

// Refreshes the cached description and the rectangle derived from it. On failure both keep their
// previous values, so callers must test the result before using mDesc. The whole of mDesc is
// replaced, including the pitch that Lock stores, so call this before locking and not between Lock
// and the pixel writes.
int Surface::GetSurfaceDesc() {
    if (!mSurface)
        return 0;
    SurfaceDesc desc;
    if (Failed(mSurface->GetSurfaceDesc(&desc)))
        return 0;
    mDesc = desc;
    mRect =
        Rect{0, 0, static_cast<std::int32_t>(desc.width), static_cast<std::int32_t>(desc.height)};
    return 1;
}

// Also false when there is no surface or its description cannot be read.
bool Surface::IsRGB() {
    return GetSurfaceDesc() && !IsPalettised(mDesc.pixelFormat);
}

PixelFormatInfo Surface::GetPixelFormatInfo(const PixelFormat& format) {
    PixelFormatInfo info;
    if (format.flags & DDPF_PALETTEINDEXED8) {
        info.palettised = true;
        info.paletteEntries = 256;
        info.paletteCaps = DDPCAPS_8BIT | DDPCAPS_ALLOW256;
        return info;
    }
    if (format.flags & DDPF_PALETTEINDEXED4) {
        info.palettised = true;
        info.paletteEntries = 16;
        info.paletteCaps = DDPCAPS_4BIT;
        return info;
    }
    // Turns a channel mask into a shift and a divisor that scales a byte down to the channel's
    // range. In 5-6-5 the red mask 0xF800 gives shift 11 and 255 / 31 = 8, so 255 becomes 31; the
    // green mask 0x07E0 gives shift 5 and 255 / 63 = 4, so 255 becomes 63. The bits of a mask must
    // be contiguous for this to hold.
    auto analyse = [](std::uint32_t mask, int& shift, int& divisor) {
        if (mask == 0) {
            shift = 0;
            divisor = 0; // no such channel
            return;
        }
        shift = std::countr_zero(mask);
        divisor = static_cast<int>(255u / (mask >> shift));
        // A 10-bit channel gives 255 / 1023 = 0, which would read as a missing channel and could
        // not be divided by.
        if (divisor == 0)
            divisor = 1; // channels wider than 8 bits keep the byte as it is
    };
    analyse(format.rBitMask, info.redShift, info.redDivisor);
    analyse(format.gBitMask, info.greenShift, info.greenDivisor);
    analyse(format.bBitMask, info.blueShift, info.blueDivisor);
    // The alpha mask counts only when the format's flags say that its pixels carry alpha;
    // otherwise it is treated as absent.
    analyse((format.flags & DDPF_ALPHAPIXELS) ? format.rgbAlphaBitMask : 0, info.alphaShift,
            info.alphaDivisor);
    return info;
}

// Converts a colour to the raw pixel value of this surface's format, or to the index of the
// nearest palette entry. Failure returns 0, which is also a valid pixel value, so the result alone
// does not tell the two apart.
std::uint32_t Surface::ColorToValue(int r, int g, int b, int a) {
    if (!GetSurfaceDesc())
        return 0;
    const PixelFormat& format = mDesc.pixelFormat;
    if (!IsPalettised(format)) {
        switch (format.rgbBitCount) {
        case 8:
            // Packs 3 bits of red, 3 of green and 2 of blue. For (255, 128, 64) that is 224 + 16 +
            // 1 = 241.
            return static_cast<std::uint32_t>((r & 0xE0) + ((g >> 3) & 0x1C) + (b >> 6));
        case 16:
            return PackChannels(GetPixelFormatInfo(format), r, g, b, a);
        case 24:
            return static_cast<std::uint32_t>((r * 256 + g) * 256 + b);
        default:
            // Every other true-colour depth, 32 bits included, is logged and gives 0.
            gDebugger << "ColorToValue() : Unknown bit depth (" << format.rgbBitCount << ")" << '\n'
                      << std::flush;
            gDebugger.Flush();
            return 0;
        }
    }
    DrawPalette* palette = nullptr;
    if (Failed(mSurface->GetPalette(&palette)) || !palette)
        return 0;
    const int entries = (format.flags & DDPF_PALETTEINDEXED8) ? 256 : 16;
    PaletteEntry table[256];
    const HResult result = palette->GetEntries(0, 0, static_cast<std::uint32_t>(entries), table);
    // GetPalette handed over a reference. It is dropped before the result is tested, so both
    // outcomes release it.
    palette->Release();
    if (Failed(result))
        return 0;
    int best = 0;
    // One more than the largest squared distance between two byte colours, 195075, so the first
    // entry is accepted for any colour in range.
    int bestDistance = 3 * 255 * 255 + 1;
    for (int i = 0; i < entries; ++i) {
        const int dr = table[i].red - r, dg = table[i].green - g, db = table[i].blue - b;
        const int distance = dr * dr + dg * dg + db * db;
        // The strict comparison keeps the lowest index when several entries are equally near.
        if (distance < bestDistance) {
            bestDistance = distance;
            best = i;
        }
    }
    return static_cast<std::uint32_t>(best);
}

// Sets the colour key from a raw pixel value and measures how much of the picture it covers. The
// result speaks only for the key: once that is set, failing to read the pixels still returns true
// and leaves mKeyedPercent at 0.
bool Surface::SetTransparentValue(std::uint32_t value) {
    if (!mSurface3)
        return false;
    // A key is a range from low to high; equal ends make exactly one value transparent.
    ColorKey key{value, value};
    if (Failed(mSurface3->SetColorKey(DDCKEY_SRCBLT, &key)))
        return false;
    mHasColorKey = 1;
    mKeyedPercent = 0.0f;
    if (!GetSurfaceDesc())
        return true;
    const void* bits = Lock();
    if (!bits)
        return true; // the key is set; only the statistic is missing
    // Widened to 64 bits before multiplying, so that large sizes cannot overflow.
    const std::int64_t area = std::int64_t(mDesc.width) * mDesc.height;
    const std::int64_t count =
        CountPixelsEqualTo(static_cast<const std::uint8_t*>(bits), mDesc, value);
    Unlock();
    // For a 64 x 64 surface with 1024 keyed pixels this is 1024 * 100 / 4096 = 25.
    mKeyedPercent = area > 0 ? static_cast<float>(count) * 100.0f / static_cast<float>(area) : 0.0f;
    return true;
}

// Keys by colour instead of pixel value. The colour itself is remembered only after the key was
// accepted, as LoadConvertedImage passes it to the resampler on later loads.
bool Surface::SetTransparentColor(int r, int g, int b, int a) {
    if (!SetTransparentValue(ColorToValue(r, g, b, a)))
        return false;
    // Packed as alpha, red, green, blue from the top byte down; (255, 0, 255) with alpha 255
    // becomes 0xFFFF00FF.
    mTransparentColor =
        Color::FromWord(std::uint32_t(a & 255) << 24 | std::uint32_t(r & 255) << 16 |
                        std::uint32_t(g & 255) << 8 | std::uint32_t(b & 255));
    return true;
}

namespace {

// Builds the flags shared by the Blt calls. fxOut is either null or points at the caller's fx, so
// fx has to live until the blit has been made. Only a noTearing of exactly 1 asks for the effect.
std::uint32_t BltFlags(const Surface& source, int noTearing, BltFx& fx, const BltFx*& fxOut) {
    std::uint32_t flags = DDBLT_WAIT;
    if (source.mHasColorKey)
        flags |= DDBLT_KEYSRC;
    fxOut = nullptr;
    if (noTearing == 1) {
        flags |= DDBLT_DDFX;
        fx.ddFx = DDBLTFX_NOTEARING;
        fxOut = &fx;
    }
    return flags;
}

Rect Offset(const Rect& rect, int dx, int dy) {
    return Rect{rect.left + dx, rect.top + dy, rect.right + dx, rect.bottom + dy};
}

} // namespace

// A null source rectangle copies the whole surface.
bool Surface::BlitNoScaleNoClip(Surface& destination, int x, int y) {
    return mSurface && BltFastTo(destination, x, y, nullptr);
}

// The unclipped copies take no position left of or above the destination: callers that can
// reach the edge use the clipped blits.
bool Surface::BltFastTo(Surface& destination, int x, int y, const Rect* source) {
    const int left = destination.mRect.left + x, top = destination.mRect.top + y;
    // The signs are tested before the casts below, where -1 would turn into 4294967295.
    if (!mSurface || !destination.mSurface || left < 0 || top < 0)
        return false;
    const std::uint32_t flags = DDBLTFAST_WAIT | (mHasColorKey ? DDBLTFAST_SRCCOLORKEY : 0u);
    return Succeeded(destination.mSurface->BltFast(static_cast<std::uint32_t>(left),
                                                   static_cast<std::uint32_t>(top), mSurface,
                                                   source, flags));
}

bool Surface::BlitNoScale(Surface& destination, int x, int y, int noTearing) {
    if (!mSurface || !destination.mSurface)
        return false;
    const int left = destination.mRect.left + x, top = destination.mRect.top + y;
    // The target takes the source's own size, so Blt has nothing to stretch.
    const Rect target{left, top, left + Width(), top + Height()};
    BltFx fx;
    const BltFx* fxPointer = nullptr;
    const std::uint32_t flags = BltFlags(*this, noTearing, fx, fxPointer);
    return Succeeded(destination.mSurface->Blt(&target, mSurface, &mRect, flags, fxPointer));
}

bool Surface::BlitNoScaleNoClipFromRect(const Rect& source, Surface& destination, int x, int y) {
    const Rect from = Offset(source, mRect.left, mRect.top);
    return BltFastTo(destination, x, y, &from);
}

// Stretches the whole surface into the rectangle when the sizes differ. The source is given
// relative to the surface, since BlitFromRectToRect adds the mRect offset itself.
bool Surface::BlitToRect(Surface& destination, const Rect& destinationRect, int noTearing) {
    return BlitFromRectToRect(Rect{0, 0, Width(), Height()}, destination, destinationRect,
                              noTearing);
}

bool Surface::BlitFromRectToRect(const Rect& source, Surface& destination,
                                 const Rect& destinationRect, int noTearing) {
    if (!mSurface || !destination.mSurface)
        return false;
    const Rect from = Offset(source, mRect.left, mRect.top);
    const Rect to = Offset(destinationRect, destination.mRect.left, destination.mRect.top);
    BltFx fx;
    const BltFx* fxPointer = nullptr;
    const std::uint32_t flags = BltFlags(*this, noTearing, fx, fxPointer);
    const HResult result = destination.mSurface->Blt(&to, mSurface, &from, flags, fxPointer);
    // A lost surface gets its memory back here, but this blit is not repeated and still reports
    // failure. Restoring does not bring the pixels back, so the owner has to load or draw them
    // again.
    if (Failed(result))
        RestoreAfterBlit(result, destination);
    return Succeeded(result);
}

void Surface::RestoreAfterBlit(HResult result, Surface& destination) {
    if (result != DDERR_SURFACELOST)
        return;
    // The error does not say which of the two surfaces was lost, so both are restored.
    Restore();
    destination.Restore();
}

// A null rect fills the whole surface. The value is a raw pixel in the surface's format, such as
// ColorToValue returns, not a packed colour.
bool Surface::Fill(const Rect* rect, std::uint32_t value) {
    if (!mSurface)
        return false;
    BltFx fx;
    fx.fillColor = value;
    return Succeeded(
        mSurface->Blt(rect, nullptr, nullptr, DDBLT_COLORFILL | DDBLT_DDFX | DDBLT_WAIT, &fx));
}

// Locks the whole surface and returns its first row. A second call before Unlock returns null
// instead of the pointer already held, so null does not always mean that DirectDraw refused.
void* Surface::Lock() {
    if (!mSurface || mLockedBits)
        return nullptr;
    SurfaceDesc desc;
    if (Failed(mSurface->Lock(nullptr, &desc, DDLOCK_WAIT)))
        return nullptr;
    // The row pitch is taken from the lock itself, because the writers that receive mDesc step
    // from row to row in this memory.
    mDesc.pitch = desc.pitch;
    mLockedBits = desc.surface;
    return mLockedBits;
}

bool Surface::Unlock() {
    if (!mSurface || !mLockedBits)
        return false;
    const HResult result = mSurface->Unlock(mLockedBits);
    // Forgotten even when the unlock fails, so that a later Lock is not turned away for good.
    mLockedBits = nullptr;
    return Succeeded(result);
}

bool Surface::Restore() {
    return mSurface && Succeeded(mSurface->Restore());
}

DeviceContext* Surface::GetCompatibleDC() {
    if (!mSurface)
        return nullptr;
    DeviceContext* dc = nullptr;
    if (Failed(mSurface->GetDC(&dc)) || !dc)
        return nullptr;
    // The surface's own context is only borrowed as a model: GetDC keeps the surface locked until
    // ReleaseDC, so it is returned at once. The memory context is independent of it and belongs to
    // the caller, who must delete it.
    DeviceContext* memory = CreateCompatibleDC(dc);
    mSurface->ReleaseDC(dc);
    return memory;
}

bool Surface::Reload() {
    SurfaceLoadOptions options;
    options.caps = DDSCAPS_SYSTEMMEMORY;
    const PixelFormat format =
        gRenderer.mBackBuffer ? gRenderer.mBackBuffer->mDesc.pixelFormat : MakeRgb565Format();
    options.format = &format;
    options.size.maxWidth = kReloadMaxWidth;
    options.size.maxHeight = kReloadMaxHeight;
    // An existing surface is written in place, so pointers to it held elsewhere stay valid; the
    // picture must then fit into it. The format set above matters only when a surface has to be
    // created.
    options.createNew = mSurface == nullptr;
    return LoadImage(mFileName, options);
}

bool Surface::LoadImage(const Filename& fileName, const SurfaceLoadOptions& options) {
    const ImageKind kind = GetImageKind(fileName);
    if (kind == ImageKind::Unknown)
        return false;
    // Released before the file is looked for, so with createNew a missing or unreadable file
    // leaves the object empty. Without it, the old picture survives such a failure.
    if (options.createNew)
        ReleaseSurface();
    SurfaceLoadOptions effective = options;
    // The format is settled once, in a local that outlives the calls below, so the top level and
    // its mip levels work from the same one.
    const PixelFormat format = options.format ? *options.format : DefaultTextureFormat();
    effective.format = &format;

    const bool cacheOn = gRenderer.mCacheEnabled != 0;
    const Filename requested = fileName; // the argument may be our own file name
    ImageConverter image;
    Filename source;
    const bool fromCache =
        cacheOn && ReadImageCache(requested, gRenderer.mRsbCacheDirectory, image);
    if (fromCache) {
        // The source's name, not the cache file's, so that a reload finds the source again.
        if (!FindImageFile(requested, source))
            source = requested;
    } else {
        // An RSB image can come only from the cache read above; there is no source file to decode
        // for it.
        if (kind == ImageKind::Rsb || !FindImageFile(requested, source))
            return false;
        if (!DecodeImageFile(source, kind, options.paletteFlag == 1, image))
            return false;
        // Stored before LoadConvertedImage runs, since that may resample the image. The cache thus
        // keeps the decoded size, and loads with other size rules can share it.
        if (cacheOn)
            WriteImageCache(requested, gRenderer.mRsbCacheDirectory, image);
    }
    // Recorded before the pixels are written, so the name is known to a later Reload even when the
    // steps below fail.
    mFileName = source;

    if (!LoadConvertedImage(image, effective) || !mSurface || !GetSurfaceDesc())
        return false;
    return LoadMipLevels(image, effective);
}

// Fills the smaller levels by pointing mSurface at each attached surface in turn and running the
// ordinary load on it, then puts the top level back. The image shrinks along the way, so it cannot
// be reused at full size afterwards.
bool Surface::LoadMipLevels(ImageConverter& image, const SurfaceLoadOptions& options) {
    if (mDesc.mipMapCount < 2)
        return true;
    DrawSurface* top = mSurface;
    DrawSurface* top3 = mSurface3;
    const SurfaceDesc topDesc = mDesc;
    SurfaceLoadOptions level = options;
    // Halving applies to the image as the previous level left it, so the factor stays 2: with no
    // size bounds in the way, a 64 x 64 top level is followed by 32 x 32 and 16 x 16.
    level.size.shrink = 2;
    level.createNew = false;
    bool ok = true;
    DrawSurface* current = top;
    for (std::uint32_t i = 1; i < topDesc.mipMapCount && ok; ++i) {
        SurfaceCaps caps{DDSCAPS_TEXTURE | DDSCAPS_MIPMAP};
        DrawSurface* next = nullptr;
        if (Failed(current->GetAttachedSurface(&caps, &next)) || !next) {
            ok = false;
            break;
        }
        // The level is ours through `next` only; a load that fails releases it itself.
        mSurface = next;
        // Cleared so that a ReleaseSurface during the load cannot release the top level's second
        // interface.
        mSurface3 = nullptr;
        ok = GetSurfaceDesc() && LoadConvertedImage(image, level);
        // GetAttachedSurface adds a reference, so the previous level is released once the next one
        // has been reached from it. The top level is not, because this object still owns it.
        if (current != top)
            current->Release();
        // A null mSurface means that the load released the level on failure; releasing it again
        // below would drop a reference we no longer have.
        current = mSurface ? next : nullptr;
    }
    if (current && current != top)
        current->Release();
    mSurface = top;
    mSurface3 = top3;
    mDesc = topDesc;
    // Brings mRect back to the top level's size, which the loads above replaced with each level's
    // own.
    GetSurfaceDesc();
    return ok;
}

// Sizes the image, finds or creates the surface and writes the pixels in its format. Most failures
// after creation release the surface, so callers must check mSurface before using it again.
bool Surface::LoadConvertedImage(ImageConverter& image, const SurfaceLoadOptions& options) {
    int width = 0, height = 0;
    ApplySizeRules(image.GetWidth(), image.GetHeight(), options.size, width, height);
    if (width != image.GetWidth() || height != image.GetHeight()) {
        if (!image.Resample(width, height, mHasColorKey != 0, mTransparentColor)) {
            LogLine("Image could not be resized (loadtex).");
            return false;
        }
    }

    if (options.createNew || !mSurface) {
        SurfaceDesc desc = LoadingDesc(options.format ? *options.format : DefaultTextureFormat(),
                                       options.caps, width, height);
        // A mip chain has to be requested as one complex surface when it is created; the levels
        // are then reached as attached surfaces.
        if (options.mipLevels > 0) {
            desc.flags |= DDSD_MIPMAPCOUNT;
            desc.caps.caps |= DDSCAPS_MIPMAP | DDSCAPS_COMPLEX;
            desc.mipMapCount = static_cast<std::uint32_t>(options.mipLevels);
        }
        if (!CreateSurface(desc))
            return false;
    } else if (!GetSurfaceDesc() || mDesc.width < std::uint32_t(width) ||
               mDesc.height < std::uint32_t(height)) {
        // Writing a larger image into the surface that is there would run past its rows.
        LogLine("Surface too small for its image (loadtex).");
        return false;
    }

    std::uint8_t* bits = LockForLoading();
    if (!bits)
        return false;
    const PixelFormat& format = mDesc.pixelFormat;
    if (IsPalettised(format)) {
        if (!image.IsPalettised()) {
            Unlock();
            ReleaseSurface();
            LogLine("Image has no palettised form for a palettised surface (loadtex).");
            return false;
        }
        WriteIndexRows(image, bits, mDesc);
        // Unlocked before the palette is attached, as CreateSurfacePalette may release the surface
        // on failure.
        Unlock();
        return CreateSurfacePalette(image.GetPalette().colors, 256, format);
    }
    // Image files are written only to 16-bit true-colour surfaces. Any other depth gives up the
    // surface, so that no unfilled one is left behind.
    if (format.rgbBitCount != 16) {
        Unlock();
        ReleaseSurface();
        LogLine("Unknown pixel format (loadtex).");
        return false;
    }
    mHasAlpha = WriteImageRows(image, bits, mDesc) ? 1 : 0;
    Unlock();
    return true;
}

std::uint8_t* Surface::LockForLoading() {
    auto* bits = static_cast<std::uint8_t*>(Lock());
    if (!bits)
        ReleaseSurface(); // a surface that cannot be filled is no use
    return bits;
}

// Attaches a palette built from 0x00RRGGBB words; 0x00FF8040 gives red 255, green 128, blue 64. A
// palettised surface without its palette cannot be shown properly, so each failure releases the
// surface.
bool Surface::CreateSurfacePalette(const std::uint32_t* colors, int count,
                                   const PixelFormat& format) {
    PaletteEntry entries[256];
    for (int i = 0; i < 256; ++i) {
        if (i < count) {
            entries[i].red = static_cast<std::uint8_t>(colors[i] >> 16);
            entries[i].green = static_cast<std::uint8_t>(colors[i] >> 8);
            entries[i].blue = static_cast<std::uint8_t>(colors[i]);
        } else {
            // The table handed to DirectDraw always has 256 entries; those past count take no
            // colour from the caller, so colors is never read beyond its end.
            entries[i].flags = 128;
        }
    }
    DrawPalette* palette = nullptr;
    DirectDraw* directDraw =
        gRenderer.mDirectDraw2 ? gRenderer.mDirectDraw2 : gRenderer.mDirectDraw;
    if (!directDraw ||
        Failed(directDraw->CreatePalette(
            GetPixelFormatInfo(format).paletteCaps | DDPCAPS_INITIALIZE, entries, &palette))) {
        ReleaseSurface();
        return false;
    }
    const HResult result = mSurface->SetPalette(palette);
    // The surface holds its own reference after SetPalette, so ours is dropped whether or not the
    // call succeeded.
    palette->Release();
    if (Failed(result)) {
        ReleaseSurface();
        return false;
    }
    return true;
}

// Always creates a new surface, unlike LoadImage with createNew off, and leaves mFileName alone.
// Arguments are checked and resampling is done first, so a failure there keeps the surface already
// held.
bool Surface::LoadFromPixels(const std::uint8_t* pixels, int bytesPerPixel, int width, int height,
                             const PixelFormat& format, std::uint32_t caps,
                             const SurfaceSizeRules& size) {
    if (!pixels || (bytesPerPixel != 3 && bytesPerPixel != 4) || !IsSaneImageSize(width, height))
        return false;
    int targetWidth = 0, targetHeight = 0;
    ApplySizeRules(width, height, size, targetWidth, targetHeight);
    // Declared outside the branch because pixels may point into it until the last row has been
    // written.
    std::vector<std::uint8_t> resampled;
    if (targetWidth != width || targetHeight != height) {
        if (!ResampleBox(pixels, bytesPerPixel, width, height, targetWidth, targetHeight,
                         resampled))
            return false;
        pixels = resampled.data();
    }

    SurfaceDesc desc = LoadingDesc(format, caps, targetWidth, targetHeight);
    if (!CreateSurface(desc))
        return false;
    std::uint8_t* bits = LockForLoading();
    if (!bits)
        return false;
    // Taken from the description read back after creation, so the pixels follow the format the
    // surface really has.
    const PixelFormat& actual = mDesc.pixelFormat;
    if (IsPalettised(actual)) {
        ImagePalette palette;
        // Writing the indices also fills in the palette, so this has to come before
        // CreateSurfacePalette.
        WritePalettisedPixels(pixels, bytesPerPixel, targetWidth, targetHeight, bits, mDesc,
                              palette);
        Unlock();
        return CreateSurfacePalette(palette.colors, palette.count, actual);
    }
    if (!WriteTrueColorPixels(pixels, bytesPerPixel, targetWidth, targetHeight, bits, mDesc)) {
        Unlock();
        ReleaseSurface();
        LogLine("Unknown pixel format (loadtex).");
        return false;
    }
    Unlock();
    return true;
}
