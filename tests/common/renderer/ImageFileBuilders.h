/*
 * Appends little-endian fields and pixels to a byte vector to form whole BMP and Targa images,
 * which can then be written to disk and read back. Both image builders start from a header
 * function and take pixels top row first, reordering rows as the format needs. The pixel list must
 * hold width times height entries, since it is indexed without a check. Two packing functions give
 * 16-bit colours.
 */
#pragma once
// Builds BMP and Targa files byte by byte, so that each test states exactly what a file holds.

#include <cstdint>
#include <fstream>
#include <string>
#include <vector>

namespace image_test {

using Bytes = std::vector<std::uint8_t>;

// Low byte first; bits above the sixteenth are dropped by the casts.
inline void Put16(Bytes& b, std::uint32_t v) {
    b.push_back(static_cast<std::uint8_t>(v));
    b.push_back(static_cast<std::uint8_t>(v >> 8));
}
// Low half first, so 0x12345678 becomes 78 56 34 12.
inline void Put32(Bytes& b, std::uint32_t v) {
    Put16(b, v & 0xFFFF);
    Put16(b, v >> 16);
}

struct Bgr {
    std::uint8_t b, g, r;
};

struct BmpHeader {
    std::int32_t width = 0, height = 0;
    std::uint16_t planes = 1, bitCount = 24;
    std::uint32_t compression = 0, sizeImage = 0, clrUsed = 0;
};

inline Bytes BmpHeaders(const BmpHeader& h) {
    Bytes b;
    // Written low byte first, this is the signature "BM".
    Put16(b, 0x4D42);
    Put32(b, 0);
    Put32(b, 0);
    // Pixels start at byte 54: a 14-byte file header and the 40-byte info header whose size
    // follows.
    Put32(b, 54);
    Put32(b, 40);
    Put32(b, static_cast<std::uint32_t>(h.width));
    Put32(b, static_cast<std::uint32_t>(h.height));
    Put16(b, h.planes);
    Put16(b, h.bitCount);
    Put32(b, h.compression);
    Put32(b, h.sizeImage);
    Put32(b, 0);
    Put32(b, 0);
    Put32(b, h.clrUsed);
    Put32(b, 0);
    return b;
}

// A 24-bit BMP from top-down rows; rows are written bottom-up with padding unless `pad` is off.
inline Bytes MakeBmp24(int width, int height, const std::vector<Bgr>& topDown, bool pad = true,
                       std::uint32_t sizeImage = 0) {
    BmpHeader h;
    h.width = width;
    h.height = height;
    h.sizeImage = sizeImage;
    Bytes b = BmpHeaders(h);
    // Rows fill up to a multiple of 4 bytes. Width 3 gives 9 bytes and 3 of padding; width 4 gives
    // 12, where the outer % 4 turns 4 into 0.
    const int padding = pad ? (4 - (width * 3) % 4) % 4 : 0;
    for (int y = height - 1; y >= 0; --y) {
        for (int x = 0; x < width; ++x) {
            const Bgr& p = topDown[static_cast<std::size_t>(y * width + x)];
            b.push_back(p.b);
            b.push_back(p.g);
            b.push_back(p.r);
        }
        // The filler is not zero, so padding mistaken for pixels shows up as a colour.
        for (int i = 0; i < padding; ++i)
            b.push_back(0xEE);
    }
    return b;
}

// A 32-bit Targa. Pixels are given top-down as (b, g, r, a); `topDown` sets descriptor bit 5.
struct Bgra {
    std::uint8_t b, g, r, a;
};
// Lays out the 18-byte header. The ID and colour map sizes are only declared here; a caller that
// sets them appends those bytes itself. The default descriptor 8 states eight alpha bits.
inline Bytes TgaHeader(int width, int height, int type = 2, int bits = 32, int descriptor = 8,
                       int mapType = 0, int mapLength = 0, int mapBits = 0, int idLength = 0) {
    Bytes b;
    b.push_back(static_cast<std::uint8_t>(idLength));
    b.push_back(static_cast<std::uint8_t>(mapType));
    b.push_back(static_cast<std::uint8_t>(type));
    Put16(b, 0);
    Put16(b, static_cast<std::uint32_t>(mapLength));
    b.push_back(static_cast<std::uint8_t>(mapBits));
    // Two 16-bit fields in one call: the image's x and y origin.
    Put32(b, 0);
    Put16(b, static_cast<std::uint32_t>(width));
    Put16(b, static_cast<std::uint32_t>(height));
    b.push_back(static_cast<std::uint8_t>(bits));
    b.push_back(static_cast<std::uint8_t>(descriptor));
    return b;
}
inline void PutPixel(Bytes& b, const Bgra& p) {
    b.push_back(p.b);
    b.push_back(p.g);
    b.push_back(p.r);
    b.push_back(p.a);
}
inline Bytes MakeTga32(int width, int height, const std::vector<Bgra>& topDown, bool topLeft) {
    Bytes b = TgaHeader(width, height, 2, 32, topLeft ? 0x28 : 0x08);
    for (int row = 0; row < height; ++row) {
        // Without the top-left flag the last row goes first: with height 3, row 0 writes y = 2.
        const int y = topLeft ? row : height - 1 - row;
        for (int x = 0; x < width; ++x)
            PutPixel(b, topDown[static_cast<std::size_t>(y * width + x)]);
    }
    return b;
}

inline void WriteFile(const std::string& path, const Bytes& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()),
              static_cast<std::streamsize>(bytes.size()));
}

// A file that cannot be opened gives an empty vector.
inline Bytes ReadFileBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Channels are expected in 0 to 255 and lose their low bits: (255, 128, 0) gives 0xF800 | 0x0400 =
// 0xFC00.
inline std::uint16_t Rgb565(int r, int g, int b) {
    return static_cast<std::uint16_t>((r >> 3) << 11 | (g >> 2) << 5 | b >> 3);
}
inline std::uint16_t Argb4444(int r, int g, int b, int a) {
    return static_cast<std::uint16_t>((a >> 4) << 12 | (r >> 4) << 8 | (g >> 4) << 4 | b >> 4);
}

} // namespace image_test
