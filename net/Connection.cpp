/*
 * Moves messages both ways between the program and one socket that it owns. Outgoing messages are
 * serialized into a shared work buffer, copied to a pending queue and handed to the socket only by
 * Update. Update then polls the socket and copies whole message frames into records, which wait in
 * arrival order until Receive takes them. Every way of opening ends in Adopt, and mOpen and
 * mSocket change together there and in Close. The pending byte count follows the queue and must be
 * adjusted by the same formula on both sides.
 */
#include "net/Connection.h"

#include "foundation/Debugger.h"
#include "net/NetMessage.h"
#include "net/TcpStream.h"
#include "net/UdpSocket.h"

#include <algorithm>
#include <string>

namespace {

// A request of 0 becomes 1 and one of 100000 becomes 65535.
size_t RingSize(size_t size) {
    return std::clamp<size_t>(size, 1, Connection::kLargestRingSize);
}

} // namespace

// Only mode 252 starts with input off, and SetInputAllowed can still change that later.
Connection::Connection(uint8_t mode) : mMode(mode), mInputAllowed(mode != kModeSendOnly) {}

// A constructor cannot return Adopt's result, so the caller learns of a failure from IsOpen or
// GetError.
Connection::Connection(std::unique_ptr<Socket> socket, uint8_t mode) : Connection(mode) {
    Adopt(std::move(socket));
}

Connection::Connection(const NetAddress& address, uint8_t mode, size_t receiveSize, size_t sendSize)
    : Connection(mode) {
    Open(address, receiveSize, sendSize);
}

Connection::~Connection() {
    Close();
}

// A connection that was never opened is valid too, as long as its work buffer has memory; check
// IsOpen as well before relying on a socket.
bool Connection::IsValid() const {
    return mWork.IsValid() && (!mOpen || !mSocket || mSocket->IsValid());
}

// Takes ownership in either case. A failure leaves mSocket and mOpen untouched, which means
// closed, because the callers close first or are still constructing.
bool Connection::Adopt(std::unique_ptr<Socket> socket) {
    if (!socket || !socket->IsUsable()) {
        Fail(kOpenFailed);
        return false; // the socket is released here rather than kept half-open
    }
    mSocket = std::move(socket);
    mOpen = true;
    mError = kOk;
    return true;
}

bool Connection::Open(const NetAddress& address, size_t receiveSize, size_t sendSize) {
    if (address.IsTcp())
        return OpenStream(address, receiveSize, sendSize);
    if (address.IsUdp())
        return OpenDatagram(address, receiveSize, sendSize);
    // The previous socket is given up even when the new address is refused, as in the two specific
    // open calls.
    Close();
    Fail(kWrongAddressType);
    return false;
}

bool Connection::OpenStream(const NetAddress& address, size_t receiveSize, size_t sendSize) {
    Close();
    if (!address.IsTcp()) {
        Fail(kWrongAddressType);
        return false;
    }
    return Adopt(std::make_unique<TcpStream>(address, RingSize(receiveSize), RingSize(sendSize)));
}

bool Connection::OpenDatagram(const NetAddress& address, size_t receiveSize, size_t sendSize) {
    Close();
    if (!address.IsUdp()) {
        Fail(kWrongAddressType);
        return false;
    }
    return Adopt(std::make_unique<UdpSocket>(address, RingSize(receiveSize), RingSize(sendSize)));
}

// Discards unsent messages and unread records along with the socket, but keeps the error code.
// Calling it again does no harm.
void Connection::Close() {
    if (!IsValid() && !mSocket)
        return;
    if (mSocket) {
        mSocket->Close();
        mSocket.reset();
    }
    mOpen = false;
    // Swapped out, not cleared: a deque keeps its blocks through clear().
    std::deque<Pending>().swap(mPending);
    std::deque<std::unique_ptr<Record>>().swap(mReceived);
    mPendingBytes = 0;
}

// Applies to frames taken from now on; records already received stay.
void Connection::SetFilter(const NetAddress& address) {
    mFilter = address;
    mFiltering = true;
}

bool Connection::Send(const NetMessage& message) {
    return Queue(message, nullptr);
}

bool Connection::SendTo(const NetAddress& address, const NetMessage& message) {
    return Queue(message, &address);
}

bool Connection::Queue(const NetMessage& message, const NetAddress* destination) {
    // A socket that is still connecting passes, so messages can be queued early; Flush holds them
    // until it is ready.
    if (!mOpen || !mSocket || mSocket->GetState() == Socket::kClosed ||
        mSocket->GetState() == Socket::kConnectFailed) {
        Fail(kNotOpen);
        return false;
    }
    // The destination must be given exactly when the socket needs one: Send on a datagram socket
    // and SendTo on a stream both fail here.
    if (!mOutputAllowed || mSocket->NeedsDestination() != (destination != nullptr)) {
        Fail(kNotAllowed);
        return false;
    }
    if (!message.WriteTo(mWork)) {
        gDebugger << "Connection::Send: Unable to convert message to CommBuffer\n" << std::flush;
        gDebugger.Flush();
        Fail(kNoMessage);
        return false;
    }
    if (!mSocket->CanEverHoldFrame(mWork.GetLength())) {
        // Queued, it would hold back every later message for good.
        gDebugger << "Connection::Send: a message of type " << message.GetType() << " and "
                  << mWork.GetLength() << " bytes can never fit the send buffer\n"
                  << std::flush;
        gDebugger.Flush();
        Fail(kNoRoom);
        return false;
    }
    // What a queued message really holds: its buffer (at least the smallest one) and its node.
    const size_t held = std::max<size_t>(mWork.GetLength(), 64) + sizeof(Pending);
    // A 10-byte message counts as 64 bytes plus its node, so many tiny messages reach the limit
    // too. Landing exactly on the limit is still accepted.
    if (mPendingBytes + held > mPendingLimit) {
        // Logged before Close, after which the byte count would be 0 and ToString would no longer
        // describe the connection.
        gDebugger << "Connection: " << ToString() << " holds " << mPendingBytes
                  << " unsent bytes; the peer does not read, closed\n"
                  << std::flush;
        gDebugger.Flush();
        Close();
        Fail(kPeerNotReading);
        return false;
    }
    mPending.push_back(Pending{mWork, destination ? *destination : NetAddress()});
    mPendingBytes += held;
    mError = kOk;
    return true;
}

