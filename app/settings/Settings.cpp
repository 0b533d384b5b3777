/*
 * Loads, saves and changes the player's settings, which live in the fields of Settings and in one
 * section of a profile file. LoadSettings fetches each field by key with a default, bringing many
 * into range, and rebuilds KeyMap; SaveSettings writes the fields back. KeyMap is indexed by key
 * code and holds event ids, while the file holds one key code per action, so both ways have to
 * convert. The detail methods share the preset columns: a preset sets a group of fields together,
 * and changing one of them through its own setter marks DetailLevel as custom.
 */
#include "app/settings/Settings.h"

#include "foundation/Debugger.h"
#include "platform/Ini.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstring>
#include <string>

namespace {

// The detail presets, one column per level 1..10.
constexpr int kTerrainLODColumn[Settings::kDetailPresetCount] = {9, 8, 7, 6, 5, 4, 3, 2, 1, 0};
// This column and the one above hold each value once, which is what lets IndexIn turn a stored
// value back into its position.
constexpr int kSpecialFXColumn[Settings::kDetailPresetCount] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10};
// The switches come on as the level rises: clouds and fog from 3, water from 4, terrain shadows
// from 6, model shadows from 7. Horizon culling runs the other way and goes off only at 10.
constexpr uint8_t kCloudsColumn[] = {0, 0, 1, 1, 1, 1, 1, 1, 1, 1};
constexpr uint8_t kFogColumn[] = {0, 0, 1, 1, 1, 1, 1, 1, 1, 1};
constexpr int kModelLODColumn[] = {0, 0, 0, 1, 1, 1, 2, 2, 2, 2};
constexpr uint8_t kTerrainShadowsColumn[] = {0, 0, 0, 0, 0, 1, 1, 1, 1, 1};
constexpr uint8_t kModelShadowsColumn[] = {0, 0, 0, 0, 0, 0, 1, 1, 1, 1};
constexpr uint8_t kWaterColumn[] = {0, 0, 0, 1, 1, 1, 1, 1, 1, 1};
constexpr uint8_t kHorizonCullColumn[] = {1, 1, 1, 1, 1, 1, 1, 1, 1, 0};

// A key read with value 0 means the action was deliberately left without a key.
constexpr int kUnboundKey = 0;

int IndexIn(const int (&column)[Settings::kDetailPresetCount], int value) {
    for (int i = 0; i < Settings::kDetailPresetCount; ++i)
        if (column[i] == value)
            return i;
    return 0;
}

const char* FileOrDefault(const char* fileName) {
    return fileName ? fileName : Settings::kDefaultFileName;
}

// Reads one section of the settings file with the profile rules: a missing key is the default.
class SettingsReader {
public:
    explicit SettingsReader(const char* fileName) { mFile.Load(fileName); }

    int Int(const char* key, int defaultValue) const {
        std::string value;
        return mFile.GetValue(Settings::kSection, key, value) ? platform::ParseProfileInt(value)
                                                              : defaultValue;
    }
    // Only a stored 1 is on.
    uint8_t Flag(const char* key, int defaultValue) const {
        return Int(key, defaultValue) == 1 ? 1 : 0;
    }
    int Clamped(const char* key, int defaultValue, int low, int high) const {
        const int value = Int(key, defaultValue);
        const int clamped = std::clamp(value, low, high);
        if (clamped != value) {
            gDebugger << "Settings: " << key << " = " << value << " is outside " << low << ".."
                      << high << "; using " << clamped << '\n'
                      << std::flush;
            gDebugger.Flush();
        }
        return clamped;
    }
    // A value of 0 or below is refused for the default.
    int Positive(const char* key, int defaultValue) const {
        const int value = Int(key, defaultValue);
        if (value > 0)
            return value;
        gDebugger << "Settings: " << key << " = " << value << " must be above 0; using "
                  << defaultValue << '\n'
                  << std::flush;
        gDebugger.Flush();
        return defaultValue;
    }
    // The array is taken by reference so that its size comes with it; longer text is cut to Size -
    // 1 bytes to leave room for the terminator.
    template <size_t Size>
    void Text(const char* key, const char* defaultValue, char (&out)[Size]) const {
        std::string value;
        if (!mFile.GetValue(Settings::kSection, key, value))
            value = defaultValue;
        const size_t length = std::min(value.size(), Size - 1);
        std::memcpy(out, value.data(), length);
        out[length] = '\0';
    }

private:
    platform::IniFile mFile;
};

