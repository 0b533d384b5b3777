/*
 * Holds an address as text and turns it into an IPv4 value when needed. Resolve is the centre:
 * ToEndpoint, Equals and ResolveAndCache all rely on it, and a cached value ends the search at
 * once. WriteTo and ReadFrom carry the text, the port and whatever was cached, and reading marks
 * the result as coming from the network, which bars it from name look-ups.
 */
#include "net/NetAddress.h"

#include "net/CommBuffer.h"
#include "platform/net/Sockets.h"

#include <cstring>
#include <ostream>
#include <string>

NetAddress::NetAddress(uint32_t type, const char* host, uint16_t port)
    : mType(type), mHost(host ? host : ""), mPort(port) {}

// Goes from the cheapest source to the dearest. The last step may block on the name service, so
// callers that resolve often should cache first.
bool NetAddress::Resolve(uint32_t& address) const {
    if (mAddressCached) {
        address = mAddress;
        return true;
    }
    const char* host = mHost.GetText();
    if (std::strcmp(host, "255.255.255.255") == 0) {
        // All bits are set, so the value is the same in either byte order.
        address = kBroadcast;
        return true;
    }
    if (platform::net::ParseDottedAddress(host, address))
        return true;
    // Must stay ahead of the name service call; this line alone keeps received host names away
    // from it.
    if (mFromNetwork)
        return false;
    return platform::net::ResolveHostName(host, address);
}

// Once cached, the value is not looked up afresh: later calls get the same answer back. A failure
// leaves the object unchanged.
bool NetAddress::ResolveAndCache() {
    uint32_t address = 0;
    if (!Resolve(address))
        return false;
    mAddress = address;
    mAddressCached = true;
    return true;
}

// The endpoint is filled in only on success.
bool NetAddress::ToEndpoint(platform::net::Endpoint& endpoint) const {
    uint32_t address = 0;
    if ((mType != kTcp && mType != kUdp) || !Resolve(address))
        return false;
    endpoint.address = address;
    endpoint.port = mPort;
    return true;
}

NetAddress NetAddress::FromEndpoint(uint32_t type, const platform::net::Endpoint& endpoint) {
    NetAddress address(type, platform::net::FormatDottedAddress(endpoint.address).c_str(),
                       endpoint.port);
    // The value is already known, so it is cached here and no later Resolve has to parse the text.
    address.mAddress = endpoint.address;
    address.mAddressCached = true;
    return address;
}

NetAddress NetAddress::FromSocket(uint32_t type, int socket) {
    platform::net::Endpoint endpoint;
    if (!platform::net::GetSockName(socket, endpoint))
        return NetAddress();
    return FromEndpoint(type, endpoint);
}

void NetAddress::LookUpName() {
    if (mType != kTcp && mType != kUdp)
        return;
    uint32_t address = 0;
    std::string name;
    // Works from the host text, not the cached address, so an address given by host name gets no
    // name here.
    mHasName = platform::net::ParseDottedAddress(mHost.GetText(), address) &&
               platform::net::LookUpHostName(address, name);
    mName = mHasName ? name.c_str() : "";
    mNameLookedUp = true;
}

// An uninitialised address equals nothing, itself included. Addresses that are not cached may
// cause name look-ups here.
bool NetAddress::Equals(const NetAddress& a, const NetAddress& b) {
    if (a.mType != b.mType || (a.mType != kTcp && a.mType != kUdp))
        return false;
    uint32_t first = 0;
    uint32_t second = 0;
    if (a.Resolve(first) && b.Resolve(second))
        return first == second;
    return a.mHost == b.mHost;
}

String NetAddress::ToString() const {
    const char* kind = nullptr;
    switch (mType) {
    case kUninitialized:
        return "Uninitialized Address";
    case kTcp:
        kind = "TCP/IP address of ";
        break;
    case kUdp:
        kind = "UDP address of ";
        break;
    default:
        return "Illegal Address";
    }
    std::string text = kind;
    text += DisplayName().GetText();
    text += " Port " + std::to_string(mPort);
    return text.c_str();
}

// Order on the wire: type, host, port, cached flag, address if cached, looked-up flag, has-name
// flag, name if there is one. An uninitialised address is the single byte 0.
bool NetAddress::WriteTo(CommBuffer& buffer) const {
    if (!buffer.WriteU8(static_cast<uint8_t>(mType)))
        return false;
    if (mType != kTcp && mType != kUdp)
        return true;
    bool ok = buffer.WriteString(mHost) && buffer.WriteU16(mPort) &&
              buffer.WriteU8(mAddressCached ? 1 : 0);
    if (ok && mAddressCached)
        ok = buffer.WriteU32(mAddress);
    ok = ok && buffer.WriteU8(mNameLookedUp ? 1 : 0) && buffer.WriteU8(mHasName ? 1 : 0);
    if (ok && mHasName)
        ok = buffer.WriteString(mName);
    return ok;
}

// Fills a local copy and assigns it only after the last read, so input that ends early leaves this
// object uninitialised and not half filled.
bool NetAddress::ReadFrom(CommBuffer& buffer) {
    *this = NetAddress();
    uint8_t type = 0;
    if (!buffer.ReadU8(type) || type > kUdp)
        return false;
    if (type == kUninitialized)
        return true;
    NetAddress read;
    read.mType = type;
    // The mark is not part of the wire form; the reader sets it itself, whatever the sender held.
    read.mFromNetwork = true;
    uint8_t cached = 0;
    uint8_t lookedUp = 0;
    uint8_t hasName = 0;
    if (!buffer.ReadString(read.mHost) || !buffer.ReadU16(read.mPort) || !buffer.ReadU8(cached))
        return false;
    if (cached && !buffer.ReadU32(read.mAddress))
        return false;
    if (!buffer.ReadU8(lookedUp) || !buffer.ReadU8(hasName))
        return false;
    if (hasName && !buffer.ReadString(read.mName))
        return false;
    read.mAddressCached = cached != 0;
    read.mNameLookedUp = lookedUp != 0;
    read.mHasName = hasName != 0;
    *this = read;
    return true;
}

std::ostream& operator<<(std::ostream& stream, const NetAddress& address) {
    return stream << address.ToString();
}
