#pragma once
// Every user preference: paths, display and detail choices, sound, mouse, network and the key
// bindings. Kept in "QuorvaneDemo.ini", section "QuorvaneTellmar"; read at start, written at
// shutdown and by the options screens. Plain data, so screens can copy it as a working copy.

#include "app/settings/KeyBindings.h"
#include "sound/SoundSettings.h"

#include <cstdint>

class Settings : public SoundSettings {
public:
    static constexpr const char* kDefaultFileName = "QuorvaneDemo.ini";
    static constexpr const char* kSection = "QuorvaneTellmar";
    static constexpr int kPathSize = 260;
    static_assert(kPathSize == kSoundPathSize);
    static constexpr int kNameSize = 32;
    static constexpr int kDetailCustom = -1;
    static constexpr int kDetailPresetCount = 10;

    // Loads the default file (a missing file gives the defaults).
    Settings();
    // Loads the given file instead; for tools and tests.
    explicit Settings(const char* fileName);

    // A null name means the default file, resolved in the working directory.
    void LoadSettings(const char* fileName = nullptr);
    // False (and logged) when the file cannot be written; the old file is then untouched.
    bool SaveSettings(const char* fileName = nullptr) const;

    // Clears the key map, enters every action's default key and writes the file.
    void ResetKeyBindings(const char* fileName = nullptr);
    // The defaults alone, without touching any file.
    void SetDefaultKeyBindings();

    // Level 1..10 applies that preset (out-of-range levels are clamped); -1 marks custom.
    void DetailPresets(int level);
    // Index 0..9 (clamped) into the preset column; a change marks the detail as custom.
    void SetTerrainLODIndex(int index);
    void SetSpecialFXIndex(int index);
    // The index of the current value in its preset column, 0 when it is not there.
    int GetTerrainLODIndex() const;
    int GetSpecialFXIndex() const;
    // Clamped to 0..2; a change marks the detail as custom.
    void SetModelLOD(int level);

    // The first key code bound to the event, 0 when none.
    int GetKeyForEvent(int eventId) const;

    // Directories (NUL-terminated within their size).
    char CampaignPath[kPathSize];
    char ScenarioPath[kPathSize];
    char SavePath[kPathSize];
    char TerrainPath[kPathSize];
    char MoviePath[kPathSize];
    char ModelPath[kPathSize];
    char LowRes[kPathSize];
    char HiRes[kPathSize];

    char CDDrive[kNameSize];
    char PlayerName[kNameSize];
    char GameName[kNameSize];
    char LastIPAddr[kNameSize];
    int32_t ConnectPort;
    int32_t AnnouncePort;
    int32_t Language;
    int32_t MouseSpeed; // 1..10, 5 neutral
    int32_t CameraMode;
    int32_t InvertMouse;
    int32_t DetailLevel; // 1..10, or -1 for custom
    int32_t TerrainLOD;
    int32_t SpecialFX;
    int32_t ModelLOD; // 0..2
    uint8_t TerrainShadowsOn;
    uint8_t ModelShadowsOn;
    uint8_t FogOn;
    uint8_t CloudsOn;
    uint8_t HorizonCullOn;
    int32_t ScreenSize; // 1..10
    int32_t UseHardware;
    int32_t UseAlpha;
    int32_t Resolution; // 0 = 640 x 480, 1 = 320 x 240
    float Gamma;        // kept in the file as gamma x 256
    uint8_t MipMapOn;
    int32_t ExtraGore;
    uint8_t WaterOn;
    uint8_t AntiAlias;
    int32_t DeadReckon;
    int32_t ForceAlpha;
    int32_t SubSample; // 0 automatic, 1 full size, 2 half, other values quarter

    // One key-event id per key code; 0 = no action.
    uint8_t KeyMap[kKeyCodeCount];
};
