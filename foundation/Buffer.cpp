/*
 * Copies bytes between callers and a fixed block through one cursor. Write, Read and WriteText ask
 * Fits before touching memory, while ReadText searches for its terminator instead. A failure is
 * logged once, because later calls return on mFailed before they reach the logging.
 */
#include "foundation/Buffer.h"

#include "foundation/Debugger.h"
#include "foundation/String.h"

#include <cstring>
#include <limits>

namespace {

constexpr std::size_t kMaxCapacity = std::numeric_limits<uint16_t>::max();

} // namespace

// mCursor copies mData, so mData must stay declared before it in the class.
Buffer::Buffer(uint16_t capacity)
    : mOwnsData(true), mCapacity(capacity), mData(new uint8_t[capacity]()), mCursor(mData) {}

// The length is limited before the cast, which would turn 65536 into 0. The caller's bytes must
// outlive the buffer.
Buffer::Buffer(uint8_t* bytes, std::size_t length)
    : mOwnsData(false), mCapacity(uint16_t(length < kMaxCapacity ? length : kMaxCapacity)),
      mData(bytes), mCursor(bytes) {
    if (length > kMaxCapacity) {
        gDebugger << "Buffer: " << length << " received bytes, only the first " << kMaxCapacity
                  << " are readable" << '\n'
                  << std::flush;
        gDebugger.Flush();
    }
}

Buffer::~Buffer() {
    if (mOwnsData)
        delete[] mData;
    mCursor = nullptr;
}

bool Buffer::Write(uint16_t count, const void* source) {
    // A null source returns false without marking the buffer failed, since Fits is then not
    // reached.
    if (!mCursor || !source || !Fits(count, "write"))
        return false;
    if (count)
        std::memcpy(mCursor, source, count);
    mCursor += count;
    return true;
}

bool Buffer::Read(uint16_t count, void* destination) {
    if (!mCursor || !destination || !Fits(count, "read"))
        return false;
    if (count)
        std::memcpy(destination, mCursor, count);
    mCursor += count;
    return true;
}

bool Buffer::WriteText(const char* text) {
    if (!mCursor)
        return false;
    // The NUL is counted: "abc" needs 4 bytes, a null text 1.
    const std::size_t size = (text ? std::strlen(text) : 0) + 1;
    if (!Fits(size, "write"))
        return false;
    if (text)
        std::memcpy(mCursor, text, size);
    else
        *mCursor = 0;
    mCursor += size;
    return true;
}

bool Buffer::WriteText(const String& text) {
    return WriteText(text.GetBuffer());
}

bool Buffer::ReadText(String& text) {
    if (!mCursor || mFailed)
        return false;
    // The search stops at the capacity, so the string assignment below cannot run past the block.
    const void* end = std::memchr(mCursor, 0, GetRemaining());
    if (!end) {
        mFailed = true;
        gDebugger << "Buffer: the text at offset " << GetOffset() << " of " << mCapacity
                  << " has no terminating NUL" << '\n'
                  << std::flush;
        gDebugger.Flush();
        return false;
    }
    const char* start = reinterpret_cast<const char*>(mCursor);
    text = start;
    // Moves past the NUL: a text at offset 10 with its NUL at 13 leaves the cursor at 14.
    mCursor += static_cast<const uint8_t*>(end) - mCursor + 1;
    return true;
}

void Buffer::Rewind() {
    mCursor = mData;
    mFailed = false;
}

bool Buffer::Fits(std::size_t count, const char* operation) {
    if (mFailed)
        return false;
    // An exact fit passes. Comparing with the room left avoids a sum that could overflow.
    if (count <= GetRemaining())
        return true;
    Fail(operation, count);
    return false;
}

void Buffer::Fail(const char* operation, std::size_t count) {
    mFailed = true;
    gDebugger << "Buffer: cannot " << operation << " " << count << " bytes at offset "
              << GetOffset() << " of " << mCapacity << '\n'
              << std::flush;
    gDebugger.Flush();
}
