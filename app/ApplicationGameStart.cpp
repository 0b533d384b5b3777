// Starting and joining games: a scenario read fresh or with a save over it, hosted through the
// game-server front, and the campaign's walk from mission to mission.

#include "app/Application.h"
#include "app/ApplicationSaveSections.h"
#include "app/GameScenario.h"
#include "app/GameStart.h"
#include "app/MainLoop.h"
#include "app/NetworkShells.h"
#include "app/ShellServerEnvironment.h"
#include "app/StringTable.h"
#include "app/Subsystems.h"
#include "app/frontend/LoadingScreen.h"
#include "app/frontend/MenuFlowNetwork.h"
#include "app/frontend/ScreenManager.h"
#include "app/saves/CampaignFile.h"
#include "app/saves/CampaignState.h"
#include "app/saves/SaveGameLoader.h"
#include "app/settings/Settings.h"
#include "foundation/Debugger.h"
#include "foundation/SaveGameBytes.h"
#include "server/GameMessages.h"
#include "server/NetworkGame.h"
#include "server/RealServer.h"
#include "server/ScenarioScript.h"
#include "server/ServerFront.h"
#include "sound/SoundManager.h"
#include "terrain/TerrainEngine.h"
#include "ui/GameIntf.h"
#include "ui/Spectre.h"
#include "world/ObjectDatabase.h"

#include <string>

namespace {

constexpr float kStartHeightAboveGround = 150.0f;
constexpr const char* kNoSpectre = "No Spectre in map. The level needs an object for army 1.";
constexpr int32_t kMakeGameMessage = 129;
constexpr int32_t kJoinGameMessage = 19;
void ShowError(Application& app, const char* text) {
    app.mLastError = text;
    if (app.mScreens)
        app.mScreens->SetScreen(ScreenManager::kMessage);
}

// Sends a message to every object with the sound off, so that the sounds they start on it
// are not heard; answers the volume to restore, since silencing writes 0 into the settings.
int32_t SendToAllQuietly(Application& app, int32_t message) {
    const int32_t volume = app.mSettings ? app.mSettings->SoundVolume : 0;
    if (app.mSound)
        app.mSound->SetSoundVolume(0);
    if (app.mObjects)
        app.mObjects->SendToAll(message, 0, 0);
    return volume;
}

Spectre* FindLocalViewpoint() {
    return dynamic_cast<Spectre*>(GetLocalSpectre());
}

// The viewpoint keeps inside the terrain's viewpoint bounds. A fresh game starts at the local
// player's observer point, also when the scenario brought its own viewpoint, which the host
// leaves where the file put it.
void CopyTerrainBounds(Application& app, bool place) {
    const Atlas* atlas = app.mTerrain ? app.mTerrain->GetAtlas() : nullptr;
    if (!app.mLocalSpectre || !atlas || !atlas->IsInitialised())
        return;
    const float bounds[4] = {atlas->GetViewpointMinX(), atlas->GetViewpointMinY(),
                             atlas->GetViewpointMaxX(), atlas->GetViewpointMaxY()};
    Spectre& viewpoint = *app.mLocalSpectre;
    viewpoint.SetStartView(bounds);
    if (auto* host = dynamic_cast<RealServer*>(GetServer()); host && place)
        host->PlaceViewpoint(&viewpoint, GetLocalPlayer());
    // Without an observer point or anything of its own to look at, a viewpoint still at the
    // world's corner starts over the middle of the map.
    if (viewpoint.s.mPosition.x <= bounds[0] && viewpoint.s.mPosition.y <= bounds[1]) {
        const float x = (bounds[0] + bounds[2]) * 0.5f;
        const float y = (bounds[1] + bounds[3]) * 0.5f;
        const Vector3 middle(x, y, app.mTerrain->GetHeight(x, y) + kStartHeightAboveGround);
        viewpoint.SetPlacement(middle, viewpoint.mOrientation);
    }
}

// Turns the sound back on, and the music too when the game has started.
void RestoreSound(Application& app, int32_t volume, bool started) {
    if (!app.mSound || !app.mSettings)
        return;
    if (started && app.mSettings->MusicOn)
        app.mSound->PlayMusic();
    app.mSound->SetSoundVolume(volume);
}

} // namespace

