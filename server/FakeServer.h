#pragma once
// The game server of a machine that joined a network game. It decides nothing: requests go to
// the host as game messages, and what the host sends is applied to this machine's copy of the
// world and to mirror copies of the player records. Its frame advances the local copy without
// collisions, scripts or victory checks.
//
// Everything from the host is read on the bounded codec; player numbers and owners outside 0..7
// and non-finite floats are refused there. Alliance words survive player lists, a known id is
// never entered twice, and only a plain file name is taken as the scenario.

#include "server/GServer.h"
#include "server/GameMessages.h"
#include "server/NetGlue.h"
#include "server/OwnerList.h"
#include "server/PlayerRecord.h"

#include <cstdint>
#include <list>
#include <memory>
#include <string>

class Buffer;
class GameThing;

// What the client proxy asks of the shell and of the subsystems above the server.
class ClientShell {
public:
    enum Screen : int32_t {
        kLobby = 22,
        kGame = 23,
        kJoining = 25,
        kLoading = 32,
        kEndStats = 33,
        kEndScenes = 34,
        kError = 35,
        kVictory = 37,
        kDefeat = 38,
    };

    virtual ~ClientShell() = default;
    virtual int32_t GetScreen() const { return kJoining; }
    virtual void SetScreen(int32_t screen) { (void)screen; }
    virtual void SetErrorText(const std::string& text) { (void)text; }
    // The string-table text of a key; the key itself when there is no table.
    virtual std::string GetString(const char* key) const { return key; }
    virtual std::string GetPlayerNameSetting() const { return "Player"; }
    virtual void StoreSettings(const gamemsg::Settings& settings) { (void)settings; }
    virtual void SetTimeOfDay(float timeOfDay) { (void)timeOfDay; }
    virtual bool IsPaused() const { return false; }
    virtual void SetPaused(bool paused) { (void)paused; }
    virtual void SetTimeScale(float scale) { (void)scale; }
    virtual void SetObjectsReceived() {}
    virtual void ClearResultText() {}
    virtual float GetLoadingProgress() const { return 0.0f; }
    virtual void SetLoadingProgress(int32_t stage, float progress) { (void)stage, (void)progress; }
    virtual void AddChatLine(const char* text, int32_t player) { (void)text, (void)player; }
    virtual void OnTaskChanged(int32_t id) { (void)id; }
    virtual void InvalidatePanel() {}
    virtual void RefreshCommandBar(int32_t id) { (void)id; }
    virtual void AdvanceTerrain(GameThing* viewpoint, float elapsedSeconds) {
        (void)viewpoint, (void)elapsedSeconds;
    }
    virtual void UpdateMapKnowledge(float elapsedSeconds) { (void)elapsedSeconds; }
    virtual void ApplyRuneEffect(const gamemsg::RuneAction& action) { (void)action; }
    // The world messages that units read themselves (68, 96, 104, 105, 108, 109, 110), for an
    // object that exists; the message is whole and its cursor after the id.
    virtual void ApplyUnitMessage(GameThing& object, uint8_t id, Buffer& message) {
        (void)object, (void)id, (void)message;
    }
};

struct MirrorRecord {
    uint8_t mPresent = 0;
    uint8_t mInUse = 0;
    uint8_t mOpenSlot = 0;
    char mName[33] = {};
    int32_t mNumber = 0;
    OwnerList mObjects;
    float mAnima[3] = {0.0f, 0.0f, 0.0f};
    float mAnimaCapacity[3] = {0.0f, 0.0f, 0.0f};
    int32_t mViewpointId = 0;
    int32_t mHiveId = 0;
    int32_t mRateLevel = 0;
    uint32_t mAlliances[kPlayerCount] = {1, 1, 1, 1, 1, 1, 1, 1};
    PlayerStats mStats;
    uint8_t mStatsValid = 0;
};

class FakeServer : public GServer, public NetGlueEvents {
public:
    enum GameState : int32_t { kPlaying = 0, kWon = 1, kLost = 2, kNoWinner = 3 };

    FakeServer(ObjectDatabase* objects, NetGlue& glue, ClientShell& shell);
    ~FakeServer() override;

