#pragma once
// The host's game server: it owns the eight player records, advances the world once a frame in
// a fixed order, keeps each player's objects, anima and statistics, spawns, removes and hands
// over objects, and reaches many objects at once for area effects and orders.

#include "server/GServer.h"
#include "server/PlayerRecord.h"

#include <cstdint>
#include <iosfwd>
#include <memory>

class Buffer;
class ServerEnvironment;
class ServerViewpoint;
class String;
struct Vector3;

class RealServer : public GServer {
public:
    // The environment outlives the server; null gives the do-nothing one.
    RealServer(ObjectDatabase* objects, ServerEnvironment* environment);
    ~RealServer() override;

    // Records.
    void ResetRecord(int32_t number);
    void ActivateRecord(PlayerRecord& record);
    bool AddPlayer(int32_t number, int32_t connectionId, const char* name);
    PlayerRecord* GetRecord(int32_t player);
    const PlayerRecord* GetRecord(int32_t player) const;

    bool Start() override;
    void SetUpPlayers(int32_t numberOfArmies);
    void Update(float elapsedSeconds) override;

    // Anima.
    void IncreasePlayerAnima(int32_t player, float amount, int32_t kind);
    bool SpendPlayerAnima(int32_t player, float a, float b, float c);
    void RecalculatePlayerAnima(int32_t player);
    void NotifyAnimaChanged(int32_t player);
    void SendAnimaUpdates();

    // Statistics, alliances, rate.
    void CountCreatureKill(int32_t player);
    void CountStructureKill(int32_t player);
    void DumpPlayerStats(int32_t player) const;
    // Walks the record's objects: the listed rate from scratch, and the level from it.
    void RecountRateLevel(PlayerRecord& record);
    static int32_t RateContribution(const GameThing& object);
    void SetAlliance(int32_t a, int32_t b, uint32_t flags);
    // Per record 0..7: the 8 alliance words, then the 552-byte statistics.
    void SavePlayerRecords(std::ostream& file) const;
    // Reads what SavePlayerRecords wrote; false (logged) and nothing changed on a short read.
    bool LoadPlayerRecords(std::istream& file);
    void SetPlayerStats(int32_t player, const PlayerStats* stats);

    // The end of a networked game (RealServerVictory.cpp). The check runs once a frame: true
    // only when the time limit ended the game in this check.
    bool CheckVictory();
    void AnnounceTimeLeft();
    // Shows the text locally and, in a networked game, sends it to every client (message 16).
    void SendChatText(const char* text);
    // The statistics and the winner to the clients, once however often the game ends.
    void SendGameResult(int32_t winner);

    // Spawning and ownership.
    GameThing* SpawnFromTemplate(int32_t army, const GameThing* object, const Vector3* position,
                                 bool broadcast);
    GameThing* SpawnForArmy(int32_t army, const String& className, const Vector3* position,
                            bool broadcast);
    void ChangeObjectOwner(int32_t id, int32_t newOwner);
    // False, with a log line, when the hive has no next stage, is not built or its owner cannot
    // pay for the next stage; the old hive then stays as it was.
    bool UpgradeHive(GameThing* hive);
    void PlaceViewpoint(GameThing* viewpoint, int32_t player);

    // Object and area messages.
    void SendMessageToObject(GameThing* object, int message, intptr_t arg1, intptr_t arg2);
    void ReplicateObjectMessage(GameThing* object, int message, intptr_t arg1,
                                intptr_t arg2) override;
    void SendObjectEvent(int32_t id, uint8_t value);
    void SendToObjectsInRadius(const Vector3& centre, float radius, int message, intptr_t arg1,
                               intptr_t arg2);
    void ApplyScaledDamage(const Vector3& centre, float innerRadius, float outerRadius,
                           const int32_t* damage, int32_t sourceId, bool includeSource);

    // GServer.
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
    bool IsPlayerPresent(int32_t player) const override;
    bool IsPlayerConnected(int32_t player) const override;
    bool AreAllied(int32_t a, int32_t b, uint32_t mask) const override;
    bool HasAllianceFlag(int32_t a, int32_t b, uint32_t mask) const override;
    void GetPlayerAnima(int32_t player, float* a, float* b, float* c) const override;
    void GetPlayerAnimaCapacity(int32_t player, float* a, float* b, float* c) const override;
    GameThing* GetPlayerHive(int32_t player) const override;
    int32_t GetPlayerRateLevel(int32_t player) const override;

    // WorldServerFront.
    bool IsServer() const override { return true; }
    bool IsNetworked() const override;
    int32_t GetLocalPlayer() const override { return mLocalPlayer; }
    int32_t GetNumPlayers() const override;
    void RemoveObject(int32_t player, int32_t id) override;
    void Broadcast(std::unique_ptr<Buffer> message) override;

    ServerEnvironment& GetEnvironment() { return *mEnvironment; }

private:
    enum class OrderWay { Queue, Cancel, Set };
    void FanOutOrder(OrderWay way, int32_t player, const uint32_t* ids, int32_t count,
                     const Order* order);
    // Step 7 of a spawn: list, counts, hive and rate of the owner's record.
    void KeepSpawnedObject(PlayerRecord& record, GameThing& object);
    void QueueSpawnTriggers(GameThing& object, int32_t army);
    void RemoveFromOwnerList(PlayerRecord& record, GameThing* object);
    void AddToOwnerList(PlayerRecord& record, GameThing* object);
    // Takes the amounts out of the completed buildings, then the viewpoint; with `apply`
    // false nothing changes and the result says whether the stores hold enough.
    bool TakeFromStores(PlayerRecord& record, const float amounts[kAnimaKinds], bool apply);
    ServerViewpoint* GetViewpoint(const PlayerRecord& record) const;
    void RedrawPanelFor(int32_t player);

    int32_t mLastAnnouncement = -1; // game clock of the last time-limit announcement
    bool mResultSent = false;
    PlayerRecord mRecords[kPlayerCount];
    int32_t mLocalPlayer = -1;
    std::unique_ptr<ServerEnvironment> mDefaultEnvironment;
    ServerEnvironment* mEnvironment;
};

// A player number's record index, or -1 outside 0..7.
inline bool IsPlayerNumber(int32_t player) {
    return player >= 0 && player < kPlayerCount;
}
