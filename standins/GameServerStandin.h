#pragma once
// Stand-in for the game-server front until the server subsystem lands: a single-player game
// hosted on this machine, army 1, not networked. Tests can make it networked, a client, refuse
// a host, or hold players back, and can watch what it broadcasts.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>

class Buffer;
class Spectre;

extern float gPlayerFactor; // set to 1.1 at every game end

bool IsServer();    // true: this machine is the authority
bool IsNetworked(); // false
int32_t GetLocalPlayer();
Spectre* GetLocalSpectre(); // the viewpoint of army 1 once a server runs, else null
bool HostGame(bool networked);
void ShutdownServer();
void UpdateServer(float elapsedSeconds);
// Sends the message's written bytes to every peer; the message is consumed.
void Broadcast(std::unique_ptr<Buffer> message);
// Pumps the network.
void UpdateNetwork();
// True when every player is ready; otherwise names the one waited for and its index.
bool AllPlayersReady(const char** waitingName, int32_t* waitingIndex);
// 0 over, 1 won, 2 lost, 3 out of time.
int32_t GetGameState();

// The players' state that a game start sets and a save keeps: 8 players, 3 anima kinds.
constexpr int32_t kStandinPlayerCount = 8;
constexpr int32_t kAnimaKinds = 3;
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
void ResetServerStandin();
// How often the network and the server were pumped since the last reset.
uint32_t GetNetworkPumpCount();
uint32_t GetServerUpdateCount();
