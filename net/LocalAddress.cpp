/*
 * Works out the machine's host name once, at construction, and builds resolved addresses on the
 * bind host or on a host the caller names. Everything but the listener goes through Resolved, so
 * the name service may be asked during these calls.
 */
#include "net/LocalAddress.h"

#include "foundation/Debugger.h"
#include "net/TcpListener.h"
#include "platform/net/Sockets.h"

#include <string>

namespace {

String FindHostName() {
    std::string host;
    if (platform::net::FindDialUpAddress(host))
        return host.c_str();
    if (platform::net::GetLocalHostName(host))
        return host.c_str();
    LogLine("Wexmoor: Unable to find a hostname for the local machine");
    return "";
}

// A failed look-up is not reported: the address comes back without a cached value, and a later
// Resolve tries again.
NetAddress Resolved(uint32_t type, const char* host, uint16_t port) {
    NetAddress address(type, host, port);
    address.ResolveAndCache();
    return address;
}

} // namespace

// The base is constructed before mHostName exists, so it starts with an empty host and is assigned
// again in the body.
LocalAddress::LocalAddress(bool offersUdp, const char* bindHost)
    : NetAddress(kTcp, "", 0), mHostName(FindHostName()), mOffersUdp(offersUdp) {
    // The host name itself is resolved only when an address is built on it.
    static_cast<NetAddress&>(*this) = NetAddress(kTcp, mHostName.GetText(), 0);
    // Only null selects the host name.
    mBindHost = bindHost ? String(bindHost) : mHostName;
}

NetAddress LocalAddress::TcpAddress(uint16_t port) const {
    return Resolved(kTcp, mBindHost.GetText(), port);
}

NetAddress LocalAddress::UdpAddress(uint16_t port) const {
    return Resolved(kUdp, mBindHost.GetText(), port);
}

NetAddress LocalAddress::TcpAddressOf(const char* host, uint16_t port) {
    return Resolved(kTcp, host, port);
}

NetAddress LocalAddress::UdpAddressOf(const char* host, uint16_t port) {
    return Resolved(kUdp, host, port);
}

NetAddress LocalAddress::BroadcastAddress(uint16_t port) {
    return Resolved(kUdp, "255.255.255.255", port);
}

// The caller owns the listener and must check IsValid on it, as ServerEndpoint::OpenListener does.
std::unique_ptr<TcpListener> LocalAddress::CreateListener(const NetAddress& address) const {
    return std::make_unique<TcpListener>(address);
}
