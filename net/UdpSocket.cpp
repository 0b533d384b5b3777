/*
 * Carries each frame in a datagram of its own. SendFrameTo puts one marked frame into the send
 * ring and tries to send it at once; Poll retries a frame that stayed there and then reads waiting
 * datagrams. A received frame goes into the receive ring without its mark and its sender into
 * mSenders, and RemoveFirstFrame takes one from each. A frame that finds no room waits in mHeld
 * and is stored before anything new is read.
 */
#include "net/UdpSocket.h"

#include "foundation/Debugger.h"

namespace net = platform::net;

UdpSocket::UdpSocket(const NetAddress& address, size_t receiveSize, size_t sendSize)
    : Socket(receiveSize, sendSize) {
    // Set even when the set-up below fails; IsUsable tells whether the socket works.
    mState = kDatagramReady;
    net::Endpoint endpoint;
    if (!address.ToEndpoint(endpoint))
        return;
    mHandle = net::OpenDatagram();
    if (mHandle == net::kNoSocket || !net::SetOption(mHandle, net::SocketOption::Broadcast, 1) ||
        !net::SetOption(mHandle, net::SocketOption::ReuseAddress, 1) ||
        !net::SetNonBlocking(mHandle) || !net::Bind(mHandle, endpoint)) {
        FailSetUp();
        return;
    }
    mAddress = NetAddress::FromSocket(NetAddress::kUdp, mHandle);
    mValid = true;
    Activate();
}

void UdpSocket::Close() {
    Socket::Close();
    // The base class has emptied the receive ring, so the senders matched to its frames must go
    // too.
    mSenders.clear();
    mHeld.clear();
}

bool UdpSocket::HasRoomForFrame(uint16_t length) const {
    // Room means an empty ring, not enough free bytes: mDestination holds one address, and a
    // second frame would change where the first one goes.
    return mSendRing.IsEmpty() && CanEverHoldFrame(length);
}

bool UdpSocket::CanEverHoldFrame(size_t length) const {
    // The limit covers the mark and the frame's own overhead as well as the contents: with the
    // 4-byte mark, a frame can take at most 65503 of the 65507 bytes.
    size_t size = frame::kMarkSize + frame::FrameSize(OutgoingFrameFlags(), length);
    return size <= mSendRing.GetCapacity() && size <= kLargestPayload;
}

void UdpSocket::Poll() {
    if (!IsUsable())
        return;
    SendPending();
    ReceiveDatagrams();
}

void UdpSocket::SendPending() {
    if (mSendRing.IsEmpty())
        return;
    long sent = net::SendTo(mHandle, mSendRing.GetBytes(), mSendRing.GetUsed(), mDestination);
    if (sent < 0) {
        int error = net::LastError();
        // Would-block and full buffers pass with time, and a refused connection reports an earlier
        // datagram, so the present one is still worth another try.
        if (error == net::kErrorWouldBlock || error == net::kErrorNoBuffers ||
            error == net::kErrorConnectionRefused)
            return; // kept for the next poll
        // Kept, a datagram the system can never send would hold back every later one.
        gDebugger << "UdpSocket: dropped a datagram of " << mSendRing.GetUsed()
                  << " bytes the system refused (error " << error << ")\n"
                  << std::flush;
        gDebugger.Flush();
    }
    mSendRing.Clear(); // sent whole, cut short or refused: a datagram is never sent in pieces
}

bool UdpSocket::Store(const uint8_t* frameBytes, size_t size, const net::Endpoint& sender) {
    // The sender is queued only once its frame is in the ring; a sender without a frame would
    // shift every later pairing.
    if (!mReceiveRing.Append(frameBytes, size))
        return false;
    mSenders.push_back(sender);
    return true;
}

void UdpSocket::ReceiveDatagrams() {
    // The held frame goes first to keep the order of arrival. While it does not fit, nothing new
    // is read and later datagrams wait in the system's buffer.
    if (!mHeld.empty()) {
        if (!Store(mHeld.data(), mHeld.size(), mHeldSender))
            return;
        mHeld.clear();
    }
    if (!mScratch)
        mScratch.reset(new uint8_t[kLargestDatagram]);
    // The count bounds the work of one poll under a flood of datagrams; what remains is read on
    // the next poll.
    for (int count = 0; count < kDatagramsPerPoll && mReceiveRing.GetFreeRoom() > 0; ++count) {
        net::Endpoint sender;
        long received = net::ReceiveFrom(mHandle, mScratch.get(), kLargestDatagram, sender);
        if (received < 0)
            return; // nothing more now; an error report from an earlier send is no reason to close
        frame::View view;
        size_t length = static_cast<size_t>(received);
        // A frame larger than the whole ring could never be stored, and holding it would block all
        // later ones, so it is dropped here.
        if (length > kLargestDatagram || !frame::ParseDatagram(mScratch.get(), length, view) ||
            !view.IsMessage() || view.size > mReceiveRing.GetCapacity()) {
            ++mDropped;
            gDebugger << "UdpSocket: dropped a datagram of " << received << " bytes from "
                      << NetAddress::FromEndpoint(NetAddress::kUdp, sender) << '\n'
                      << std::flush;
            gDebugger.Flush();
            continue;
        }
        const uint8_t* frameBytes = mScratch.get() + frame::kMarkSize;
        if (!Store(frameBytes, view.size, sender)) {
            mHeld.assign(frameBytes, frameBytes + view.size);
            mHeldSender = sender;
            return;
        }
    }
}

bool UdpSocket::SendFrameTo(const NetAddress& to, uint8_t flags, uint16_t length,
                            const uint8_t* bytes) {
    size_t size = frame::kMarkSize + frame::FrameSize(flags, length);
    if (!IsUsable() || (mState != kDatagramReady && mState != kConnected) || !mSendRing.IsEmpty() ||
        !mSendRing.HasRoomFor(size)) {
        mError = kNotReady;
        return false;
    }
    if (!to.IsUdp() || to.GetPort() == 0) {
        mError = kNotUdpDestination;
        return false;
    }
    net::Endpoint destination;
    if (!to.ToEndpoint(destination)) {
        mError = kUnusableDestination;
        return false;
    }
    mDestination = destination;
    if (!mSendRing.AppendFrame(flags, length, bytes, true)) {
        mError = kAppendFailed;
        return false;
    }
    // True means that the frame was accepted, not that it left: after a would-block it stays in
    // the ring for Poll to send.
    SendPending();
    mError = kOk;
    return true;
}

void UdpSocket::RemoveFirstFrame() {
    if (!mReceiveRing.HasFrame())
        return;
    mReceiveRing.RemoveFirstFrame();
    if (!mSenders.empty())
        mSenders.pop_front();
}

NetAddress UdpSocket::FirstFrameSender() const {
    if (mSenders.empty())
        return NetAddress();
    return NetAddress::FromEndpoint(NetAddress::kUdp, mSenders.front());
}
