#pragma once
// The byte buffer every network message crosses the wire in: growable, with little-endian writers
// and readers. Lengths and positions are 16-bit, so a buffer holds at most 65535 bytes; a write
// that would pass that is refused. A failed read latches the error until the buffer is rewound.
// A typed buffer carries a one-byte tag before every field and refuses every write.

#include "foundation/String.h"

#include <cstdint>
#include <memory>

class CommBuffer {
public:
    static constexpr uint16_t kMinimumCapacity = 64;
    static constexpr uint32_t kMaximumLength = 65535;

    // The field tags of a typed buffer.
    enum Tag : uint8_t {
        kTagBool = 0,
        kTagU8 = 2,
        kTagU16 = 4,
        kTagU32 = 6,
        kTagString = 8,
        kTagData = 9,
        kLastTag = 9,
    };

    CommBuffer();
    CommBuffer(const CommBuffer& other);
    CommBuffer& operator=(const CommBuffer& other);
    ~CommBuffer() = default;

    // Replaces the contents; read position and error return to 0.
    bool Assign(const uint8_t* bytes, uint16_t length, bool typed);
    // Empties the buffer for writing: length, read position, error and typed back to 0.
    void Clear();
    void Rewind();

    bool WriteU8(uint8_t value);
    bool WriteU16(uint16_t value);
    bool WriteU32(uint32_t value);
    bool WriteString(const char* text); // null writes an empty text
    bool WriteString(const String& text) { return WriteString(text.GetText()); }
    bool WriteData(const uint8_t* bytes, uint16_t length);

    bool ReadBool(bool& value);
    bool ReadU8(uint8_t& value);
    bool ReadU16(uint16_t& value);
    bool ReadU32(uint32_t& value);
    bool ReadString(String& text);
    // Fails, and sets the error, when the block is longer than the room.
    bool ReadData(uint8_t* destination, uint16_t room, uint16_t& length);

    bool IsValid() const { return mData != nullptr; }
    bool HasError() const { return mError; }
    bool IsTyped() const { return mTyped; }
    void SetTyped(bool typed) { mTyped = typed; }
    uint16_t GetLength() const { return mLength; }
    uint16_t GetCapacity() const { return mCapacity; }
    uint16_t GetReadPosition() const { return mReadPosition; }
    const uint8_t* GetData() const { return mData.get(); }

private:
    bool MakeRoom(uint32_t count);
    bool Append(const void* bytes, uint32_t count);
    // Checks the latch, the tag of a typed buffer and that `count` bytes follow; on success
    // returns the position of the field's bytes and advances past them.
    bool TakeField(uint8_t tag, uint32_t count, const uint8_t*& field);
    // As TakeField for a field with a u16 length in front of its bytes.
    bool TakeBlock(uint8_t tag, const uint8_t*& bytes, uint16_t& length);
    bool Failed();

    std::unique_ptr<uint8_t[]> mData;
    uint16_t mLength = 0;
    uint16_t mCapacity = 0;
    uint16_t mReadPosition = 0;
    bool mError = false;
    bool mTyped = false;
};
