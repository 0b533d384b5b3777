/*
 * Carries game messages between the endpoints and the game server, and polices the host's slots.
 * Endpoint callbacks during Update enter the glue through Deliver, ClientConnected, ClientDropped
 * and ConnectionEvent, which pass them on to the events object; sends go the other way, wrapped as
 * GameNetMessage. Accepted connections wait in mUnheld until a player record holds them, and that
 * map drives both deadlines and the choice of a slot to give up. Init must come before hosting,
 * joining or browsing, and Update must then run regularly, since deadlines and requested shutdowns
 * take effect only there.
 */
#include "server/NetGlue.h"

#include "foundation/Buffer.h"
#include "foundation/Debugger.h"
#include "net/ClientEndpoint.h"
#include "net/CommBuffer.h"
#include "net/GameDiscovery.h"
#include "net/ServerEndpoint.h"
#include "net/Socket.h"
#include "platform/Ticks.h"
#include "server/GameMessages.h"

#include <algorithm>
#include <cstring>
#include <string>

namespace {

void Log(const std::string& line) {
    LogLine(line.c_str());
}

// A game message inside a library message: the bytes as one length-prefixed data field. A
// received one longer than the largest game message is not built.
class GameNetMessage : public NetMessage {
public:
    GameNetMessage(uint16_t type, const uint8_t* bytes, size_t length)
        : NetMessage(type), mBytes(bytes, bytes + length) {}
    // The receiving side. The base constructor reads the library's own part first, so the data
    // field is read only if that succeeded; otherwise length stays 0 and the message holds no
    // bytes.
    GameNetMessage(uint8_t channel, std::unique_ptr<NetAddress> sender, CommBuffer& buffer)
        : NetMessage(channel, std::move(sender), buffer) {
        // Read on the stack: a flood of small messages must not cost the largest size each.
        uint8_t bytes[gamemsg::kMaxSize];
        uint16_t length = 0;
        mValid = mValid && buffer.ReadData(bytes, uint16_t(sizeof bytes), length);
        mBytes.assign(bytes, bytes + (mValid ? length : 0));
    }
    // Writes in the order the receiving constructor reads: the base part, then the length-prefixed
    // data. The data is skipped when the base part fails.
    bool WriteTo(CommBuffer& buffer) const override {
        return NetMessage::WriteTo(buffer) &&
               buffer.WriteData(mBytes.data(), uint16_t(mBytes.size()));
    }
    const std::vector<uint8_t>& GetBytes() const { return mBytes; }

    // The factory both endpoints register for 3001 and 3002. It returns null for an invalid
    // message, so OnMessage never sees one that is half read.
    static std::unique_ptr<NetMessage> Create(uint8_t channel, std::unique_ptr<NetAddress> sender,
                                              CommBuffer& buffer) {
        auto message = std::make_unique<GameNetMessage>(channel, std::move(sender), buffer);
        if (message->IsValid())
            return message;
        Log("gnet: a game message over " + std::to_string(gamemsg::kMaxSize) +
            " bytes or without its data arrived; dropped");
        return nullptr;
    }

private:
    std::vector<uint8_t> mBytes;
};

NetAddress Resolved(uint32_t type, const char* host, uint16_t port) {
    NetAddress address(type, host, port);
    address.ResolveAndCache();
    return address;
}

} // namespace

// The host's endpoint: hands game messages and connection events to the glue and runs the LAN
// announcer alongside the listener. It keeps a reference to the glue, which owns it and so
// outlives it.
class GameServerEndpoint : public ServerEndpoint {
public:
    GameServerEndpoint(NetGlue& glue, const LocalAddress& local)
        : ServerEndpoint(local), mGlue(glue) {
        // Client-to-client messages are registered too, so that they are parsed and OnMessage can
        // refuse them with a log line naming the sender.
        Register(NetGlue::kClientToClient, GameNetMessage::Create);
        Register(NetGlue::kGameMessage, GameNetMessage::Create);
        SetBufferSize(NetGlue::kRingSize);
    }
    ~GameServerEndpoint() override { StopAnnouncing(); }

