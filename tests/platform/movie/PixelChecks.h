#pragma once
// Comparing and printing 8-bit colours in test expectations.

#include "platform/graphics/PixelFormat.h"

#include <ostream>

namespace platform {

inline bool operator==(const Rgba8& a, const Rgba8& b) {
    return a.r == b.r && a.g == b.g && a.b == b.b && a.a == b.a;
}
inline void PrintTo(const Rgba8& c, std::ostream* out) {
    *out << '(' << int(c.r) << ", " << int(c.g) << ", " << int(c.b) << ", " << int(c.a) << ')';
}

// The colour as it comes back from a 565 surface.
inline Rgba8 Through565(Rgba8 c) {
    return UnpackPixel(PixelKind::Rgb565, PackPixel(PixelKind::Rgb565, c));
}

} // namespace platform
