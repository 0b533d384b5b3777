/*
 * Holds what stream and datagram sockets share: the two rings, the handle and the flags that
 * decide whether a socket is usable. Both send calls here only refuse, so a derived class
 * overrides the kind it supports and inherits the refusal for the other.
 */
#include "net/Socket.h"

Socket::Socket(size_t receiveSize, size_t sendSize)
    : mReceiveRing(receiveSize), mSendRing(sendSize) {
    platform::net::Startup();
}

Socket::~Socket() {
    CloseHandle();
}

void Socket::CloseHandle() {
    platform::net::CloseSocket(mHandle);
    mHandle = platform::net::kNoSocket;
}

void Socket::FailSetUp() {
    CloseHandle();
    mValid = false;
    mActive = false;
}

// mValid stays true after a close; mActive and the state show that the socket is finished.
void Socket::Close() {
    if (!mValid)
        return;
    mActive = false;
    mSendRing.Clear();
    mReceiveRing.Clear();
    CloseHandle();
    mState = kClosed;
}

bool Socket::SendFrame(uint8_t, uint16_t, const uint8_t*) {
    mError = kWrongSendKind;
    return false;
}

bool Socket::SendFrameTo(const NetAddress&, uint8_t, uint16_t, const uint8_t*) {
    mError = kWrongSendKind;
    return false;
}

void Socket::RemoveFirstFrame() {
    mReceiveRing.RemoveFirstFrame();
}

bool Socket::GetPeerAddress(NetAddress&) const {
    return false;
}

void Socket::Activate() {
    mActive = true;
}

bool Socket::HasRoomForFrame(uint16_t length) const {
    return mSendRing.HasRoomFor(frame::FrameSize(OutgoingFrameFlags(), length));
}

bool Socket::CanEverHoldFrame(size_t length) const {
    return frame::FrameSize(OutgoingFrameFlags(), length) <= mSendRing.GetCapacity();
}
