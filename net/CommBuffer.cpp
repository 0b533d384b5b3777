/*
 * Stores message fields in a growable byte block with 16-bit lengths. Writers append little-endian
 * values through MakeRoom and Append; readers advance mReadPosition through TakeField, and
 * TakeBlock for length-prefixed contents. In a typed buffer a tag byte precedes each field, and
 * such a buffer can be read but not appended to. A failed field read sets mError, which makes
 * later reads fail until Rewind, Clear or a successful Assign.
 */
#include "net/CommBuffer.h"

#include <algorithm>
#include <cstring>
#include <new>

// A failed allocation throws nothing: it leaves no block and a capacity of 0, and later writes and
// field reads return false.
CommBuffer::CommBuffer()
    : mData(new (std::nothrow) uint8_t[kMinimumCapacity]), mCapacity(mData ? kMinimumCapacity : 0) {
}

CommBuffer::CommBuffer(const CommBuffer& other) {
    *this = other;
}

CommBuffer& CommBuffer::operator=(const CommBuffer& other) {
    if (this == &other)
        return *this;
    if (!other.IsValid()) {
        mData.reset();
        mCapacity = mLength = mReadPosition = 0;
        return *this;
    }
    // Reuses the present block when it is large enough, and otherwise sizes the new one by the
    // other's length, not its capacity.
    if (!mData || mCapacity < other.mLength) {
        uint16_t capacity = std::max<uint16_t>(other.mLength, kMinimumCapacity);
        mData.reset(new (std::nothrow) uint8_t[capacity]);
        mCapacity = mData ? capacity : 0;
        if (!mData)
            return *this;
    }
    if (other.mLength)
        std::memcpy(mData.get(), other.mData.get(), other.mLength);
    mLength = other.mLength;
    mReadPosition = other.mReadPosition;
    mError = other.mError;
    mTyped = other.mTyped;
    return *this;
}

// Replaces the contents and starts reading from the front. The bytes must not lie in this buffer,
// whose block may be freed before the copy.
bool CommBuffer::Assign(const uint8_t* bytes, uint16_t length, bool typed) {
    if (length && !bytes)
        return false;
    if (!mData || mCapacity < length) {
        uint16_t capacity = std::max<uint16_t>(length, kMinimumCapacity);
        mData.reset(new (std::nothrow) uint8_t[capacity]);
        mCapacity = mData ? capacity : 0;
        if (!mData) {
            mLength = mReadPosition = 0;
            return false;
        }
    }
    if (length)
        std::memcpy(mData.get(), bytes, length);
    mLength = length;
    mTyped = typed;
    mReadPosition = 0;
    mError = false;
    return true;
}

// Keeps the block for reuse. Dropping mTyped also lets a buffer that held typed contents be
// written again.
void CommBuffer::Clear() {
    mLength = mReadPosition = 0;
    mError = mTyped = false;
}

void CommBuffer::Rewind() {
    mReadPosition = 0;
    mError = false;
}

bool CommBuffer::MakeRoom(uint32_t count) {
    if (!mData || mTyped)
        return false;
    if (mLength + count > kMaximumLength)
        return false; // 16-bit lengths: past this the length would wrap
    if (static_cast<uint32_t>(mCapacity - mLength) >= count)
        return true;
    // A small request doubles the capacity; one at least as large as the capacity adds itself on
    // top. With a minimum below 1000, a full block of 1000 grows to 2000 for 200 more bytes and to
    // 3500 for 1500 more. The cap at kMaximumLength still leaves enough room, because the total
    // length was checked against it above.
    uint32_t growth;
    if (count >= mCapacity)
        growth = count + mCapacity <= kMinimumCapacity ? kMinimumCapacity : count + mCapacity;
    else
        growth = mCapacity <= kMinimumCapacity ? kMinimumCapacity : mCapacity;
    uint32_t capacity = std::min<uint32_t>(mCapacity + growth, kMaximumLength);
    // The old block is let go only after the new one exists, so a failed allocation loses no
    // contents.
    std::unique_ptr<uint8_t[]> grown(new (std::nothrow) uint8_t[capacity]);
    if (!grown)
        return false;
    std::memcpy(grown.get(), mData.get(), mLength);
    mData = std::move(grown);
    mCapacity = static_cast<uint16_t>(capacity);
    return true;
}

bool CommBuffer::Append(const void* bytes, uint32_t count) {
    if (!MakeRoom(count))
        return false;
    std::memcpy(mData.get() + mLength, bytes, count);
    mLength = static_cast<uint16_t>(mLength + count);
    return true;
}

bool CommBuffer::WriteU8(uint8_t value) {
    return Append(&value, 1);
}

// Shifting fixes the byte order whatever the machine's own: 0x1234 is stored as 34 12.
bool CommBuffer::WriteU16(uint16_t value) {
    uint8_t bytes[2] = {static_cast<uint8_t>(value), static_cast<uint8_t>(value >> 8)};
    return Append(bytes, 2);
}

