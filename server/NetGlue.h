#pragma once
// The game's thin layer over the network library: it owns the machine's one endpoint (a server
// endpoint on the host, a client endpoint on a client) and the LAN game browser, carries game
// messages inside library messages 3001 and 3002, and turns the endpoints' events into calls on
// the game server (NetGlueEvents). The gnet functions work on the one glue of the game; tests
// make their own NetGlue objects, so that a host and its clients run in one process.

#include "foundation/String.h"

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

class Buffer;
class GameBrowser;
class GameClientEndpoint;
class GameServerEndpoint;
class MessageDispatcher;
class NetAddress;

// What the glue reports to the game server. Every call comes from inside NetGlue::Update.
class NetGlueEvents {
public:
    virtual ~NetGlueEvents() = default;
    // A game message from a connection (the host's is -1); the buffer is valid for the call.
    virtual void HandleMessage(Buffer& message, int32_t sender) = 0;
    // Host: a client's connection closed.
    virtual void OnClientDropped(int32_t connection) { (void)connection; }
    // Host: whether a player record holds the connection (unheld ones are closed after a while).
    virtual bool HoldsConnection(int32_t connection) const { return (void)connection, true; }
    // Client: the connection to the host was made, closed, or could not be made.
    virtual void OnConnected() {}
    virtual void OnDisconnected() {}
    virtual void OnConnectFailed() {}
};

class NetGlue {
public:
    static constexpr uint16_t kClientToClient = 3001;
    static constexpr uint16_t kGameMessage = 3002;
    static constexpr uint8_t kGameKind = 3;
    static constexpr size_t kRingSize = 16384;
    static constexpr int kMaxClients = 31;
    static constexpr uint32_t kJoinDeadlineMs = 10000;
    // A connection must say something (a version query) this soon, and one address may hold
    // only so many connections that have said nothing, so silent sockets cannot fill the slots.
    static constexpr uint32_t kHelloDeadlineMs = 2000;
    static constexpr int kSilentPerAddress = 4;
    static constexpr uint16_t kDefaultConnectPort = 2346;
    static constexpr uint16_t kDefaultAnnouncePort = 2347;

    struct GameEntry {
        uint8_t kind = 0;
        String name;
        String hostIp;            // where the announcement came from
        uint16_t connectPort = 0; // the port of the announced connect address
    };

    NetGlue();
    ~NetGlue();
    NetGlue(const NetGlue&) = delete;
    NetGlue& operator=(const NetGlue&) = delete;

    // Test seam: streams bind 127.0.0.1 and discovery uses 127.255.255.255 instead of every
    // interface and 255.255.255.255.
    void SetLoopbackOnly(bool loopback) { mLoopback = loopback; }
    // Test seam: how long an accepted connection may stay without a player record.
    void SetJoinDeadline(uint32_t milliseconds) { mJoinDeadline = milliseconds; }
    // Test seam: how long an accepted connection may stay without sending anything.
    void SetHelloDeadline(uint32_t milliseconds) { mHelloDeadline = milliseconds; }
    void SetEvents(NetGlueEvents* events) { mEvents = events; }

    // Null names are empty; each is cut to 31 bytes.
    bool Init(const char* playerName, const char* gameName);
    void Shutdown();
    // False (logged) when no listener came up.
    bool Host(uint16_t connectPort, uint16_t announcePort);
    bool JoinByAddress(const char* address, uint16_t connectPort, uint16_t announcePort);
    bool JoinListed(int32_t index);
    void Update();
    void RequestShutdown() { mShutdownRequested = true; }

    // The buffer stays the caller's; only its bytes up to the cursor go.
    bool SendToConnection(const Buffer& message, int32_t connection);
    // Consumes the buffer.
    bool SendToHost(std::unique_ptr<Buffer> message);

    bool FindGames(uint16_t announcePort);
    void UpdateGameList();
    int32_t GetGameCount() const { return int32_t(mGames.size()); }
    bool GetGameName(int32_t index, String& name) const;
    const std::vector<GameEntry>& GetGames() const { return mGames; }

    // An endpoint exists and the network is up.
    bool IsNetworked() const;
    bool IsUp() const { return mUp; }
    bool IsHost() const { return mIsHost; }
    bool HasEndpoint() const;
    uint16_t GetListeningPort() const;
    // "connection <id> (<ip>:<port>)" for the host's log lines; without the address when the
    // connection is gone.
    std::string DescribePeer(int32_t connection) const;
    const char* GetPlayerName() const { return mPlayerName; }
    const char* GetGameName() const { return mGameName; }

    // Called by the endpoints.
    void Deliver(const std::vector<uint8_t>& bytes, int32_t sender);
    void ClientConnected(int32_t connection);
    void ClientDropped(int32_t connection);
    // Every slot is taken and someone new connects: the connection that has said nothing for
    // longest gives up its slot (logged), or 0 when every connection has spoken.
    int32_t GiveUpSilentSlot();
    void ConnectionEvent(int event);
    NetGlueEvents* GetEvents() const { return mEvents; }

private:
    MessageDispatcher* Endpoint() const;
    void CloseUnheldConnections();
    void CloseSilentOverflow();
    void CloseClient(int32_t connection, const std::string& why);
    const char* BindHost() const { return mLoopback ? "127.0.0.1" : "0.0.0.0"; }
    const char* DiscoveryHost() const { return mLoopback ? "127.255.255.255" : "0.0.0.0"; }
    const char* BroadcastHost() const { return mLoopback ? "127.255.255.255" : "255.255.255.255"; }

    bool mShutdownRequested = false;
    bool mUp = false;
    bool mIsHost = false;
    bool mLoopback = false;
    uint32_t mJoinDeadline = kJoinDeadlineMs;
    uint32_t mHelloDeadline = kHelloDeadlineMs;
    char mGameName[32] = {};
    char mPlayerName[32] = {};
    std::unique_ptr<GameServerEndpoint> mServer;
    std::unique_ptr<GameClientEndpoint> mClient;
    std::unique_ptr<GameBrowser> mBrowser;
    std::vector<GameEntry> mGames;
    struct Unheld {
        uint32_t acceptedAt = 0; // tick count
        bool spoken = false;
        std::string host; // the peer's address without the port
    };
    std::map<int32_t, Unheld> mUnheld; // accepted connections without a player record
    NetGlueEvents* mEvents = nullptr;
};

namespace gnet {

NetGlue& Glue();
bool Init(const char* playerName, const char* gameName);
void shutdown();
bool Host(uint16_t connectPort, uint16_t announcePort);
bool JoinByAddress(const char* address, uint16_t connectPort, uint16_t announcePort);
bool JoinListed(int32_t index);
void Update();
void RequestShutdown();
bool SendToConnection(const Buffer& message, int32_t connection);
bool SendToHost(std::unique_ptr<Buffer> message);
// The first argument (a time-out in older callers) is ignored.
bool FindGames(uint32_t ignored, uint16_t announcePort);
void UpdateGameList();
int32_t GetGameCount();
bool GetGameName(int32_t index, String& name);
bool IsNetworked();

} // namespace gnet
