/*
 * Reduces true-colour pixels to a palette of at most 256 colours and one index byte a pixel.
 * BuildPalette counts the colours in a first pass, sorts them by use and keeps the leading ones,
 * then looks up each pixel in a second pass. NearestPaletteEntry supplies the index for colours
 * that did not make the palette.
 */
#include "common/renderer/ImagePalette.h"

#include <algorithm>
#include <cstdlib>
#include <vector>

namespace {

constexpr int kKeyCount = 32768; // every RGB555 colour

// Packs the top five bits of each channel into 15 bits, red highest, so a key is always below
// kKeyCount. For 255, 128, 8 the parts are 31744 + 512 + 1 = 32257.
int Key555(int r, int g, int b) {
    return (r & 0xF8) << 7 | (g & 0xF8) << 2 | b >> 3;
}
std::uint32_t Color555(int r, int g, int b) {
    return std::uint32_t(r & 0xF8) << 16 | std::uint32_t(g & 0xF8) << 8 | std::uint32_t(b & 0xF8);
}

int ChannelDistance(std::uint32_t a, std::uint32_t b, int shift) {
    return std::abs(int((a >> shift) & 255) - int((b >> shift) & 255));
}

} // namespace

int NearestPaletteEntry(const ImagePalette& palette, std::uint32_t rgb) {
    int best = -1;
    int bestDistance = 0;
    for (int i = 0; i < palette.count; ++i) {
        const std::uint32_t entry = palette.colors[i];
        const int distance = ChannelDistance(entry, rgb, 16) + ChannelDistance(entry, rgb, 8) +
                             ChannelDistance(entry, rgb, 0);
        // The strict comparison keeps the first of equal entries. An exact match ends the search,
        // as nothing can be nearer.
        if (best < 0 || distance < bestDistance) {
            best = i;
            bestDistance = distance;
            if (distance == 0)
                break;
        }
    }
    return best;
}

void BuildPalette(const std::uint8_t* pixels, int bytesPerPixel, std::int64_t pixelCount,
                  int maxEntries, std::uint8_t* indices, ImagePalette& palette) {
    struct Use {
        int key;
        std::int64_t count;
    };
    std::vector<int> indexOfKey(kKeyCount, -1); // palette index, -1 = none yet
    std::vector<int> useOfKey(kKeyCount, -1);   // position in `uses`
    std::vector<Use> uses;
    const int offset = bytesPerPixel - 3;

    for (std::int64_t i = 0; i < pixelCount; ++i) {
        const std::uint8_t* p = pixels + i * bytesPerPixel + offset;
        const int key = Key555(p[2], p[1], p[0]);
        if (useOfKey[key] < 0) {
            useOfKey[key] = static_cast<int>(uses.size());
            uses.push_back({key, 0});
        }
        ++uses[static_cast<std::size_t>(useOfKey[key])].count;
    }
    // Ties keep the order of first appearance, so a palette comes out the same every time.
    std::stable_sort(uses.begin(), uses.end(),
                     [](const Use& a, const Use& b) { return a.count > b.count; });

    // The upper limit of 256 lets every index fit in a byte. The lower limit of 1 means that any
    // pixel at all gives a non-empty palette, so the nearest search below cannot return -1.
    const int kept = std::min<int>(static_cast<int>(uses.size()), std::clamp(maxEntries, 1, 256));
    palette = ImagePalette{};
    for (int n = 0; n < kept; ++n) {
        const int key = uses[static_cast<std::size_t>(n)].key;
        indexOfKey[key] = n;
        // Undoes Key555 with the low three bits zero: key 32257 gives 248, 128, 8.
        palette.colors[n] = Color555((key >> 7) & 0xF8, (key >> 2) & 0xF8, (key << 3) & 0xF8);
    }
    palette.count = kept;

    for (std::int64_t i = 0; i < pixelCount; ++i) {
        const std::uint8_t* p = pixels + i * bytesPerPixel + offset;
        const int key = Key555(p[2], p[1], p[0]);
        // The result is stored under the key, so the palette is searched once per dropped colour
        // rather than once per pixel.
        if (indexOfKey[key] < 0)
            indexOfKey[key] = NearestPaletteEntry(palette, Color555(p[2], p[1], p[0]));
        indices[i] = static_cast<std::uint8_t>(indexOfKey[key]);
    }
}