bool CommBuffer::WriteU32(uint32_t value) {
    uint8_t bytes[4] = {static_cast<uint8_t>(value), static_cast<uint8_t>(value >> 8),
                        static_cast<uint8_t>(value >> 16), static_cast<uint8_t>(value >> 24)};
    return Append(bytes, 4);
}

// Null is written as an empty string, a length of 0 and no bytes. The length is checked before the
// cast to 16 bits could cut it, and the terminating NUL isn't stored.
bool CommBuffer::WriteString(const char* text) {
    size_t length = text ? std::strlen(text) : 0;
    if (length > kMaximumLength)
        return false;
    return WriteData(reinterpret_cast<const uint8_t*>(text), static_cast<uint16_t>(length));
}

bool CommBuffer::WriteData(const uint8_t* bytes, uint16_t length) {
    if (length && !bytes)
        return false;
    // Reserves prefix and contents together, so neither write below can fail halfway: "abc" needs
    // 5 bytes, 03 00 61 62 63.
    if (!MakeRoom(2u + length)) // all or nothing
        return false;
    WriteU16(length);
    if (length)
        Append(bytes, length);
    return true;
}

bool CommBuffer::Failed() {
    mError = true;
    return false;
}

// Works on a local position and stores it only on success, so a wrong tag or a short field leaves
// mReadPosition where it was. A typed 4-byte field at position 0 needs mLength of at least 5: the
// tag takes 1 and 4 must remain. The field points into the block and holds only until that is
// replaced.
bool CommBuffer::TakeField(uint8_t tag, uint32_t count, const uint8_t*& field) {
    if (!mData || mError || mReadPosition >= mLength)
        return Failed();
    uint32_t position = mReadPosition;
    if (mTyped) {
        uint8_t found = mData[position++];
        if (found != tag || found > kLastTag)
            return Failed();
    }
    if (mLength - position < count)
        return Failed();
    field = mData.get() + position;
    mReadPosition = static_cast<uint16_t>(position + count);
    return true;
}

// One tag covers both the length and the contents, so the contents are taken without a second tag
// check.
bool CommBuffer::TakeBlock(uint8_t tag, const uint8_t*& bytes, uint16_t& length) {
    const uint8_t* field = nullptr;
    if (!TakeField(tag, 2, field))
        return false;
    length = static_cast<uint16_t>(field[0] | field[1] << 8);
    if (mLength - mReadPosition < length)
        return Failed();
    bytes = mData.get() + mReadPosition;
    mReadPosition = static_cast<uint16_t>(mReadPosition + length);
    return true;
}

bool CommBuffer::ReadBool(bool& value) {
    const uint8_t* field = nullptr;
    if (!TakeField(kTagBool, 1, field))
        return false;
    value = field[0] != 0;
    return true;
}

bool CommBuffer::ReadU8(uint8_t& value) {
    const uint8_t* field = nullptr;
    if (!TakeField(kTagU8, 1, field))
        return false;
    value = field[0];
    return true;
}

bool CommBuffer::ReadU16(uint16_t& value) {
    const uint8_t* field = nullptr;
    if (!TakeField(kTagU16, 2, field))
        return false;
    value = static_cast<uint16_t>(field[0] | field[1] << 8);
    return true;
}

bool CommBuffer::ReadU32(uint32_t& value) {
    const uint8_t* field = nullptr;
    if (!TakeField(kTagU32, 4, field))
        return false;
    // Each byte is widened before its shift; a plain byte would become a signed int, and shifting
    // it by 24 could reach the sign bit.
    value = static_cast<uint32_t>(field[0]) | static_cast<uint32_t>(field[1]) << 8 |
            static_cast<uint32_t>(field[2]) << 16 | static_cast<uint32_t>(field[3]) << 24;
    return true;
}

bool CommBuffer::ReadString(String& text) {
    const uint8_t* bytes = nullptr;
    uint16_t length = 0;
    if (!TakeBlock(kTagString, bytes, length))
        return false;
    // The block holds no terminator, so the text is copied into one byte more than its length to
    // add one.
    std::unique_ptr<char[]> copy(new char[length + 1u]);
    std::memcpy(copy.get(), bytes, length);
    copy[length] = '\0'; // a NUL inside the text ends it early, never past the block
    text = copy.get();
    return true;
}

// A null destination returns false without setting mError, so later reads still work. Contents
// larger than room put the position back at the field's start, yet mError is set; length is
// written only on success.
bool CommBuffer::ReadData(uint8_t* destination, uint16_t room, uint16_t& length) {
    if (!destination)
        return false;
    const uint8_t* bytes = nullptr;
    uint16_t found = 0;
    uint16_t start = mReadPosition;
    if (!TakeBlock(kTagData, bytes, found))
        return false;
    if (found > room) {
        mReadPosition = start;
        return Failed();
    }
    std::memcpy(destination, bytes, found);
    length = found;
    return true;
}
