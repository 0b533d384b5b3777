#pragma once
// A TCP stream: connects without waiting (or wraps an accepted socket), flushes its send ring and
// fills its receive ring on each poll, and keeps the connection alive: a one-byte keep-alive
// frame after 11 idle seconds, and a close after 301 seconds without traffic either way.

#include "net/Socket.h"

class TcpStream : public Socket {
public:
    static constexpr uint32_t kKeepAliveSeconds = 11;
    static constexpr uint32_t kTimeOutSeconds = 301;

    // Connects to a TCP/IP address; the stream is connecting, or connected at once.
    TcpStream(const NetAddress& peer, size_t receiveSize, size_t sendSize);
    // Wraps a socket taken from a listener; connected.
    TcpStream(platform::net::SocketHandle accepted, size_t receiveSize, size_t sendSize);

    void Poll() override;
    bool SendFrame(uint8_t flags, uint16_t length, const uint8_t* bytes) override;
    NetAddress FirstFrameSender() const override { return mPeer; }
    bool GetPeerAddress(NetAddress& address) const override;
    bool NeedsDestination() const override { return false; }
    void Activate() override;

    const NetAddress& GetPeer() const { return mPeer; }

private:
    void PollConnect();
    bool Flush();
    bool Fill();
    void KeepAlive();
    void MarkConnected();

    uint32_t mLastSendTime = 0;
    uint32_t mLastReceiveTime = 0;
    NetAddress mPeer;
};
