#pragma once
// The front end's network over the game's network glue (gnet) and the hosted game's session:
// the LAN game list, the lobby's players and the messages the screens send. Outside a hosted
// game it answers as for a game on this machine alone.

#include "app/frontend/MenuFlowNetwork.h"

class GlueFrontEndNetwork : public FrontEndNetwork {
public:
    bool Init() override;
    void Shutdown() override;
    void Update() override;

    void FindGames(int32_t timeoutMilliseconds, uint16_t announcePort) override;
    void UpdateGameList() override;
    int32_t GetGameCount() override;
    std::string GetGameName(int32_t index) override;

    int32_t GetNumPlayers() override;
    bool GetPlayerInfo(int32_t slot, std::string& name, uint8_t& flag) override;
    bool IsPlayerConnected(int32_t player) override;
    bool AllPlayersReady(std::string& name, int32_t& index) override;
    void StartNetworkGame() override;
    void SetLocalPlayerName(const char* name) override;
    void RemoveMarkedPlayers() override;

    void Broadcast(const uint8_t* bytes, size_t size) override;
    void SendToHost(const uint8_t* bytes, size_t size) override;
};
