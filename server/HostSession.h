#pragma once
// The host's side of a network game: reads what the clients send, lets players join while the
// lobby is shown, catches a joined player's world up, relays what clients broadcast, sends to
// one player or to all, ends the game and cleans up after a dropped connection.
//
// A client only ever acts for its own record: the player fields of its requests are replaced
// by the sender's, and every request that names an object is checked against what the sender
// owns or may command. Anything else is refused with a log line and changes nothing.

#include "server/GameMessages.h"
#include "server/NetGlue.h"

#include <cstdint>
#include <map>
#include <memory>
#include <set>
#include <string>

class Buffer;
class GameThing;
class RealServer;
struct PlayerRecord;

// What host handling asks of the shell; the defaults suit a headless host.
class HostShell {
public:
    virtual ~HostShell() = default;
    virtual bool IsLobbyShown() const { return true; }
    virtual void RebuildLobby() {}
    virtual void PlaySound(const char* name) { (void)name; }
    virtual void AddChatLine(const char* text, int32_t player) { (void)text, (void)player; }
    virtual void SendPauseState() {}
    // Message 20's scenario name and settings.
    virtual gamemsg::Settings GetSettings() const { return {}; }
    // "PlayerDropped" and the other keys; the key itself when there is no table.
    virtual std::string GetString(const char* key) const { return key; }
    // A rune use, already checked to be the sender's own.
    virtual void UseRune(const gamemsg::RuneAction& action) { (void)action; }
};

// Message 1 for an object: its id, class, owner and network state; null (logged) when the state
// does not fit a game message.
std::unique_ptr<Buffer> BuildObjectCreated(GameThing& object);

class HostSession : public NetGlueEvents {
public:
    static constexpr uint32_t kEndWaitMs = 20000;

    HostSession(RealServer& server, NetGlue& glue, HostShell& shell);

    // NetGlueEvents.
    void HandleMessage(Buffer& message, int32_t sender) override;
    void OnClientDropped(int32_t connection) override { PlayerDropped(connection); }
    bool HoldsConnection(int32_t connection) const override;

    // To each remote record 2..7 with a connection.
    void Broadcast(const Buffer& message);
    // Nothing for a player outside 0..7, the host's own record or an open slot.
    void SendToPlayer(int32_t player, const Buffer& message);
    void SendPlayerList();
    void SetPlayerName(int32_t player, const char* name);
    bool IsPlayerConnected(int32_t player) const;
    // True when nobody is waited for; otherwise the first waited-for player's name and number.
    bool AllPlayersReady(std::string* name, int32_t* index, uint32_t now);
    void EndNetworkGame(uint32_t now);
    void RemoveMarkedPlayers();
    bool PlayerDropped(int32_t connection);
    // Object event 1 to each of the player's objects; the record is no longer in use.
    void ReleasePlayerObjects(int32_t player);

private:
    PlayerRecord* RecordOf(int32_t connection);
    void Refuse(int32_t connection, const std::string& why);
    void HandleJoin(Buffer& message, int32_t sender);
    void HandleSetUp(PlayerRecord& record, uint8_t id, Buffer& message);
    void HandleRequest(PlayerRecord& record, uint8_t id, Buffer& message);
    void HandleWorld(PlayerRecord& record, uint8_t id, Buffer& message);
    void HandleOrder(PlayerRecord& record, Buffer& message);
    void HandleSpawn(PlayerRecord& record, Buffer& message);
    void HandleRune(PlayerRecord& record, Buffer& message);
    void Relay(PlayerRecord& record, Buffer& message);
    // An actor update or a replicated object message on one of the sender's own objects.
    bool ApplyActorUpdate(PlayerRecord& record, const gamemsg::ActorUpdate& update);
    // Why the update cannot be taken ("off the map", "faster than it can go"), or empty.
    std::string ActorUpdateFault(const GameThing& object, const gamemsg::ActorUpdate& update,
                                 uint32_t now) const;
    bool ApplyObjectCall(PlayerRecord& record, const gamemsg::ObjectCall& call);
    void CatchUp(PlayerRecord& record);
    bool MayCommand(int32_t player, const GameThing& object) const;
    void SendTo(int32_t connection, std::unique_ptr<Buffer> message);

    RealServer& mServer;
    NetGlue& mGlue;
    HostShell& mShell;
    std::set<int32_t> mCaughtUp;                  // connections whose catch-up has been sent
    std::map<int32_t, uint32_t> mLastActorUpdate; // actor id -> tick of its last taken update
};
