#pragma once
// Little-endian fields of the model files, read and written one at a time. The readers check
// each count against the bytes left in the stream before they size anything from it.

#include "foundation/String.h"

#include <cstdint>
#include <cstring>
#include <istream>
#include <ostream>

namespace binary {

template <typename T>
inline void Put(std::ostream& stream, T value) {
    char bytes[sizeof(T)];
    std::memcpy(bytes, &value, sizeof(T));
    stream.write(bytes, sizeof(T));
}

// False on a short read; value is then left as it was.
template <typename T>
inline bool Get(std::istream& stream, T& value) {
    char bytes[sizeof(T)];
    if (!stream.read(bytes, sizeof(T)))
        return false;
    std::memcpy(&value, bytes, sizeof(T));
    return true;
}

// Bytes from the read position to the end; 0 for a failed stream.
inline int64_t BytesLeft(std::istream& stream) {
    if (!stream)
        return 0;
    const std::streampos here = stream.tellg();
    stream.seekg(0, std::ios::end);
    const std::streampos end = stream.tellg();
    stream.seekg(here);
    if (here < 0 || end < here)
        return 0;
    return int64_t(end - here);
}

// Reads an i32 count (a negative one counts as 0); false on a short read or when `count`
// records of at least `recordSize` bytes cannot fit in what is left of the stream.
inline bool GetCount(std::istream& stream, int32_t& count, int64_t recordSize) {
    if (!Get(stream, count))
        return false;
    if (count < 0)
        count = 0;
    return int64_t(count) * recordSize <= BytesLeft(stream);
}

inline bool GetString(std::istream& stream, String& text) {
    return String::ReadBinary(stream, text) && bool(stream);
}

} // namespace binary
