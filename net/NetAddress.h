#pragma once
// One end of the network library's traffic: a TCP/IP or UDP address given as a host text (a
// dotted address or a host name) and a port, with the resolved IPv4 address and the reverse-looked
// up name cached once known. An address read from the network is never resolved by name: only a
// dotted host or a cached address counts for it, so a hostile text cannot stall the frame on the
// name service.

#include "foundation/String.h"

#include <cstdint>
#include <iosfwd>

class CommBuffer;

namespace platform::net {
struct Endpoint;
}

class NetAddress {
public:
    enum Type : uint32_t { kUninitialized = 0, kTcp = 1, kUdp = 2 };
    static constexpr uint32_t kBroadcast = 0xFFFFFFFF;

    NetAddress() = default;
    NetAddress(uint32_t type, const char* host, uint16_t port);

    uint32_t GetType() const { return mType; }
    bool IsTcp() const { return mType == kTcp; }
    bool IsUdp() const { return mType == kUdp; }
    const String& GetHost() const { return mHost; }
    uint16_t GetPort() const { return mPort; }
    void SetPort(uint16_t port) { mPort = port; }
    bool IsFromNetwork() const { return mFromNetwork; }

    // The IPv4 address in network byte order: the cached one, the broadcast address for
    // "255.255.255.255", the dotted host, or (for addresses not read from the network) the
    // name service's first answer.
    bool Resolve(uint32_t& address) const;
    // As Resolve, and keeps the answer.
    bool ResolveAndCache();
    bool ToEndpoint(platform::net::Endpoint& endpoint) const;
    static NetAddress FromEndpoint(uint32_t type, const platform::net::Endpoint& endpoint);
    // The local end of a socket; uninitialised when the system cannot say.
    static NetAddress FromSocket(uint32_t type, int socket);

    // Reverse look-up of the dotted host; marks the name looked up even when none was found.
    void LookUpName();
    const String& DisplayName() const { return mHasName ? mName : mHost; }

    // Same type (TCP/IP or UDP); then the resolved addresses when both resolve, otherwise the
    // host texts, case-sensitive. The port is not compared, so two games announced from one
    // machine show as one.
    static bool Equals(const NetAddress& a, const NetAddress& b);

    // "TCP/IP address of <name> Port <port>" and the other print forms of the log.
    String ToString() const;

    // The wire form inside a message. A failed read leaves the address uninitialised.
    bool WriteTo(CommBuffer& buffer) const;
    bool ReadFrom(CommBuffer& buffer);

private:
    uint32_t mType = kUninitialized;
    String mHost;
    String mName;
    bool mNameLookedUp = false;
    bool mHasName = false;
    bool mAddressCached = false;
    bool mFromNetwork = false;
    uint16_t mPort = 0;
    uint32_t mAddress = 0; // network byte order, valid while mAddressCached
};

std::ostream& operator<<(std::ostream& stream, const NetAddress& address);
