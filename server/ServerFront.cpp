/*
 * Owns the one server of the running game and offers it to the rest of the program as free
 * functions. Queries and orders go to whichever server is installed, while calls that change the
 * game's state mostly look for the host's RealServer and do nothing on a client. Without a server,
 * queries answer with a neutral value such as 0, null or false. InstallServer and ShutdownServer
 * keep the owner here and the pointer given to SetServerFront in step, so a server should be
 * replaced only through them.
 */
#include "server/ServerFront.h"

#include "foundation/Buffer.h"
#include "foundation/Debugger.h"
#include "server/FakeServer.h"
#include "server/NetworkGame.h"
#include "server/RealServer.h"
#include "server/RumbleList.h"
#include "server/ScriptItems.h"
#include "server/ServerEnvironment.h"
#include "world/GameThing.h"
#include "world/ObjectDatabase.h"

#include <cmath>
#include <memory>
#include <string>

namespace {

std::unique_ptr<GServer> gServer;

// The host's server, or null with the warning logged when this machine is not the host.
RealServer* HostOnly(const char* warning) {
    // The cast is tried only when the server says it is the host. Having no server at all also
    // gives null, and then the warning is logged just as on a client.
    auto* host =
        gServer && gServer->IsServer() ? dynamic_cast<RealServer*>(gServer.get()) : nullptr;
    if (!host && warning)
        LogLine((std::string("WARNING: ") + warning + " called on client").c_str());
    return host;
}

// The host's server without any warning: the calls only the host makes.
RealServer* Host() {
    // A dynamic_cast of a null pointer gives null, so this needs no separate test for a missing
    // server.
    return dynamic_cast<RealServer*>(gServer.get());
}

} // namespace

// The exponent GetPlayerRateFactor applies to a player's rate level; above 1, each further level
// adds slightly more than the one before.
float gPlayerFactor = 1.1f;

// Only lends the pointer: it becomes invalid at the next ShutdownServer or InstallServer, so
// callers should not keep it.
GServer* GetServer() {
    return gServer.get();
}

// Takes ownership. The old server is shut down completely before the new one is stored, so two
// games never overlap here.
void InstallServer(std::unique_ptr<GServer> server) {
    ShutdownServer();
    gServer = std::move(server);
    SetServerFront(gServer.get());
}

// Starts a local game with player 1 on this machine. The running game is ended first, so it is
// gone even when this returns false.
bool HostGame(ObjectDatabase* objects, ServerEnvironment* environment, bool networked,
              const char* playerName) {
    ShutdownServer();
    if (!objects)
        return false;
    if (networked) {
        LogLine("HostGame: a network game is hosted through HostNetworkGame");
        return false;
    }
    auto server = std::make_unique<RealServer>(objects, environment);
    // Taken before the move; the object itself stays where it is, so the pointer remains good
    // after ownership passes to gServer.
    RealServer* host = server.get();
    InstallServer(std::move(server));
    // The server is already installed at this point, so code run by Start or AddPlayer can reach
    // it through the functions here. If either fails, it is taken down again.
    if (!host->Start() || !host->AddPlayer(1, -1, playerName)) {
        ShutdownServer();
        return false;
    }
    return true;
}

// Does nothing without a server, so it may be called repeatedly. The order matters: the server
// must still exist while the session ends and its own Shutdown runs, and the front's pointer is
// cleared before the object is destroyed.
void ShutdownServer() {
    if (!gServer)
        return;
    EndNetworkSession(); // the session and the proxy's glue events point at the server
    gServer->Shutdown();
    SetServerFront(nullptr);
    gServer.reset();
    ClearRumbleList(); // its ids named objects of the game that ended
}

void UpdateServer(float elapsedSeconds) {
    if (gServer)
        gServer->Update(elapsedSeconds);
    // Runs without a server too, and after the server's own step when there is one.
    gnet::Update();
}

bool IsServer() {
    // No server counts as being the host, although Host() returns null then. A true answer
    // therefore does not promise a RealServer.
    return !gServer || gServer->IsServer();
}

bool IsNetworked() {
    return gServer && gServer->IsNetworked();
}

int32_t GetLocalPlayer() {
    // 0 is also the answer without a server.
    return gServer ? gServer->GetLocalPlayer() : 0;
}

int32_t GetNumPlayers() {
    return gServer ? gServer->GetNumPlayers() : 0;
}

