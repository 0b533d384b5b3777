/*
 * Carries values between the menu pages and the game. The Fill functions set each item's value
 * index from the settings, and the Apply functions read the items back into the game setup, the
 * settings or both, so the item numbers and index meanings of a pair must match. Items are reached
 * through the current menu page, so an Apply function has to run while its own page is still
 * built. The remaining functions act on a choice by joining, starting or changing screen.
 */
#include "app/frontend/MenuFlowPages.h"

#include "app/Application.h"
#include "app/StringTable.h"
#include "app/frontend/MenuFlow.h"
#include "app/frontend/MenuFlowNetwork.h"
#include "app/frontend/MenuMarkup.h"
#include "app/frontend/MenuPage.h"
#include "app/frontend/ScreenManager.h"
#include "app/settings/Settings.h"
#include "foundation/Debugger.h"
#include "foundation/SaveGameBytes.h"
#include "server/ServerFront.h"
#include "sound/SoundManager.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <string>

// The page's value index selects directly from this table, so its order must match the entries
// listed there; the default index 3 is 1.0.
const float kGammaChoices[kGammaChoiceCount] = {0.5f, 0.7f, 0.9f, 1.0f, 1.1f,
                                                1.3f, 1.5f, 2.0f, 2.5f, 3.0f};

namespace {

using SM = ScreenManager;

constexpr int32_t kGammaDefaultChoice = 3;
constexpr int32_t kStartingAnimaRows = 4;
constexpr int32_t kMaxSoundVolume = 10;

const MenuItem* Item(int32_t index) {
    const MenuPage* page = GetMenuPage();
    return page ? page->GetItem(index) : nullptr;
}

std::string ItemText(int32_t index) {
    const MenuItem* item = Item(index);
    return item ? item->text : std::string();
}

// Reads the number the item displays, whereas ItemValue gives the position of the chosen value in
// its list.
int32_t ItemNumber(int32_t index) {
    return MarkupNumber(ItemText(index).c_str());
}

int32_t ItemValue(int32_t index) {
    const MenuItem* item = Item(index);
    return item ? item->valueIndex : 0;
}

void ShowValue(int32_t index, int32_t valueIndex) {
    MenuPage* page = GetMenuPage();
    MenuItem* item = page ? page->GetItem(index) : nullptr;
    if (!item)
        return;
    item->valueIndex = valueIndex;
    page->ApplyValue(index);
}

// A scenario name as the page shows it, back to its file name.
void SetScenarioFromItem(Application& app, int32_t index) {
    // Undoes the display form: "Big Valley" becomes "Big_Valley.KAV".
    std::string name = ItemText(index);
    std::replace(name.begin(), name.end(), ' ', '_');
    CopyFieldText(app.mSetup.scenarioFile, name + ".KAV");
}

// A number outside the range is logged and the previous port stays in force.
void SetPort(int32_t& setting, int32_t value, const char* name) {
    if (value >= 1 && value <= 65535) {
        setting = value;
        return;
    }
    gDebugger << "Ignoring the " << name << " " << value << ": ports run from 1 to 65535" << '\n'
              << std::flush;
    gDebugger.Flush();
}

void GoTo(int32_t screen) {
    if (gApplication.mScreens)
        gApplication.mScreens->SetScreen(screen, true);
}

// A flag that really changes marks the detail level as custom, since the settings no longer match
// a preset. The comparison must come before the write; an unchanged flag keeps the preset.
void SetFlag(uint8_t& flag, bool on, Settings& settings) {
    if (flag != (on ? 1 : 0))
        settings.DetailLevel = Settings::kDetailCustom;
    flag = on ? 1 : 0;
}

} // namespace

// The settings file keeps gamma in 256ths: a choice reads back up to one step away.
constexpr float kGammaFileStep = 1.0f / 256.0f;