    // Call it only once the listener is open, because the announcement carries the listening
    // address. That address goes in twice, and the second entry is the one UpdateGameList takes
    // the connect port from.
    void Announce(const String& name, const NetAddress& own, const NetAddress& destination) {
        const NetAddress& listening = GetListeningAddress();
        mAnnouncer = std::make_unique<GameAnnouncer>(
            NetGlue::kGameKind, name, GameInfoMessage::Addresses{listening, listening, own},
            destination, own);
    }
    // May be called when nothing is announced, or twice: the reset leaves a null pointer, which
    // the check skips.
    void StopAnnouncing() {
        if (mAnnouncer)
            mAnnouncer->Stop();
        mAnnouncer.reset();
    }
    void Update() override {
        ServerEndpoint::Update();
        if (mAnnouncer)
            mAnnouncer->Update();
    }
    void OnMessage(NetMessage& message) override {
        ServerEndpoint::OnMessage(message);
        // The base class has already had the message. The cast lets only game messages through to
        // the glue; the library's own kinds end here.
        auto* game = dynamic_cast<GameNetMessage*>(&message);
        if (!game)
            return;
        if (message.GetType() == NetGlue::kClientToClient) {
            Log("gnet: refused a client-to-client message from connection " +
                std::to_string(message.GetSenderId()));
            return;
        }
        mGlue.Deliver(game->GetBytes(), message.GetSenderId());
    }

protected:
    void OnClientConnected(int id) override { mGlue.ClientConnected(id); }
    void OnClientDisconnected(int id) override { mGlue.ClientDropped(id); }
    int MaxClients() const override { return NetGlue::kMaxClients; }
    int SlotToGiveUp() override { return mGlue.GiveUpSilentSlot(); }

private:
    NetGlue& mGlue;
    std::unique_ptr<GameAnnouncer> mAnnouncer;
};

// The client's endpoint. It reports whatever arrives, under either message number, as coming from
// the host, because its only connection leads there.
class GameClientEndpoint : public ClientEndpoint {
public:
    // Passed to NetGlue::ConnectionEvent as a plain int; the switch there treats anything but the
    // first two as a failed connect.
    enum Event { kConnected, kDisconnected, kConnectFailed };

    GameClientEndpoint(NetGlue& glue, const LocalAddress& local)
        : ClientEndpoint(local), mGlue(glue) {
        Register(NetGlue::kClientToClient, GameNetMessage::Create);
        Register(NetGlue::kGameMessage, GameNetMessage::Create);
        SetBufferSize(NetGlue::kRingSize);
    }
    void OnMessage(NetMessage& message) override {
        if (auto* game = dynamic_cast<GameNetMessage*>(&message))
            mGlue.Deliver(game->GetBytes(), NetMessage::kHostId);
    }

protected:
    void OnConnected(int) override { mGlue.ConnectionEvent(kConnected); }
    void OnDisconnected(int) override { mGlue.ConnectionEvent(kDisconnected); }
    void OnConnectFailed(int) override { mGlue.ConnectionEvent(kConnectFailed); }

private:
    NetGlue& mGlue;
};

// Defined here rather than in the header because the unique_ptr members need the complete endpoint
// and browser types to destroy them.
NetGlue::NetGlue() = default;

NetGlue::~NetGlue() = default;

namespace {
void CopyName(char (&to)[32], const char* from) {
    // strncpy adds no terminator when the source fills the count, hence the explicit one. A name
    // of 40 bytes keeps its first 31, and a null name becomes empty.
    std::strncpy(to, from ? from : "", sizeof to - 1);
    to[sizeof to - 1] = '\0';
}
} // namespace

bool NetGlue::Init(const char* playerName, const char* gameName) {
    // A shutdown still pending from an earlier game would otherwise tear down the new one at its
    // first Update.
    mShutdownRequested = false;
    mBrowser.reset();
    mServer.reset();
    mClient.reset();
    mGames.clear();
    CopyName(mPlayerName, playerName);
    CopyName(mGameName, gameName);
    mUp = true; // sockets need no start-up here
    return mUp;
}

// Does nothing when the network is not up, so a repeated call is harmless. The events pointer and
// the list of found games stay; Init empties the list.
void NetGlue::Shutdown() {
    if (!mUp)
        return;
    Log("gnet::shutdown, shutting down");
    mShutdownRequested = false;
    if (mBrowser)
        mBrowser->Stop();
    mBrowser.reset();
    mServer.reset();
    mClient.reset();
    mUnheld.clear();
    mPlayerName[0] = mGameName[0] = '\0';
    mUp = false;
}

