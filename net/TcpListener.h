#pragma once
// A listening TCP socket bound to the address its owner gives (all interfaces in the game,
// loopback in tests). A port of 0 lets the system choose; GetAddress then holds the port in use.

#include "net/NetAddress.h"
#include "platform/net/Sockets.h"

#include <cstddef>
#include <memory>

class TcpStream;

class TcpListener {
public:
    // Room for a burst of connects: a short queue drops the SYNs of real players behind them,
    // and each dropped one waits out the system's retry (1, 3, 7, 15, 31 s). A flood of a few
    // hundred sockets fits; the system caps the queue at its own limit.
    static constexpr int kBacklog = 1024;

    explicit TcpListener(const NetAddress& address);
    ~TcpListener();
    TcpListener(const TcpListener&) = delete;
    TcpListener& operator=(const TcpListener&) = delete;

    bool IsValid() const { return mHandle != platform::net::kNoSocket; }
    const NetAddress& GetAddress() const { return mAddress; }
    // One pending connection as a connected stream, or null when none is waiting.
    std::unique_ptr<TcpStream> Accept(size_t receiveSize, size_t sendSize);

private:
    NetAddress mAddress;
    platform::net::SocketHandle mHandle = platform::net::kNoSocket;
};
