/*
 * Stores and loads a colour as four 32-bit integers, built byte by byte so that the stream does
 * not depend on the machine's byte order.
 */
#include "foundation/Color.h"

#include <istream>
#include <ostream>

namespace {

void WriteInt32(std::ostream& stream, int value) {
    // Lowest byte first: 258 is written as 2, 1, 0, 0.
    const uint32_t bits = static_cast<uint32_t>(value);
    const char bytes[4] = {static_cast<char>(bits), static_cast<char>(bits >> 8),
                           static_cast<char>(bits >> 16), static_cast<char>(bits >> 24)};
    stream.write(bytes, 4);
}

bool ReadInt32(std::istream& stream, int& value) {
    unsigned char bytes[4];
    if (!stream.read(reinterpret_cast<char*>(bytes), 4))
        return false;
    value = static_cast<int32_t>(
        static_cast<uint32_t>(bytes[0]) | static_cast<uint32_t>(bytes[1]) << 8 |
        static_cast<uint32_t>(bytes[2]) << 16 | static_cast<uint32_t>(bytes[3]) << 24);
    return true;
}

} // namespace

std::ostream& Color::WriteBinary(std::ostream& stream, const Color& color) {
    WriteInt32(stream, color.GetRed());
    WriteInt32(stream, color.GetGreen());
    WriteInt32(stream, color.GetBlue());
    WriteInt32(stream, color.GetAlpha());
    return stream;
}

std::istream& Color::ReadBinary(std::istream& stream, Color& color) {
    int r, g, b, a;
    // The colour is assigned only after all four reads succeed; the first short read skips the
    // rest and leaves the stream failed for the caller to test. A stored 300 becomes 255.
    if (ReadInt32(stream, r) && ReadInt32(stream, g) && ReadInt32(stream, b) &&
        ReadInt32(stream, a))
        color = Color(r, g, b, a);
    return stream;
}
