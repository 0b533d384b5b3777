/*
 * Handles what all messages share: the u16 type at the front of the buffer and the channel that
 * tells where a message came from.
 */
#include "net/NetMessage.h"

#include "net/CommBuffer.h"
#include "net/MessageDispatcher.h"

NetMessage::NetMessage(uint16_t type, uint8_t channel) : mType(type), mChannel(channel) {}

NetMessage::NetMessage(uint8_t channel, std::unique_ptr<NetAddress> sender, CommBuffer& buffer)
    : mValid(false), mChannel(channel) {
    // On other channels the address is dropped with the parameter.
    if (channel == kChannelWithSender)
        mSender = std::move(sender);
    buffer.Rewind();
    buffer.SetTyped(false);
    mValid = buffer.ReadU16(mType);
}

bool NetMessage::WriteTo(CommBuffer& buffer) const {
    if (!buffer.IsValid())
        return false;
    // Clearing first lets one buffer be reused for message after message.
    buffer.Clear();
    return buffer.WriteU16(mType);
}

void NetMessage::Deliver(MessageDispatcher& endpoint) {
    endpoint.OnMessage(*this);
}

int NetMessage::GetSenderId() const {
    if (mChannel == kChannelHost)
        return kHostId;
    return mChannel;
}