void Application::StartGame() {
    LogLine("&&&&& STARTING GAME &&&&&&&&&&&");
    EndGame();
    if (!StartGameInterface()) {
        EndGame();
        return;
    }
    const bool loading = mSetup.loadSavedGame != 0;
    if (!ReadScenario(!loading)) {
        EndGame();
        ShowError(*this, GetString("ERR_KAVReaderFailed"));
        return;
    }
    for (int32_t stage = 0; stage < ApplicationSaveSections::kLoadingStage; ++stage)
        SetLoadingProgress(stage, 1.0f);
    if (mGameIntf)
        mGameIntf->CreateMapPanes();

    SavedGame saved;
    if (loading) {
        if (!LoadSavedGameBody(saved))
            return;
    } else if (!mSetup.campaign && mObjects) {
        // Every fresh game that chose its armies plays with that many, not only network games.
        RemoveExtraArmies(*mObjects, mSetup.armies, mSetup.defaultObjects != 0);
    }

    if (!mTerrain || !mSettings || !mObjects) {
        LogLine("HEY! Something broken! ");
        return;
    }
    const bool hosted =
        mSetup.gameKind == 1
            ? HostNetworkGame(mObjects, &GetShellServerEnvironment(), GetApplicationHostShell(),
                              PlayerName(), mSetup.gameName, GetSettingsNetworkPorts())
            : HostGame(mObjects, &GetShellServerEnvironment(), false, PlayerName());
    if (!hosted) {
        // The loading screen's failure path shows the last error: it must be this one.
        mLastError = GetString("ERR_HostGameFailed");
        return;
    }
    mFlags |= kGameRunning;
    if (auto* host = dynamic_cast<RealServer*>(GetServer()); host && mScenario)
        mScenario->AttachScript(*host);
    mSaveSections = &GetApplicationSaveSections();
    // A loaded game's stores already hold what was saved; the starting anima would replace it.
    if (loading)
        RestoreSavedPlayers(saved.players);
    else if (!mSetup.campaign && mSetup.startingAnima != 0)
        ::GiveStartingAnima(mSetup.startingAnima);
}

bool Application::ReadScenario(bool readLayers) {
    if (!mObjects || !mSettings)
        return false;
    ScenarioReadOptions options;
    options.campaign = mSetup.campaign != 0;
    options.victory = &mSetup.victoryConditions;
    options.gameKind = mSetup.gameKind;
    options.lowResolution = (mFlags & kLowResolution) != 0;
    delete mScenario;
    mScenario = new GameScenario(*mObjects, *mSettings, options);
    return mScenario->Read(mSetup.scenarioFile, mTerrain, readLayers);
}

bool Application::LoadSavedGameBody(SavedGame& saved) {
    if (!LoadSaveGame(mSetup.savedGameFile, GetApplicationSaveSections(), saved)) {
        EndGame();
        mLastError = GetString("ERR_LoadGameFailed");
        return false;
    }
    mGameTime = saved.gameTime;
    return true;
}

void Application::MakeGame() {
    const int32_t volume = SendToAllQuietly(*this, kMakeGameMessage);
    const bool loading = mSetup.loadSavedGame != 0;
    const uint32_t gameTime = mGameTime;
    ResetClock();
    if (loading)
        mGameTime = gameTime;
    mSetup.loadSavedGame = 0;
    // A fresh game starts its scenario script; a loaded one goes on where it was saved.
    ScenarioScript* script = mScenario ? mScenario->GetScript() : nullptr;
    if (!loading && script && script->IsAttached())
        script->Start();
    AttachLocalSpectre(!loading);
    RestoreSound(*this, volume, mLocalSpectre != nullptr); // also after a failed start
}

void Application::AttachLocalSpectre(bool freshGame) {
    mLocalSpectre = FindLocalViewpoint();
    if (!mLocalSpectre) {
        ShowError(*this, kNoSpectre);
        return;
    }
    const bool onMainMenu = mScreens && mScreens->GetCurrentScreen() == ScreenManager::kMainMenu;
    if (freshGame && mObjects && !onMainMenu)
        mLocalSpectre->mAutoMode = 0;
    CopyTerrainBounds(*this, freshGame);
}

void Application::ShowLoadingScreen(int32_t nextScreen) {
    mNextScreen = nextScreen;
    if (mScreens)
        mScreens->SetScreen(ScreenManager::kLoading, false);
}

