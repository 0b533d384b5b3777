/*
 * Turns an address into a non-blocking listening socket and hands out waiting connections one at a
 * time. A set-up step that fails leaves the handle at kNoSocket, which is what IsValid tests, so
 * Accept then returns null.
 */
#include "net/TcpListener.h"

#include "net/TcpStream.h"

namespace net = platform::net;

TcpListener::TcpListener(const NetAddress& address) : mAddress(address) {
    net::Startup();
    net::Endpoint endpoint;
    if (!address.ToEndpoint(endpoint))
        return;
    mHandle = net::OpenStream();
    if (mHandle == net::kNoSocket)
        return;
    if (!net::SetOption(mHandle, net::SocketOption::ReuseAddress, 1) ||
        !net::SetNonBlocking(mHandle) || !net::Bind(mHandle, endpoint) ||
        !net::Listen(mHandle, kBacklog)) {
        net::CloseSocket(mHandle);
        mHandle = net::kNoSocket;
        return;
    }
    // Only the port is read back from the socket; the rest of the address stays as the owner gave
    // it.
    NetAddress bound = NetAddress::FromSocket(NetAddress::kTcp, mHandle);
    mAddress.SetPort(bound.GetPort());
}

TcpListener::~TcpListener() {
    net::CloseSocket(mHandle);
}

std::unique_ptr<TcpStream> TcpListener::Accept(size_t receiveSize, size_t sendSize) {
    if (!IsValid())
        return nullptr;
    net::SocketHandle accepted = net::Accept(mHandle);
    if (accepted == net::kNoSocket)
        return nullptr;
    return std::make_unique<TcpStream>(accepted, receiveSize, sendSize);
}
