#pragma once
// The game server: the one object that decides the game (the host's RealServer) or mirrors it
// (a client's, still to come). Every other part of the game reaches it through the front
// functions of ServerFront.h; the world reaches it as its WorldServerFront.

#include "world/WorldLinks.h"

#include <cstdint>
#include <list>

class GameThing;
class ObjectDatabase;
struct Order;
struct PlayerStats;

class GServer : public WorldServerFront {
public:
    explicit GServer(ObjectDatabase* objects) : mObjects(objects) {}
    GServer(const GServer&) = delete;
    GServer& operator=(const GServer&) = delete;

    virtual bool Start() = 0;
    virtual void Shutdown() {}
    virtual void Update(float elapsedSeconds) = 0;
    virtual void QueueUnitOrder(int32_t player, const uint32_t* ids, int32_t count,
                                const Order* order) = 0;
    virtual void CancelUnitOrder(int32_t player, const uint32_t* ids, int32_t count,
                                 const Order* order) = 0;
    virtual void SetUnitOrder(int32_t player, const uint32_t* ids, int32_t count,
                              const Order* order) = 0;
    virtual GameThing* GetPlayerSpectre(int32_t player) const = 0;
    virtual GameThing* GetLocalSpectre() const { return GetPlayerSpectre(GetLocalPlayer()); }
    virtual int32_t GetPlayerObjectCount(int32_t player) const = 0;
    // The player's objects, newest first; null for a player this server keeps no list of.
    virtual const std::list<GameThing*>* GetPlayerObjects(int32_t player) const {
        return (void)player, nullptr;
    }
    virtual const char* GetPlayerName(int32_t player) const = 0;
    virtual PlayerStats* GetPlayerStats(int32_t player) = 0;
    virtual bool IsPlayerPresent(int32_t player) const = 0;
    // Player 1 (the host) always; players 2 to 4 while a machine plays them; nobody else.
    virtual bool IsPlayerConnected(int32_t player) const { return player == 1; }
    virtual bool AreAllied(int32_t a, int32_t b, uint32_t mask) const = 0;
    virtual bool HasAllianceFlag(int32_t a, int32_t b, uint32_t mask) const = 0;
    virtual void GetPlayerAnima(int32_t player, float* a, float* b, float* c) const = 0;
    virtual void GetPlayerAnimaCapacity(int32_t player, float* a, float* b, float* c) const = 0;
    virtual GameThing* GetPlayerHive(int32_t player) const = 0;
    virtual int32_t GetPlayerRateLevel(int32_t player) const = 0;

    ObjectDatabase* GetObjects() const { return mObjects; }
    // 0 while the game is played, then once 1 won, 2 lost or 3 ended without a winner.
    int32_t GetGameState() const { return mGameState; }
    void SetGameState(int32_t state) { mGameState = state; }

protected:
    ObjectDatabase* mObjects;
    int32_t mGameState = 0;
};
