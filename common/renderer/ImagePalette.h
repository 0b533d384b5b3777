#pragma once
// Palettes made from true-colour pixels: the most frequent colours (at 5 bits a channel) become
// the entries, and every other colour maps to its nearest entry.

#include <cstdint>

struct ImagePalette {
    std::uint32_t colors[256] = {}; // 0x00RRGGBB
    int count = 0;
};

// The entry nearest to a colour by the sum of the channel differences: the first of equal
// distances wins. -1 for an empty palette.
int NearestPaletteEntry(const ImagePalette& palette, std::uint32_t rgb);

// Reads `pixelCount` pixels of `bytesPerPixel` bytes (3: blue, green, red; 4: a leading byte
// that is ignored, then blue, green, red), keeps at most `maxEntries` colours (1..256) and
// writes one palette index a pixel.
void BuildPalette(const std::uint8_t* pixels, int bytesPerPixel, std::int64_t pixelCount,
                  int maxEntries, std::uint8_t* indices, ImagePalette& palette);
