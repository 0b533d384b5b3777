#pragma once
// The front functions through which the game reaches the one game server. Without a server
// they do nothing and answer 0 or null; the host-only ones refuse on a client with a log line.

#include "server/GServer.h"

#include <cstdint>
#include <iosfwd>
#include <list>
#include <memory>

class Buffer;
class GameThing;
class ObjectDatabase;
class RealServer;
class ServerEnvironment;
class String;
struct Order;
struct PlayerStats;
struct Vector3;

// The exponent of the players' rate factor: 1.1 at start and after every game.
extern float gPlayerFactor;

GServer* GetServer();
// Replaces the one server (the old one is shut down) and makes it the world's server front.
void InstallServer(std::unique_ptr<GServer> server);

// Hosts a game on this machine with the local player as player 1. A networked game fails
// (logged): it is hosted through HostNetworkGame (NetworkGame.h); so does a null database.
bool HostGame(ObjectDatabase* objects, ServerEnvironment* environment, bool networked,
              const char* playerName);
void ShutdownServer();
void UpdateServer(float elapsedSeconds);

bool IsServer();
bool IsNetworked();
int32_t GetLocalPlayer();
int32_t GetNumPlayers();
int32_t GetPlayerObjectCount(int32_t player);
// The player's objects, newest first; null without a server or such a player.
const std::list<GameThing*>* GetPlayerObjects(int32_t player);
GameThing* GetLocalSpectre();
GameThing* GetPlayerSpectre(int32_t player);

void QueueUnitOrder(int32_t player, const uint32_t* ids, int32_t count, const Order* order);
void CancelUnitOrder(int32_t player, const uint32_t* ids, int32_t count, const Order* order);
void SetUnitOrder(int32_t player, const uint32_t* ids, int32_t count, const Order* order);

// Sends the message to every remote player; the message is consumed. Without a server it is
// dropped with a log line.
void Broadcast(std::unique_ptr<Buffer> message);
void RemoveObject(int32_t player, int32_t id);
void SendMessageToObject(GameThing* object, int message, intptr_t arg1, intptr_t arg2);
void ReplicateObjectMessage(GameThing* object, int message, intptr_t arg1, intptr_t arg2);
void SendObjectEvent(int32_t id, uint8_t value);
GameThing* SpawnObjectForArmy(int32_t army, const GameThing* object, const Vector3* position,
                              bool broadcast);
GameThing* SpawnForArmy(int32_t army, const String& className, const Vector3* position,
                        bool broadcast);
void ChangeObjectOwner(int32_t id, int32_t newOwner);
void UpgradeHive(GameThing* hive);

// Host only.
void SendScaledDamageToObjects(const Vector3& centre, float innerRadius, float outerRadius,
                               const int32_t* damage, int32_t sourceId, bool includeSource);
void SendToObjectsInRadiusEverywhere(const Vector3& centre, float radius, int message,
                                     intptr_t arg1, intptr_t arg2);
void IncreasePlayerAnima(int32_t player, float amount, int32_t kind);
// An event an object raises for its rule in the scenario script (collision, damage, death,
// completion), with its two values: the object's id and its player or the other party's id.
void ScriptingQueueProcess(int32_t rule, int32_t objectId, int32_t value);
void DumpPlayerStats(int32_t player);

void GetPlayerAnima(int32_t player, float* a, float* b, float* c);
void GetPlayerAnimaCapacity(int32_t player, float* a, float* b, float* c);
bool SpendPlayerAnima(int32_t player, float a, float b, float c);
void RecalculatePlayerAnima(int32_t player);
void CountCreatureKill(int32_t player);
void CountStructureKill(int32_t player);
PlayerStats* GetPlayerStats(int32_t player);
void SetPlayerStats(int32_t player, const PlayerStats* stats);
void SavePlayerRecords(std::ostream& file);
// False without a host server or on a short read (logged; the records stay as they were).
bool LoadPlayerRecords(std::istream& file);
// Sets both players' words for each other; a networked host tells every client (message 102).
void SetAlliance(int32_t a, int32_t b, uint32_t flags);
// Shows the line here and, in a networked game, sends it to the other players (message 16).
// (The console's stand-in still holds the name SendChatText.)
void BroadcastChatText(const char* text);
bool AreAllied(int32_t a, int32_t b, uint32_t mask);
bool HasAllianceFlag(int32_t a, int32_t b, uint32_t mask);
bool IsPlayerPresent(int32_t player);
bool IsPlayerConnected(int32_t player);
const char* GetPlayerName(int32_t player);
GameThing* GetPlayerHive(int32_t player);
// 0 while the game is played (and without a game), 1 won, 2 lost, 3 ended without a winner.
int32_t GetGameState();
// 1 + 0.001 x level ^ rate base; 1 for a level of 0 or below.
float GetPlayerRateFactor(int32_t player);
