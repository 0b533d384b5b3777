/*
 * Works out surface sizes, shrinks images and stores their pixels in surface memory. Converted
 * 16-bit images go through WriteImageRows or WriteIndexRows, and raw 3- or 4-byte images through
 * WriteTrueColorPixels or WritePalettisedPixels. Rows in surface memory are stepped by the pitch,
 * which may exceed the bytes a row uses. The writers take their extent from the image and do not
 * clip to the surface, so the image must already have a size that fits.
 */
#include "common/renderer/ImagePixels.h"

#include "common/renderer/ImageConverter.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <new>

using platform::SurfaceDesc;

namespace {

int LargestPowerOfTwoNotAbove(int side) {
    return side < 2 ? 1 : static_cast<int>(std::bit_floor(static_cast<unsigned>(side)));
}

int BytesOfDepth(std::uint32_t bits) {
    return static_cast<int>((bits + 7) / 8);
}

// Stores the lowest byte first whatever the byte order of the machine, and needs no alignment.
// LoadPixel is its inverse.
void StorePixel(std::uint8_t* at, int bytes, std::uint32_t value) {
    for (int i = 0; i < bytes; ++i)
        at[i] = static_cast<std::uint8_t>(value >> (8 * i));
}

std::uint32_t LoadPixel(const std::uint8_t* at, int bytes) {
    std::uint32_t value = 0;
    for (int i = 0; i < bytes; ++i)
        value |= std::uint32_t(at[i]) << (8 * i);
    return value;
}

// A channel of `from` bits as `to` bits: high bits kept when narrowing, bits repeated when
// widening, so that full intensity stays full.
std::uint32_t Rescale(std::uint32_t value, int from, int to) {
    // A missing channel on either side contributes nothing.
    if (to <= 0 || from <= 0)
        return 0;
    if (to <= from)
        return value >> (from - to);
    std::uint32_t result = 0;
    int bits = 0;
    // Repeats the value until there are enough bits, then drops the surplus from the low end.
    // Widening 31 from 5 to 8 bits goes 31, then 1023 with 10 bits, and 1023 >> 2 is 255.
    while (bits < to) {
        result = result << from | value;
        bits += from;
    }
    return result >> (bits - to);
}

struct Channel {
    int shift = 0;
    int bits = 0;
};

// Splits a mask into position and width: 0x07E0 gives shift 5 and 6 bits. The set bits are taken
// to be adjacent. A zero mask has to leave early, as its count of trailing zeros is 32 and
// shifting by that much is undefined.
Channel ChannelOf(std::uint32_t mask) {
    if (mask == 0)
        return {};
    const int shift = std::countr_zero(mask);
    return {shift, std::popcount(mask >> shift)};
}

} // namespace

void ApplySizeRules(int width, int height, const SurfaceSizeRules& rules, int& outWidth,
                    int& outHeight) {
    // A divisor of zero or less counts as 1, which also keeps the divisions below valid.
    const int shrink = rules.shrink > 0 ? rules.shrink : 1;
    int w = std::max(1, width / shrink);
    int h = std::max(1, height / shrink);
    // The order of the rules matters. An image of 300 x 200 with shrink 2 becomes 150 x 100, then
    // 128 x 64 by the power-of-two rule, then 64 x 64 by the square rule. Both sides are powers of
    // two before the square rule takes the smaller, so the result is still one.
    if (rules.powerOfTwo) {
        w = LargestPowerOfTwoNotAbove(w);
        h = LargestPowerOfTwoNotAbove(h);
    }
    if (rules.square && w != h)
        w = h = std::min(w, h);
    // The limits come last and are applied to each side alone, so they override the rules above: a
    // minimum width of 100 turns 64 x 64 into 100 x 64. A limit of zero or less is off, and the
    // maximum wins over a larger minimum.
    if (rules.minWidth > 0 && w < rules.minWidth)
        w = rules.minWidth;
    if (rules.maxWidth > 0 && w > rules.maxWidth)
        w = rules.maxWidth;
    if (rules.minHeight > 0 && h < rules.minHeight)
        h = rules.minHeight;
    if (rules.maxHeight > 0 && h > rules.maxHeight)
        h = rules.maxHeight;
    outWidth = w;
    outHeight = h;
}

std::uint32_t PackChannels(const PixelFormatInfo& info, int r, int g, int b, int a) {
    // A zero divisor marks a channel to leave out, and the test also prevents a division by zero.
    // With divisor 8 and shift 11, a red of 255 adds 31 << 11 = 63488.
    std::uint32_t value = 0;
    if (info.redDivisor)
        value += std::uint32_t(r / info.redDivisor) << info.redShift;
    if (info.greenDivisor)
        value += std::uint32_t(g / info.greenDivisor) << info.greenShift;
    if (info.blueDivisor)
        value += std::uint32_t(b / info.blueDivisor) << info.blueShift;
    if (info.alphaDivisor)
        value += std::uint32_t(a / info.alphaDivisor) << info.alphaShift;
    return value;
}

