#pragma once
// A UDP socket. Each datagram carries the 4-byte mark and exactly one frame; one that does not is
// dropped whole, so the frames in the receive ring and the queue of their senders stay in step.
// The send ring takes one frame at a time, which leaves at once for its destination.

#include "net/Socket.h"

#include <deque>
#include <memory>
#include <vector>

class UdpSocket : public Socket {
public:
    static constexpr size_t kLargestDatagram = 65536;
    static constexpr size_t kLargestPayload = 65507; // what one IPv4 datagram can carry
    static constexpr int kDatagramsPerPoll = 256;

    // Binds to the address (port 0: the system chooses; GetAddress then holds it) with the
    // broadcast and address-reuse options on.
    UdpSocket(const NetAddress& address, size_t receiveSize, size_t sendSize);

    void Poll() override;
    bool SendFrameTo(const NetAddress& to, uint8_t flags, uint16_t length,
                     const uint8_t* bytes) override;
    void RemoveFirstFrame() override;
    NetAddress FirstFrameSender() const override;
    bool NeedsDestination() const override { return true; }
    bool HasRoomForFrame(uint16_t length) const override;
    bool CanEverHoldFrame(size_t length) const override;
    void Close() override;

    // Datagrams dropped as malformed or too large, for tests and the log.
    uint32_t GetDroppedCount() const { return mDropped; }

private:
    void SendPending();
    void ReceiveDatagrams();
    // Places a received frame in the ring; false when it must wait for room.
    bool Store(const uint8_t* frameBytes, size_t size, const platform::net::Endpoint& sender);

    platform::net::Endpoint mDestination;
    std::deque<platform::net::Endpoint> mSenders;
    std::unique_ptr<uint8_t[]> mScratch;
    // A datagram already read that did not fit the ring yet: its frame bytes and sender.
    std::vector<uint8_t> mHeld;
    platform::net::Endpoint mHeldSender;
    uint32_t mDropped = 0;
};