// Replaces whatever endpoint there was, so the machine never has a server and a client at once.
// Needs Init first, for the announced name as well as for mUp.
bool NetGlue::Host(uint16_t connectPort, uint16_t announcePort) {
    if (!mUp)
        return false;
    mClient.reset();
    mServer = std::make_unique<GameServerEndpoint>(*this, LocalAddress(false, BindHost()));
    mIsHost = true;
    if (!mServer->Listen(connectPort) || !mServer->OpenListener()) {
        Log("gnet::Host: unable to listen on port " + std::to_string(connectPort));
        // Dropping the endpoint makes HasEndpoint and IsNetworked false again after a failed
        // start.
        mServer.reset();
        return false;
    }
    mServer->Announce(mGameName, Resolved(NetAddress::kUdp, DiscoveryHost(), announcePort),
                      Resolved(NetAddress::kUdp, BroadcastHost(), announcePort));
    return true;
}

// The counterpart of Host: the server goes before the client is made. The announce port is unnamed
// because joining by address needs no discovery.
bool NetGlue::JoinByAddress(const char* address, uint16_t connectPort, uint16_t) {
    if (!mUp || !address)
        return false;
    mServer.reset();
    mClient = std::make_unique<GameClientEndpoint>(*this, LocalAddress(false, BindHost()));
    mIsHost = false;
    return mClient->Connect(Resolved(NetAddress::kTcp, address, connectPort));
}

// The index refers to the list as of the last UpdateGameList, so a refresh between showing the
// list and joining can make it mean another game.
bool NetGlue::JoinListed(int32_t index) {
    if (index < 0 || index >= GetGameCount())
        return false;
    const GameEntry& entry = mGames[size_t(index)];
    return JoinByAddress(entry.hostIp.GetText(), entry.connectPort, 0);
}

// At most one of the two exists, since Host and JoinByAddress each reset the other; null means
// neither.
MessageDispatcher* NetGlue::Endpoint() const {
    if (mServer)
        return mServer.get();
    return mClient.get();
}

bool NetGlue::HasEndpoint() const {
    return Endpoint() != nullptr;
}

bool NetGlue::IsNetworked() const {
    return mUp && HasEndpoint();
}

uint16_t NetGlue::GetListeningPort() const {
    return mServer ? mServer->GetListeningAddress().GetPort() : 0;
}

void NetGlue::Update() {
    // The requested shutdown runs here, before any endpoint code is on the stack. Requests can
    // come from inside an endpoint's own Update, where destroying that endpoint would pull it out
    // from under its caller.
    if (mShutdownRequested) {
        Shutdown();
        // Shutdown returns early when the network is not up and then leaves the flag set, so it is
        // cleared here as well.
        mShutdownRequested = false;
        return;
    }
    if (!mUp)
        return;
    // The endpoint goes before the deadline check, so a hello or join that arrives in this round
    // counts before its connection is judged late.
    if (MessageDispatcher* endpoint = Endpoint(); endpoint && endpoint->IsActive())
        endpoint->Update();
    CloseUnheldConnections();
    if (mBrowser && mBrowser->IsActive())
        mBrowser->Update();
}

// Needs a server: callers check mServer first. The peer is described before the close, while its
// address can still be read.
void NetGlue::CloseClient(int32_t connection, const std::string& why) {
    Log("gnet: " + DescribePeer(connection) + " " + why + "; closed");
    if (Connection* stream = mServer->GetClientConnection(connection))
        stream->Close();
}

void NetGlue::CloseUnheldConnections() {
    if (!mServer)
        return;
    const uint32_t now = platform::GetTickCount();
    for (auto entry = mUnheld.begin(); entry != mUnheld.end();) {
        const int32_t connection = entry->first;
        const Unheld& unheld = entry->second;
        // Asked before the deadlines, so a player who joined is never closed for being late. Once
        // erased, the connection is not watched again.
        if (mEvents && mEvents->HoldsConnection(connection)) {
            entry = mUnheld.erase(entry); // joined: no deadline any more
            continue;
        }
        // With the default deadlines, a connection accepted at tick 5000 is closed from tick 7000
        // if it has said nothing, and from tick 15000 if it has spoken but not joined.
        const uint32_t age = platform::TickDifference(now, unheld.acceptedAt);
        if (!unheld.spoken && age >= mHelloDeadline) {
            CloseClient(connection, "said nothing in time");
            entry = mUnheld.erase(entry);
            continue;
        }
        if (age >= mJoinDeadline) {
            CloseClient(connection, "sent no join in time");
            entry = mUnheld.erase(entry);
            continue;
        }
        ++entry;
    }
    // Runs after the deadlines, so connections just closed for silence no longer count towards
    // their address's limit.
    CloseSilentOverflow();
}

