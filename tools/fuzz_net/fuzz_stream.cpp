// Feeds arbitrary bytes to a stream's receive ring in arbitrary pieces, and takes every whole
// frame out as the connection does. The first two bytes choose the ring's size; after that each
// piece is a length byte and up to that many bytes.

#include "net/ByteRing.h"
#include "net/CommBuffer.h"
#include "net/NetMessage.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

namespace {

void TakeFrames(ReceiveRing& ring) {
    while (ring.HasFrame()) {
        frame::View view = ring.FirstFrame();
        if (view.status != frame::Status::Complete || view.size > ring.GetUsed())
            std::abort(); // a counted frame must be whole
        if (view.IsMessage()) {
            CommBuffer buffer;
            buffer.Assign(ring.FirstFrameBytes() + view.contentOffset, view.contentLength, false);
            NetMessage message(1, nullptr, buffer);
            (void)message.IsValid();
        }
        ring.RemoveFirstFrame();
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 2)
        return 0;
    size_t capacity = 1 + (static_cast<size_t>(data[0] | data[1] << 8) % 2048);
    ReceiveRing ring(capacity);
    size_t at = 2;
    while (at < size && !ring.IsBroken()) {
        size_t piece = data[at++];
        if (piece > size - at)
            piece = size - at;
        while (piece > 0 && !ring.IsBroken()) {
            size_t room = 0;
            uint8_t* space = ring.PrepareWrite(room);
            if (room == 0) {
                TakeFrames(ring);
                space = ring.PrepareWrite(room);
                if (room == 0)
                    return 0; // a partial frame fills the ring: the stream waits, as it should
            }
            size_t count = piece < room ? piece : room;
            for (size_t index = 0; index < count; ++index)
                space[index] = data[at + index];
            ring.Commit(count);
            at += count;
            piece -= count;
        }
        TakeFrames(ring);
    }
    return 0;
}
