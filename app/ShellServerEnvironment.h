#pragma once
// What the shell gives the server and the viewpoint: the application's pause, armies and game
// clock, the terrain's heights, water, viewpoint bounds and its step with the view, and the
// players' observer points. Without a terrain the ground is flat at 0.

#include "server/ServerEnvironment.h"

class ShellServerEnvironment : public ServerEnvironment {
public:
    bool IsPaused() const override;
    int32_t GetNumberOfArmies() const override;
    int32_t GetGameClock() const override;
    // A network game (game kind 1) whose game screen is current: only then is victory checked.
    bool IsNetworkGameOnGameScreen() const override;
    bool HasTerrain() const override;
    void AdvanceTerrain(ServerViewpoint* viewpoint, float elapsedSeconds) override;
    float GetTerrainHeight(float x, float y) const override;
    float GetWaterLevel() const override;
    void GetStartView(float bounds[4]) const override;
    bool GetObserverPoint(int32_t player, Vector3& position, float& heading) const override;

    // The scenario's script, and the end of the game and the texts it shows.
    void ScriptProcess(float elapsedSeconds) override;
    void ScriptQueueEvent(int32_t rule, int32_t objectId, int32_t army, int32_t kind) override;
    void ScriptWatchObject(int32_t id) override;
    int32_t GetTimeLimit() const override;
    int32_t GetVictoryCondition() const override;
    void SetResultText(const char* text) override;
    void ShowScreen(int32_t screen) override;
    void AddChatText(const char* text) override;
    void InvalidatePanel() override;
    // The local player's map knowledge, once a frame.
    void UpdateMapKnowledge(float elapsedSeconds) override;
    std::string GetString(const char* key) const override;

    // The result the script gave the end of the game ("Game Over" unless it named one).
    std::string mResultText;
    // A hosted network game's messages go through its session.
    bool IsNetworked() const override;
    void SendToConnection(int32_t connection, std::unique_ptr<Buffer> message) override;
    void Broadcast(std::unique_ptr<Buffer> message) override;
    void PumpNetwork() override;
};

// The one the shell hands to the viewpoint class and the server.
ShellServerEnvironment& GetShellServerEnvironment();
