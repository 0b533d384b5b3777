#pragma once
// What the front end asks of the network library and of the game server's player list: the
// games announced on the local network, the players in a hosted game, and the few messages
// the screens send. This base answers as for a game on this machine alone: no games found, the
// local player only, everyone ready, nothing sent. The one installed by default goes through the
// network glue (GlueFrontEndNetwork.h); tests install their own.

#include <cstddef>
#include <cstdint>
#include <string>

class FrontEndNetwork {
public:
    virtual ~FrontEndNetwork() = default;

    // Starting and stopping the network library, and one pass of its work.
    virtual bool Init() { return true; }
    virtual void Shutdown() {}
    virtual void Update() {}

    // The search for games announced on the local network.
    virtual void FindGames(int32_t timeoutMilliseconds, uint16_t announcePort);
    virtual void UpdateGameList() {}
    virtual int32_t GetGameCount() { return 0; }
    virtual std::string GetGameName(int32_t index);

    // The game server's players: slots 0 .. GetNumPlayers() - 1.
    virtual int32_t GetNumPlayers() { return 1; }
    // False for an empty slot; `flag` set keeps the player out of the lobby's list.
    virtual bool GetPlayerInfo(int32_t slot, std::string& name, uint8_t& flag);
    virtual bool IsPlayerConnected(int32_t player) { return player == 1; }
    // True when no player is still awaited; otherwise the awaited player's name and index.
    virtual bool AllPlayersReady(std::string& name, int32_t& index);
    virtual void StartNetworkGame() {}
    virtual void SetLocalPlayerName(const char* name);
    virtual void RemoveMarkedPlayers() {}

    // A message for every client (host), or for the host (client).
    virtual void Broadcast(const uint8_t* bytes, size_t size);
    virtual void SendToHost(const uint8_t* bytes, size_t size);
};

FrontEndNetwork& GetFrontEndNetwork();
// Null puts the default back.
void SetFrontEndNetwork(FrontEndNetwork* network);

// The frame's network pump, and the host's wait for its players (the awaited one's name, valid
// until the next call, and index); both through the installed front-end network.
void UpdateNetwork();
bool AllPlayersReady(const char** waitingName, int32_t* waitingIndex);
