#pragma once
// One display surface as the renderer sees it: the front, back and Z-buffers, bitmaps, font
// glyphs and (through Texture) every texture. Loads BMP, TGA and cached RSB images into itself,
// converting to whatever pixel format it has, and blits, fills, keys and locks.

#include "foundation/Color.h"
#include "foundation/Filename.h"
#include "platform/graphics/DrawSurface.h"
#include "platform/graphics/DrawTypes.h"
#include "platform/graphics/Gdi.h"

#include <cstdint>

class ImageConverter;

// How an image is sized and placed when it is loaded into a surface.
struct SurfaceSizeRules {
    int shrink = 1;                   // both sides are divided by this first
    int minWidth = 0, maxWidth = 0;   // 0: no bound
    int minHeight = 0, maxHeight = 0; // 0: no bound
    bool powerOfTwo = false;          // each side becomes the largest power of two not above it
    bool square = false;              // both sides become the smaller side
};

// Everything Surface::LoadImage needs besides the file name.
struct SurfaceLoadOptions {
    std::uint32_t caps = platform::DDSCAPS_SYSTEMMEMORY;
    const platform::PixelFormat* format = nullptr; // null: the renderer's texture format
    std::uint8_t paletteFlag = 0; // 1: also build the 8-bit palettised form of the image
    SurfaceSizeRules size;
    int mipLevels = 0;
    bool createNew = true; // false: write into the surface that is already there
};

// Channel layout of a pixel format: where each 8-bit channel goes and how far it is divided.
struct PixelFormatInfo {
    bool palettised = false;
    int paletteEntries = 0;
    std::uint32_t paletteCaps = 0;
    int redShift = 0, greenShift = 0, blueShift = 0, alphaShift = 0;
    int redDivisor = 1, greenDivisor = 1, blueDivisor = 1, alphaDivisor = 0; // alpha 0: none
};

class Surface {
public:
    Surface() = default;
    Surface(const Surface&) = delete;
    Surface& operator=(const Surface&) = delete;
    virtual ~Surface();

    // Releases the display surface. The file name and the colour-key choice stay, so that the
    // owner can load the picture again and key it as before.
    void ReleaseSurface();

    bool CreateTextureSurface(int width, int height);
    bool LoadImage(const Filename& fileName, const SurfaceLoadOptions& options);
    // pixels: rows of blue, green, red bytes (a leading alpha byte first with 4 bytes a pixel).
    bool LoadFromPixels(const std::uint8_t* pixels, int bytesPerPixel, int width, int height,
                        const platform::PixelFormat& format, std::uint32_t caps,
                        const SurfaceSizeRules& size);
    // Loads the file the pixels came from again into the existing surface.
    virtual bool Reload();

    bool SetTransparentValue(std::uint32_t value);
    bool SetTransparentColor(int r, int g, int b, int a);
    std::uint32_t ColorToValue(int r, int g, int b, int a);

    bool BlitNoScaleNoClip(Surface& destination, int x, int y);
    bool BlitNoScale(Surface& destination, int x, int y, int noTearing);
    bool BlitNoScaleNoClipFromRect(const platform::Rect& source, Surface& destination, int x,
                                   int y);
    bool BlitToRect(Surface& destination, const platform::Rect& destinationRect, int noTearing);
    bool BlitFromRectToRect(const platform::Rect& source, Surface& destination,
                            const platform::Rect& destinationRect, int noTearing);
    bool Fill(const platform::Rect* rect, std::uint32_t value);

    void* Lock();
    bool Unlock();
    int GetSurfaceDesc();
    bool IsRGB();
    bool Restore();
    // A memory device context compatible with the surface's; null when the surface has none.
    platform::DeviceContext* GetCompatibleDC();

    static PixelFormatInfo GetPixelFormatInfo(const platform::PixelFormat& format);

    int Width() const { return mRect.right - mRect.left; }
    int Height() const { return mRect.bottom - mRect.top; }
    bool IsValid() const { return mSurface != nullptr; }

    platform::DrawSurface* mSurface = nullptr;
    platform::DrawSurface* mSurface3 = nullptr; // same object, second interface (colour key)
    platform::SurfaceDesc mDesc;
    void* mLockedBits = nullptr;
    Filename mFileName;
    std::uint8_t mMipMapped = 0;
    platform::Rect mRect;
    std::uint32_t mVideoMemoryUsed = 0;
    float mKeyedPercent = 0.0f;
    std::uint8_t mHasColorKey = 0;
    std::uint8_t mHasAlpha = 0;
    Color mTransparentColor;

    // Creates a surface through the renderer (replacing the one held) and reads its
    // description.
    bool CreateSurface(platform::SurfaceDesc& desc);
    // A system-memory offscreen surface in the display's format.
    bool CreateOffscreen(int width, int height);

protected:
    bool LoadConvertedImage(ImageConverter& image, const SurfaceLoadOptions& options);
    bool LoadMipLevels(ImageConverter& image, const SurfaceLoadOptions& options);
    std::uint8_t* LockForLoading();
    bool BltFastTo(Surface& destination, int x, int y, const platform::Rect* source);
    bool CreateSurfacePalette(const std::uint32_t* colors, int count,
                              const platform::PixelFormat& format);
    void RestoreAfterBlit(platform::HResult result, Surface& destination);
};
