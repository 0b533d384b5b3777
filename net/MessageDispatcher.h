#pragma once
// The common base of the library's endpoints (client, server, game announcer and browser): maps
// each message type to the factory that rebuilds it from a received buffer, and feeds every
// message that arrives on a connection to the endpoint.

#include "net/NetMessage.h"

#include <cstdint>
#include <map>
#include <memory>

class CommBuffer;
class Connection;

class MessageDispatcher {
public:
    // Builds the typed message from a received record, or returns null to drop it. Factories
    // build on every channel: on a stream the channel says who sent it (NetMessage::GetSenderId).
    using Factory = std::unique_ptr<NetMessage> (*)(uint8_t channel,
                                                    std::unique_ptr<NetAddress> sender,
                                                    CommBuffer& buffer);

    MessageDispatcher() = default;
    virtual ~MessageDispatcher() = default;
    MessageDispatcher(const MessageDispatcher&) = delete;
    MessageDispatcher& operator=(const MessageDispatcher&) = delete;

    virtual void Stop() = 0;
    virtual void Update() = 0;
    virtual bool IsActive() const = 0;
    // Where NetMessage::Deliver hands a received message.
    virtual void OnMessage(NetMessage&) {}

    // A second, different factory for a type leaves the type with the default factory, which
    // builds nothing, so that neither is used.
    void Register(uint16_t type, Factory factory);
    // Updates the connection; then, when `dispatch` is set and the endpoint is active, delivers
    // every received message in order of arrival, stopping once the endpoint is no longer active.
    void Process(Connection* connection, bool dispatch);

    bool IsValid() const { return mValid; }

    static std::unique_ptr<NetMessage>
    DefaultFactory(uint8_t channel, std::unique_ptr<NetAddress> sender, CommBuffer& buffer);

protected:
    bool mValid = true;

private:
    std::map<uint16_t, Factory> mFactories;
};
