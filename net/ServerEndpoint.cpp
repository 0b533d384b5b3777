/*
 * Runs the host's side of the network: it accepts streams into numbered client slots, services
 * them in turn, and sends to clients by id. Listen records the address, OpenListener then opens
 * the TCP socket, and Update does the regular work of accepting, receiving and releasing dead
 * clients. A client's data port arrives as a message on its own stream; from then on unreliable
 * sends can go out by UDP, and before that they use the stream. mClientCount must match the number
 * of filled slots, since IsActive depends on it.
 */
#include "net/ServerEndpoint.h"

#include "foundation/Debugger.h"
#include "net/LibraryMessages.h"
#include "net/TcpListener.h"
#include "net/TcpStream.h"

#include <algorithm>

ServerEndpoint::ServerEndpoint(const LocalAddress& local) : mLocal(local) {
    Register(DataPortMessage::kType, DataPortMessage::Create);
}

// Inside a destructor the call reaches this class's Stop, not an override in a derived class.
ServerEndpoint::~ServerEndpoint() {
    Stop();
}

// The limit may change while clients are connected. It governs only where new ones are placed;
// slots above it are still serviced.
int ServerEndpoint::SlotLimit() const {
    return std::clamp(MaxClients(), 0, kSlotCount);
}

// Ids start at 1 and slots at 0, so id 3 is mSlots[2]. Null means out of range or empty; a slot
// found here may still hold a closed connection until ServiceRound releases it.
ServerEndpoint::Slot* ServerEndpoint::ClientSlot(int id) {
    if (id < 1 || id > kSlotCount || !mSlots[id - 1].connection)
        return nullptr;
    return &mSlots[id - 1];
}

const ServerEndpoint::Slot* ServerEndpoint::ClientSlot(int id) const {
    return const_cast<ServerEndpoint*>(this)->ClientSlot(id);
}

bool ServerEndpoint::IsClientConnected(int id) const {
    const Slot* slot = ClientSlot(id);
    return slot && slot->connection->IsOpen() && slot->connection->GetSocket()->IsUsable() &&
           slot->connection->GetSocket()->GetState() == Socket::kConnected;
}

bool ServerEndpoint::HasClientDataPort(int id) const {
    const Slot* slot = ClientSlot(id);
    return slot && slot->hasDataPort;
}

Connection* ServerEndpoint::GetClientConnection(int id) const {
    const Slot* slot = ClientSlot(id);
    return slot ? slot->connection.get() : nullptr;
}

// Listen alone does not make the endpoint active: it takes an open listener or at least one
// client.
bool ServerEndpoint::IsActive() const {
    return mValid && ((mListening && mListener) || mClientCount > 0);
}

bool ServerEndpoint::Listen(uint16_t port) {
    if (!mValid || mListening)
        return false;
    // Opened before any state changes, so a failure leaves the endpoint not listening and Listen
    // can be tried again.
    if (mLocal.OffersUdp()) {
        auto sendOnly = std::make_unique<Connection>(Connection::kModeSendOnly);
        if (!sendOnly->Open(mLocal.UdpAddress(port)))
            return false;
        mSendOnlyUdp = std::move(sendOnly);
    }
    mListeningAddress = mLocal.TcpAddress(port);
    mListening = true;
    return true;
}

// Needs a successful Listen first. A failure keeps mListening set, so the call can be repeated.
bool ServerEndpoint::OpenListener() {
    if (!mValid || !mListening || mListener)
        return false;
    std::unique_ptr<TcpListener> listener = mLocal.CreateListener(mListeningAddress);
    if (!listener || !listener->IsValid())
        return false;
    mListeningAddress = listener->GetAddress(); // the port in use when 0 was asked for
    mListener = std::move(listener);
    return true;
}

// Drops the clients without calling OnClientDisconnected, and may run inside a message handler;
// ServiceRound and Process check for that.
void ServerEndpoint::Stop() {
    mListener.reset();
    mSendOnlyUdp.reset();
    mListening = false;
    mListeningAddress = NetAddress();
    for (Slot& slot : mSlots)
        slot = Slot();
    mClientCount = 0;
    mRoundStart = 0;
}