namespace {

// What both forms of joining share once the front knows whom to join.
template <typename Join>
void JoinGame(Application& app, Join&& join, bool showErrorOnMessageScreen) {
    app.mSetup.gameKind = 1;
    app.mSetup.host = 0;
    app.mSetup.campaign = 0;
    app.EndGame();
    if (!StartGameInterface()) {
        app.EndGame();
        return;
    }
    if (app.mScreens)
        app.mScreens->SetScreen(ScreenManager::kWaitingToJoin);
    app.mLastError = "";
    if (!join()) {
        if (app.mScreens && app.mScreens->GetCurrentScreen() == ScreenManager::kQuit)
            return; // the program is closing: nothing more to show
        // A refusal the host explained (full, started, another version) keeps its own text.
        if (app.mLastError.GetText()[0] == '\0')
            app.mLastError = GetString("ERR_TCPIPJoinGame");
        if (app.mScreens && (showErrorOnMessageScreen ||
                             app.mScreens->GetCurrentScreen() != ScreenManager::kMessage))
            app.mScreens->SetScreen(ScreenManager::kMessage);
        return;
    }
    app.mLocalSpectre = FindLocalViewpoint();
    if (app.mLocalSpectre && app.mTerrain)
        app.mLocalSpectre->mAutoMode = 0;
    CopyTerrainBounds(app, false);
    RestoreSound(app, SendToAllQuietly(app, kJoinGameMessage), true);
}

} // namespace

void Application::JoinGameByAddress(const String& address) {
    mHostAddress = address;
    JoinGame(
        *this,
        [this] {
            return JoinNetworkGame(mObjects, GetApplicationClientShell(), PlayerName(),
                                   mHostAddress.GetText(), GetSettingsNetworkPorts()) &&
                   WaitForTheHost();
        },
        true);
}

void Application::JoinListedGame(int32_t index) {
    JoinGame(
        *this,
        [this, index] {
            return JoinListedNetworkGame(mObjects, GetApplicationClientShell(), PlayerName(),
                                         index) &&
                   WaitForTheHost();
        },
        false);
}

const char* Application::PlayerName() const {
    return mSettings ? mSettings->PlayerName : mSetup.localPlayerName;
}

// The join goes on in the frames, through the scenario the host names, until the host starts
// the game or the join fails; the window's messages are served meanwhile.
bool Application::WaitForTheHost() {
    auto screen = [this] { return mScreens ? mScreens->GetCurrentScreen() : ScreenManager::kQuit; };
    while (screen() == ScreenManager::kWaitingToJoin || screen() == ScreenManager::kReceiveScenario)
        RunLoopPass();
    return screen() != ScreenManager::kMessage && screen() != ScreenManager::kMainMenu &&
           screen() != ScreenManager::kQuit;
}

// A client reads the scenario the host named and tells the host; the host then catches it up.
void Application::ReceiveScenario() {
    if (!ReadScenario(true)) {
        mLastError = GetString("ERR_KAVReaderFailed");
        if (mScreens)
            mScreens->SetScreen(ScreenManager::kMessage, true);
        return;
    }
    if (mObjects)
        RemoveExtraArmies(*mObjects, mSetup.armies, mSetup.defaultObjects != 0);
    // A client keeps its own map knowledge and message list, as the host does: without them
    // its chat and the host's announcements went nowhere.
    if (mGameIntf)
        mGameIntf->CreateMapPanes();
    const uint8_t loaded = gamemsg::kLoaded;
    GetFrontEndNetwork().SendToHost(&loaded, 1);
}

void Application::StartCampaign(int32_t mission) {
    CopyFieldText(mSetup.scenarioFile, "Vorlanx.kav");
    mSetup.gameName[0] = '\0';
    mHostAddress = "";
    mSetup.startAtOnce = 0;
    mSetup.loadSavedGame = 0;
    mSetup.host = 1;
    mSetup.campaign = 1;
    mSetup.defaultObjects = 1;
    mSetup.startingAnima = 0;
    mSetup.armies = 4;
    mSetup.victoryConditions = 2;
    mSetup.campaignMission = mission;
    mSetup.timeLimit = -1;
    mSetup.gameKind = 0;
    std::string scenario;
    switch (FindCampaignScenario(kCampaignFileName, mission, scenario)) {
    case CampaignLookup::CannotOpen:
        ShowError(*this, GetString("CantOpenCampaignFile"));
        return;
    case CampaignLookup::NoSuchMission:
        return;
    case CampaignLookup::Found:
        break;
    }
    CopyFieldText(mSetup.scenarioFile, scenario);
    ShowLoadingScreen(ScreenManager::kLoadedGame);
}

void Application::SaveCampaignState() {
    if (!WriteCampaignState(kCampaignStateFileName, mSetup.campaignMission))
        LogLine("Couldn't open campaign save file");
}

void Application::ContinueCampaign() {
    int32_t mission = 0;
    if (ReadCampaignState(kCampaignStateFileName, mission))
        StartCampaign(mission + 1);
    else
        LogLine("Couldn't open campaign save file");
}