class SettingsWriter {
public:
    // Loads the present file first, so the values set later go over what it already holds. The
    // name is kept as a pointer and has to stay valid until Save.
    explicit SettingsWriter(const char* fileName) : mFileName(fileName) { mFile.Load(fileName); }

    void Int(const char* key, long long value) {
        mFile.SetValue(Settings::kSection, key, std::to_string(value));
    }
    // Stored as exactly 1, because the reader's Flag takes no other number as on.
    void Flag(const char* key, int value) { Int(key, value != 0 ? 1 : 0); }
    void Text(const char* key, const char* value) {
        mFile.SetValue(Settings::kSection, key, value);
    }
    bool Save() const { return mFile.Save(mFileName); }

private:
    const char* mFileName;
    platform::IniFile mFile;
};

// Gamma x 256, rounded so that every choice of the graphics page reads back as itself; kept
// inside the int range so a wild value cannot overflow.
int GammaForFile(float gamma) {
    // A gamma of 1.1 gives 281.6, is stored as 282 and loads as 1.1015625, which gives 282 again
    // at the next save.
    const double scaled = std::round(static_cast<double>(gamma) * 256.0);
    // Tested before the clamp, which would let a NaN through to a cast with no defined result; 256
    // is a gamma of 1.
    if (std::isnan(scaled))
        return 256;
    return static_cast<int>(std::clamp(scaled, double(INT_MIN), double(INT_MAX)));
}

} // namespace

Settings::Settings() : Settings(nullptr) {}

Settings::Settings(const char* fileName) {
    LoadSettings(fileName);
}

// Each field read here gets a new value even when its key is missing, so a second call is a full
// reload. DetailLevel is only recorded: the fields a preset would set come from their own keys,
// not from the preset columns.
void Settings::LoadSettings(const char* fileName) {
    const SettingsReader in(FileOrDefault(fileName));

    CameraMode = in.Int("CameraMode", 1);
    InvertMouse = in.Int("InvertMouse", 0);
    MouseSpeed = in.Clamped("MouseSpeed", 5, 1, 10);
    MusicOn = in.Int("MusicOn", 1);
    SoundVolume = in.Clamped("SoundVolume", 10, 0, 10);
    Language = in.Int("Language", 0);
    // Read raw first so that the custom mark passes unchanged; any other value is read again
    // through Clamped, which limits it to the preset levels and logs a change.
    DetailLevel = in.Int("DetailLevel", 7);
    if (DetailLevel != kDetailCustom)
        DetailLevel = in.Clamped("DetailLevel", 7, 1, kDetailPresetCount);
    TerrainLOD = in.Clamped("TerrainLOD", 3, 0, 9);
    SpecialFX = in.Clamped("SpecialFX", 10, 1, 10);
    ModelLOD = in.Clamped("ModelLOD", 2, 0, 2);
    TerrainShadowsOn = in.Flag("TerrainShadowsOn", 1);
    WaterOn = in.Flag("WaterOn", 1);
    ModelShadowsOn = in.Flag("ModelShadowsOn", 1);
    FogOn = in.Flag("FogOn", 1);
    CloudsOn = in.Flag("CloudsOn", 1);
    HorizonCullOn = in.Flag("HorizonCullOn", 1);
    MipMapOn = in.Flag("MipMapOn", 0);
    ScreenSize = in.Clamped("ScreenSize", 10, 1, 10);
    UseHardware = in.Int("UseHardware", 1);
    UseAlpha = in.Int("UseAlpha", 1);
    ExtraGore = in.Int("ExtraGore", 0);
    Resolution = in.Clamped("Resolution", 0, 0, 1);
    // The file holds gamma times 256: 256 is 1.0 and 384 is 1.5. Zero and below fall back to 256.
    Gamma = static_cast<float>(in.Positive("Gamma", 256)) / 256.0f;
    ForceAlpha = in.Int("ForceAlpha", 0);
    SubSample = in.Int("SubSample", 0);
    DeadReckon = in.Int("DeadReckon", 0);
    AntiAlias = in.Flag("AntiAlias", 0);
    in.Text("PlayerName", "Your Name", PlayerName);
    in.Text("GameName", "Your Name", GameName);
    in.Text("LastIPAddr", "127.0.0.1", LastIPAddr);
    ConnectPort = in.Clamped("ConnectPort", 2346, 1, 65535);
    AnnouncePort = in.Clamped("AnnouncePort", 2347, 1, 65535);
    AmbientSound = in.Flag("AmbientSound", 1);
    in.Text("CDDrive", "c:", CDDrive);
    in.Text("CampaignPath", ".\\Campaign\\", CampaignPath);
    in.Text("ScenarioPath", ".\\Scenarios\\", ScenarioPath);
    in.Text("SavePath", ".\\Save\\", SavePath);
    in.Text("SoundPath", ".\\Sounds\\", SoundPath);
    in.Text("TerrainPath", ".\\Terrain\\", TerrainPath);
    in.Text("MoviePath", ".\\Movies\\", MoviePath);
    in.Text("ModelPath", ".\\Models\\", ModelPath);
    in.Text("TempPath", ".\\Temp\\", TempPath);
    in.Text("LowRes", ".\\RSB320x240\\", LowRes);
    in.Text("HiRes", ".\\RSB640x480\\", HiRes);

    std::memset(KeyMap, 0, sizeof KeyMap);
    for (const KeyBinding& binding : kKeyBindings) {
        // A missing line gives the default key, while a line with 0 leaves the action without one;
        // the two must stay apart for SaveSettings to record an unbound action.
        int key = in.Int(binding.action, binding.defaultKey);
        if (key == kUnboundKey)
            continue;
        if (key < 0 || key >= kKeyCodeCount) {
            gDebugger << "Settings: key code " << key << " of " << binding.action
                      << " is outside 0.." << kKeyCodeCount - 1 << "; using " << binding.defaultKey
                      << '\n'
                      << std::flush;
            gDebugger.Flush();
            key = binding.defaultKey;
        }
        // Each key code holds one event id, so a later action silently takes a shared key. The
        // range test above keeps a key read from the file within 0..1023.
        KeyMap[key] = binding.eventId;
    }
}

