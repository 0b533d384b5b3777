#pragma once
// What the game interface and the in-game screen's key actions use of the application: its
// pause and interface flags, the screen layout, the local viewpoint, the fonts, the cursor and
// the actions the keys start on the application itself.

#include "ui/GameRulesPanel.h"
#include "ui/InterfaceServices.h"

#include <cstdint>
#include <map>
#include <string>

class GameThing;
class InputHandler;
class Spectre;

class GameIntfHost : public InterfaceServices {
public:
    virtual bool IsPaused() const = 0;
    // The interface-visible bit of the application's flags.
    virtual bool IsInterfaceShown() const = 0;
    virtual int32_t GetScreenHeight() const = 0;
    // The 3D view's height above the panel.
    virtual int32_t GetViewHeight() const = 0;
    virtual int32_t GetScreenState() const = 0;
    virtual bool IsNetworkGame() const = 0;
    virtual Spectre* GetLocalSpectre() = 0;
    virtual int32_t GetLocalPlayer() const = 0;
    // The live object of an id; null when there is none.
    virtual GameThing* FindObject(int32_t id) = 0;
    // Whether a unit keeps its place in the selection when its task changes.
    virtual bool StaysSelectedOnTaskChange(const GameThing& object) const = 0;
    // The local player's anima amounts and capacities (three kinds) and rate factor.
    virtual void GetAnima(float amounts[3], float capacities[3]) const = 0;
    virtual float GetRateFactor() const = 0;
    virtual InputHandler* GetInput() = 0;
    // The menu font ("Follow", "Paused", the message lines); null before the fonts exist.
    virtual BitmapFont* GetMenuFont() = 0;
    // The 3D view is placed again after the information window opens or closes.
    virtual void UpdateViewport() = 0;
    virtual void PlayMessageSound() = 0;
    virtual void SetCursor(int32_t shape) = 0;
    virtual void CaptureMouse() = 0;
    virtual void ReleaseCapture() = 0;
    // The menu cursor is hidden while the right button turns the camera.
    virtual void SetMenuCursor(bool on) = 0;

    // Key actions on the application.
    virtual void ChangeViewScale(float delta) = 0;
    virtual void IncreaseTimeScale() = 0;
    virtual void DecreaseTimeScale() = 0;
    virtual void SaveScreenshot(const char* fileName) = 0;
    // Escape while playing: the in-game menu of this kind of game.
    virtual void LeaveGameView() = 0;
    // The key map: the key event (1..102, 0 none) of a key code.
    virtual uint8_t GetKeyEvent(int32_t keyCode) const = 0;
    // The rules of the game being played, for the player-list panel.
    virtual GameRules GetGameRules() const { return {}; }
    // The panel's own sounds: a command chosen, a menu left, a target refused.
    enum class PanelSound { kClick, kCancel, kRefusal };
    virtual void PlayPanelSound(PanelSound sound) { (void)sound; }
    // The maps: everything shown as explored (the fog-of-war console toggle), minimap clicks
    // moving the camera, the terrain's side in world units (0 before a terrain is loaded), the
    // game clock in milliseconds and the minimap's alert sound.
    virtual bool IsRevealAll() const { return false; }
    virtual bool AreMinimapClicksOn() const { return false; }
    virtual float GetWorldSize() const { return 0.0f; }
    virtual uint32_t GetGameTime() const { return 0; }
    // The milliseconds a held button is timed by (a press held long enough becomes a box or a
    // drag): the desktop's clock, or the frames' own where a run steps them.
    virtual uint32_t GetPressTicks() const;
    virtual void PlayMinimapSound() {}
    // The scenario's map picture for the big map, with its folder; empty when there is none.
    virtual std::string GetMapPicture() const { return {}; }
    // The name of the key bound to a key event; empty when none is.
    virtual std::string GetKeyNameForEvent(int32_t event) const { return (void)event, ""; }
    // The scenario script's objectives in the script's order, and whether they changed since
    // the last call; null without a script or where the script does not run (a client).
    virtual const std::map<int32_t, std::string>* GetScriptObjectives(bool& changed) {
        changed = false;
        return nullptr;
    }

    // A picture whose magenta (255, 0, 255) is transparent; null when it cannot be loaded.
    Surface* GetKeyedBitmap(const char* fileName);

    // Read from the input handler.
    uint32_t GetInputMode() const override;
    // Both reach the running game interface.
    void Invalidate() override;
    void OnInterfaceButton(uint32_t commandId) override;
};