int32_t GetPlayerObjectCount(int32_t player) {
    return gServer ? gServer->GetPlayerObjectCount(player) : 0;
}

const std::list<GameThing*>* GetPlayerObjects(int32_t player) {
    return gServer ? gServer->GetPlayerObjects(player) : nullptr;
}

GameThing* GetLocalSpectre() {
    return gServer ? gServer->GetLocalSpectre() : nullptr;
}

GameThing* GetPlayerSpectre(int32_t player) {
    return gServer ? gServer->GetPlayerSpectre(player) : nullptr;
}

namespace {
// Orders, list walks and broadcasts need a server; their absence is a broken connection.
bool HaveConnection() {
    if (!gServer)
        LogLine("GServer Connection Invalid");
    return gServer != nullptr;
}
} // namespace

// The three order functions go to whichever server is installed, host or client; without one the
// order is dropped and a line is logged.
void QueueUnitOrder(int32_t player, const uint32_t* ids, int32_t count, const Order* order) {
    if (HaveConnection())
        gServer->QueueUnitOrder(player, ids, count, order);
}

void CancelUnitOrder(int32_t player, const uint32_t* ids, int32_t count, const Order* order) {
    if (HaveConnection())
        gServer->CancelUnitOrder(player, ids, count, order);
}

void SetUnitOrder(int32_t player, const uint32_t* ids, int32_t count, const Order* order) {
    if (HaveConnection())
        gServer->SetUnitOrder(player, ids, count, order);
}

void Broadcast(std::unique_ptr<Buffer> message) {
    // A null message is ignored before the connection is tested, so it logs nothing. Without a
    // server the message is destroyed when this returns.
    if (message && HaveConnection())
        gServer->Broadcast(std::move(message));
}

void RemoveObject(int32_t player, int32_t id) {
    // Unlike the orders, a removal without a server is dropped silently.
    if (gServer)
        gServer->RemoveObject(player, id);
}

// Delivered only on the host; a client drops the message without a log line.
void SendMessageToObject(GameThing* object, int message, intptr_t arg1, intptr_t arg2) {
    if (!object)
        return;
    if (RealServer* host = Host())
        host->SendMessageToObject(object, message, arg1, arg2);
}

void ReplicateObjectMessage(GameThing* object, int message, intptr_t arg1, intptr_t arg2) {
    if (RealServer* host = Host())
        host->ReplicateObjectMessage(object, message, arg1, arg2);
}

void SendObjectEvent(int32_t id, uint8_t value) {
    if (RealServer* host = Host())
        host->SendObjectEvent(id, value);
}

// Null can mean a missing template, no host on this machine or whatever failure the host reports,
// so callers must test the result.
GameThing* SpawnObjectForArmy(int32_t army, const GameThing* object, const Vector3* position,
                              bool broadcast) {
    RealServer* host = Host();
    return host && object ? host->SpawnFromTemplate(army, object, position, broadcast) : nullptr;
}

GameThing* SpawnForArmy(int32_t army, const String& className, const Vector3* position,
                        bool broadcast) {
    RealServer* host = Host();
    return host ? host->SpawnForArmy(army, className, position, broadcast) : nullptr;
}

void ChangeObjectOwner(int32_t id, int32_t newOwner) {
    if (RealServer* host = Host())
        host->ChangeObjectOwner(id, newOwner);
}

void UpgradeHive(GameThing* hive) {
    if (RealServer* host = Host())
        host->UpgradeHive(hive);
}

// This and the next two functions log a warning when called without a host, where the calls above
// stay silent.
void SendScaledDamageToObjects(const Vector3& centre, float innerRadius, float outerRadius,
                               const int32_t* damage, int32_t sourceId, bool includeSource) {
    if (RealServer* host = HostOnly("SendScaledDamageToObjects"))
        host->ApplyScaledDamage(centre, innerRadius, outerRadius, damage, sourceId, includeSource);
}

void SendToObjectsInRadiusEverywhere(const Vector3& centre, float radius, int message,
                                     intptr_t arg1, intptr_t arg2) {
    if (RealServer* host = HostOnly("SendToObjectsInRadiusEverywhere"))
        host->SendToObjectsInRadius(centre, radius, message, arg1, arg2);
}

void IncreasePlayerAnima(int32_t player, float amount, int32_t kind) {
    if (RealServer* host = HostOnly("IncreasePlayerAnima"))
        host->IncreasePlayerAnima(player, amount, kind);
}

