#pragma once
// The game as the scenario script acts on it: the objects and templates, spawning and removal,
// orders, the players' anima, owners and alliances, the end of the game and the texts shown to
// the players. ServerScriptGame is the host's; tests give a fake.

#include <cstdint>
#include <memory>
#include <string>

class GameThing;
class ObjectDatabase;
class String;
struct Order;
struct Vector3;

class ScriptGame {
public:
    virtual ~ScriptGame() = default;

    virtual ObjectDatabase& GetObjects() = 0;
    virtual bool IsNetworked() const = 0;
    // The victory-condition setting; the win and loss actions need 2 (scripted victory).
    virtual int32_t GetVictoryCondition() const = 0;
    // The terrain's extent along y, against which the script measures y.
    virtual float GetWorldSizeY() const = 0;

    // A new object of the class for the army at the position, sent to every machine.
    virtual GameThing* Spawn(int32_t army, const String& className, const Vector3& position) = 0;
    virtual void RemoveObject(int32_t id) = 0;
    // Replaces the unit's orders through its controller; nothing when it has none.
    virtual void SetOrder(GameThing& unit, const Order& order) = 0;

    // The end of the game: the result text shown on the end screen, then the winner or the
    // player out of the game.
    virtual void SetResultText(const std::string& text) = 0;
    virtual void EndGame(int32_t winner) = 0;
    virtual void EliminatePlayer(int32_t player) = 0;
    // A text to every player, without a sender.
    virtual void SendChatText(const std::string& text) = 0;
    // The string table's text for the key.
    virtual std::string GetString(const std::string& key) const = 0;

    // Players: numbers 0..7, checked by the script before it asks.
    virtual void GetPlayerAnima(int32_t player, float amounts[3]) const = 0;
    virtual bool IsPlayerPresent(int32_t player) const = 0;
    virtual int32_t GetPlayerObjectCount(int32_t player) const = 0;
    virtual void ChangeObjectOwner(int32_t id, int32_t newOwner) = 0;
    virtual void UpgradeHive(GameThing& hive) = 0;
    virtual void SetAlliance(int32_t a, int32_t b, uint32_t flags) = 0;
    // How many of the fountain's current drawers belong to the player.
    virtual int32_t CountFountainDrawers(GameThing& fountain, int32_t player) const = 0;
};