void NetGlue::CloseSilentOverflow() {
    // The newest silent ones of an address stay: a player who has just connected speaks at
    // once, while the oldest silent ones have had their chance.
    std::map<std::string, std::vector<int32_t>> silentByHost;
    for (const auto& [connection, unheld] : mUnheld)
        if (!unheld.spoken)
            silentByHost[unheld.host].push_back(connection);
    for (auto& [host, connections] : silentByHost) {
        if (int32_t(connections.size()) <= kSilentPerAddress)
            continue;
        std::sort(connections.begin(), connections.end(), [this](int32_t a, int32_t b) {
            // Oldest first. The signed difference keeps the order right when the tick count wraps:
            // with a accepted at 0xFFFFFFF0 and b at 5, b minus a is 21, so a still sorts first.
            return int32_t(mUnheld[b].acceptedAt - mUnheld[a].acceptedAt) > 0;
        });
        // With a limit of 4, seven silent connections from one address give an excess of 3, and
        // the three at the front, the oldest, are closed.
        const size_t excess = connections.size() - size_t(kSilentPerAddress);
        for (size_t index = 0; index < excess; ++index) {
            CloseClient(connections[index], "is one silent connection too many from its address");
            mUnheld.erase(connections[index]);
        }
    }
}

// Works for a connection that has gone, or with no server at all: each step to the peer address is
// checked, and the text then holds just the number.
std::string NetGlue::DescribePeer(int32_t connection) const {
    std::string text = "connection " + std::to_string(connection);
    Connection* stream = mServer ? mServer->GetClientConnection(connection) : nullptr;
    NetAddress peer;
    if (stream && stream->GetSocket() && stream->GetSocket()->GetPeerAddress(peer))
        text += std::string(" (") + peer.GetHost().GetText() + ":" +
                std::to_string(peer.GetPort()) + ")";
    return text;
}

// The host sends to a client as 3002; a client sends as 3001 with the target connection as the
// destination. GetOffset is the count of bytes sent, so the buffer's cursor must stand at the end
// of what was written.
bool NetGlue::SendToConnection(const Buffer& message, int32_t connection) {
    if (!mUp || !message.GetData())
        return false;
    if (mServer && mServer->IsActive())
        return mServer->SendToClient(
            GameNetMessage(kGameMessage, message.GetData(), message.GetOffset()), connection);
    if (mClient && mClient->IsActive())
        return mClient->Send(
            GameNetMessage(kClientToClient, message.GetData(), message.GetOffset()), connection);
    return false;
}

// Works on a client only; on the host it returns false. The buffer is taken by value, so it is
// freed whether or not the send succeeds.
bool NetGlue::SendToHost(std::unique_ptr<Buffer> message) {
    if (!message || !mUp || !mClient || !mClient->IsActive())
        return false;
    return mClient->Send(GameNetMessage(kGameMessage, message->GetData(), message->GetOffset()),
                         NetMessage::kHostId);
}

// Starts a new search with a fresh browser. The results appear in mGames only when UpdateGameList
// is called.
bool NetGlue::FindGames(uint16_t announcePort) {
    if (!mUp)
        return false;
    mBrowser = std::make_unique<GameBrowser>(
        kGameKind, Resolved(NetAddress::kUdp, BroadcastHost(), announcePort),
        Resolved(NetAddress::kUdp, DiscoveryHost(), announcePort));
    return true;
}

// Rebuilds the list from the browser's present state, so earlier indexes and references to entries
// no longer hold. Without a browser the list ends up empty.
void NetGlue::UpdateGameList() {
    mGames.clear();
    if (!mBrowser)
        return;
    for (size_t index = 0; index < mBrowser->GetGameCount(); ++index) {
        const GameBrowser::Game& game = mBrowser->GetGame(index);
        GameEntry entry;
        entry.kind = game.kind;
        entry.name = game.name;
        // The address comes from where the announcement was sent, because the host normally
        // listens on every interface and its listening address names none that a client could
        // connect to. Only the port is taken from the message.
        entry.hostIp = game.sender.GetHost();
        entry.connectPort = game.addresses[1].GetPort();
        mGames.push_back(entry);
    }
}

// Leaves name untouched when the index is out of range.
bool NetGlue::GetGameName(int32_t index, String& name) const {
    if (index < 0 || index >= GetGameCount())
        return false;
    name = mGames[size_t(index)].name;
    return true;
}

void NetGlue::Deliver(const std::vector<uint8_t>& bytes, int32_t sender) {
    // Any game message counts as speaking, even with no events object set. From then on the
    // connection has the longer join deadline and is passed over by the limits on silent ones.
    if (auto unheld = mUnheld.find(sender); unheld != mUnheld.end())
        unheld->second.spoken = true;
    if (!mEvents)
        return;
    std::vector<uint8_t> copy(bytes); // the handler may read while the endpoint moves on
    Buffer message(copy.data(), copy.size());
    mEvents->HandleMessage(message, sender);
}

