#pragma once
// The enumeration callbacks that fill the renderer's driver choice, display-mode table and
// device table, and the texture manager's table of texture formats.

#include "platform/graphics/D3DTypes.h"
#include "platform/graphics/DrawTypes.h"

#include <cstdint>

namespace platform {
class DirectDraw;
}

inline constexpr int kMaxTextureFormats = 50;

// One texture pixel format offered by the device. The bit counts are kept in the order red,
// blue, green, alpha.
struct TextureFormat {
    platform::SurfaceDesc mDesc;
    uint8_t mPalettized = 0;
    int32_t mRedBits = 0;
    int32_t mBlueBits = 0;
    int32_t mGreenBits = 0;
    int32_t mAlphaBits = 0;
    int32_t mPaletteBits = 0; // 8, 4 or 0
};

// What TextureFormatCallback fills: the texture manager keeps one.
struct TextureFormatTable {
    TextureFormat mFormats[kMaxTextureFormats];
    int32_t mCount = 0;
    int32_t mChosen = -1; // the last palettised format, else the first
};

// Context: where to store the chosen DirectDraw object (platform::DirectDraw**).
bool DirectDrawEnumerateCallback(const platform::Guid* guid, const char* description,
                                 const char* name, void* context);
// Context: the global renderer's mode table is filled; the context is unused.
bool DisplayModeCallback(const platform::SurfaceDesc* mode, void* context);
// Context: the global renderer's device table is filled; the context is unused.
bool DeviceCallback(const platform::Guid* guid, const char* description, const char* name,
                    const platform::DeviceDesc* hardware, const platform::DeviceDesc* software,
                    void* context);
// Context: a TextureFormatTable. Formats beyond the table's size are left out.
bool TextureFormatCallback(const platform::SurfaceDesc* format, void* context);

// The DDBD flag of a depth in bits per pixel; 0 for a depth without one.
uint32_t DepthFlagForBitsPerPixel(int32_t bitsPerPixel);

// Number of one bits after the low zero bits of a channel mask.
int32_t CountMaskBits(uint32_t mask);
