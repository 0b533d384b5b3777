#pragma once
// Fields of the save-format files as they lie on disk: little-endian numbers, and texts that
// fill a fixed field, NUL-padded, where a text as long as its field has no NUL at all.

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>

inline void StoreLe32(uint8_t* at, uint32_t value) {
    at[0] = static_cast<uint8_t>(value);
    at[1] = static_cast<uint8_t>(value >> 8);
    at[2] = static_cast<uint8_t>(value >> 16);
    at[3] = static_cast<uint8_t>(value >> 24);
}

inline uint32_t LoadLe32(const uint8_t* at) {
    return uint32_t(at[0]) | uint32_t(at[1]) << 8 | uint32_t(at[2]) << 16 | uint32_t(at[3]) << 24;
}

inline void StoreLeI32(uint8_t* at, int32_t value) {
    StoreLe32(at, std::bit_cast<uint32_t>(value));
}

inline int32_t LoadLeI32(const uint8_t* at) {
    return std::bit_cast<int32_t>(LoadLe32(at));
}

// The text up to its first NUL, or the whole field when it has none.
inline std::string_view FieldText(const void* field, std::size_t size) {
    const char* text = static_cast<const char*>(field);
    const void* nul = std::memchr(text, 0, size);
    return {text, nul ? static_cast<std::size_t>(static_cast<const char*>(nul) - text) : size};
}

// Fills the field with the text's first `size` bytes and NULs after them.
inline void StoreFieldText(void* field, std::size_t size, std::string_view text) {
    const std::size_t count = text.size() < size ? text.size() : size;
    std::memset(field, 0, size);
    std::memcpy(field, text.data(), count);
}

// Copies a field's text into a NUL-terminated array, cut to fit.
template <std::size_t N>
void CopyFieldText(char (&destination)[N], std::string_view text) {
    StoreFieldText(destination, N - 1, text);
    destination[N - 1] = '\0';
}
