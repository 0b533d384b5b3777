#pragma once
// The pieces around the host server that are built later or live above it: the terrain's view
// and sky, the game interface, the scenario script, the victory check, the network glue and the
// application's flags. The server calls them through this narrow interface; the defaults do
// nothing, so a single-player game runs without any of them and tests spy on the calls.

#include <cstdint>
#include <memory>
#include <string>

class Buffer;
class GameThing;
class ServerViewpoint;
struct Vector3;

class ServerEnvironment {
public:
    virtual ~ServerEnvironment() = default;

    // Application.
    virtual bool IsPaused() const { return false; }
    virtual int32_t GetNumberOfArmies() const { return 1; }
    virtual bool IsNoViewpoint() const { return false; }
    virtual int32_t GetGameClock() const { return 0; } // ms of game time
    virtual uint32_t GetTickCount() const;             // the system tick count
    virtual bool IsNetworkGameOnGameScreen() const { return false; }

    // Terrain: the viewpoint's eye and view, the day/night cycle and the sky (one update step).
    virtual bool HasTerrain() const { return false; }
    virtual void AdvanceTerrain(ServerViewpoint* viewpoint, float elapsedSeconds) {
        (void)viewpoint, (void)elapsedSeconds;
    }
    virtual float GetTerrainHeight(float x, float y) const { return (void)x, (void)y, 0.0f; }
    virtual float GetWaterLevel() const { return 0.0f; }
    // The four start view values of a new viewpoint: minimum x, minimum y, maximum x, maximum y.
    virtual void GetStartView(float bounds[4]) const;
    // Whether the local player sees the object (fog of war); everything until that lands.
    virtual bool IsVisibleToLocalPlayer(const GameThing& object) const {
        return (void)object, true;
    }
    virtual bool GetObserverPoint(int32_t player, Vector3& position, float& heading) const {
        return (void)player, (void)position, (void)heading, false;
    }

    // Game interface.
    virtual void UpdateMapKnowledge(float elapsedSeconds) { (void)elapsedSeconds; }
    virtual void InvalidatePanel() {}
    virtual void RefreshCommandBar() {}
    virtual void OnTaskChanged(int32_t id) { (void)id; }

    // Scenario script.
    virtual void ScriptProcess(float elapsedSeconds) { (void)elapsedSeconds; }
    virtual void ScriptQueueEvent(int32_t rule, int32_t objectId, int32_t army, int32_t kind) {
        (void)rule, (void)objectId, (void)army, (void)kind;
    }
    virtual void ScriptWatchObject(int32_t id) { (void)id; }

    // The end of the game and the texts shown to the player (the application and the game
    // interface): the time limit in minutes (0 or below: none), the victory-condition setting
    // (2 lets the script decide), the result text of the end screen, the front end's screen, a
    // chat line without a sender and the string table.
    virtual int32_t GetTimeLimit() const { return 0; }
    virtual int32_t GetVictoryCondition() const { return 2; }
    virtual void SetResultText(const char* text) { (void)text; }
    virtual void ShowScreen(int32_t screen) { (void)screen; }
    virtual void AddChatText(const char* text) { (void)text; }
    virtual std::string GetString(const char* key) const { return key ? key : ""; }

    // Network glue: not networked until it lands.
    virtual bool IsNetworked() const { return false; }
    virtual void SendToConnection(int32_t connection, std::unique_ptr<Buffer> message) {
        (void)connection, (void)message;
    }
    virtual void Broadcast(std::unique_ptr<Buffer> message) { (void)message; }
    // Sends what is queued at once (between the end-of-game messages).
    virtual void PumpNetwork() {}
};
