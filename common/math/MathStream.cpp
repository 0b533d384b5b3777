/*
 * Reads and writes floats as text and as fixed-order bytes for the math types. Text reading is
 * lenient: it hunts for the next number, so brackets and separators need no parsing of their own.
 * Binary transfer goes through a local byte buffer, which separates byte order from the host's.
 */
#include "common/math/MathStream.h"

#include <bit>
#include <cfloat>
#include <cmath>
#include <cstdint>

namespace {

// Sizes both stack buffers, 64 bytes; the binary functions handle no more than this many floats
// per call.
constexpr std::size_t kMaxBinaryFloats = 16;

// A failed extraction stores 0 (or the largest value on overflow), so the target is only
// written once a number was really read.
bool ExtractNumber(std::istream& stream, float& value) {
    // Parsing as double lets a value such as 1e39 be read and then clamped to FLT_MAX.
    double number = 0.0;
    stream >> number;
    if (!stream.fail()) {
        // Out of float range: the nearest finite value rather than an undefined conversion.
        value = static_cast<float>(std::fmax(-FLT_MAX, std::fmin(FLT_MAX, number)));
        return true;
    }
    if (std::fabs(number) == DBL_MAX) { // a number too large even for a double
        // Only failbit is dropped, so an end of input reached while reading the number stays
        // visible.
        stream.clear(stream.rdstate() & ~std::ios::failbit);
        value = number > 0 ? FLT_MAX : -FLT_MAX;
        return true;
    }
    return false;
}

} // namespace

// For "<1, 2>" the first call drops '<' and reads 1; the next drops ',' and reads 2. A number
// ending right at the end of input sets eofbit, so a further call skips the loop.
std::istream& ReadFloatText(std::istream& stream, float& value) {
    while (stream.good()) {
        if (ExtractNumber(stream, value))
            break;
        // Tested before clear(), which would erase the end-of-input state.
        if (stream.eof())
            break;
        // get() extracts nothing from a failed stream, so the state is cleared first.
        stream.clear();
        stream.get();
    }
    return stream;
}

std::istream& ReadFloatsText(std::istream& stream, float* values, std::size_t count) {
    for (std::size_t i = 0; i < count; ++i)
        ReadFloatText(stream, values[i]);
    return stream;
}

std::istream& ExpectChar(std::istream& stream, char expected) {
    if (!stream.good())
        return stream;
    stream >> std::ws;
    if (stream.good() && stream.peek() == std::char_traits<char>::to_int_type(expected))
        stream.get();
    return stream;
}

std::ostream& WriteFloatTuple(std::ostream& stream, const float* values, std::size_t count,
                              const char* separator) {
    stream << '<';
    for (std::size_t i = 0; i < count; ++i) {
        if (i > 0)
            stream << separator;
        stream << values[i];
    }
    return stream << '>';
}

std::ostream& WriteFloatsBinary(std::ostream& stream, const float* values, std::size_t count) {
    char bytes[kMaxBinaryFloats * 4];
    std::size_t size = 0;
    for (std::size_t i = 0; i < count && i < kMaxBinaryFloats; ++i) {
        const auto bits = std::bit_cast<std::uint32_t>(values[i]);
        // Lowest byte first: 1.0f has the bits 0x3F800000 and is written as 00 00 80 3F.
        for (int shift = 0; shift < 32; shift += 8)
            bytes[size++] = static_cast<char>((bits >> shift) & 0xFFu);
    }
    return stream.write(bytes, static_cast<std::streamsize>(size));
}

std::istream& ReadFloatsBinary(std::istream& stream, float* values, std::size_t count) {
    unsigned char bytes[kMaxBinaryFloats * 4];
    const std::size_t size = (count < kMaxBinaryFloats ? count : kMaxBinaryFloats) * 4;
    if (!stream.read(reinterpret_cast<char*>(bytes), static_cast<std::streamsize>(size)))
        return stream;
    for (std::size_t i = 0; i * 4 < size; ++i) {
        std::uint32_t bits = 0;
        // Starts from the highest byte, stored last, to undo the writer's order; unsigned bytes
        // avoid sign extension.
        for (int b = 3; b >= 0; --b)
            bits = (bits << 8) | bytes[i * 4 + static_cast<std::size_t>(b)];
        values[i] = std::bit_cast<float>(bits);
    }
    return stream;
}
