/*
 * Declares messages that can each be built in two ways: from values, to be sent, or from a
 * received buffer through Create. The constructor that takes a buffer leaves its verdict in
 * IsValid, so code that calls it directly must check that before using the fields; Create has
 * already checked.
 */
#pragma once
// The network library's own messages: the client's data-port address (1) and the three messages
// of LAN game discovery (1001 query, 1002 game information, 1003 game withdrawn). Each has a
// factory for MessageDispatcher::Register that reads its fields, or drops it when they are short.

#include "net/NetMessage.h"

#include <array>

// Tells the host where a client takes its datagrams. ServerEndpoint registers Create for it and
// files the address under the client whose stream brought it.
class DataPortMessage : public NetMessage {
public:
    // Both the first u16 on the wire and the key given to Register. Each class needs its own
    // value, because two different factories under one type disable both.
    static constexpr uint16_t kType = 1;

    explicit DataPortMessage(const NetAddress& address) : NetMessage(kType), mAddress(address) {}
    DataPortMessage(uint8_t channel, std::unique_ptr<NetAddress> sender, CommBuffer& buffer);
    bool WriteTo(CommBuffer& buffer) const override;
    const NetAddress& GetAddress() const { return mAddress; }

    static std::unique_ptr<NetMessage> Create(uint8_t channel, std::unique_ptr<NetAddress> sender,
                                              CommBuffer& buffer);

private:
    NetAddress mAddress;
};

// Carries only the kind, so an answer has to be directed by the sender's address that Create
// insists on.
class GameQueryMessage : public NetMessage {
public:
    static constexpr uint16_t kType = 1001;

    explicit GameQueryMessage(uint8_t kind) : NetMessage(kType), mKind(kind) {}
    GameQueryMessage(uint8_t channel, std::unique_ptr<NetAddress> sender, CommBuffer& buffer);
    bool WriteTo(CommBuffer& buffer) const override;
    uint8_t GetKind() const { return mKind; } // 0 asks for every kind

    static std::unique_ptr<NetMessage> Create(uint8_t channel, std::unique_ptr<NetAddress> sender,
                                              CommBuffer& buffer);

private:
    uint8_t mKind = 0;
};

class GameInfoMessage : public NetMessage {
public:
    static constexpr uint16_t kType = 1002;
    // Compared for equality, so versions 1 and 3 are both dropped. A change to the fields or their
    // order needs a new value here.
    static constexpr uint16_t kVersion = 2;
    using Addresses = std::array<NetAddress, 3>;

    GameInfoMessage(uint8_t kind, const String& name, const Addresses& addresses)
        : NetMessage(kType), mKind(kind), mName(name), mAddresses(addresses) {}
    // Invalid unless the version is 2 and every field reads.
    GameInfoMessage(uint8_t channel, std::unique_ptr<NetAddress> sender, CommBuffer& buffer);
    bool WriteTo(CommBuffer& buffer) const override;
    uint8_t GetKind() const { return mKind; }
    const String& GetName() const { return mName; }
    const Addresses& GetAddresses() const { return mAddresses; }

    static std::unique_ptr<NetMessage> Create(uint8_t channel, std::unique_ptr<NetAddress> sender,
                                              CommBuffer& buffer);

private:
    uint8_t mKind = 0;
    String mName;
    // The size is part of the wire form: no count is sent, so writer and reader must agree on
    // three.
    Addresses mAddresses;
};

// Has no fields, so the base WriteTo is enough; the sender's address alone tells whose game is
// gone.
class GameWithdrawnMessage : public NetMessage {
public:
    static constexpr uint16_t kType = 1003;

    GameWithdrawnMessage() : NetMessage(kType) {}
    GameWithdrawnMessage(uint8_t channel, std::unique_ptr<NetAddress> sender, CommBuffer& buffer)
        : NetMessage(channel, std::move(sender), buffer) {}

    static std::unique_ptr<NetMessage> Create(uint8_t channel, std::unique_ptr<NetAddress> sender,
                                              CommBuffer& buffer);
};
