#pragma once
// Little-endian fields over memory: a reader bounded by its end, which fails for good once a
// field does not fit (so a reader that lost its place never picks up later fields), and a
// growing writer for the tools and tests that make terrain files.

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

class ByteReader {
public:
    ByteReader(const std::uint8_t* data, std::size_t size) : mCursor(data), mEnd(data + size) {}

    bool I32(std::int32_t& value) { return Field(value); }
    bool F32(float& value) { return Field(value); }
    bool U8(std::uint8_t& value) { return Field(value); }

    // True when count items of itemSize bytes could still follow; a negative or oversized
    // count fails the reader, so that no count from a file is trusted before use.
    bool CanHold(std::int64_t count, std::size_t itemSize) {
        if (count < 0 || std::uint64_t(count) * itemSize > Remaining())
            mFailed = true;
        return !mFailed;
    }
    std::size_t Remaining() const { return mFailed ? 0 : std::size_t(mEnd - mCursor); }
    bool HasFailed() const { return mFailed; }
    void Fail() { mFailed = true; }

private:
    template <typename T>
    bool Field(T& value) {
        if (mFailed || std::size_t(mEnd - mCursor) < sizeof value) {
            mFailed = true;
            return false;
        }
        std::memcpy(&value, mCursor, sizeof value);
        mCursor += sizeof value;
        return true;
    }

    const std::uint8_t* mCursor;
    const std::uint8_t* mEnd;
    bool mFailed = false;
};

class ByteWriter {
public:
    void I32(std::int32_t value) { Field(value); }
    void F32(float value) { Field(value); }
    void U8(std::uint8_t value) { Field(value); }
    void U16(std::uint16_t value) { Field(value); }
    void Bytes(const void* data, std::size_t size) {
        const auto* bytes = static_cast<const std::uint8_t*>(data);
        mBytes.insert(mBytes.end(), bytes, bytes + size);
    }
    std::vector<std::uint8_t>& Get() { return mBytes; }

private:
    template <typename T>
    void Field(T value) {
        Bytes(&value, sizeof value);
    }
    std::vector<std::uint8_t> mBytes;
};
