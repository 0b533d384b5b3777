/*
 * Implements an owned text buffer that grows by being replaced with one of exactly the size
 * needed. Construction and assignment go through Assign, while += and ReadBinary allocate for
 * themselves; in each case the old buffer is freed only once the new one exists. mCapacity counts
 * the allocated bytes, NUL included, and is 0 when mData is null. WriteBinary stores that capacity
 * and the whole buffer, and ReadBinary takes them back.
 */
#include "foundation/String.h"

#include <cctype>
#include <cstring>
#include <istream>
#include <ostream>

namespace {

char* AllocateZeroed(uint32_t size) {
    return new char[size]();
}

} // namespace

String::String(const char* text) {
    Assign(text);
}

String::String(const String& other) {
    Assign(other.mData);
}

String::~String() {
    delete[] mData;
}

String& String::operator=(const char* text) {
    if (text != mData || text == nullptr)
        Assign(text);
    return *this;
}

String& String::operator=(const String& other) {
    if (this != &other)
        Assign(other.mData);
    return *this;
}

void String::Assign(const char* text) {
    if (text == nullptr) {
        Free();
        return;
    }
    const size_t needed = std::strlen(text) + 1;
    if (needed > mCapacity) {
        char* fresh = AllocateZeroed(static_cast<uint32_t>(needed));
        // A text inside this buffer never needs more than mCapacity bytes, so it cannot be what is
        // deleted here.
        delete[] mData;
        mData = fresh;
        mCapacity = static_cast<uint32_t>(needed);
    } else {
        std::memmove(mData, text, needed); // text may lie inside our own buffer
        std::memset(mData + needed, 0, mCapacity - needed);
        return;
    }
    std::memcpy(mData, text, needed);
}

String& String::operator+=(const char* text) {
    const uint32_t added = text ? static_cast<uint32_t>(std::strlen(text)) : 0;
    if (added == 0)
        return *this;
    const uint32_t old = Length();
    const uint32_t total = old + added + 1;
    // With capacity 10, "abc" plus "defg" needs 8 and is added in place. With capacity 8 the test
    // fails, and a new buffer of 8 replaces the old one.
    if (total < mCapacity) {
        std::memmove(mData + old, text, added);
        mData[old + added] = '\0'; // the slack may hold bytes read from a file
        return *this;
    }
    char* fresh = AllocateZeroed(total);
    if (old)
        std::memcpy(fresh, mData, old);
    std::memcpy(fresh + old, text, added);
    // Deleted only after the copy, as text may point into the old buffer.
    delete[] mData;
    mData = fresh;
    mCapacity = total;
    return *this;
}

// A string without a buffer equals null but not "", while one holding empty text equals "" but not
// null.
bool String::operator==(const char* text) const {
    // No test of the pointers alone: after one the optimiser may take our buffer for the text it
    // equals, such as a literal, and then finds the destructor deleting that.
    if (mData == nullptr || text == nullptr)
        return mData == text;
    return std::strcmp(mData, text) == 0;
}

void String::Clear() {
    // The whole capacity is zeroed, since WriteBinary writes the slack too.
    if (mData)
        std::memset(mData, 0, mCapacity);
}

void String::Free() {
    delete[] mData;
    mData = nullptr;
    mCapacity = 0;
}

uint32_t String::Length() const {
    return mData ? static_cast<uint32_t>(std::strlen(mData)) : 0;
}

String String::Mid(uint32_t start, uint32_t count) const {
    String result(*this);
    if (!mData)
        return result;
    // 64 bits wide, so that start + count cannot wrap and pass the test below.
    const uint64_t length = Length();
    if (start >= length || count == 0) {
        result.Clear();
    } else if (uint64_t(start) + count <= length) {
        // For "abcdef", start 2 and count 3 move "cde" to the front; the zeroes from index 3 on
        // then end the text.
        std::memmove(result.mData, result.mData + start, count);
        std::memset(result.mData + count, 0, result.mCapacity - count);
    }
    return result;
}

void String::ToLower() {
    if (!mData)
        return;
    // The cast keeps characters above 127 in the range tolower accepts where char is signed.
    for (char* p = mData; *p; ++p)
        *p = static_cast<char>(std::tolower(static_cast<unsigned char>(*p)));
}

void String::WriteBinary(std::ostream& stream, const String& string) {
    const uint32_t n = string.mCapacity;
    // Least significant byte first, whatever the machine's own order; ReadBinary puts it together
    // the same way.
    const unsigned char size[4] = {
        static_cast<unsigned char>(n), static_cast<unsigned char>(n >> 8),
        static_cast<unsigned char>(n >> 16), static_cast<unsigned char>(n >> 24)};
    stream.write(reinterpret_cast<const char*>(size), 4);
    if (n)
        stream.write(string.mData, n);
}

bool String::ReadBinary(std::istream& stream, String& string) {
    unsigned char size[4];
    if (!stream.read(reinterpret_cast<char*>(size), 4))
        return false;
    const uint32_t n = uint32_t(size[0]) | uint32_t(size[1]) << 8 | uint32_t(size[2]) << 16 |
                       uint32_t(size[3]) << 24;
    if (n == 0) {
        string.Clear();
        return true;
    }
    // Tested before the allocation, so a damaged length cannot ask for gigabytes.
    if (n > kMaxBinaryLength)
        return false;
    if (n > string.mCapacity) {
        char* fresh = AllocateZeroed(n);
        delete[] string.mData;
        string.mData = fresh;
        string.mCapacity = n;
    } else {
        std::memset(string.mData, 0, string.mCapacity); // no stale text left in the slack
    }
    const bool complete = static_cast<bool>(stream.read(string.mData, n));
    string.mData[n - 1] = '\0'; // a writer's NUL is trusted only after we put one there
    if (!complete)
        string.Clear();
    return complete;
}

String operator+(const String& left, const char* right) {
    String result(left);
    result += right;
    return result;
}

String operator+(const char* left, const String& right) {
    String result(left);
    result += right;
    return result;
}

String operator+(const String& left, const String& right) {
    String result(left);
    result += right;
    return result;
}

std::ostream& operator<<(std::ostream& stream, const String& string) {
    if (string.HasBuffer())
        stream << string.GetText();
    return stream;
}
