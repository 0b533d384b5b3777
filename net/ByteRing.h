#pragma once
// The fixed-size byte blocks between a socket and its connection. The receive ring takes raw
// bytes, counts the whole frames at its front and hands them out one at a time; the send ring
// appends whole frames and hands its bytes out as one block. Removing from the front only moves
// an offset; the bytes are moved down once, when room is needed at the back.

#include "net/Frame.h"

#include <cstddef>
#include <cstdint>
#include <memory>

class ReceiveRing {
public:
    static constexpr size_t kDefaultCapacity = 1024;

    explicit ReceiveRing(size_t capacity = kDefaultCapacity);

    size_t GetCapacity() const { return mCapacity; }
    size_t GetUsed() const { return mUsed; }
    size_t GetFreeRoom() const { return mCapacity - mUsed; }
    uint32_t GetFrameCount() const { return mFrameCount; }
    bool IsBroken() const { return mBroken; }

    // Room for raw bytes at the back: write up to `room` bytes there, then Commit the count.
    uint8_t* PrepareWrite(size_t& room);
    void Commit(size_t count);
    // PrepareWrite and Commit in one; false when the bytes do not fit.
    bool Append(const uint8_t* bytes, size_t count);

    bool HasFrame() const { return mFrameCount > 0; }
    // The first whole frame (only while HasFrame) and its bytes.
    frame::View FirstFrame() const;
    const uint8_t* FirstFrameBytes() const { return mData.get() + mStart; }
    void RemoveFirstFrame();
    void Clear();

private:
    void CountNewFrames();

    std::unique_ptr<uint8_t[]> mData;
    size_t mCapacity;
    size_t mStart = 0;
    size_t mUsed = 0;
    size_t mParsedEnd = 0; // bytes from mStart covered by whole frames
    uint32_t mFrameCount = 0;
    bool mBroken = false;
};

class SendRing {
public:
    explicit SendRing(size_t capacity = ReceiveRing::kDefaultCapacity);

    size_t GetCapacity() const { return mCapacity; }
    size_t GetUsed() const { return mUsed; }
    bool IsEmpty() const { return mUsed == 0; }
    bool HasRoomFor(size_t bytes) const { return mCapacity - mUsed >= bytes; }

    // Appends one frame, preceded by the datagram mark when asked; false when it does not fit.
    bool AppendFrame(uint8_t flags, uint16_t length, const uint8_t* bytes, bool withMark);
    const uint8_t* GetBytes() const { return mData.get() + mStart; }
    void Consume(size_t count);
    void Clear();

private:
    std::unique_ptr<uint8_t[]> mData;
    size_t mCapacity;
    size_t mStart = 0;
    size_t mUsed = 0;
};
