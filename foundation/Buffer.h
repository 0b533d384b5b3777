#pragma once
// A byte block with one cursor. Game messages are built and read in it, and saved object, AI
// and task state goes through it. Fields sit back to back, unaligned, little-endian, with no
// tags or lengths: writer and reader agree on the order.
//
// Every read and write is checked against the capacity, because received messages and save
// files arrive through here and their lengths are not to be trusted. One that does not fit
// moves nothing, leaves the destination and the cursor as they were, returns false, logs one
// line and marks the buffer failed; from then on every read and write fails until Rewind, so a
// reader that lost its place never picks up misaligned fields.
//
// A buffer without data (null cursor) ignores reads and writes quietly and is not failed: the
// state writers pass such a buffer on purpose and expect nothing to happen.

#include <bit>
#include <cstddef>
#include <cstdint>

class String;

// Fields are copied in the machine's own order, which is the stored order only here.
static_assert(std::endian::native == std::endian::little);

class Buffer {
public:
    // Owns a new zero-filled block; zero so that a message sent by capacity leaks no old heap.
    explicit Buffer(uint16_t capacity);
    // Wraps received bytes without taking them over. A length over 65535 is cut to 65535.
    Buffer(uint8_t* bytes, std::size_t length);
    virtual ~Buffer();

    Buffer(const Buffer&) = delete;
    Buffer& operator=(const Buffer&) = delete;

    bool Write(uint16_t count, const void* source);
    bool Read(uint16_t count, void* destination);

    bool WriteU8(uint8_t value) { return WriteValue(value); }
    bool WriteU16(uint16_t value) { return WriteValue(value); }
    bool WriteI16(int16_t value) { return WriteValue(value); }
    bool WriteU32(uint32_t value) { return WriteValue(value); }
    bool WriteI32(int32_t value) { return WriteValue(value); }
    bool WriteF32(float value) { return WriteValue(value); }

    bool ReadU8(uint8_t& value) { return ReadValue(value); }
    bool ReadU16(uint16_t& value) { return ReadValue(value); }
    bool ReadI16(int16_t& value) { return ReadValue(value); }
    bool ReadU32(uint32_t& value) { return ReadValue(value); }
    bool ReadI32(int32_t& value) { return ReadValue(value); }
    bool ReadF32(float& value) { return ReadValue(value); }

    // A text goes in with its NUL and no length; a null text or a string without a buffer is
    // the NUL alone. Reading refuses a text whose NUL is not inside the buffer.
    bool WriteText(const char* text);
    bool WriteText(const String& text);
    bool ReadText(String& text);

    void Rewind(); // back to the start, and no longer failed

    bool OwnsData() const { return mOwnsData; }
    uint16_t GetCapacity() const { return mCapacity; }
    uint8_t* GetData() const { return mData; }
    uint8_t* GetCursor() const { return mCursor; }
    // Bytes before the cursor: what a message holds once it has been written.
    std::size_t GetOffset() const { return mCursor ? std::size_t(mCursor - mData) : 0; }
    std::size_t GetRemaining() const { return mCursor ? mCapacity - GetOffset() : 0; }
    bool HasFailed() const { return mFailed; }

private:
    template <typename T>
    bool WriteValue(T value) {
        return Write(sizeof value, &value);
    }
    template <typename T>
    bool ReadValue(T& value) {
        return Read(sizeof value, &value);
    }

    // True when count more bytes fit at the cursor; otherwise fails the buffer.
    bool Fits(std::size_t count, const char* operation);
    void Fail(const char* operation, std::size_t count);

    bool mOwnsData;
    uint16_t mCapacity;
    uint8_t* mData;
    uint8_t* mCursor;
    bool mFailed = false;
};
