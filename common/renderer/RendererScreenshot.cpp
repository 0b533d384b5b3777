/*
 * Turns the back buffer into an uncompressed 24-bit bitmap in memory and writes it to disk.
 * SaveScreenshot() locks the buffer, describes its memory in a ScreenshotSource, has
 * BuildScreenshotBmp() convert it, and unlocks it before the file is opened. The conversion
 * touches neither the renderer nor the disk, and the picture's size comes from the default
 * viewport, not from the surface. A buffer that cannot be locked or is not in a 16-bit format
 * gives a black picture of the right size.
 */
#include "common/renderer/RendererScreenshot.h"

#include "common/renderer/Renderer.h"
#include "common/renderer/Surface.h"
#include "common/renderer/Viewport.h"
#include "foundation/Debugger.h"
#include "platform/FileSystem.h"

#include <algorithm>
#include <cstdio>

namespace {

// The pixels start here: a 14-byte file header plus the 40-byte info header.
constexpr uint32_t kHeaderBytes = 54;
constexpr uint32_t kInfoHeaderBytes = 40;
constexpr int32_t kPixelsPerMetre = 4740;

// Bytes are written low first whatever the processor's own order: 0x1234 becomes 34 12.
void PutU16(std::vector<uint8_t>& out, uint32_t value) {
    out.push_back(uint8_t(value));
    out.push_back(uint8_t(value >> 8));
}

void PutU32(std::vector<uint8_t>& out, uint32_t value) {
    PutU16(out, value & 0xFFFF);
    PutU16(out, value >> 16);
}

// One channel of a 16-bit pixel scaled to 0..255 the way the screenshot always has: by the
// integer factor 255 / channel maximum (8 for five bits, 4 for six).
struct Channel {
    uint32_t mask = 0;
    uint32_t shift = 0;
    uint32_t factor = 0;

    explicit Channel(uint32_t channelMask) : mask(channelMask) {
        // An absent channel keeps factor 0 and reads as black. Without this return the loop below
        // would never find a set bit.
        if (mask == 0)
            return;
        // For mask 0xF800 the shift ends at 11, the maximum is 31 and the factor 255 / 31 = 8, so
        // full red comes out as 248.
        while (!((mask >> shift) & 1u))
            ++shift;
        factor = 255 / (mask >> shift);
    }
    uint8_t Of(uint32_t pixel) const { return uint8_t(((pixel & mask) >> shift) * factor); }
};

} // namespace

std::vector<uint8_t> BuildScreenshotBmp(const ScreenshotSource& source, int32_t viewWidth,
                                        int32_t viewHeight) {
    const uint32_t width = uint32_t(std::max(viewWidth, 0));
    const uint32_t height = uint32_t(std::max(viewHeight, 0));
    // Bitmap rows must fill a multiple of 4 bytes. Rounding the pixel count does that without
    // separate padding: 637 becomes 640 pixels, or 1920 bytes.
    const uint32_t rowPixels = (width + 3) & ~3u;
    const uint32_t imageBytes = height * rowPixels * 3;

    std::vector<uint8_t> out;
    out.reserve(kHeaderBytes + imageBytes);
    out.push_back('B');
    out.push_back('M');
    PutU32(out, kHeaderBytes + imageBytes);
    PutU32(out, 0);
    PutU32(out, kHeaderBytes);
    PutU32(out, kInfoHeaderBytes);
    // The header must state the rounded width, because the rows below are written that wide.
    PutU32(out, rowPixels);
    PutU32(out, height);
    PutU16(out, 1);
    PutU16(out, 24);
    PutU32(out, 0);
    PutU32(out, imageBytes);
    PutU32(out, kPixelsPerMetre);
    PutU32(out, kPixelsPerMetre);
    PutU32(out, 0);
    PutU32(out, 0);

    const platform::PixelFormat& format = source.format;
    const bool convertible =
        source.pixels &&
        !(format.flags & (platform::DDPF_PALETTEINDEXED8 | platform::DDPF_PALETTEINDEXED4)) &&
        format.rgbBitCount == 16;
    const Channel red(format.rBitMask), green(format.gBitMask), blue(format.bBitMask);
    for (uint32_t row = 0; row < height; ++row) {
        const int64_t y = int64_t(height) - 1 - row; // the last row first
        const bool rowInside = convertible && y < source.height;
        const auto* line =
            rowInside ? reinterpret_cast<const uint16_t*>(source.pixels + y * int64_t(source.pitch))
                      : nullptr;
        for (uint32_t x = 0; x < rowPixels; ++x) {
            // Only what lies on the surface is read: the rounded-up width may pass its edge.
            if (!line || int64_t(x) >= source.width) {
                out.insert(out.end(), 3, 0);
                continue;
            }
            const uint32_t pixel = line[x];
            out.push_back(blue.Of(pixel));
            out.push_back(green.Of(pixel));
            out.push_back(red.Of(pixel));
        }
    }
    return out;
}

bool Renderer::SaveScreenshot(const String& fileName) {
    if (!mDefaultViewport || !mBackBuffer->mSurface)
        return false;
    mBackBuffer->GetSurfaceDesc();
    ScreenshotSource source;
    source.pixels = static_cast<const uint8_t*>(mBackBuffer->Lock());
    source.pitch = mBackBuffer->mDesc.pitch;
    source.width = int32_t(mBackBuffer->mDesc.width);
    source.height = int32_t(mBackBuffer->mDesc.height);
    source.format = mBackBuffer->mDesc.pixelFormat;
    // The conversion has to finish before Unlock(), since source.pixels points into the locked
    // memory.
    const std::vector<uint8_t> image =
        BuildScreenshotBmp(source, mDefaultViewport->Width(), mDefaultViewport->Height());
    if (source.pixels)
        mBackBuffer->Unlock();

    FILE* file = platform::OpenFile(fileName.GetText(), "wb");
    if (!file) {
        gDebugger << "Renderer::SaveScreenshot() could not open " << fileName << '\n' << std::flush;
        gDebugger.Flush();
        return false;
    }
    const bool written = std::fwrite(image.data(), 1, image.size(), file) == image.size();
    // The file is closed before the write result is looked at, so it is closed after a short write
    // too. A failed close also counts as failure.
    return std::fclose(file) == 0 && written;
}
