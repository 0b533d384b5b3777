/*
 * Plays the game server for one local player, with answers steered by a shared control record.
 * HostGame and InstallServerStandin put a ServerStandin behind the server front; its Update counts
 * itself, pumps the network and steps the viewpoint. Players' anima, alliances and setup sit in a
 * table outside the host, so they outlast a change of host and are cleared by ResetServerStandin.
 * The functions on that table ignore writes for a player or kind out of range and read zero there.
 */
#include "standins/GameServerStandin.h"

#include "foundation/Buffer.h"
#include "server/ServerFront.h"
#include "ui/Spectre.h"

#include <cstring>
#include <memory>

float gPlayerFactor = 1.1f;

namespace {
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

// Nothing stops the balance at zero: spending 8 out of 5 leaves -3, so the check that a player can
// pay belongs to the caller.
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

// Sets one direction only: player 1 toward 2 leaves 2 toward 1 as it was.
void SetPlayerAlliance(int32_t player, int32_t toward, uint32_t word) {
    if (IsPlayer(player) && IsPlayer(toward))
        gPlayers[player].alliances[toward] = word;
}

// Never null: a player out of range gets a shared record of zeros. For a real player the pointer
// is into the live table, so a later SetPlayerSetup shows through it.
const uint8_t* GetPlayerSetup(int32_t player) {
    static const uint8_t kNone[kPlayerSetupSize] = {};
    return IsPlayer(player) ? gPlayers[player].setup : kNone;
}

// Reads kPlayerSetupSize bytes whatever the caller holds, so the record has to be at least that
// long.
void SetPlayerSetup(int32_t player, const uint8_t* record) {
    if (IsPlayer(player) && record)
        std::memcpy(gPlayers[player].setup, record, kPlayerSetupSize);
}

ServerStandinControls& GetServerStandinControls() {
    return gControls;
}

void ResetServerStandin() {
    ShutdownServer();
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

namespace {

// The host of a stand-in game behind the real server front: the controls decide who is the
// authority and whether the game is networked; army 1's viewpoint is the one player's.
class ServerStandin : public GServer {
public:
    // hostWithoutViewpoint is read only here, so it has to be set before the host is made; server
    // and networked are asked at each call and can change under a running host.
    explicit ServerStandin(ObjectDatabase* objects = nullptr) : GServer(objects) {
        if (gControls.hostWithoutViewpoint)
            return;
        mViewpoint = std::make_unique<Spectre>();
        mViewpoint->s.mPlayerId = 1;
        mViewpoint->mIsLocal = 1;
    }

    bool IsServer() const override { return gControls.server; }
    bool IsNetworked() const override { return gControls.networked; }
    int32_t GetLocalPlayer() const override { return mViewpoint ? 1 : 0; }
    int32_t GetNumPlayers() const override { return mViewpoint ? 1 : 0; }
    void RemoveObject(int32_t, int32_t) override {}
    // The leading :: picks the free function; the plain name would find this method and recurse.
    void Broadcast(std::unique_ptr<Buffer> message) override { ::Broadcast(std::move(message)); }
    bool Start() override { return true; }
    void Update(float) override {
        ++gServerUpdates;
        UpdateNetwork();
        // The world's one moving object here: the camera steps with the world.
        if (mViewpoint)
            mViewpoint->Update();
    }
    void QueueUnitOrder(int32_t, const uint32_t*, int32_t, const Order*) override {}
    void CancelUnitOrder(int32_t, const uint32_t*, int32_t, const Order*) override {}
    void SetUnitOrder(int32_t, const uint32_t*, int32_t, const Order*) override {}
    GameThing* GetPlayerSpectre(int32_t player) const override {
        return player == 1 ? mViewpoint.get() : nullptr;
    }
    int32_t GetPlayerObjectCount(int32_t) const override { return 0; }
    const char* GetPlayerName(int32_t) const override { return ""; }
    PlayerStats* GetPlayerStats(int32_t) override { return nullptr; }
    bool IsPlayerPresent(int32_t player) const override { return player == 1 && mViewpoint; }
    bool AreAllied(int32_t, int32_t, uint32_t) const override { return false; }
    bool HasAllianceFlag(int32_t, int32_t, uint32_t) const override { return false; }
    // Zero whatever the free GetPlayerAnima's table holds; the three pointers are written
    // unchecked and must not be null.
    void GetPlayerAnima(int32_t, float* a, float* b, float* c) const override {
        *a = *b = *c = 0.0f;
    }
    void GetPlayerAnimaCapacity(int32_t, float* a, float* b, float* c) const override {
        *a = *b = *c = 0.0f;
    }
    GameThing* GetPlayerHive(int32_t) const override { return nullptr; }
    int32_t GetPlayerRateLevel(int32_t) const override { return 0; }

private:
    std::unique_ptr<Spectre> mViewpoint;
};

} // namespace

Spectre* GetLocalViewpoint() {
    return dynamic_cast<Spectre*>(GetLocalSpectre());
}

void InstallServerStandin(ObjectDatabase* objects) {
    if (objects || !dynamic_cast<ServerStandin*>(GetServer()))
        InstallServer(std::make_unique<ServerStandin>(objects));
}

// A network game is hosted as a network of one: the lobby and its screens can run.
bool HostGame(bool) {
    if (gControls.refuseHost)
        return false;
    InstallServer(std::make_unique<ServerStandin>());
    return true;
}

void Broadcast(std::unique_ptr<Buffer> message) {
    // The bytes are lent for the call: the message is freed once this function is done, so a
    // callback that keeps them has to copy.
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
