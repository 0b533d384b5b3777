/*
 * Keeps each ring's live bytes as one unbroken run from mStart to mStart + mUsed, never wrapped,
 * so parsing and sending work on plain pointers. Received bytes enter through PrepareWrite and
 * Commit, or Append; CountNewFrames then moves mParsedEnd over the whole frames, which FirstFrame
 * and RemoveFirstFrame hand out. The send side is filled by AppendFrame and drained by Consume.
 */
#include "net/ByteRing.h"

#include <algorithm>
#include <cstring>

ReceiveRing::ReceiveRing(size_t capacity)
    : mData(new uint8_t[std::max<size_t>(capacity, 1)]), mCapacity(std::max<size_t>(capacity, 1)) {}

// May move the block down, so pointers taken earlier from FirstFrameBytes no longer match their
// frame.
uint8_t* ReceiveRing::PrepareWrite(size_t& room) {
    if (mStart > 0) { // one move per fill keeps every byte of free room usable
        std::memmove(mData.get(), mData.get() + mStart, mUsed);
        mStart = 0;
    }
    room = mCapacity - mStart - mUsed;
    return mData.get() + mStart + mUsed;
}

void ReceiveRing::Commit(size_t count) {
    mUsed += std::min(count, mCapacity - mStart - mUsed);
    CountNewFrames();
}

bool ReceiveRing::Append(const uint8_t* bytes, size_t count) {
    if (count > GetFreeRoom())
        return false;
    // With capacity 1024, start 300 and 600 used, 200 more bytes fit in total but would end at
    // 1100, so the block slides to 0 first.
    if (mStart + mUsed + count > mCapacity) {
        std::memmove(mData.get(), mData.get() + mStart, mUsed);
        mStart = 0;
    }
    std::memcpy(mData.get() + mStart + mUsed, bytes, count);
    Commit(count);
    return true;
}

// Resumes at mParsedEnd, so counted frames aren't parsed again. A broken frame also drops the
// whole ones counted before it; mBroken outlives Clear.
void ReceiveRing::CountNewFrames() {
    while (mParsedEnd < mUsed) {
        frame::View view =
            frame::Parse(mData.get() + mStart + mParsedEnd, mUsed - mParsedEnd, mCapacity);
        if (view.status == frame::Status::Incomplete)
            return;
        if (view.status == frame::Status::Broken) {
            Clear();
            mBroken = true;
            return;
        }
        mParsedEnd += view.size;
        ++mFrameCount;
    }
}

frame::View ReceiveRing::FirstFrame() const {
    return frame::Parse(mData.get() + mStart, mParsedEnd, mCapacity);
}

void ReceiveRing::RemoveFirstFrame() {
    if (!mFrameCount)
        return;
    size_t size = FirstFrame().size;
    mStart += size;
    mUsed -= size;
    // mParsedEnd is relative to mStart, so it shrinks as mStart advances.
    mParsedEnd -= size;
    --mFrameCount;
    if (mUsed == 0)
        mStart = 0;
}

void ReceiveRing::Clear() {
    mStart = mUsed = mParsedEnd = 0;
    mFrameCount = 0;
}

SendRing::SendRing(size_t capacity)
    : mData(new uint8_t[std::max<size_t>(capacity, 1)]), mCapacity(std::max<size_t>(capacity, 1)) {}

bool SendRing::AppendFrame(uint8_t flags, uint16_t length, const uint8_t* bytes, bool withMark) {
    // Without kHasLength the given length and bytes are ignored.
    size_t contents = flags & frame::kHasLength ? length : 0;
    size_t size = (withMark ? frame::kMarkSize : 0) + frame::FrameSize(flags, contents);
    if (!HasRoomFor(size) || (contents && !bytes))
        return false;
    if (mStart + mUsed + size > mCapacity) {
        std::memmove(mData.get(), mData.get() + mStart, mUsed);
        mStart = 0;
    }
    uint8_t* out = mData.get() + mStart + mUsed;
    if (withMark) {
        std::memcpy(out, frame::kDatagramMark, frame::kMarkSize);
        out += frame::kMarkSize;
    }
    out += frame::WriteHeader(out, flags, static_cast<uint16_t>(contents));
    if (contents)
        std::memcpy(out, bytes, contents);
    mUsed += size;
    return true;
}

// Counts bytes, not frames: after a partial send the block may begin inside a frame.
void SendRing::Consume(size_t count) {
    count = std::min(count, mUsed);
    mStart += count;
    mUsed -= count;
    if (mUsed == 0)
        mStart = 0;
}

void SendRing::Clear() {
    mStart = mUsed = 0;
}
