/*
 * Lets the scenario script work against the ScriptGame interface while the real work happens in
 * the host's RealServer. An instance keeps no game state of its own: its single member is a
 * reference to the server, so answers reflect the server at the moment of the call.
 */
#pragma once
// The host's game as the scenario script acts on it: the host server, its environment and the
// object database behind it.

#include "server/ScriptGame.h"

// A forward declaration is enough, since only a reference is held here; the full type is needed in
// the source file.
class RealServer;

class ServerScriptGame : public ScriptGame {
public:
    explicit ServerScriptGame(RealServer& server) : mServer(server) {}

    ObjectDatabase& GetObjects() override;
    bool IsNetworked() const override;
    int32_t GetVictoryCondition() const override;
    float GetWorldSizeY() const override;
    GameThing* Spawn(int32_t army, const String& className, const Vector3& position) override;
    void RemoveObject(int32_t id) override;
    void SetOrder(GameThing& unit, const Order& order) override;
    void SetResultText(const std::string& text) override;
    void EndGame(int32_t winner) override;
    void EliminatePlayer(int32_t player) override;
    void SendChatText(const std::string& text) override;
    std::string GetString(const std::string& key) const override;
    void GetPlayerAnima(int32_t player, float amounts[3]) const override;
    bool IsPlayerPresent(int32_t player) const override;
    int32_t GetPlayerObjectCount(int32_t player) const override;
    void ChangeObjectOwner(int32_t id, int32_t newOwner) override;
    void UpgradeHive(GameThing& hive) override;
    void SetAlliance(int32_t a, int32_t b, uint32_t flags) override;
    int32_t CountFountainDrawers(GameThing& fountain, int32_t player) const override;

private:
    // Not owned. The server must outlive this object, and a reference cannot be pointed at another
    // server later.
    RealServer& mServer;
};
