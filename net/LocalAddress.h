#pragma once
// The local machine as the endpoints see it: its host name (the address of a single dial-up link
// when there is one, else the system's host name), the addresses built on it, and whether it
// offers a UDP path. The owner may give the host that listeners and datagram sockets bind to:
// the game binds all interfaces ("0.0.0.0"), tests bind loopback.

#include "net/NetAddress.h"

#include <cstdint>
#include <memory>

class TcpListener;

class LocalAddress : public NetAddress {
public:
    static constexpr uint16_t kDefaultListenPort = 2349;

    explicit LocalAddress(bool offersUdp, const char* bindHost = nullptr);

    // Every local address object is of one kind, so any two compare equal; none is not equal.
    bool Compare(const LocalAddress* other) const { return other != nullptr; }
    uint32_t Kind() const { return kTcp; }
    bool OffersSendOnlyKind() const { return false; }
    bool OffersUdp() const { return mOffersUdp; }
    const String& GetHostName() const { return mHostName; }
    const String& GetBindHost() const { return mBindHost; }

    // Addresses of this machine (on the bind host) and of other hosts, each resolved at once.
    NetAddress TcpAddress(uint16_t port = 0) const;
    NetAddress UdpAddress(uint16_t port = 0) const;
    static NetAddress TcpAddressOf(const char* host, uint16_t port);
    static NetAddress UdpAddressOf(const char* host, uint16_t port);
    static NetAddress BroadcastAddress(uint16_t port);
    std::unique_ptr<TcpListener> CreateListener(const NetAddress& address) const;

private:
    String mHostName;
    String mBindHost;
    bool mOffersUdp;
};