// Takes at most kAcceptsPerUpdate streams in one call, refused ones included, so a rush of
// connections cannot hold up the update. The listener is tested each time round because a callback
// may have stopped the endpoint.
void ServerEndpoint::AcceptPending() {
    size_t size = mBufferSize ? mBufferSize : Connection::kDefaultRingSize;
    size = std::min(size, Connection::kLargestRingSize);
    for (int count = 0; mListener && count < kAcceptsPerUpdate; ++count) {
        std::unique_ptr<TcpStream> stream = mListener->Accept(size, size);
        if (!stream)
            return;
        int limit = SlotLimit();
        int free = 0;
        while (free < limit && mSlots[free].connection)
            ++free;
        // With a limit of 4 and all four slots filled, an answer of 2 from SlotToGiveUp releases
        // mSlots[1] and the newcomer becomes client 2. An answer outside 1 to 4 leaves free at 4,
        // and the stream is refused.
        if (free == limit) {
            const int given = SlotToGiveUp();
            if (given >= 1 && given <= limit && mSlots[given - 1].connection) {
                ReleaseSlot(given - 1);
                free = given - 1;
            }
        }
        if (free == limit) {
            gDebugger << "ServerEndpoint: no free client slot, refusing " << stream->GetPeer()
                      << '\n'
                      << std::flush;
            gDebugger.Flush();
            continue; // the stream closes as it goes
        }
        int id = free + 1;
        // The id doubles as the connection's channel, which is how GetSenderId later names the
        // client.
        auto connection = std::make_unique<Connection>(std::move(stream), static_cast<uint8_t>(id));
        if (!connection->IsOpen())
            continue;
        // The slot and the count are set before the callback, so OnClientConnected can already
        // find the client by its id.
        mSlots[free] = Slot{std::move(connection), NetAddress(), false};
        ++mClientCount;
        OnClientConnected(id);
    }
}

// Takes a slot index, not an id, and the slot must be filled. It is emptied and the count lowered
// before the callback, which therefore sees the client as gone.
void ServerEndpoint::ReleaseSlot(int index) {
    mSlots[index].connection->Close();
    mSlots[index] = Slot();
    --mClientCount;
    OnClientDisconnected(index + 1);
}

// The starting slot moves on each round so that no client is always served first. With 8 slots, 0,
// 2 and 5 filled and a start of 2, the order is 2, 5, 0, and the next round starts at 5.
void ServerEndpoint::ServiceRound(bool dispatch) {
    int start = mRoundStart;
    for (int step = 0; step < kSlotCount; ++step) {
        int index = (start + step) % kSlotCount;
        if (!mSlots[index].connection)
            continue;
        Process(mSlots[index].connection.get(), dispatch);
        // Fetched again because the handlers run by Process may have emptied the slot.
        Connection* connection = mSlots[index].connection.get();
        if (!connection)
            continue; // a handler stopped the endpoint
        Socket* socket = connection->GetSocket();
        if (connection->IsOpen() && socket && socket->IsUsable())
            continue;
        ReleaseSlot(index);
    }
    // Ends on the starting slot itself, so a lone client keeps its place as the start.
    for (int step = 1; step <= kSlotCount; ++step) {
        int index = (start + step) % kSlotCount;
        if (mSlots[index].connection) {
            mRoundStart = index;
            return;
        }
    }
    mRoundStart = 0;
}

void ServerEndpoint::UpdateSendOnly() {
    if (mSendOnlyUdp)
        mSendOnlyUdp->Update();
}

void ServerEndpoint::Update() {
    if (!mValid)
        return;
    AcceptPending();
    ServiceRound(true);
    UpdateSendOnly();
}

// Keeps the connections moving without accepting clients or delivering messages. Dead clients are
// still released, so OnClientDisconnected can run from here.
void ServerEndpoint::ServiceClients() {
    if (!mValid)
        return;
    ServiceRound(false);
    UpdateSendOnly();
}

