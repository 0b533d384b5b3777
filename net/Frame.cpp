/*
 * Reads and writes frame headers without keeping state or copying contents. Parse judges the frame
 * at the start of a byte range, and ParseDatagram applies it to what follows the mark.
 */
#include "net/Frame.h"

#include <cstring>

namespace frame {

View Parse(const uint8_t* bytes, size_t available, size_t maxFrameSize) {
    View view;
    if (available == 0)
        return view;
    view.flags = bytes[0];
    bool readable = !(view.flags & (kInvalidBits | kTyped)) && (view.flags & (kMessage | kControl));
    if (!readable) {
        view.status = Status::Broken;
        return view;
    }
    if (!(view.flags & kHasLength)) {
        view.size = 1;
        view.contentOffset = 1;
        view.status = Status::Complete;
        return view;
    }
    // Still Incomplete: the caller retries once more bytes have arrived.
    if (available < kHeaderSize)
        return view;
    // Bytes 0x42 0x2C 0x01 give a length of 300 and a frame size of 303.
    view.contentLength = static_cast<uint16_t>(bytes[1] | bytes[2] << 8);
    view.contentOffset = kHeaderSize;
    view.size = static_cast<uint32_t>(kHeaderSize + view.contentLength);
    // Tested before completeness, so an oversized frame is broken as soon as its header is in.
    if (view.size > maxFrameSize)
        view.status = Status::Broken; // it could never arrive whole
    else if (view.size <= available)
        view.status = Status::Complete;
    return view;
}

bool ParseDatagram(const uint8_t* bytes, size_t length, View& view) {
    if (length < kMarkSize + 1 || std::memcmp(bytes, kDatagramMark, kMarkSize) != 0)
        return false;
    size_t frameBytes = length - kMarkSize;
    // Passing the same size as limit makes a truncated frame broken, as no more bytes will follow;
    // the size comparison below rejects trailing bytes.
    view = Parse(bytes + kMarkSize, frameBytes, frameBytes);
    return view.status == Status::Complete && view.size == frameBytes;
}

size_t WriteHeader(uint8_t* destination, uint8_t flags, uint16_t contentLength) {
    destination[0] = flags;
    if (!(flags & kHasLength))
        return 1;
    destination[1] = static_cast<uint8_t>(contentLength);
    destination[2] = static_cast<uint8_t>(contentLength >> 8);
    return kHeaderSize;
}

} // namespace frame
