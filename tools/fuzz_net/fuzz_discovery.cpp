// Feeds a sequence of discovery messages from made-up senders to a game browser without a socket:
// each entry is a sender byte (127.0.x.y), a u16 length and that many bytes of message. The list
// must stay within its cap whatever arrives.

#include "net/CommBuffer.h"
#include "net/GameDiscovery.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1)
        return 0;
    GameBrowser browser(data[0] & 7, NetAddress(), NetAddress()); // opens nothing
    size_t at = 1;
    while (at + 3 <= size) {
        uint8_t senderByte = data[at];
        size_t length = static_cast<size_t>(data[at + 1] | data[at + 2] << 8);
        at += 3;
        if (length > size - at)
            length = size - at;
        CommBuffer buffer;
        buffer.Assign(data + at, static_cast<uint16_t>(length), false);
        at += length;
        std::string host =
            "127.0." + std::to_string(senderByte >> 4) + "." + std::to_string(senderByte & 15);
        auto sender = std::make_unique<NetAddress>(NetAddress::kUdp, host.c_str(), 2347);
        uint16_t type = 0;
        buffer.ReadU16(type);
        MessageDispatcher::Factory factory =
            type == GameInfoMessage::kType        ? GameInfoMessage::Create
            : type == GameWithdrawnMessage::kType ? GameWithdrawnMessage::Create
                                                  : GameQueryMessage::Create;
        auto message = factory(NetMessage::kChannelWithSender, std::move(sender), buffer);
        if (message)
            browser.OnMessage(*message);
        if (browser.GetGameCount() > GameBrowser::kMaxGames)
            std::abort();
    }
    for (size_t index = 0; index < browser.GetGameCount(); ++index)
        (void)browser.GetGameName(index);
    return 0;
}
