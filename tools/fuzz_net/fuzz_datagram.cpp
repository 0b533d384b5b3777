// Feeds arbitrary bytes to the datagram parser as one datagram; a datagram it keeps is stored,
// taken out as a receive ring does and read by the library's message factories.

#include "net/ByteRing.h"
#include "net/CommBuffer.h"
#include "net/Frame.h"
#include "net/LibraryMessages.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    frame::View view;
    if (!frame::ParseDatagram(data, size, view))
        return 0;
    if (view.size != size - frame::kMarkSize)
        std::abort();
    ReceiveRing ring(65535);
    if (!ring.Append(data + frame::kMarkSize, view.size))
        return 0;
    if (ring.GetFrameCount() != 1)
        std::abort(); // one datagram, one frame
    frame::View stored = ring.FirstFrame();
    CommBuffer buffer;
    buffer.Assign(ring.FirstFrameBytes() + stored.contentOffset, stored.contentLength, false);
    auto sender = std::make_unique<NetAddress>(NetAddress::kUdp, "127.0.0.1", 9);
    for (auto factory : {DataPortMessage::Create, GameQueryMessage::Create, GameInfoMessage::Create,
                         GameWithdrawnMessage::Create}) {
        auto copy = std::make_unique<NetAddress>(*sender);
        (void)factory(NetMessage::kChannelWithSender, std::move(copy), buffer);
    }
    ring.RemoveFirstFrame();
    return 0;
}