void NetGlue::ClientConnected(int32_t connection) {
    Unheld& unheld = mUnheld[connection];
    // Overwrites any entry left under the same number, so a reused connection number starts with a
    // fresh clock and as silent.
    unheld = Unheld{platform::GetTickCount(), false, {}};
    Connection* stream = mServer ? mServer->GetClientConnection(connection) : nullptr;
    NetAddress peer;
    // If the peer address cannot be read the host stays empty, and such connections are counted
    // together as one address.
    if (stream && stream->GetSocket() && stream->GetSocket()->GetPeerAddress(peer))
        unheld.host = peer.GetHost().GetText();
}

// Only picks and logs the slot; the closing is left to the endpoint, which asks through
// SlotToGiveUp. Connections that have spoken, or that a player record already holds, are not
// candidates.
int32_t NetGlue::GiveUpSilentSlot() {
    int32_t oldest = 0;
    uint32_t oldestAt = 0;
    // Zero doubles as "none found yet", so the first silent connection is taken as it is. Later
    // ones replace it only if accepted earlier, by the same wrap-proof signed difference as in
    // CloseSilentOverflow.
    for (const auto& [connection, unheld] : mUnheld)
        if (!unheld.spoken && (oldest == 0 || int32_t(oldestAt - unheld.acceptedAt) > 0)) {
            oldest = connection;
            oldestAt = unheld.acceptedAt;
        }
    if (oldest != 0)
        Log("gnet: " + DescribePeer(oldest) + " has said nothing and every slot is taken; " +
            "its slot goes to a newcomer, closed");
    return oldest;
}

void NetGlue::ClientDropped(int32_t connection) {
    // Forgotten before the game server hears of it, so its handler finds no waiting entry for a
    // connection that is gone.
    mUnheld.erase(connection);
    Log("SNI::UserDisconnected " + std::to_string(connection));
    if (mEvents)
        mEvents->OnClientDropped(connection);
}

void NetGlue::ConnectionEvent(int event) {
    switch (event) {
    case GameClientEndpoint::kConnected:
        Log("SNI:: We have connected to server");
        if (mEvents)
            mEvents->OnConnected();
        break;
    case GameClientEndpoint::kDisconnected:
        if (!mEvents)
            break;
        Log("SNI:: We have disconnected to server");
        mEvents->OnDisconnected();
        // Only requested, because this runs inside the client endpoint's own update; the teardown
        // follows at the next Update. OnDisconnected therefore still sees the glue up.
        RequestShutdown();
        break;
    default:
        Log("SNI:: We have failed to connect to server");
        if (mEvents)
            mEvents->OnConnectFailed();
        break;
    }
}

namespace gnet {

// Built on first use and shared by the gnet functions below, which only forward to it. State set
// through one, such as Init's names, is what the others work with.
NetGlue& Glue() {
    static NetGlue glue;
    return glue;
}

bool Init(const char* playerName, const char* gameName) {
    return Glue().Init(playerName, gameName);
}

void shutdown() {
    Glue().Shutdown();
}

bool Host(uint16_t connectPort, uint16_t announcePort) {
    return Glue().Host(connectPort, announcePort);
}

bool JoinByAddress(const char* address, uint16_t connectPort, uint16_t announcePort) {
    return Glue().JoinByAddress(address, connectPort, announcePort);
}

bool JoinListed(int32_t index) {
    return Glue().JoinListed(index);
}

void Update() {
    Glue().Update();
}

// Takes effect at the next Update, unlike shutdown, which tears down at once; this is the one to
// use from within an event handler.
void RequestShutdown() {
    Glue().RequestShutdown();
}

bool SendToConnection(const Buffer& message, int32_t connection) {
    return Glue().SendToConnection(message, connection);
}

bool SendToHost(std::unique_ptr<Buffer> message) {
    return Glue().SendToHost(std::move(message));
}

bool FindGames(uint32_t, uint16_t announcePort) {
    return Glue().FindGames(announcePort);
}

void UpdateGameList() {
    Glue().UpdateGameList();
}

int32_t GetGameCount() {
    return Glue().GetGameCount();
}

bool GetGameName(int32_t index, String& name) {
    return Glue().GetGameName(index, name);
}

bool IsNetworked() {
    return Glue().IsNetworked();
}

} // namespace gnet