bool Settings::SaveSettings(const char* fileName) const {
    SettingsWriter out(FileOrDefault(fileName));
    out.Text("PlayerName", PlayerName);
    out.Text("GameName", GameName);
    out.Text("LastIPAddr", LastIPAddr);
    out.Int("CameraMode", CameraMode);
    out.Int("InvertMouse", InvertMouse);
    out.Int("MouseSpeed", MouseSpeed);
    out.Int("MusicOn", MusicOn);
    out.Int("SoundVolume", SoundVolume);
    out.Flag("AmbientSound", AmbientSound);
    out.Int("DetailLevel", DetailLevel);
    out.Int("TerrainLOD", TerrainLOD);
    out.Int("SpecialFX", SpecialFX);
    out.Int("ModelLOD", ModelLOD);
    out.Flag("TerrainShadowsOn", TerrainShadowsOn);
    out.Flag("WaterOn", WaterOn);
    out.Flag("ModelShadowsOn", ModelShadowsOn);
    out.Flag("FogOn", FogOn);
    out.Flag("CloudsOn", CloudsOn);
    out.Flag("HorizonCullOn", HorizonCullOn);
    out.Flag("MipMapOn", MipMapOn);
    out.Int("ScreenSize", ScreenSize);
    out.Flag("UseHardware", UseHardware);
    out.Flag("UseAlpha", UseAlpha);
    out.Flag("ExtraGore", ExtraGore);
    out.Flag("Resolution", Resolution);
    out.Int("Gamma", GammaForFile(Gamma));
    out.Flag("ForceAlpha", ForceAlpha);
    out.Int("SubSample", SubSample);
    out.Int("DeadReckon", DeadReckon);
    out.Flag("AntiAlias", AntiAlias);
    out.Text("CampaignPath", CampaignPath);
    out.Text("ScenarioPath", ScenarioPath);
    out.Text("SavePath", SavePath);
    out.Text("SoundPath", SoundPath);
    out.Text("TerrainPath", TerrainPath);
    out.Text("MoviePath", MoviePath);
    out.Text("ModelPath", ModelPath);
    out.Text("TempPath", TempPath);
    out.Text("LowRes", LowRes);
    out.Text("HiRes", HiRes);
    out.Int("ConnectPort", ConnectPort);
    out.Int("AnnouncePort", AnnouncePort);
    out.Int("Language", Language);

    // An action on several keys is written once per key, so the file keeps the highest.
    for (int key = 0; key < kKeyCodeCount; ++key)
        if (const KeyBinding* binding = KeyMap[key] ? FindKeyBinding(KeyMap[key]) : nullptr)
            out.Int(binding->action, key);
    // An action without a key says so; otherwise an older line for it would read back and
    // take its key from the action it was given to.
    for (const KeyBinding& binding : kKeyBindings)
        if (GetKeyForEvent(binding.eventId) == 0)
            out.Int(binding.action, kUnboundKey);

    if (out.Save())
        return true;
    gDebugger << "Settings: unable to write " << FileOrDefault(fileName) << '\n' << std::flush;
    gDebugger.Flush();
    return false;
}

