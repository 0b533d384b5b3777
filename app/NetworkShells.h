#pragma once
// What a network game asks of the application: the host's lobby, chat, sounds and settings
// (HostShell) and a client's screens, settings, clock and world messages (ClientShell), both
// over the one Application. The glue calls them from inside the frame's network pump, so a
// client's screen changes are requested and happen at the next frame's tick.

#include "server/FakeServer.h"
#include "server/HostSession.h"
#include "server/NetworkGame.h"

#include <cstdint>
#include <map>
#include <memory>
#include <string>

class ApplicationHostShell : public HostShell {
public:
    bool IsLobbyShown() const override;
    void RebuildLobby() override;
    void PlaySound(const char* name) override;
    void AddChatLine(const char* text, int32_t player) override;
    void SendPauseState() override;
    gamemsg::Settings GetSettings() const override;
    std::string GetString(const char* key) const override;
    void UseRune(const gamemsg::RuneAction& action) override;

private:
    std::map<std::string, uint16_t> mSounds; // registered by name on first use
};

class ApplicationClientShell : public ClientShell {
public:
    int32_t GetScreen() const override;
    void SetScreen(int32_t screen) override;
    void SetErrorText(const std::string& text) override;
    std::string GetString(const char* key) const override;
    std::string GetPlayerNameSetting() const override;
    void StoreSettings(const gamemsg::Settings& settings) override;
    void SetTimeOfDay(float timeOfDay) override;
    bool IsPaused() const override;
    void SetPaused(bool paused) override;
    void SetTimeScale(float scale) override;
    void ClearResultText() override;
    float GetLoadingProgress() const override;
    void SetLoadingProgress(int32_t stage, float progress) override;
    void AddChatLine(const char* text, int32_t player) override;
    void InvalidatePanel() override;
    void RefreshCommandBar(int32_t id) override;
    void AdvanceTerrain(GameThing* viewpoint, float elapsedSeconds) override;
    void UpdateMapKnowledge(float elapsedSeconds) override;
    void ApplyUnitMessage(GameThing& object, uint8_t id, Buffer& message) override;
    void ApplyRuneEffect(const gamemsg::RuneAction& action) override;
};

ApplicationHostShell& GetApplicationHostShell();
ApplicationClientShell& GetApplicationClientShell();

// The host's task mirror ('h') to the unit's owner, through the hosted game's session; nothing
// outside a hosted network game. Units reach it through UnitAI::SetMirrorSender.
void SendTaskMirror(int32_t player, std::unique_ptr<Buffer> message);

// The connect and announce ports of the settings.
NetworkPorts GetSettingsNetworkPorts();
