#pragma once
// The wire frame around each message: a flags byte, and when flag 0x02 is set a u16 length
// (little-endian) and that many bytes of contents. Flag 0x40 marks a message frame, 0x20 a
// control (keep-alive) frame. Datagrams carry one frame after a 4-byte mark.
//
// A frame that can never be read is broken, and the stream that carries it is closed rather than
// left stalled behind it: any of the flags 0x1C, the typed flag 0x01 (nothing sends it), a frame
// that is neither a message nor a control frame, and a frame longer than the receiving ring.

#include <cstddef>
#include <cstdint>

namespace frame {

constexpr uint8_t kTyped = 0x01;
constexpr uint8_t kHasLength = 0x02;
constexpr uint8_t kInvalidBits = 0x1C;
constexpr uint8_t kControl = 0x20;
constexpr uint8_t kMessage = 0x40;
constexpr uint8_t kMessageWithLength = kMessage | kHasLength; // how every message is sent
constexpr uint8_t kKeepAlive = kControl;

constexpr size_t kHeaderSize = 3; // flags and length
constexpr uint8_t kDatagramMark[4] = {0xC0, 0xDE, 0xF1, 0x11};
constexpr size_t kMarkSize = sizeof kDatagramMark;

enum class Status { Incomplete, Complete, Broken };

struct View {
    Status status = Status::Incomplete;
    uint8_t flags = 0;
    uint32_t size = 0;          // the whole frame, flags included
    uint32_t contentOffset = 0; // from the frame's first byte
    uint16_t contentLength = 0;

    bool IsMessage() const { return flags & kMessage; }
    bool IsControl() const { return !(flags & kMessage) && (flags & kControl); }
};

// The size of a frame with `contentLength` bytes sent with `flags`.
constexpr size_t FrameSize(uint8_t flags, size_t contentLength) {
    return flags & kHasLength ? kHeaderSize + contentLength : 1;
}

// Parses the frame at the start of `bytes`; `maxFrameSize` is the room it may ever have.
View Parse(const uint8_t* bytes, size_t available, size_t maxFrameSize);

// A datagram holds the mark and exactly one whole, sound frame, or it is dropped (false).
// The view's offsets count from the byte after the mark.
bool ParseDatagram(const uint8_t* bytes, size_t length, View& view);

// Writes a frame's header (1 or 3 bytes) and returns its size.
size_t WriteHeader(uint8_t* destination, uint8_t flags, uint16_t contentLength);

} // namespace frame