// An exact comparison would miss stored values: 0.7 kept as 179/256 reads back as about 0.6992,
// within the step. The choices lie at least 0.1 apart, so no more than one can match. Any other
// gamma shows as the default, 1.0.
int32_t GammaChoiceIndex(float gamma) {
    for (int32_t i = 0; i < kGammaChoiceCount; ++i)
        if (std::fabs(kGammaChoices[i] - gamma) <= kGammaFileStep)
            return i;
    return kGammaDefaultChoice;
}

// Gives a new game a known starting point, so nothing remains from an earlier choice. The page
// functions call it first and then overwrite what their page offers; calling it afterwards would
// discard the player's choices. It leaves the host flag alone.
void ResetMenuGameParameters(Application& app) {
    CopyFieldText(app.mSetup.scenarioFile, "Vorlanx.kav");
    app.mSetup.gameName[0] = '\0';
    app.mHostAddress = "";
    app.mSetup.gameKind = 2;
    app.mSetup.victoryConditions = 3;
    app.mSetup.timeLimit = -1;
    app.mSetup.campaignMission = -1;
    app.mSetup.defaultObjects = 1;
    app.mSetup.startingAnima = 0;
    app.mSetup.armies = 4;
    app.mSetup.campaign = 0;
    app.mSetup.loadSavedGame = 0;
    app.mSetup.localGame = 1;
    app.mSetup.startAtOnce = 0;
}

void ApplyInstantActionPage() {
    Application& app = gApplication;
    ResetMenuGameParameters(app);
    app.mSetup.gameKind = 0;
    app.mSetup.host = 1;
    app.mSetup.campaign = 0;
    app.mSetup.armies = ItemNumber(2);
    // The first entry means -1, the value the reset also uses; the others give the number they
    // show.
    app.mSetup.timeLimit = ItemValue(4) != 0 ? ItemNumber(4) : -1;
    app.mSetup.defaultObjects = ItemValue(6) != 2 ? 1 : 0;
    // Keeps the row within 0..3 whatever index the item holds.
    app.mSetup.startingAnima = std::clamp(ItemValue(8), 0, kStartingAnimaRows - 1);
    app.mSetup.victoryConditions = ItemValue(10);
    SetScenarioFromItem(app, 12);
}

// Names go both into the setup for this game and into the settings, which are saved at the end so
// that they persist. The reset marks the game as local, so localGame is cleared after it.
void ApplyHostGamePage() {
    Application& app = gApplication;
    Settings& settings = *app.mSettings;
    ResetMenuGameParameters(app);
    app.mSetup.gameKind = 1;
    app.mSetup.host = 1;
    app.mSetup.campaign = 0;
    app.mSetup.localGame = 0;
    CopyFieldText(app.mSetup.localPlayerName, ItemText(2));
    CopyFieldText(settings.PlayerName, ItemText(2));
    CopyFieldText(app.mSetup.gameName, ItemText(4));
    CopyFieldText(settings.GameName, ItemText(4));
    app.mSetup.armies = ItemNumber(6);
    app.mSetup.timeLimit = ItemValue(8) != 0 ? ItemNumber(8) : -1;
    app.mSetup.defaultObjects = ItemValue(10) == 0 ? 1 : 0;
    app.mSetup.startingAnima = std::clamp(ItemValue(12), 0, kStartingAnimaRows - 1);
    // The list has no entry for condition 2: indices 0 and 1 pass through, and index 2 becomes 3.
    app.mSetup.victoryConditions = ItemValue(14) == 2 ? 3 : ItemValue(14);
    SetScenarioFromItem(app, 16);
    settings.SaveSettings();
}

void ApplyMultiplayerOptionsPage() {
    Application& app = gApplication;
    Settings& settings = *app.mSettings;
    CopyFieldText(app.mSetup.localPlayerName, ItemText(2));
    CopyFieldText(settings.PlayerName, ItemText(2));
    // Passes the setup's copy, so the network gets the name as the field holds it.
    GetFrontEndNetwork().SetLocalPlayerName(app.mSetup.localPlayerName);
    CopyFieldText(app.mSetup.gameName, ItemText(4));
    CopyFieldText(settings.GameName, ItemText(4));
    SetPort(settings.ConnectPort, ItemNumber(6), "connect port");
    SetPort(settings.AnnouncePort, ItemNumber(8), "announce port");
    settings.DeadReckon = ItemValue(10);
    settings.SaveSettings();
}

