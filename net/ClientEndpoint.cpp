/*
 * Runs the joining side of a connection: Connect opens the stream, and Update moves and dispatches
 * its traffic, compares the stream's state before and after, and turns a change into a hook call.
 * Once connected, it may open a receive-only data port and announce it to the host over the
 * stream. Service moves stream traffic between updates without dispatching. The data port never
 * outlives the stream, as CloseBoth drops the two together.
 */
#include "net/ClientEndpoint.h"

#include "foundation/Debugger.h"
#include "net/LibraryMessages.h"
#include "net/Socket.h"

ClientEndpoint::ClientEndpoint(const LocalAddress& local) : mLocal(local) {}

ClientEndpoint::~ClientEndpoint() {
    CloseBoth();
}

uint32_t ClientEndpoint::StreamState() const {
    if (!mStream || !mStream->IsOpen() || !mStream->GetSocket())
        return 0;
    return mStream->GetSocket()->GetState();
}

bool ClientEndpoint::IsActive() const {
    uint32_t state = StreamState();
    return mValid && (state == Socket::kConnecting || state == Socket::kConnected);
}

bool ClientEndpoint::Connect(const NetAddress& host) {
    if (!mValid || IsActive() || host.GetType() != mLocal.Kind())
        return false;
    // An ended connection can leave its objects behind; they go before the new stream is made.
    CloseBoth();
    mHost = host;
    size_t size = mBufferSize ? mBufferSize : Connection::kDefaultRingSize;
    mStream = std::make_unique<Connection>(kStreamMode);
    return mStream->Open(host, size, size);
}

void ClientEndpoint::CloseBoth() {
    mStream.reset();
    mDataPort.reset();
}

void ClientEndpoint::Stop() {
    if (mValid)
        CloseBoth();
}

void ClientEndpoint::Update() {
    uint32_t before = StreamState();
    Process(mStream.get(), true);
    uint32_t after = StreamState();
    if (!mStream)
        return; // a handler stopped the endpoint
    if (before != after) {
        if (after == Socket::kConnected) {
            // Opened before OnConnected, so the hook already finds the data port if opening it
            // succeeded.
            if (mLocal.OffersUdp())
                OpenDataPort();
            OnConnected(NetMessage::kHostId);
        } else if (after == Socket::kClosed) {
            // Closing before the hook leaves the endpoint inactive, so OnDisconnected may call
            // Connect again; closing afterwards would destroy that new stream.
            CloseBoth();
            OnDisconnected(NetMessage::kHostId);
            return;
        } else if (after == Socket::kConnectFailed) {
            CloseBoth();
            OnConnectFailed(NetMessage::kHostId);
            return;
        }
    }
    // Tests mDataPort again because OnConnected may have called Stop, while the value in after is
    // from before the hook.
    if (after == Socket::kConnected && mDataPort)
        Process(mDataPort.get(), true);
}

void ClientEndpoint::Service() {
    if (!IsActive() || StreamState() != Socket::kConnected)
        return;
    Process(mStream.get(), false);
    // A close seen here must be reported here: Update compares only the states around its own
    // Process call and would miss it.
    if (StreamState() == Socket::kClosed) {
        CloseBoth();
        OnDisconnected(NetMessage::kHostId);
    }
}

bool ClientEndpoint::Send(const NetMessage& message, int id) {
    if (id != NetMessage::kHostId || StreamState() != Socket::kConnected)
        return false;
    return mStream->Send(message);
}

// mDataPort is set only at the end, with the port announced and filtered; if opening fails it
// stays empty and the stream carries on alone.
void ClientEndpoint::OpenDataPort() {
    auto port = std::make_unique<Connection>(kStreamMode);
    port->SetOutputAllowed(false);
    port->SetInputAllowed(true);
    if (!port->Open(mLocal.UdpAddress(mDataPortNumber))) {
        LogLine("Client: Unable to create an unreliable data port, defaulting to reliable mode");
        return;
    }
    // Tell the host where the port listens, on the address the host sees this machine at: a port
    // bound to all interfaces names none of them.
    const NetAddress& local = mStream->GetSocket()->GetAddress();
    // The port number is read from the opened socket, since mDataPortNumber may be 0.
    NetAddress announced(NetAddress::kUdp, local.GetHost().GetText(),
                         port->GetSocket()->GetAddress().GetPort());
    announced.ResolveAndCache();
    mStream->Send(DataPortMessage(announced));
    // The host's stream address is of the TCP/IP type, which never equals a datagram's sender:
    // filter on the same host as a UDP address.
    NetAddress host(NetAddress::kUdp, mHost.GetHost().GetText(), mHost.GetPort());
    host.ResolveAndCache();
    port->SetFilter(host);
    mDataPort = std::move(port);
}
