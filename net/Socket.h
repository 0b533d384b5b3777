#pragma once
// The base of the library's non-blocking sockets: a stream (TcpStream) or a datagram socket
// (UdpSocket), each with a receive ring and a send ring that hold whole frames. Every failing
// system call closes the socket; a would-block answer is no error. Sockets are serviced by Poll
// once per frame and never wait.

#include "net/ByteRing.h"
#include "net/NetAddress.h"
#include "platform/net/Sockets.h"

#include <cstddef>
#include <cstdint>

class Socket {
public:
    enum State : uint32_t {
        kCreated = 1,
        kConnecting = 2,
        kConnected = 3,
        kClosed = 4,
        kConnectFailed = 5,
        kDatagramReady = 6,
    };
    // The error code after a send.
    enum Error : uint32_t {
        kOk = 0,
        kWrongSendKind = 7,
        kUnusableDestination = 9,
        kNotUdpDestination = 10,
        kNotReady = 11,
        kAppendFailed = 14,
    };

    Socket(size_t receiveSize, size_t sendSize);
    virtual ~Socket();
    Socket(const Socket&) = delete;
    Socket& operator=(const Socket&) = delete;

    virtual void Poll() = 0;
    // Deactivates, empties both rings and closes the handle; the state becomes closed.
    virtual void Close();
    // A frame for a stream; a datagram socket refuses it with kWrongSendKind.
    virtual bool SendFrame(uint8_t flags, uint16_t length, const uint8_t* bytes);
    // A frame for a datagram socket; a stream refuses it with kWrongSendKind.
    virtual bool SendFrameTo(const NetAddress& to, uint8_t flags, uint16_t length,
                             const uint8_t* bytes);
    virtual void RemoveFirstFrame();
    // A stream's peer, or the sender of a datagram socket's first received frame.
    virtual NetAddress FirstFrameSender() const = 0;
    virtual bool GetPeerAddress(NetAddress& address) const;
    virtual bool NeedsDestination() const = 0;
    virtual void Activate();
    void Deactivate() { mActive = false; }

    // Whether the send ring has room for a frame with `length` bytes of contents now, and whether
    // it could ever have it.
    virtual bool HasRoomForFrame(uint16_t length) const;
    virtual bool CanEverHoldFrame(size_t length) const;
    uint8_t OutgoingFrameFlags() const { return frame::kMessageWithLength; }

    bool IsValid() const { return mValid; }
    bool IsActive() const { return mActive; }
    bool IsUsable() const { return mValid && mActive; }
    State GetState() const { return mState; }
    uint32_t GetError() const { return mError; }
    const NetAddress& GetAddress() const { return mAddress; }
    size_t GetPendingSendBytes() const { return mSendRing.GetUsed(); }
    const ReceiveRing& GetReceiveRing() const { return mReceiveRing; }
    platform::net::SocketHandle GetHandle() const { return mHandle; }

protected:
    void CloseHandle();
    // For constructors: a failed set-up closes the handle and leaves the socket invalid.
    void FailSetUp();

    bool mValid = false;
    NetAddress mAddress;
    State mState = kCreated;
    uint32_t mError = kOk;
    ReceiveRing mReceiveRing;
    SendRing mSendRing;
    bool mActive = false;
    platform::net::SocketHandle mHandle = platform::net::kNoSocket;
};