// Compares the whole stored pixel, alpha or unused bits included, so the value must be in the
// surface's own format. A 4-bit surface holds the even pixel in the low half of each byte, as
// WriteIndexRows stores it. Depths without a branch here, such as 24 bits, give 0.
std::int64_t CountPixelsEqualTo(const std::uint8_t* bits, const SurfaceDesc& desc,
                                std::uint32_t value) {
    const std::uint32_t depth = desc.pixelFormat.rgbBitCount;
    const bool palettised =
        desc.pixelFormat.flags & (platform::DDPF_PALETTEINDEXED8 | platform::DDPF_PALETTEINDEXED4);
    std::int64_t count = 0;
    for (std::uint32_t y = 0; y < desc.height; ++y) {
        const std::uint8_t* row = bits + std::size_t(y) * std::size_t(desc.pitch);
        for (std::uint32_t x = 0; x < desc.width; ++x) {
            std::uint32_t pixel = 0;
            if (depth == 4)
                pixel = (x & 1) ? row[x / 2] >> 4 : row[x / 2] & 15;
            else if (palettised || depth == 8)
                pixel = row[x];
            else if (depth == 16 || depth == 32)
                pixel = LoadPixel(row + x * (depth / 8), static_cast<int>(depth / 8));
            else
                return 0;
            count += pixel == value;
        }
    }
    return count;
}

bool ResampleBox(const std::uint8_t* pixels, int bytesPerPixel, int width, int height, int newWidth,
                 int newHeight, std::vector<std::uint8_t>& out) {
    // Refusing to enlarge guarantees that each block covers at least one source pixel, so the area
    // used as a divisor below is never zero. The output vector is not touched on this path.
    if (newWidth > width || newHeight > height || newWidth <= 0 || newHeight <= 0)
        return false;
    try {
        out.assign(std::size_t(newWidth) * std::size_t(newHeight) * std::size_t(bytesPerPixel), 0);
    } catch (const std::bad_alloc&) {
        return false;
    }
    // Blocks differ in size when the sides do not divide evenly: shrinking 5 columns to 2 gives
    // the blocks [0, 2) and [2, 5), with no column skipped or used twice.
    ForEachBlock(
        width, height, newWidth, newHeight, [&](int x, int y, int x0, int x1, int y0, int y1) {
            const int area = (y1 - y0) * (x1 - x0);
            std::uint8_t* target =
                out.data() + (std::size_t(y) * std::size_t(newWidth) + std::size_t(x)) *
                                 std::size_t(bytesPerPixel);
            for (int c = 0; c < bytesPerPixel; ++c) {
                // Each sample is divided by the area before it is added, so the sum cannot pass
                // 255 and fits the byte. The remainders are dropped: four samples of 255 give 4 *
                // 63 = 252.
                int sum = 0;
                for (int sy = y0; sy < y1; ++sy)
                    for (int sx = x0; sx < x1; ++sx)
                        sum += pixels[(std::size_t(sy) * std::size_t(width) + std::size_t(sx)) *
                                          std::size_t(bytesPerPixel) +
                                      std::size_t(c)] /
                               area;
                target[c] = static_cast<std::uint8_t>(sum);
            }
        });
    return true;
}

bool WriteImageRows(const ImageConverter& image, std::uint8_t* bits, const SurfaceDesc& desc) {
    // The alpha mask counts only when the format's flag says that pixels carry alpha. Otherwise it
    // is treated as zero, and Rescale then yields no alpha bits.
    const platform::PixelFormat& format = desc.pixelFormat;
    const std::uint32_t alphaMask =
        (format.flags & platform::DDPF_ALPHAPIXELS) ? format.rgbAlphaBitMask : 0;
    const Channel red = ChannelOf(format.rBitMask), green = ChannelOf(format.gBitMask),
                  blue = ChannelOf(format.bBitMask), alpha = ChannelOf(alphaMask);
    const bool source4444 = image.IsArgb4444();
    const bool same4444 = source4444 && alpha.shift == 12 && red.shift == 8 && green.shift == 4 &&
                          blue.shift == 0 && alpha.bits == 4 && red.bits == 4;
    const bool same565 = !source4444 && alphaMask == 0 && red.shift == 11 && red.bits == 5 &&
                         green.shift == 5 && green.bits == 6 && blue.shift == 0 && blue.bits == 5;
    const int width = image.GetWidth();
    for (int y = 0; y < image.GetHeight(); ++y) {
        const std::uint16_t* row = image.GetRow(y);
        std::uint8_t* out = bits + std::size_t(y) * std::size_t(desc.pitch);
        // When the surface layout equals the image's own, pixels are stored without conversion.
        // Only the ARGB4444 case is reported to the caller as true; a plain RGB565 copy returns
        // false.
        if (same4444 || same565) {
            for (int x = 0; x < width; ++x)
                StorePixel(out + 2 * x, 2, row[x]);
            continue;
        }
        for (int x = 0; x < width; ++x) {
            const std::uint32_t p = row[x];
            std::uint32_t r, g, b, a;
            int colorBits, greenBits;
            if (source4444) {
                r = (p >> 8) & 15, g = (p >> 4) & 15, b = p & 15, a = p >> 12;
                colorBits = greenBits = 4;
            } else {
                // RGB565 has no alpha, so the full 4-bit value stands in for it. For a surface
                // with one alpha bit, Rescale makes it 15 >> 3 = 1.
                r = p >> 11, g = (p >> 5) & 63, b = p & 31, a = 15; // opaque
                colorBits = 5;
                greenBits = 6;
            }
            const std::uint32_t value = Rescale(r, colorBits, red.bits) << red.shift |
                                        Rescale(g, greenBits, green.bits) << green.shift |
                                        Rescale(b, colorBits, blue.bits) << blue.shift |
                                        Rescale(a, 4, alpha.bits) << alpha.shift;
            StorePixel(out + 2 * x, 2, value);
        }
    }
    return same4444;
}

