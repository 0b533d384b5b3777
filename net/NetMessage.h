#pragma once
// The base of every network-library message. A message is written into a CommBuffer to be sent
// (its u16 type first, then its fields untagged) and rebuilt from a received buffer by the factory
// its type is registered with (MessageDispatcher).

#include "net/NetAddress.h"

#include <cstdint>
#include <memory>

class CommBuffer;
class MessageDispatcher;

class NetMessage {
public:
    // Channels: how a message came to be.
    static constexpr uint8_t kChannelHost = 255;       // received on a client's stream to the host
    static constexpr uint8_t kChannelSend = 254;       // built to be sent
    static constexpr uint8_t kChannelWithSender = 253; // received with its sender's address
    static constexpr uint8_t kChannelSendOnly = 252;   // never delivered
    static constexpr uint8_t kChannelNone = 250;
    // The sender id of a message from the host.
    static constexpr int kHostId = -1;

    NetMessage(uint16_t type, uint8_t channel = kChannelSend);
    // Rebuilt from a received buffer: rewinds it and reads the type; valid when that succeeds.
    // On channel 253 the sender's address comes with it.
    NetMessage(uint8_t channel, std::unique_ptr<NetAddress> sender, CommBuffer& buffer);
    virtual ~NetMessage() = default;

    // Empties the buffer and writes the type; subclasses then write their fields.
    virtual bool WriteTo(CommBuffer& buffer) const;
    // Hands the message to the endpoint that received it.
    virtual void Deliver(MessageDispatcher& endpoint);

    bool IsValid() const { return mValid; }
    uint16_t GetType() const { return mType; }
    uint8_t GetChannel() const { return mChannel; }
    // The sender's address on channel 253, else null.
    const NetAddress* GetSender() const { return mSender.get(); }
    // On a stream, who sent it: the client id on the host, kHostId on a client.
    int GetSenderId() const;

protected:
    bool mValid = true;
    uint16_t mType = 0;
    uint8_t mChannel = kChannelNone;
    std::unique_ptr<NetAddress> mSender;
};
