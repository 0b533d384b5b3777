/*
 * Connects the in-game interface to the rest of the program through GameIntfHost. Queries are
 * answered from gApplication, the server front and the renderer at the moment of the call, and
 * nothing is cached here. Requests such as view scaling, time scaling or leaving the game view are
 * passed on to the application, which applies its own limits. Most queries tolerate a missing
 * subsystem and return null, zero or an empty text instead.
 */
#include "app/ApplicationInterface.h"

#include "app/Application.h"
#include "app/GameClock.h"
#include "app/GameScenario.h"
#include "app/StringTable.h"
#include "app/console/Console.h"
#include "app/frontend/MenuFlow.h"
#include "app/frontend/MenuListsKeys.h"
#include "app/frontend/ScreenManager.h"
#include "app/settings/KeyBindings.h"
#include "app/settings/Settings.h"
#include "common/renderer/BitmapManager.h"
#include "common/renderer/FontManager.h"
#include "common/renderer/Renderer.h"
#include "common/renderer/Surface.h"
#include "platform/window/Window.h"
#include "server/ScenarioScript.h"
#include "server/ServerFront.h"
#include "sound/SoundEffects.h"
#include "terrain/TerrainEngine.h"
#include "ui/GameIntf.h"
#include "ui/GameIntfHost.h"
#include "ui/InputHandler.h"
#include "ui/Spectre.h"
#include "world/GameThing.h"
#include "world/ObjectDatabase.h"

#include <cstdio>
#include <string>

namespace {

class ApplicationInterfaceHost : public GameIntfHost {
public:
    // The leading :: is needed in this class: several members share their name with the global
    // function they forward to, and without it they would call themselves without end.
    const char* GetString(const char* key) override { return ::GetString(key); }
    void ExecuteConsoleCommand(const char* line) override { ::ExecuteConsoleCommand(line); }
    // "name : text" under the name set on this machine: shown here and sent to the others.
    void SendChatLine(const char* text) override {
        if (!text)
            return;
        const Application& app = gApplication;
        const char* name = app.mSettings ? app.mSettings->PlayerName : app.mSetup.localPlayerName;
        const std::string line = std::string(name) + " : " + text;
        // With a server the line goes out as a broadcast and is not added here as well; without
        // one it is put straight into the local chat, marked with the local player.
        if (GetServer())
            BroadcastChatText(line.c_str());
        else if (gGameIntf)
            gGameIntf->AddChatLine(line.c_str(), GetLocalPlayer());
    }
    int32_t GetScreenWidth() const override { return gApplication.GetScreenWidth(); }
    Surface* GetBitmap(const char* fileName) override {
        BitmapManager* bitmaps = gRenderer.mBitmapManager;
        Surface* surface = bitmaps ? bitmaps->Get(Filename(fileName)) : nullptr;
        // A surface that exists but is not valid is also reported as null, so the caller has one
        // test to make.
        return surface && surface->IsValid() ? surface : nullptr;
    }
    BitmapFont* GetInterfaceFont() override { return gSmallFont; }
    BitmapFont* GetTitleFont() override { return gMediumFont; }

    bool IsPaused() const override { return gApplication.mPaused != 0; }
    bool IsInterfaceShown() const override {
        // mFlags is the application's shared flags word, so only the one bit may be tested, never
        // the whole value.
        return (gApplication.mFlags & Application::kInterfaceDrawn) != 0;
    }
    int32_t GetScreenHeight() const override { return gApplication.GetScreenHeight(); }
    int32_t GetViewHeight() const override { return gApplication.GetViewHeight(); }
    int32_t GetScreenState() const override {
        return gApplication.mScreens ? gApplication.mScreens->GetCurrentScreen() : 0;
    }
    bool IsNetworkGame() const override { return IsNetworked(); }
    // This is the viewpoint that MakeGame or a join attached, which is null until then, even if
    // the server front already knows one.
    Spectre* GetLocalSpectre() override { return gApplication.mLocalSpectre; }
    int32_t GetLocalPlayer() const override { return ::GetLocalPlayer(); }
    GameThing* FindObject(int32_t id) override {
        return gApplication.mObjects ? gApplication.mObjects->Find(id) : nullptr;
    }
    // Live objects carry the active bit of their flags word: an ordered unit stays selected.
    bool StaysSelectedOnTaskChange(const GameThing& object) const override {
        return object.s.mbActive != 0;
    }
    // Both arrays must have room for three values; the same index means the same kind of anima in
    // each.
    void GetAnima(float amounts[3], float capacities[3]) const override {
        const int32_t player = ::GetLocalPlayer();
        GetPlayerAnima(player, &amounts[0], &amounts[1], &amounts[2]);
        GetPlayerAnimaCapacity(player, &capacities[0], &capacities[1], &capacities[2]);
    }
    float GetRateFactor() const override { return GetPlayerRateFactor(::GetLocalPlayer()); }
    InputHandler* GetInput() override { return gApplication.mInput; }
    BitmapFont* GetMenuFont() override { return gSmallFont; }
    // Asks for the scaled view, not the spanning one, so the scale goes back to the screen-size
    // setting and a scale chosen through ChangeViewScale is replaced.
    void UpdateViewport() override { gApplication.UpdateViewport(false); }
    void PlayMessageSound() override { PlayMenuSound(gSoundChat); }
    void SetCursor(int32_t shape) override { gApplication.SetCursor(shape); }
    void CaptureMouse() override { platform::CaptureMouse(gApplication.mWindow); }
    void ReleaseCapture() override { platform::ReleaseMouseCapture(); }
    void SetMenuCursor(bool on) override { gApplication.SetMenuCursor(on); }

