/*
 * Takes received records off a connection, picks the factory by the leading u16 type, and hands
 * each rebuilt message to the endpoint through Deliver and OnMessage. A bad record is logged and
 * skipped without ending the loop.
 */
#include "net/MessageDispatcher.h"

#include "foundation/Debugger.h"
#include "net/CommBuffer.h"
#include "net/Connection.h"
#include "net/Socket.h"

// Its address also serves as a mark: Process compares against it to drop a disabled type without
// logging it as malformed.
std::unique_ptr<NetMessage> MessageDispatcher::DefaultFactory(uint8_t, std::unique_ptr<NetAddress>,
                                                              CommBuffer& buffer) {
    uint16_t type = 0;
    buffer.Rewind();
    buffer.ReadU16(type);
    return nullptr;
}

// Registering the same factory twice changes nothing. After factories A and B have clashed,
// registering A again still differs from the stored default, so the type stays disabled.
void MessageDispatcher::Register(uint16_t type, Factory factory) {
    auto [entry, added] = mFactories.try_emplace(type, factory);
    if (!added && entry->second != factory)
        entry->second = DefaultFactory;
}

void MessageDispatcher::Process(Connection* connection, bool dispatch) {
    if (!connection || !connection->IsValid() || !connection->IsOpen() ||
        !connection->GetSocket()->IsUsable())
        return;
    connection->Update();
    if (!dispatch)
        return;
    // Asked before every Receive, because a handler may have stopped the endpoint and destroyed
    // this connection with it.
    while (IsActive()) {
        std::unique_ptr<Connection::Record> record = connection->Receive();
        if (!record)
            return;
        uint16_t type = 0;
        record->buffer.Rewind();
        // Only a look at the type; the message's constructor rewinds the buffer and reads it
        // again.
        bool hasType = record->buffer.ReadU16(type);
        auto entry = mFactories.find(type);
        if (!hasType || entry == mFactories.end()) {
            gDebugger << "MessageDispatcher: dropped a message of unknown type " << type << '\n'
                      << std::flush;
            gDebugger.Flush();
            continue;
        }
        std::unique_ptr<NetMessage> message =
            entry->second(record->channel, std::move(record->sender), record->buffer);
        if (!message || !message->IsValid()) {
            if (entry->second != DefaultFactory) {
                gDebugger << "MessageDispatcher: dropped a malformed message of type " << type
                          << '\n'
                          << std::flush;
                gDebugger.Flush();
            }
            continue;
        }
        if (message->GetChannel() != NetMessage::kChannelSendOnly)
            message->Deliver(*this);
    }
}