void FillAudioPage() {
    const Settings& settings = *gApplication.mSettings;
    ShowValue(2, settings.SoundVolume);
    // On is listed first, so a set flag shows as index 0; ApplyAudioPage tests for 0 in the same
    // way.
    ShowValue(4, settings.MusicOn ? 0 : 1);
    ShowValue(6, settings.AmbientSound ? 0 : 1);
}

void ApplyAudioPage() {
    Application& app = gApplication;
    const int32_t volume = std::clamp(ItemNumber(2), 0, kMaxSoundVolume);
    const bool music = ItemValue(4) == 0, ambient = ItemValue(6) == 0;
    if (app.mSound) {
        app.mSound->SetSoundVolume(volume);
        app.mSound->SetMusicOn(music);
        app.mSound->SetAmbientSound(ambient);
    }
    // The sound manager keeps these settings itself; without one the page still sets them.
    app.mSettings->SoundVolume = volume;
    app.mSettings->MusicOn = music ? 1 : 0;
    app.mSettings->AmbientSound = ambient ? 1 : 0;
    app.mSettings->SaveSettings();
}

void FillGraphicsPage() {
    const Application& app = gApplication;
    const Settings& settings = *app.mSettings;
    // A negative detail level has no entry of its own and shows as the first one.
    ShowValue(2, std::max(0, settings.DetailLevel));
    // Screen sizes count from 1 and value indices from 0; ApplyGraphicsPage adds the 1 back.
    ShowValue(4, settings.ScreenSize - 1);
    ShowValue(6, GammaChoiceIndex(settings.Gamma));
    // These two items show the mode the application is running in, taken from its flags and not
    // from the settings.
    ShowValue(8, (app.mFlags & Application::kLowResolution) ? 1 : 0);
    ShowValue(10, (app.mFlags & Application::kSoftwareRendering) ? 1 : 0);
    ShowValue(12, settings.UseAlpha ? 0 : 1);
}

// Size, detail and gamma are saved at once. Alpha, resolution and hardware are only parked in the
// application's mNew fields, and ConfirmGraphicsChange moves them into the settings if the player
// agrees.
void ApplyGraphicsPage() {
    Application& app = gApplication;
    Settings& settings = *app.mSettings;
    settings.ScreenSize = ItemValue(4) + 1;
    // Value 0 is "custom": the detail chosen on the custom page stays as it is.
    if (ItemValue(2) != 0)
        settings.DetailPresets(ItemValue(2));
    // The clamp keeps the table lookup in bounds.
    settings.Gamma = kGammaChoices[std::clamp(ItemValue(6), 0, kGammaChoiceCount - 1)];
    settings.SaveSettings();

    const bool alpha = ItemValue(12) == 0;
    const bool lowResolution = ItemValue(8) == 1;
    const bool hardware = ItemValue(10) == 0;
    // With none of the three changed there is nothing to confirm, and the screen change is
    // skipped.
    if (alpha == (settings.UseAlpha != 0) &&
        lowResolution == ((app.mFlags & Application::kLowResolution) != 0) &&
        hardware == ((app.mFlags & Application::kSoftwareRendering) == 0))
        return;
    app.mNewAlpha = alpha ? 1 : 0;
    app.mNewResolution = lowResolution ? 1 : 0;
    app.mNewHardware = hardware ? 1 : 0;
    GoTo(SM::kGraphicChangeConfirm);
}

