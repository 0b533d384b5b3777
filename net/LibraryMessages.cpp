/*
 * Turns the library's four messages into bytes and back. Each WriteTo here lets the base empty the
 * buffer and write the type, then appends its own fields; the matching constructor reads them in
 * the same order, so a change to one needs the same change in the other. The Create functions go
 * through Build, which gives MessageDispatcher::Process a finished message or null. mValid carries
 * the outcome along: once one read fails, the later ones are skipped.
 */
#include "net/LibraryMessages.h"

#include "net/CommBuffer.h"

namespace {

// Keeps a rebuilt message only when it read whole and is of its factory's type. Discovery
// messages are answered by address, so they are built only with their sender's.
template <typename T>
std::unique_ptr<NetMessage> Build(uint8_t channel, std::unique_ptr<NetAddress> sender,
                                  CommBuffer& buffer) {
    // Tested before the move below, which leaves sender empty. A data port message passes on every
    // channel, since on a stream the channel itself names the sender.
    if (T::kType != DataPortMessage::kType &&
        (channel != NetMessage::kChannelWithSender || !sender))
        return nullptr;
    auto message = std::make_unique<T>(channel, std::move(sender), buffer);
    // The base constructor takes the type from the buffer, so bytes of another type are caught
    // here even when all the fields happened to read.
    if (!message->IsValid() || message->GetType() != T::kType)
        return nullptr;
    return message;
}

} // namespace

DataPortMessage::DataPortMessage(uint8_t channel, std::unique_ptr<NetAddress> sender,
                                 CommBuffer& buffer)
    : NetMessage(channel, std::move(sender), buffer) {
    // An uninitialised address reads successfully, so a valid message can still hold one;
    // ServerEndpoint::SetClientDataPort refuses it as not UDP.
    mValid = mValid && mAddress.ReadFrom(buffer);
}

bool DataPortMessage::WriteTo(CommBuffer& buffer) const {
    return NetMessage::WriteTo(buffer) && mAddress.WriteTo(buffer);
}

std::unique_ptr<NetMessage>
DataPortMessage::Create(uint8_t channel, std::unique_ptr<NetAddress> sender, CommBuffer& buffer) {
    return Build<DataPortMessage>(channel, std::move(sender), buffer);
}

GameQueryMessage::GameQueryMessage(uint8_t channel, std::unique_ptr<NetAddress> sender,
                                   CommBuffer& buffer)
    : NetMessage(channel, std::move(sender), buffer) {
    mValid = mValid && buffer.ReadU8(mKind);
}

bool GameQueryMessage::WriteTo(CommBuffer& buffer) const {
    return NetMessage::WriteTo(buffer) && buffer.WriteU8(mKind);
}

std::unique_ptr<NetMessage>
GameQueryMessage::Create(uint8_t channel, std::unique_ptr<NetAddress> sender, CommBuffer& buffer) {
    return Build<GameQueryMessage>(channel, std::move(sender), buffer);
}

GameInfoMessage::GameInfoMessage(uint8_t channel, std::unique_ptr<NetAddress> sender,
                                 CommBuffer& buffer)
    : NetMessage(channel, std::move(sender), buffer) {
    uint16_t version = 0;
    // The version is tested before anything that follows it: a message of version 3 stops here
    // with mKind still 0, the address loop reads nothing, and Build returns null.
    mValid = mValid && buffer.ReadU16(version) && version == kVersion && buffer.ReadU8(mKind) &&
             buffer.ReadString(mName);
    for (NetAddress& address : mAddresses)
        mValid = mValid && address.ReadFrom(buffer);
}

bool GameInfoMessage::WriteTo(CommBuffer& buffer) const {
    bool ok = NetMessage::WriteTo(buffer) && buffer.WriteU16(kVersion) && buffer.WriteU8(mKind) &&
              buffer.WriteString(mName);
    // All three addresses are written, set or not; an uninitialised one takes a single type byte.
    for (const NetAddress& address : mAddresses)
        ok = ok && address.WriteTo(buffer);
    return ok;
}

std::unique_ptr<NetMessage>
GameInfoMessage::Create(uint8_t channel, std::unique_ptr<NetAddress> sender, CommBuffer& buffer) {
    return Build<GameInfoMessage>(channel, std::move(sender), buffer);
}

std::unique_ptr<NetMessage> GameWithdrawnMessage::Create(uint8_t channel,
                                                         std::unique_ptr<NetAddress> sender,
                                                         CommBuffer& buffer) {
    return Build<GameWithdrawnMessage>(channel, std::move(sender), buffer);
}
