#pragma once
// The message pipe over one socket: opens a stream or datagram socket from an address, turns
// outgoing messages into buffers and queues them, pushes the queue into the socket, polls it, and
// turns every whole incoming message frame into a received record tagged with the connection's
// channel (its mode) or, in mode 253, with the sender's address.

#include "net/CommBuffer.h"
#include "net/NetAddress.h"

#include <cstddef>
#include <cstdint>
#include <deque>
#include <memory>

class NetMessage;
class Socket;

class Connection {
public:
    static constexpr uint8_t kModeSendOnly = 252;
    static constexpr uint8_t kModeWithSender = 253;
    static constexpr size_t kDefaultRingSize = 1024;
    static constexpr size_t kLargestRingSize = 65535;
    // Unsent bytes a connection may hold for a peer that does not read; past it the connection
    // is closed and its queue freed.
    static constexpr size_t kDefaultPendingLimit = 512 * 1024;

    enum Error : uint32_t {
        kOk = 0,
        kNotOpen = 4,
        kNotAllowed = 7,
        kWrongAddressType = 10,
        kNoRoom = 11,
        kOpenFailed = 12,
        kAppendFailed = 14,
        kNoMessage = 15,
        kPeerNotReading = 16,
    };

    struct Record {
        uint8_t channel = 0;
        std::unique_ptr<NetAddress> sender; // mode 253 only
        CommBuffer buffer;
    };

    explicit Connection(uint8_t mode);
    // Wraps an accepted socket. A socket that is not valid is released and leaves the
    // connection unopened.
    Connection(std::unique_ptr<Socket> socket, uint8_t mode);
    Connection(const NetAddress& address, uint8_t mode, size_t receiveSize = kDefaultRingSize,
               size_t sendSize = kDefaultRingSize);
    ~Connection();
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;

    // By the address type: 1 a stream to the address, 2 a datagram socket on it. Ring sizes are
    // kept within 1..65535.
    bool Open(const NetAddress& address, size_t receiveSize = kDefaultRingSize,
              size_t sendSize = kDefaultRingSize);
    bool OpenStream(const NetAddress& address, size_t receiveSize = kDefaultRingSize,
                    size_t sendSize = kDefaultRingSize);
    bool OpenDatagram(const NetAddress& address, size_t receiveSize = kDefaultRingSize,
                      size_t sendSize = kDefaultRingSize);
    void Close();

    // Queue one message; nothing reaches the socket before the next Update.
    bool Send(const NetMessage& message);
    // The same on a datagram socket, to the given address.
    bool SendTo(const NetAddress& address, const NetMessage& message);
    // Flushes the queue into the socket, polls it and takes every whole message frame in.
    void Update();
    // The oldest received record, now the caller's; null when none is waiting.
    std::unique_ptr<Record> Receive();
    void DropReceived();

    bool IsValid() const;
    bool IsOpen() const { return mOpen; }
    Socket* GetSocket() const { return mSocket.get(); }
    uint32_t GetError() const { return mError; }
    uint8_t GetMode() const { return mMode; }
    size_t GetPendingCount() const { return mPending.size(); }
    // The memory the unsent messages hold, buffers and queue nodes.
    size_t GetPendingBytes() const { return mPendingBytes; }
    void SetPendingLimit(size_t bytes) { mPendingLimit = bytes; }
    size_t GetReceivedCount() const { return mReceived.size(); }
    void SetInputAllowed(bool allowed) { mInputAllowed = allowed; }
    void SetOutputAllowed(bool allowed) { mOutputAllowed = allowed; }
    void SetFilter(const NetAddress& address);
    void ClearFilter() { mFiltering = false; }

    // "Connection (<mode>, Connected to ..." for the log.
    String ToString() const;

private:
    struct Pending {
        CommBuffer buffer;
        NetAddress destination; // datagram sockets only
    };

    bool Queue(const NetMessage& message, const NetAddress* destination);
    bool Adopt(std::unique_ptr<Socket> socket);
    void Flush();
    void TakeFrames();
    void Fail(uint32_t error) { mError = error; }

    std::unique_ptr<Socket> mSocket;
    bool mOpen = false;
    uint32_t mError = kOk;
    uint8_t mMode;
    bool mInputAllowed;
    bool mOutputAllowed = true;
    bool mFiltering = false;
    NetAddress mFilter;
    CommBuffer mWork;
    std::deque<Pending> mPending;
    size_t mPendingBytes = 0;
    size_t mPendingLimit = kDefaultPendingLimit;
    std::deque<std::unique_ptr<Record>> mReceived;
};
