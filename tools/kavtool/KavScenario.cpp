/*
 * Reads and writes little-endian numbers and fixed-size names inside record bytes, and flips the y
 * values that a layout marks. Floats pass through the integer pair as raw bits. Callers must keep
 * each offset and size within the record.
 */
#include "tools/kavtool/KavScenario.h"

#include <algorithm>
#include <bit>
#include <cstring>

namespace kavtool {

std::uint32_t GetU32(const ByteVector& bytes, int offset) {
    std::uint32_t value = 0;
    for (int i = 0; i < 4; ++i)
        value |= std::uint32_t(bytes[std::size_t(offset + i)]) << (8 * i);
    return value;
}

void PutU32(ByteVector& bytes, int offset, std::uint32_t value) {
    for (int i = 0; i < 4; ++i)
        bytes[std::size_t(offset + i)] = std::uint8_t(value >> (8 * i));
}

float GetF32(const ByteVector& bytes, int offset) {
    return std::bit_cast<float>(GetU32(bytes, offset));
}

void PutF32(ByteVector& bytes, int offset, float value) {
    PutU32(bytes, offset, std::bit_cast<std::uint32_t>(value));
}

std::string GetName(const ByteVector& bytes, int offset, int size) {
    const auto begin = bytes.begin() + offset;
    return std::string(begin, std::find(begin, begin + size, std::uint8_t(0)));
}

void PutName(ByteVector& bytes, int offset, int size, const std::string& text) {
    std::fill_n(bytes.begin() + offset, size, std::uint8_t(0));
    std::copy_n(text.begin(), std::min(text.size(), std::size_t(size)), bytes.begin() + offset);
}

void MirrorRecordY(const Layout& layout, ByteVector& bytes, std::int32_t extentY) {
    const auto& fields = layout.GetFields();
    for (std::size_t f = 0; f < fields.size(); ++f) {
        if (!fields[f].mirrorY)
            continue;
        // Each group holds its y second, at four bytes a value: a count of 6 in groups of 3
        // touches values 1 and 4. Subtracting from the extent undoes itself apart from rounding,
        // so one call serves both directions: with 6144, 100 becomes 6044 and then 100 again.
        for (int y = 1; y < fields[f].count; y += fields[f].group) {
            const int offset = layout.GetOffset(f) + 4 * y;
            PutF32(bytes, offset, float(extentY) - GetF32(bytes, offset));
        }
    }
}

} // namespace kavtool