// Starts from an empty map, so the player's own keys are gone; a default key shared by two actions
// goes to the later one, as in LoadSettings.
void Settings::SetDefaultKeyBindings() {
    std::memset(KeyMap, 0, sizeof KeyMap);
    for (const KeyBinding& binding : kKeyBindings)
        KeyMap[binding.defaultKey] = binding.eventId;
}

void Settings::ResetKeyBindings(const char* fileName) {
    SetDefaultKeyBindings();
    // Writes all the settings, not just the keys, so other changes made in memory since the last
    // save are stored too.
    SaveSettings(fileName);
}

// Level 7 uses index 6 of each column: TerrainLOD 3, SpecialFX 7, ModelLOD 2 and all six switches
// on. The custom level changes no other field, so the present mix stays.
void Settings::DetailPresets(int level) {
    if (level == kDetailCustom) {
        DetailLevel = kDetailCustom;
        return;
    }
    const int i = std::clamp(level - 1, 0, kDetailPresetCount - 1);
    DetailLevel = i + 1;
    TerrainLOD = kTerrainLODColumn[i];
    SpecialFX = kSpecialFXColumn[i];
    CloudsOn = kCloudsColumn[i];
    FogOn = kFogColumn[i];
    ModelLOD = kModelLODColumn[i];
    TerrainShadowsOn = kTerrainShadowsColumn[i];
    ModelShadowsOn = kModelShadowsColumn[i];
    WaterOn = kWaterColumn[i];
    HorizonCullOn = kHorizonCullColumn[i];
}

// Takes a position, not a value: the column falls from 9 to 0, so index 0 stores 9 and index 9
// stores 0. Setting the value already held keeps the preset level.
void Settings::SetTerrainLODIndex(int index) {
    const int value = kTerrainLODColumn[std::clamp(index, 0, kDetailPresetCount - 1)];
    if (value != TerrainLOD) {
        TerrainLOD = value;
        DetailLevel = kDetailCustom;
    }
}

void Settings::SetSpecialFXIndex(int index) {
    const int value = kSpecialFXColumn[std::clamp(index, 0, kDetailPresetCount - 1)];
    if (value != SpecialFX) {
        SpecialFX = value;
        DetailLevel = kDetailCustom;
    }
}

int Settings::GetTerrainLODIndex() const {
    return IndexIn(kTerrainLODColumn, TerrainLOD);
}

int Settings::GetSpecialFXIndex() const {
    return IndexIn(kSpecialFXColumn, SpecialFX);
}

// Takes the value itself, as its column repeats 0, 1 and 2 and a position could not be found again
// from the value. A level of 5 is taken as 2.
void Settings::SetModelLOD(int level) {
    const int value = std::clamp(level, 0, 2);
    if (value != ModelLOD) {
        ModelLOD = value;
        DetailLevel = kDetailCustom;
    }
}

int Settings::GetKeyForEvent(int eventId) const {
    if (eventId <= 0)
        return 0;
    // Finds the lowest key, while SaveSettings leaves the highest in the file: an action on keys
    // 30 and 200 gives 30 now and 200 after saving and loading. A result of 0 means no key.
    for (int key = 0; key < kKeyCodeCount; ++key)
        if (KeyMap[key] == eventId)
            return key;
    return 0;
}