    // GServer.
    bool Start() override;
    void Update(float elapsedSeconds) override;
    void QueueUnitOrder(int32_t player, const uint32_t* ids, int32_t count,
                        const Order* order) override;
    void CancelUnitOrder(int32_t player, const uint32_t* ids, int32_t count,
                         const Order* order) override;
    void SetUnitOrder(int32_t player, const uint32_t* ids, int32_t count,
                      const Order* order) override;
    GameThing* GetPlayerSpectre(int32_t player) const override;
    int32_t GetPlayerObjectCount(int32_t player) const override;
    const std::list<GameThing*>* GetPlayerObjects(int32_t player) const override;
    const char* GetPlayerName(int32_t player) const override;
    PlayerStats* GetPlayerStats(int32_t player) override;
    // Present once the host's list has had it in a slot that is not open; a player who drops
    // out of a running game stays present, as on the host, for the results.
    bool IsPlayerPresent(int32_t player) const override;
    // The host's list says who plays: an open slot is nobody yet.
    bool IsPlayerConnected(int32_t player) const override;
    bool AreAllied(int32_t a, int32_t b, uint32_t mask) const override;
    bool HasAllianceFlag(int32_t a, int32_t b, uint32_t mask) const override;
    void GetPlayerAnima(int32_t player, float* a, float* b, float* c) const override;
    void GetPlayerAnimaCapacity(int32_t player, float* a, float* b, float* c) const override;
    GameThing* GetPlayerHive(int32_t player) const override;
    int32_t GetPlayerRateLevel(int32_t player) const override;

    // WorldServerFront.
    bool IsServer() const override { return false; }
    bool IsNetworked() const override { return mGlue.IsNetworked(); }
    int32_t GetLocalPlayer() const override { return mLocalPlayer; }
    int32_t GetNumPlayers() const override;
    void RemoveObject(int32_t player, int32_t id) override;
    // Goes to the host as 33, which relays it.
    void Broadcast(std::unique_ptr<Buffer> message) override;

    // Requests to the host.
    void SetPlayerName(int32_t player, const char* name);
    void SendObjectEvent(int32_t id, uint8_t value);
    void UseRune(const gamemsg::RuneAction& action);
    // Without a position the request carries zeros.
    void SpawnForArmy(int32_t army, const char* className, const Vector3* position);
    void UpgradeHive(int32_t hiveId);
    void ReplicateObjectMessage(const GameThing& object, int message, intptr_t arg1, intptr_t arg2);
    void SendChatLine(const char* text);

    // NetGlueEvents.
    void HandleMessage(Buffer& message, int32_t sender) override;
    void OnConnected() override;
    void OnDisconnected() override;
    void OnConnectFailed() override;

    const MirrorRecord* GetMirror(int32_t player) const;
    bool IsShutdownPending() const { return mShutdownPending; }

private:
    MirrorRecord* Mirror(int32_t player);
    void ApplySetUp(uint8_t id, Buffer& message);
    void ApplyWorld(uint8_t id, Buffer& message);
    void ApplyObjectCreated(Buffer& message);
    void ApplySpawned(Buffer& message);
    void ApplyPlayerList(Buffer& message);
    void ApplyRemoved(Buffer& message);
    void ApplyVersion(Buffer& message);
    void ApplySettings(Buffer& message);
    void ApplyGameOver(uint32_t winner);
    void ApplyOwnerChange(const gamemsg::OwnerChange& change);
    GameThing* CreateMirrorObject(const std::string& className, int32_t id, int32_t owner);
    void Unlink(GameThing& object);
    // Into its owner's list (listed kinds), and its viewpoint or hive id; once only.
    void Link(GameThing& object);
    bool IsLinked(const GameThing& object) const;
    void RecountRateLevel(MirrorRecord& record);
    void RecalculateMirrorCapacity(int32_t player);
    void ShowError(const std::string& text);
    void SendToHost(std::unique_ptr<Buffer> message);
    void SendOrder(uint8_t id, const uint32_t* ids, int32_t count, const Order* order);

    NetGlue& mGlue;
    ClientShell& mShell;
    MirrorRecord mRecords[kPlayerCount];
    int32_t mLocalPlayer = -1;
    bool mShutdownPending = false;
};
