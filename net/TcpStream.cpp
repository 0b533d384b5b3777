/*
 * Drives one TCP connection by polling. While connecting, Poll only asks whether the connect has
 * finished; once connected, it sends what the send ring holds, reads into the receive ring and
 * then runs the keep-alive check. SendFrame only queues, so its bytes leave on a later Poll. A
 * step that fails calls Close, after which IsUsable is false and further polls do nothing.
 */
#include "net/TcpStream.h"

#include "platform/net/NetClock.h"

namespace net = platform::net;

namespace {

// Seconds from `earlier` to `now`; a clock that stepped back counts as no time.
uint32_t Elapsed(uint32_t now, uint32_t earlier) {
    // The unsigned subtraction wraps, and reading it as signed keeps the gap right across the
    // wrap: now 5 and earlier 4294967295 give 6, while now 10 and earlier 12 give -2 and so 0.
    int32_t difference = static_cast<int32_t>(now - earlier);
    return difference > 0 ? static_cast<uint32_t>(difference) : 0;
}

} // namespace

TcpStream::TcpStream(const NetAddress& peer, size_t receiveSize, size_t sendSize)
    : Socket(receiveSize, sendSize), mPeer(peer) {
    if (!peer.IsTcp())
        return;
    net::Endpoint endpoint;
    mHandle = net::OpenStream();
    if (mHandle == net::kNoSocket || !peer.ToEndpoint(endpoint) ||
        !net::SetOption(mHandle, net::SocketOption::NoDelay, 1) || !net::SetNonBlocking(mHandle)) {
        FailSetUp();
        return;
    }
    mValid = true;
    if (net::Connect(mHandle, endpoint)) {
        MarkConnected();
    } else if (net::LastError() == net::kErrorWouldBlock) {
        mState = kConnecting;
    } else {
        FailSetUp();
        return;
    }
    // This starts both idle times, so KeepAlive also gives up a connect that is still pending
    // after 301 seconds.
    Activate();
}

TcpStream::TcpStream(net::SocketHandle accepted, size_t receiveSize, size_t sendSize)
    : Socket(receiveSize, sendSize) {
    mHandle = accepted;
    net::Endpoint endpoint;
    if (mHandle == net::kNoSocket || !net::GetPeerName(mHandle, endpoint) ||
        !net::SetNonBlocking(mHandle)) {
        FailSetUp();
        return;
    }
    net::SetOption(mHandle, net::SocketOption::NoDelay, 1);
    mPeer = NetAddress::FromEndpoint(NetAddress::kTcp, endpoint);
    mAddress = NetAddress::FromSocket(NetAddress::kTcp, mHandle);
    mValid = true;
    mState = kConnected;
    Activate();
}

void TcpStream::MarkConnected() {
    mState = kConnected;
    mAddress = NetAddress::FromSocket(NetAddress::kTcp, mHandle);
}

void TcpStream::Activate() {
    mActive = true;
    mLastSendTime = mLastReceiveTime = net::NowSeconds();
}

bool TcpStream::GetPeerAddress(NetAddress& address) const {
    address = mPeer;
    return true;
}

void TcpStream::Poll() {
    if (!IsUsable())
        return;
    // Flush and Fill return false only after closing the stream, so nothing is left to keep alive.
    if (mState == kConnecting)
        PollConnect();
    else if (mState == kConnected && (!Flush() || !Fill()))
        return;
    if (IsUsable())
        KeepAlive();
}

void TcpStream::PollConnect() {
    int result = net::PollConnect(mHandle);
    if (result == net::kNoError) {
        MarkConnected();
        mLastSendTime = mLastReceiveTime = net::NowSeconds();
        return;
    }
    if (result == net::kErrorWouldBlock || result == net::kErrorAlready)
        return;
    Close();
    // Close sets kClosed, so the failed state has to be written after it.
    mState = kConnectFailed;
}

bool TcpStream::Flush() {
    if (mSendRing.IsEmpty())
        return true;
    long sent = net::Send(mHandle, mSendRing.GetBytes(), mSendRing.GetUsed());
    if (sent > 0) {
        // The system may take only part of the bytes; the rest stays at the front for the next
        // poll.
        mSendRing.Consume(static_cast<size_t>(sent));
        mLastSendTime = net::NowSeconds();
        return true;
    }
    if (sent < 0 && net::LastError() == net::kErrorWouldBlock)
        return true;
    Close();
    return false;
}

bool TcpStream::Fill() {
    size_t room = 0;
    uint8_t* space = mReceiveRing.PrepareWrite(room);
    // A read into no space would return 0, which further down means that the peer closed.
    if (room == 0)
        return true; // the connection has not taken the frames it holds yet
    long received = net::Receive(mHandle, space, room);
    if (received > 0) {
        mReceiveRing.Commit(static_cast<size_t>(received));
        mLastReceiveTime = net::NowSeconds();
        return true;
    }
    if (received < 0 && net::LastError() == net::kErrorWouldBlock)
        return true;
    Close(); // 0 bytes: the peer closed
    return false;
}

void TcpStream::KeepAlive() {
    uint32_t now = net::NowSeconds();
    // One silent direction is enough to close the stream. The peer's keep-alives count as traffic
    // because Fill renews the receive time for any bytes.
    if (Elapsed(now, mLastSendTime) >= kTimeOutSeconds ||
        Elapsed(now, mLastReceiveTime) >= kTimeOutSeconds || mReceiveRing.IsBroken()) {
        Close();
        return;
    }
    if (Elapsed(now, mLastSendTime) >= kKeepAliveSeconds && mSendRing.IsEmpty() &&
        mState == kConnected && mSendRing.HasRoomFor(1)) {
        mSendRing.AppendFrame(frame::kKeepAlive, 0, nullptr, false);
        mLastSendTime = now; // the next one is due 11 s after this, even before it leaves
    }
    // Control frames are removed only from the front, so one that lies behind an unread message
    // stays until that message has been taken.
    while (mReceiveRing.HasFrame() && mReceiveRing.FirstFrame().IsControl())
        mReceiveRing.RemoveFirstFrame();
}

bool TcpStream::SendFrame(uint8_t flags, uint16_t length, const uint8_t* bytes) {
    if (!IsUsable() || (mState != kConnected && mState != kDatagramReady) ||
        !mSendRing.HasRoomFor(frame::FrameSize(flags, length))) {
        mError = kNotReady;
        return false;
    }
    if (!mSendRing.AppendFrame(flags, length, bytes, false)) {
        mError = kAppendFailed;
        return false;
    }
    mError = kOk;
    return true;
}
