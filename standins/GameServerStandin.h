#pragma once
// Stand-in for the game-server front until the server subsystem lands: a single-player game
// hosted on this machine, army 1, not networked. Tests can make it networked, a client, refuse
// a host, or hold players back, and can watch what it broadcasts.

#include "server/ServerFront.h"
#include "server/ServerUnit.h" // kAnimaKinds

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>

class Buffer;
class ObjectDatabase;
class Spectre;

extern float gPlayerFactor; // set to 1.1 at every game end

// The front functions IsServer, IsNetworked, GetLocalPlayer, GetLocalSpectre, ShutdownServer,
// UpdateServer and GetGameState are the real server front's; the stand-in host sits behind it.
// The local viewpoint as the camera class, or null.
Spectre* GetLocalViewpoint();
// Hosts a stand-in game: army 1's viewpoint, unless the controls refuse.
bool HostGame(bool networked);
// Sends the message's written bytes to every peer; the message is consumed.
void Broadcast(std::unique_ptr<Buffer> message);
// Pumps the network.
void UpdateNetwork();
// True when every player is ready; otherwise names the one waited for and its index.
bool AllPlayersReady(const char** waitingName, int32_t* waitingIndex);

// The players' state that a game start sets and a save keeps: 8 players, 3 anima kinds.
constexpr int32_t kStandinPlayerCount = 8;
constexpr std::size_t kPlayerSetupSize = 552;
float GetPlayerAnima(int32_t player, int32_t kind);
void SpendPlayerAnima(int32_t player, int32_t kind, float amount);
void AddPlayerAnima(int32_t player, int32_t kind, float amount);
uint32_t GetPlayerAlliance(int32_t player, int32_t toward);
void SetPlayerAlliance(int32_t player, int32_t toward, uint32_t word);
// kPlayerSetupSize bytes each.
const uint8_t* GetPlayerSetup(int32_t player);
void SetPlayerSetup(int32_t player, const uint8_t* record);

// Test controls; ResetServerStandin restores the single-player defaults.
struct ServerStandinControls {
    bool server = true;
    bool networked = false;
    bool refuseHost = false;
    bool playersReady = true;
    bool hostWithoutViewpoint = false;
    uint32_t presentArmies = 0x2; // bit n: army n plays; army 1 alone
    std::function<void(const uint8_t* bytes, std::size_t count)> onBroadcast;
};
ServerStandinControls& GetServerStandinControls();
// Puts the stand-in host (without a game) behind the front, so the controls answer there; the
// objects are the world the viewpoint finds what it follows in.
void InstallServerStandin(ObjectDatabase* objects = nullptr);
void ResetServerStandin();
// How often the network and the server were pumped since the last reset.
uint32_t GetNetworkPumpCount();
uint32_t GetServerUpdateCount();