// The missing server is tested first because HostOnly would log a warning for it; only a call on a
// client should be reported.
void ScriptingQueueProcess(int32_t rule, int32_t objectId, int32_t value) {
    if (!gServer)
        return; // no game, no script
    // Every kind an object raises carries two values, which is all the kind decides here.
    if (RealServer* host = HostOnly("Scripting QueueProcess"))
        host->GetEnvironment().ScriptQueueEvent(rule, objectId, value, script_event::kDeath);
}

void DumpPlayerStats(int32_t player) {
    // The null warning makes HostOnly silent.
    if (RealServer* host = HostOnly(nullptr))
        host->DumpPlayerStats(player);
}

// Without a server the outputs are left untouched, so callers should set them beforehand. The
// capacity query below behaves the same.
void GetPlayerAnima(int32_t player, float* a, float* b, float* c) {
    if (gServer)
        gServer->GetPlayerAnima(player, a, b, c);
}

void GetPlayerAnimaCapacity(int32_t player, float* a, float* b, float* c) {
    if (gServer)
        gServer->GetPlayerAnimaCapacity(player, a, b, c);
}

// A client always gets false, which callers cannot tell from a payment the host refused.
bool SpendPlayerAnima(int32_t player, float a, float b, float c) {
    RealServer* host = Host();
    return host && host->SpendPlayerAnima(player, a, b, c);
}

void RecalculatePlayerAnima(int32_t player) {
    if (RealServer* host = Host())
        host->RecalculatePlayerAnima(player);
}

void CountCreatureKill(int32_t player) {
    if (RealServer* host = Host())
        host->CountCreatureKill(player);
}

void CountStructureKill(int32_t player) {
    if (RealServer* host = Host())
        host->CountStructureKill(player);
}

// Reads from any installed server, while SetPlayerStats writes only on the host.
PlayerStats* GetPlayerStats(int32_t player) {
    return gServer ? gServer->GetPlayerStats(player) : nullptr;
}

void SetPlayerStats(int32_t player, const PlayerStats* stats) {
    if (RealServer* host = Host())
        host->SetPlayerStats(player, stats);
}

void SavePlayerRecords(std::ostream& file) {
    if (RealServer* host = Host())
        host->SavePlayerRecords(file);
}

bool LoadPlayerRecords(std::istream& file) {
    RealServer* host = Host();
    // False without a host as well, and then nothing is read from the stream.
    return host && host->LoadPlayerRecords(file);
}

void SetAlliance(int32_t a, int32_t b, uint32_t flags) {
    if (RealServer* host = Host())
        host->SetAlliance(a, b, flags);
}

// The host sends the text itself and a client passes it on through its FakeServer. With no server
// both casts give null and the text is dropped.
void BroadcastChatText(const char* text) {
    if (!text)
        return;
    if (RealServer* host = Host())
        host->SendChatText(text);
    else if (auto* client = dynamic_cast<FakeServer*>(gServer.get()))
        client->SendChatLine(text);
}

bool AreAllied(int32_t a, int32_t b, uint32_t mask) {
    // Without a server no two players are allied, not even a player with itself.
    return gServer && gServer->AreAllied(a, b, mask);
}

bool HasAllianceFlag(int32_t a, int32_t b, uint32_t mask) {
    return gServer && gServer->HasAllianceFlag(a, b, mask);
}

bool IsPlayerPresent(int32_t player) {
    return gServer && gServer->IsPlayerPresent(player);
}

bool IsPlayerConnected(int32_t player) {
    return gServer && gServer->IsPlayerConnected(player);
}

const char* GetPlayerName(int32_t player) {
    return gServer ? gServer->GetPlayerName(player) : nullptr;
}

GameThing* GetPlayerHive(int32_t player) {
    return gServer ? gServer->GetPlayerHive(player) : nullptr;
}

int32_t GetGameState() {
    GServer* server = GetServer();
    return server ? server->GetGameState() : 0;
}

// Turns the player's rate level into a multiplier that is 1 at level 0 or without a server.
float GetPlayerRateFactor(int32_t player) {
    if (!gServer)
        return 1.0f;
    const int32_t level = gServer->GetPlayerRateLevel(player);
    if (level <= 0)
        return 1.0f; // a negative level would give no real power
    // With the factor at 1.1, level 1 gives 1.001, level 10 about 1.0126 and level 100 about
    // 1.158.
    return 1.0f + 0.001f * std::pow(float(level), gPlayerFactor);
}