void WriteIndexRows(const ImageConverter& image, std::uint8_t* bits, const SurfaceDesc& desc) {
    const bool packed = desc.pixelFormat.flags & platform::DDPF_PALETTEINDEXED4;
    for (int y = 0; y < image.GetHeight(); ++y) {
        const std::uint8_t* row = image.GetIndexRow(y);
        std::uint8_t* out = bits + std::size_t(y) * std::size_t(desc.pitch);
        if (!packed) {
            std::memcpy(out, row, std::size_t(image.GetWidth()));
            continue;
        }
        for (int x = 0; x < image.GetWidth(); ++x) {
            std::uint8_t& cell = out[x / 2];
            // Only one half of the byte is replaced, so the two pixels can be stored in turn:
            // indices 3 and 10 end up as 0xA3. With an odd width the upper half of the last byte
            // keeps what the surface held.
            cell = (x & 1) ? static_cast<std::uint8_t>((cell & 0x0F) | (row[x] & 15) << 4)
                           : static_cast<std::uint8_t>((cell & 0xF0) | (row[x] & 15));
        }
    }
}

bool WriteTrueColorPixels(const std::uint8_t* pixels, int bytesPerPixel, int width, int height,
                          std::uint8_t* bits, const SurfaceDesc& desc) {
    const std::uint32_t depth = desc.pixelFormat.rgbBitCount;
    // The depth is checked before anything is written, so false means that the surface memory is
    // unchanged.
    if (depth != 8 && depth != 16 && depth != 24 && depth != 32)
        return false;
    const int bytes = BytesOfDepth(depth);
    const PixelFormatInfo info = Surface::GetPixelFormatInfo(desc.pixelFormat);
    // Zero for three-byte pixels and one for four-byte pixels, where it skips the leading alpha
    // byte to reach blue.
    const int offset = bytesPerPixel - 3;
    for (int y = 0; y < height; ++y) {
        std::uint8_t* out = bits + std::size_t(y) * std::size_t(desc.pitch);
        for (int x = 0; x < width; ++x) {
            const std::uint8_t* p =
                pixels +
                (std::size_t(y) * std::size_t(width) + std::size_t(x)) * std::size_t(bytesPerPixel);
            // Three-byte images have no alpha of their own: they are opaque.
            const int alpha = offset ? p[0] : 255;
            StorePixel(out + x * bytes, bytes,
                       PackChannels(info, p[offset + 2], p[offset + 1], p[offset], alpha));
        }
    }
    return true;
}

void WritePalettisedPixels(const std::uint8_t* pixels, int bytesPerPixel, int width, int height,
                           std::uint8_t* bits, const SurfaceDesc& desc, ImagePalette& palette) {
    const bool packed = desc.pixelFormat.flags & platform::DDPF_PALETTEINDEXED4;
    // The indices are built in a tight array first, because BuildPalette writes them without gaps
    // while surface rows may be padded. The palette handed back belongs to exactly these indices,
    // and the surface needs it to show the right colours.
    std::vector<std::uint8_t> indices(std::size_t(width) * std::size_t(height));
    // A 4-bit surface can only index 16 entries.
    BuildPalette(pixels, bytesPerPixel, std::int64_t(indices.size()), packed ? 16 : 256,
                 indices.data(), palette);
    for (int y = 0; y < height; ++y) {
        const std::uint8_t* row = indices.data() + std::size_t(y) * std::size_t(width);
        std::uint8_t* out = bits + std::size_t(y) * std::size_t(desc.pitch);
        if (!packed) {
            std::memcpy(out, row, std::size_t(width));
            continue;
        }
        for (int x = 0; x < width; x += 2) {
            // The missing partner of the last pixel in an odd row is stored as index 0.
            const int odd = x + 1 < width ? row[x + 1] : 0;
            out[x / 2] = static_cast<std::uint8_t>((row[x] & 15) | (odd & 15) << 4);
        }
    }
}