void ServerEndpoint::OnMessage(NetMessage& message) {
    if (message.GetType() != DataPortMessage::kType)
        return;
    auto* dataPort = dynamic_cast<DataPortMessage*>(&message);
    // The id comes from the stream's channel, not from the message, so a client can set only its
    // own data port.
    if (dataPort && !SetClientDataPort(message.GetSenderId(), dataPort->GetAddress())) {
        gDebugger << "ServerEndpoint: refused the data port " << dataPort->GetAddress()
                  << " of client " << message.GetSenderId() << '\n'
                  << std::flush;
        gDebugger.Flush();
    }
}

bool ServerEndpoint::SetClientDataPort(int id, const NetAddress& address) {
    Slot* slot = ClientSlot(id);
    if (!slot || !IsClientConnected(id) || !mLocal.OffersUdp() || !address.IsUdp() ||
        address.GetPort() == 0)
        return false;
    // Only the client's own machine: anything else would point the host's datagrams at a
    // third party.
    NetAddress peer;
    uint32_t claimed = 0;
    uint32_t actual = 0;
    // Only the IPv4 addresses are compared. The ports differ as a rule, one being the stream's and
    // the other the datagram socket's.
    if (!slot->connection->GetSocket()->GetPeerAddress(peer) || !address.Resolve(claimed) ||
        !peer.Resolve(actual) || claimed != actual)
        return false;
    slot->dataPort = address;
    slot->dataPort.ResolveAndCache();
    slot->hasDataPort = true;
    return true;
}

// Id 0 belongs to no client, so it counts as success with nothing sent; any other id without a
// connected client is a failure.
bool ServerEndpoint::SendToClient(const NetMessage& message, int id) {
    if (!IsClientConnected(id))
        return id == 0;
    return ClientSlot(id)->connection->Send(message);
}

bool ServerEndpoint::SendToClientUnreliably(const NetMessage& message, int id) {
    if (!IsClientConnected(id))
        return id == 0;
    Slot* slot = ClientSlot(id);
    // Until the client's data port is known, or when there is no UDP socket, the message goes by
    // the stream.
    if (mLocal.OffersUdp() && slot->hasDataPort && mSendOnlyUdp)
        return mSendOnlyUdp->SendTo(slot->dataPort, message);
    return slot->connection->Send(message);
}

bool ServerEndpoint::Send(const NetMessage& message, std::span<const int> ids) {
    if (!IsActive())
        return false;
    bool all = true;
    // The send stands before "&& all" so that one failure does not cut off the rest: if client 2
    // of 1, 2 and 3 fails, 3 is still sent to and the result is false.
    for (int id : ids)
        all = SendToClient(message, id) && all;
    return all;
}

bool ServerEndpoint::SendUnreliable(const NetMessage& message, std::span<const int> ids) {
    if (!IsActive())
        return false;
    bool all = true;
    for (int id : ids)
        all = SendToClientUnreliably(message, id) && all;
    return all;
}

// Moves the listener, the UDP socket and the clients from another endpoint into this one, ids
// unchanged. Registered factories stay behind, so this endpoint must have its own.
void ServerEndpoint::TakeOver(ServerEndpoint& other) {
    if (&other == this)
        return;
    // This endpoint's own clients are dropped first, without a disconnect callback.
    Stop();
    mListener = std::move(other.mListener);
    mSendOnlyUdp = std::move(other.mSendOnlyUdp);
    mListening = other.mListening;
    mListeningAddress = other.mListeningAddress;
    mRoundStart = other.mRoundStart;
    for (int index = 0; index < kSlotCount; ++index)
        mSlots[index] = std::move(other.mSlots[index]);
    mClientCount = other.mClientCount;
    // Has to follow the copies above, since it resets the count and the listening state; what was
    // moved out is no longer there for it to close.
    other.Stop();
    // Announced last, when both endpoints are in their final state.
    for (int index = 0; index < kSlotCount; ++index)
        if (mSlots[index].connection)
            OnClientConnected(index + 1);
}

String ServerEndpoint::DescribeClient(int id) const {
    if (!IsClientConnected(id))
        return "Non-Client ID";
    return ClientSlot(id)->connection->ToString();
}
