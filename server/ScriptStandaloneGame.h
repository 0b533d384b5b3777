#pragma once
// The script's game with nothing but an object database: spawning gives nothing, removal marks
// the object for the database's purge, and every other call leaves the game as it is. For the
// script's tools, benchmarks and fuzzing, which run rules without a server.

#include "server/ScriptGame.h"

class ScriptStandaloneGame : public ScriptGame {
public:
    explicit ScriptStandaloneGame(ObjectDatabase& objects) : mObjects(objects) {}

    ObjectDatabase& GetObjects() override { return mObjects; }
    bool IsNetworked() const override { return false; }
    int32_t GetVictoryCondition() const override { return 2; }
    float GetWorldSizeY() const override;
    GameThing* Spawn(int32_t, const String&, const Vector3&) override { return nullptr; }
    void RemoveObject(int32_t id) override;
    void SetOrder(GameThing&, const Order&) override {}
    void SetResultText(const std::string&) override {}
    void EndGame(int32_t) override {}
    void EliminatePlayer(int32_t) override {}
    void SendChatText(const std::string&) override {}
    std::string GetString(const std::string& key) const override { return key; }
    void GetPlayerAnima(int32_t, float amounts[3]) const override;
    bool IsPlayerPresent(int32_t) const override { return false; }
    int32_t GetPlayerObjectCount(int32_t) const override { return 0; }
    void ChangeObjectOwner(int32_t, int32_t) override {}
    void UpgradeHive(GameThing&) override {}
    void SetAlliance(int32_t, int32_t, uint32_t) override {}
    int32_t CountFountainDrawers(GameThing&, int32_t) const override { return 0; }

private:
    ObjectDatabase& mObjects;
};