    void ChangeViewScale(float delta) override {
        // The change is relative to the current scale, and SetViewScale limits the sum to 0.25..1.
        // From 0.3 a delta of -0.1 therefore gives 0.25. A delta under 0.01 has no effect, and
        // repeated ones do not add up.
        gApplication.SetViewScale(gApplication.mViewScale + delta);
    }
    void IncreaseTimeScale() override { gApplication.IncreaseTimeScale(); }
    void DecreaseTimeScale() override { gApplication.DecreaseTimeScale(); }
    void SaveScreenshot(const char* fileName) override {
        gRenderer.SaveScreenshot(String(fileName));
    }
    void LeaveGameView() override {
        ScreenManager* screens = gApplication.mScreens;
        if (!screens)
            return;
        // Kind 1 is a network game, which has its own menu and opens it without the click.
        if (gApplication.mSetup.gameKind == 1) {
            screens->SetScreen(ScreenManager::kMultiplayerInGameMenu);
            return;
        }
        PlayMenuSound(gSoundClick);
        screens->SetScreen(ScreenManager::kInGameMenu);
    }
    GameRules GetGameRules() const override {
        const GameSetup& setup = gApplication.mSetup;
        GameRules rules;
        rules.timeLimit = setup.timeLimit;
        rules.victoryConditions = setup.victoryConditions;
        rules.maxPlayers = setup.armies;
        rules.animaLevel = setup.startingAnima;
        // The scenario file's name without its folder and extension.
        std::string map = setup.scenarioFile;
        // Without a folder find_last_of returns npos, and npos + 1 wraps to 0, so nothing is
        // erased. "Maps\Vorlanx.kav" becomes "Vorlanx.kav".
        map.erase(0, map.find_last_of("\\/") + 1);
        // The folder must be gone by now, or a dot in its name could be taken for the extension.
        // "Vorlanx.kav" becomes "Vorlanx", and a name without a dot stays whole.
        map = map.substr(0, map.find_last_of('.'));
        rules.mapName = map;
        return rules;
    }
    void PlayPanelSound(PanelSound sound) override {
        // Any value other than click and cancel plays the refusal sound.
        PlayMenuSound(sound == PanelSound::kClick    ? gSoundClick
                      : sound == PanelSound::kCancel ? gSoundCancel
                                                     : gSoundNoCanDo);
    }
    std::string GetKeyNameForEvent(int32_t event) const override {
        const Settings* settings = gApplication.mSettings;
        const int key = settings ? settings->GetKeyForEvent(event) : -1;
        // Key code 0 counts as unbound, like the -1 used without settings, and gives an empty
        // name.
        return key > 0 ? FormatKeyName(key) : std::string();
    }
    bool IsRevealAll() const override {
        return (gApplication.mFlags & Application::kFogOfWar) != 0;
    }
    bool AreMinimapClicksOn() const override {
        return (gApplication.mFlags & Application::kMinimapClicks) != 0;
    }
    // Only the extent along x is returned; y is read because the terrain's call needs it. No
    // terrain, or one that cannot tell its size, gives 0, so callers must not divide by the result
    // unchecked.
    float GetWorldSize() const override {
        float x = 0.0f, y = 0.0f;
        return gApplication.mTerrain && gApplication.mTerrain->GetWorldSize(x, y) ? x : 0.0f;
    }
    uint32_t GetGameTime() const override { return gApplication.mGameTime; }
    uint32_t GetPressTicks() const override { return GetFrameTicks(); }
    void PlayMinimapSound() override { PlayMenuSound(gSoundMinimap); }
    std::string GetMapPicture() const override {
        const GameScenario* scenario = gApplication.mScenario;
        if (!scenario || scenario->GetContext().mapImage.empty())
            return {};
        // Folder and picture name are joined as they stand, so the folder's text has to bring its
        // own separator.
        return scenario->GetContext().scenarioFolder + scenario->GetContext().mapImage;
    }
    // Only the host runs the script.
    const std::map<int32_t, std::string>* GetScriptObjectives(bool& changed) override {
        // Cleared first, so the caller gets a defined value even when there is no script to ask.
        changed = false;
        ScenarioScript* script =
            gApplication.mScenario && IsServer() ? gApplication.mScenario->GetScript() : nullptr;
        // The caller receives a pointer and not a copy, so it should ask again rather than keep
        // it: reading another scenario deletes the current one.
        return script ? &script->TakeTextsChanged(changed) : nullptr;
    }
    uint8_t GetKeyEvent(int32_t keyCode) const override {
        const Settings* settings = gApplication.mSettings;
        // The same range rule as in the input handler's host; both read the one key map, so a
        // change to its size or meaning concerns both.
        if (!settings || keyCode < 0 || keyCode >= kKeyCodeCount)
            return 0;
        return settings->KeyMap[keyCode];
    }
};

ApplicationInterfaceHost gHost;

} // namespace

GameIntfHost& GetApplicationInterfaceHost() {
    return gHost;
}