void FillCustomGraphicsPage() {
    const Settings& settings = *gApplication.mSettings;
    ShowValue(2, settings.GetTerrainLODIndex());
    ShowValue(4, settings.GetSpecialFXIndex());
    ShowValue(6, settings.ModelLOD);
    ShowValue(8, settings.TerrainShadowsOn ? 0 : 1);
    ShowValue(10, settings.ModelShadowsOn ? 0 : 1);
    ShowValue(12, settings.FogOn ? 0 : 1);
    ShowValue(14, settings.CloudsOn ? 0 : 1);
    // Water lists off first, the reverse of the four flags above, so index 1 means on here and in
    // ApplyCustomGraphicsPage.
    ShowValue(16, settings.WaterOn ? 1 : 0);
}

void ApplyCustomGraphicsPage() {
    Settings& settings = *gApplication.mSettings;
    settings.SetTerrainLODIndex(ItemValue(2));
    settings.SetSpecialFXIndex(ItemValue(4));
    settings.SetModelLOD(ItemValue(6));
    SetFlag(settings.TerrainShadowsOn, ItemValue(8) == 0, settings);
    SetFlag(settings.ModelShadowsOn, ItemValue(10) == 0, settings);
    SetFlag(settings.FogOn, ItemValue(12) == 0, settings);
    SetFlag(settings.CloudsOn, ItemValue(14) == 0, settings);
    SetFlag(settings.WaterOn, ItemValue(16) != 0, settings);
    settings.SaveSettings();
}

// Relies on ApplyGraphicsPage having filled the mNew fields. The new mode is not switched to here:
// a restart is requested and the quit screen follows.
void ConfirmGraphicsChange() {
    Application& app = gApplication;
    gRestartRequested = 1;
    app.mSettings->UseHardware = app.mNewHardware;
    app.mSettings->Resolution = app.mNewResolution;
    app.mSettings->UseAlpha = app.mNewAlpha;
    GoTo(SM::kQuit);
}

// The port and address are stored before the join begins. A refused port leaves the earlier one in
// the settings, and the join still goes ahead.
void JoinFromManualPage() {
    Application& app = gApplication;
    Settings& settings = *app.mSettings;
    app.mSetup.localGame = 0;
    SetPort(settings.ConnectPort, ItemNumber(4), "connect port");
    CopyFieldText(settings.LastIPAddr, ItemText(2));
    settings.SaveSettings();
    app.JoinGameByAddress(String(ItemText(2).c_str()));
}

void LaunchOnlinePlay() {
    // This port starts no other programs, so online play is never there.
    gApplication.mLastError = GetString("NoMPlayer");
    GoTo(SM::kMessage);
}

void StartGameFromLobby() {
    Application& app = gApplication;
    FrontEndNetwork& network = GetFrontEndNetwork();
    if (IsNetworked()) {
        // Starts at 1 for the host, so the loop asks only about players 2 to 4. Three players in
        // all give a factor of 0.9 + 0.3 = 1.2, and a host alone gives 1.0. A game without a
        // network leaves the factor as it was and sends nothing.
        int32_t players = 1;
        for (int32_t player = 2; player <= 4; ++player)
            if (network.IsPlayerConnected(player))
                ++players;
        gPlayerFactor = 0.9f + 0.1f * static_cast<float>(players);
        uint8_t message[kLobbyStartMessageSize];
        // The day/night cycle has no phase to share until the terrain has one.
        EncodeLobbyStartMessage(gPlayerFactor, 0.0f, message);
        network.Broadcast(message, sizeof message);
    }
    app.ResetClock();
    GoTo(SM::kNetworkGame);
}

// Fills nine bytes: the leading 4, then each float's bit pattern in little-endian order at offsets
// 1 and 5, so the result does not depend on the machine's byte order. A factor of 1.0 is
// 0x3F800000 and is stored as 00 00 80 3F. The array reference lets the compiler reject a buffer
// of another size.
void EncodeLobbyStartMessage(float playerFactor, float dayNightPhase,
                             uint8_t (&bytes)[kLobbyStartMessageSize]) {
    bytes[0] = 4;
    StoreLe32(bytes + 1, std::bit_cast<uint32_t>(playerFactor));
    StoreLe32(bytes + 5, std::bit_cast<uint32_t>(dayNightPhase));
}