void Connection::Update() {
    if (!mOpen || !mSocket)
        return;
    // Flushing first lets this poll already find the new frames in the socket, and frames are
    // taken last so that whatever the poll brought in is delivered by the same Update.
    Flush();
    mSocket->Poll();
    if (mOpen)
        TakeFrames();
}

// Sends strictly in order: when the front message does not fit, the loop stops, and a smaller one
// behind it never overtakes.
void Connection::Flush() {
    if (!mOutputAllowed)
        return;
    while (!mPending.empty()) {
        Socket& socket = *mSocket;
        Pending& front = mPending.front();
        bool ready = socket.IsUsable() && (socket.GetState() == Socket::kConnected ||
                                           socket.GetState() == Socket::kDatagramReady);
        if (!ready || !socket.HasRoomForFrame(front.buffer.GetLength()))
            return;
        uint8_t flags = socket.OutgoingFrameFlags();
        if (socket.NeedsDestination())
            socket.SendFrameTo(front.destination, flags, front.buffer.GetLength(),
                               front.buffer.GetData());
        else
            socket.SendFrame(flags, front.buffer.GetLength(), front.buffer.GetData());
        // Must match the sum charged in Queue, and be computed before the pop destroys the front.
        // The min keeps the unsigned count from wrapping below 0.
        const size_t held = std::max<size_t>(front.buffer.GetLength(), 64) + sizeof(Pending);
        mPendingBytes -= std::min(mPendingBytes, held);
        mPending.pop_front(); // a refusal leaves its error code on the socket
    }
}

void Connection::TakeFrames() {
    Socket& socket = *mSocket;
    while (socket.IsUsable() && socket.GetReceiveRing().HasFrame()) {
        frame::View view = socket.GetReceiveRing().FirstFrame();
        if (!view.IsMessage())
            return; // control frames are the socket's to remove
        // Asked before the frame is removed, since it describes whichever frame is first.
        NetAddress sender = socket.FirstFrameSender();
        // Unwanted frames are removed rather than left, or they would block those behind them in
        // the ring.
        if (!mInputAllowed || (mFiltering && !NetAddress::Equals(sender, mFilter))) {
            socket.RemoveFirstFrame();
            continue;
        }
        auto record = std::make_unique<Record>();
        const uint8_t* bytes = socket.GetReceiveRing().FirstFrameBytes() + view.contentOffset;
        // The bytes still lie in the socket's ring, so they are copied out before the frame is
        // removed.
        record->buffer.Assign(bytes, view.contentLength, false);
        socket.RemoveFirstFrame();
        // The channel equals the mode in both branches; only mode 253 also keeps the sender.
        if (mMode == kModeWithSender) {
            record->channel = kModeWithSender;
            record->sender = std::make_unique<NetAddress>(sender);
        } else {
            record->channel = mMode;
        }
        mReceived.push_back(std::move(record));
    }
}

std::unique_ptr<Connection::Record> Connection::Receive() {
    if (mReceived.empty())
        return nullptr;
    std::unique_ptr<Record> record = std::move(mReceived.front());
    mReceived.pop_front();
    return record;
}

// Frames still in the socket's ring are not affected and become records at a later Update.
void Connection::DropReceived() {
    mReceived.clear();
}

// With input off, an open datagram connection in mode 253 reads "Connection (253, [No Input
// Allowed])".
String Connection::ToString() const {
    if (!mOpen || !mSocket)
        return "Uninitialized Connection Object";
    std::string text = "Connection (" + std::to_string(mMode);
    NetAddress peer;
    if (mSocket->GetState() == Socket::kConnecting && mSocket->GetPeerAddress(peer))
        text += std::string(", Connecting to ") + peer.ToString().GetText();
    else if (mSocket->GetState() == Socket::kConnected && mSocket->GetPeerAddress(peer))
        text += std::string(", Connected to ") + peer.ToString().GetText();
    if (!mOutputAllowed)
        text += ", [No Output Allowed]";
    if (!mInputAllowed)
        text += ", [No Input Allowed]";
    if (mFiltering)
        text +=
            std::string(", Filtering to only allow messages from ") + mFilter.ToString().GetText();
    if (!mPending.empty())
        text += ", (At least one message pending)";
    return (text + ")").c_str();
}
