#include "standins/GameServerStandin.h"

#include "foundation/Buffer.h"
#include "standins/SpectreStandin.h"

#include <cstring>
#include <memory>

float gPlayerFactor = 1.1f;

namespace {
std::unique_ptr<Spectre> gHostSpectre;
ServerStandinControls gControls;
uint32_t gNetworkPumps = 0;
uint32_t gServerUpdates = 0;

struct PlayerState {
    float anima[kAnimaKinds] = {};
    uint32_t alliances[kStandinPlayerCount] = {};
    uint8_t setup[kPlayerSetupSize] = {};
};
PlayerState gPlayers[kStandinPlayerCount];

bool IsPlayer(int32_t player) {
    return player >= 0 && player < kStandinPlayerCount;
}

bool IsAnimaKind(int32_t kind) {
    return kind >= 0 && kind < kAnimaKinds;
}
} // namespace

float GetPlayerAnima(int32_t player, int32_t kind) {
    return IsPlayer(player) && IsAnimaKind(kind) ? gPlayers[player].anima[kind] : 0.0f;
}

void SpendPlayerAnima(int32_t player, int32_t kind, float amount) {
    if (IsPlayer(player) && IsAnimaKind(kind))
        gPlayers[player].anima[kind] -= amount;
}

void AddPlayerAnima(int32_t player, int32_t kind, float amount) {
    if (IsPlayer(player) && IsAnimaKind(kind))
        gPlayers[player].anima[kind] += amount;
}

uint32_t GetPlayerAlliance(int32_t player, int32_t toward) {
    return IsPlayer(player) && IsPlayer(toward) ? gPlayers[player].alliances[toward] : 0;
}

void SetPlayerAlliance(int32_t player, int32_t toward, uint32_t word) {
    if (IsPlayer(player) && IsPlayer(toward))
        gPlayers[player].alliances[toward] = word;
}

const uint8_t* GetPlayerSetup(int32_t player) {
    static const uint8_t kNone[kPlayerSetupSize] = {};
    return IsPlayer(player) ? gPlayers[player].setup : kNone;
}

void SetPlayerSetup(int32_t player, const uint8_t* record) {
    if (IsPlayer(player) && record)
        std::memcpy(gPlayers[player].setup, record, kPlayerSetupSize);
}

ServerStandinControls& GetServerStandinControls() {
    return gControls;
}

void ResetServerStandin() {
    gControls = ServerStandinControls();
    for (PlayerState& player : gPlayers)
        player = PlayerState();
    gNetworkPumps = 0;
    gServerUpdates = 0;
}

uint32_t GetNetworkPumpCount() {
    return gNetworkPumps;
}

uint32_t GetServerUpdateCount() {
    return gServerUpdates;
}

bool IsServer() {
    return gControls.server;
}

bool IsNetworked() {
    return gControls.networked;
}

int32_t GetLocalPlayer() {
    return gHostSpectre ? 1 : 0;
}

Spectre* GetLocalSpectre() {
    return gHostSpectre.get();
}

// A network game is hosted as a network of one: the lobby and its screens can run.
bool HostGame(bool) {
    if (gControls.refuseHost)
        return false;
    if (!gControls.hostWithoutViewpoint)
        gHostSpectre = std::make_unique<Spectre>(1);
    return true;
}

void ShutdownServer() {
    gHostSpectre.reset();
}

void UpdateServer(float) {
    ++gServerUpdates;
    UpdateNetwork();
}

void Broadcast(std::unique_ptr<Buffer> message) {
    if (message && gControls.onBroadcast)
        gControls.onBroadcast(message->GetData(), message->GetOffset());
}

void UpdateNetwork() {
    ++gNetworkPumps;
}

bool AllPlayersReady(const char** waitingName, int32_t* waitingIndex) {
    if (gControls.playersReady)
        return true;
    if (waitingName)
        *waitingName = "Player 2";
    if (waitingIndex)
        *waitingIndex = 2;
    return false;
}

int32_t GetGameState() {
    return 0;
}
