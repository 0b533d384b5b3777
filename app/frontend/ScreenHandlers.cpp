/*
 * Each front-end and game screen gets an enter handler, and some a leave handler, which
 * InstallScreenCallbacks registers with the screen manager. Entering usually builds a menu page
 * from string-table text, chooses the input callbacks and starts, pauses or resumes the game
 * through gApplication. Enter handlers receive the previous screen and leave handlers the next
 * one, which lets neighbouring screens hand over a movie, a loading screen or a network session.
 * An action inside a handler can itself change the screen, so some handlers compare the current
 * screen before they finish.
 */
#include "app/frontend/ScreenHandlers.h"

#include "app/Application.h"
#include "app/ErrorBoxes.h"
#include "app/MainWindow.h"
#include "app/StringTable.h"
#include "app/frontend/CreditsScreen.h"
#include "app/frontend/EndGameScreenLive.h"
#include "app/frontend/GameOverScene.h"
#include "app/frontend/LoadingScreen.h"
#include "app/frontend/MenuFlow.h"
#include "app/frontend/MenuFlowBindings.h"
#include "app/frontend/MenuFlowNetwork.h"
#include "app/frontend/MenuFlowPages.h"
#include "app/frontend/MenuFlowSaves.h"
#include "app/frontend/MenuLists.h"
#include "app/frontend/MenuMarkup.h"
#include "app/frontend/MenuPage.h"
#include "app/frontend/ScreenManager.h"
#include "app/settings/Settings.h"
#include "server/ServerFront.h"
#include "sound/SoundManager.h"
#include "terrain/TerrainEngine.h"
#include "ui/GameIntf.h"
#include "ui/GameScreenInput.h"

namespace {

using SM = ScreenManager;

// Settings texts and names shown inside a page.
std::string SafeName(const char* text) {
    // The result is pasted into page markup, where a dollar sign begins a command, so a name typed
    // by the player must not reach it unchanged. Null counts as an empty name.
    return MakeMarkupSafe(text ? text : "", kMenuNameLength);
}

// Build clears the page first, so handlers set selections and values after this call. The input
// callbacks are switched even when there is no page.
void BuildPage(const char* markup) {
    if (MenuPage* page = GetMenuPage())
        page->Build(markup);
    UseMenuInputCallbacks();
}

// A page whose string-table text needs no arguments.
template <const char* Key>
void EnterPage(int32_t) {
    BuildPage(GetString(Key));
}

void ShowValue(int32_t item, int32_t valueIndex) {
    MenuPage* page = GetMenuPage();
    if (MenuItem* entry = page ? page->GetItem(item) : nullptr) {
        // The index has to be stored before ApplyValue, which reads it to choose the text shown.
        entry->valueIndex = valueIndex;
        page->ApplyValue(item);
    }
}

void SetSelection(int32_t selection) {
    if (MenuPage* page = GetMenuPage())
        page->SetSelection(selection);
}

ScreenManager& Screens() {
    // The screen manager must exist before any handler runs, as the pointer is not tested.
    return *gApplication.mScreens;
}

bool GameRunning() {
    // StartGame is called here without a result, so handlers read this flag afterwards to learn
    // whether the start worked.
    return (gApplication.mFlags & Application::kGameRunning) != 0;
}

// Ends a start that did not produce a running game on the message screen. A start that
// failed without saying why still shows a message.
void ShowFailedStart() {
    Application& app = gApplication;
    app.EndGame();
    if (app.mLastError.Length() == 0)
        app.mLastError = GetString("ERR_GameStartFailed");
    Screens().SetScreen(SM::kMessage, true);
    app.SetMenuCursor(true);
}

// These keys are named arrays because a string literal cannot be a template argument of EnterPage.
constexpr char kInstantActionPage[] = "InstantAction_M11";
constexpr char kMultiplayerPage[] = "Multiplayer_M13";
constexpr char kOptionsPage[] = "Options_M14";
constexpr char kQuitConfirmPage[] = "QuitConfirm";
constexpr size_t kSaveFailedTextLength = 120;
constexpr char kNetJoinGamePage[] = "NetJoinGame";
constexpr char kLeaveGameConfirmPage[] = "LeaveGameConfirm";
constexpr char kNetSrvrQuitConfirmPage[] = "NetSrvrQuitConfirm";
constexpr char kGraphicChangeConfirmPage[] = "GraphicChangeConfirm";

// --- movies and credits ------------------------------------------------------------------

void EnterLogoMovie(int32_t) {
    UseMovieInputCallbacks();
    PlayLogoMovie();
}

void LeaveLogoMovie(int32_t next) {
    // When the intro follows, the movie is not closed in between; LeaveMovie does that once the
    // intro is left.
    if (next != SM::kIntroMovie)
        gApplication.CloseMovie();
}

void EnterIntroMovie(int32_t) {
    UseMovieInputCallbacks();
    PlayIntroMovie();
}

void LeaveMovie(int32_t) {
    gApplication.CloseMovie();
}

void EnterCredits(int32_t) {
    StartCredits();
    UseCreditsInputCallbacks();
}

void LeaveCredits(int32_t) {
    StopCredits();
}

void EnterWonCampaignMovie(int32_t) {
    Application& app = gApplication;
    // Game sounds and music are silenced first so that they do not play over the movie's own
    // sound.
    if (app.mSound) {
        app.mSound->StopAllSounds();
        app.mSound->StopMusic();
    }
    app.EndGame();
    const std::string movie =
        std::string(app.mSettings ? app.mSettings->MoviePath : "") + "woncampaign.avi";
    app.OpenMovie(movie.c_str());
    // OpenMovie may already have moved on to another screen. Its handler has then installed its
    // own input callbacks, which must not be replaced here.
    if (Screens().GetCurrentScreen() == SM::kWonCampaignMovie)
        UseNullInputCallbacks();
}

// --- main menu and the game screens ------------------------------------------------------

void EnterMainMenu(int32_t) {
    Application& app = gApplication;
    app.SetMenuCursor(false);
    // A game that is still running stays as the background; otherwise one is started with the
    // menu's own parameters, which must be reset before StartGame.
    if (!GameRunning()) {
        app.UpdateViewport(true);
        ResetMenuGameParameters(app);
        app.StartGame();
        // Missing data has said what is missing already and ends the program itself.
        if (!GameRunning() && !MissingDataReported())
            FatalError("Unable to initialize game.\nEither the default map is invalid\nor the "
                       "game initialization failed.");
    }
    // Going back from the main menu must not lead into screens visited before it.
    Screens().ClearHistory();
    BuildPage(GetString("MainMenu_M1"));
    // The menus take the mouse: the pointer shows on them once the background game runs.
    app.SetMenuCursor(true);
}

void EnterGameScreen(int32_t) {
    Application& app = gApplication;
    const int32_t entered = Screens().GetCurrentScreen();
    // A game that is already running, as on the way back from the in-game menu, is not started a
    // second time. kLoadedGame shares this handler but never starts a game here.
    if (entered == SM::kSinglePlayerGame && !GameRunning() && app.mSetup.startAtOnce) {
        app.StartGame();
        if (!GameRunning()) {
            ShowFailedStart();
            return;
        }
        app.ResetClock();
    }
    UseGameScreenInputCallbacks();
    app.UpdateViewport(false);
    // Coming back from a menu finds the local spectre still there, so MakeGame is skipped.
    if (!app.mLocalSpectre)
        app.MakeGame();
    // Ends the pause that EnterInGameMenu began.
    app.Resume();
    // If the calls above led to a different screen, the history is left to that screen.
    if (Screens().GetCurrentScreen() == entered)
        Screens().ClearHistory();
    app.SetMenuCursor(true);
}

void EnterNetworkGame(int32_t previous) {
    Application& app = gApplication;
    if (MenuPage* page = GetMenuPage())
        page->Clear();
    UseGameScreenInputCallbacks();
    app.UpdateViewport(false);
    // Pausing and resuming belong to the server alone, here and in EnterInGameMenu; a client goes
    // on without either.
    if (IsServer())
        app.Resume();
    Screens().ClearHistory();
    if (IsServer()) {
        if (!app.mLocalSpectre)
            app.MakeGame();
        // Done on the way in from the lobby, and not repeated when a player returns from the
        // in-game menu.
        if (previous == SM::kLobby)
            GetFrontEndNetwork().RemoveMarkedPlayers();
    }
    app.SetMenuCursor(true);
}

void EnterInGameMenu(int32_t previous) {
    Application& app = gApplication;
    // The world is paused only on arrival from a game screen. Coming back from a page such as the
    // quit confirmation finds it paused already.
    if (previous == SM::kSinglePlayerGame || previous == SM::kLoadedGame ||
        previous == SM::kNetworkGame) {
        app.UpdateViewport(true);
        if (IsServer())
            app.Pause();
    }
    const bool multiplayer = Screens().GetCurrentScreen() == SM::kMultiplayerInGameMenu;
    BuildPage(GetString(multiplayer ? "MultiplayerInGameMenu" : "InGameMenu"));
    // One frame, so that the page is drawn over a current picture of the world.
    if (multiplayer || previous != SM::kSaveGame) {
        app.AdvanceTerrain(0.0f);
        app.Frame();
    }
}

void LeaveInGameMenu(int32_t) {
    if (gApplication.mGameIntf)
        gApplication.mGameIntf->Invalidate();
}

// --- loading -----------------------------------------------------------------------------

void EnterLoading(int32_t) {
    Application& app = gApplication;
    app.SetMenuCursor(false);
    if (MenuPage* page = GetMenuPage())
        page->Clear();
    const int32_t next = app.mNextScreen;
    // The screen that follows decides the mode: the lobby means hosting, the waiting and scenario
    // screens mean joining, and anything else is single player.
    int32_t mode = LoadingScreen::kSinglePlayer;
    if (next == SM::kLobby)
        mode = LoadingScreen::kHosting;
    else if (next == SM::kWaitingToJoin || next == SM::kReceiveScenario)
        mode = LoadingScreen::kJoining;
    CreateLoadingScreen(mode);
    // Input is switched off before the start, so keys and clicks cannot act on a half-started
    // game.
    UseNullInputCallbacks();
    // An old error would otherwise be shown by ShowFailedStart as the reason for this failure.
    app.mLastError = "";
    app.StartGame();
    if (!GameRunning()) {
        ShowFailedStart();
        return;
    }
    app.SetMenuCursor(true);
    const LoadingScreen* loading = GetLoadingScreen();
    // Network games go straight on to the next screen. Single player stays on the loading screen
    // with the briefing's input callbacks, as it also does if the loading screen no longer exists.
    if (loading && loading->GetMode() != LoadingScreen::kSinglePlayer)
        Screens().SetScreen(next, true);
    else
        UseBriefingInputCallbacks();
}

void LeaveLoading(int32_t) {
    // Also runs when kReceiveScenario is left, where it frees the loading screen that
    // LeaveWaitingToJoin kept.
    DestroyLoadingScreen();
}

void EnterWaitingToJoin(int32_t) {
    CreateLoadingScreen(LoadingScreen::kJoining);
    UseWaitingInputCallbacks();
}

// The screen that follows keeps the loading screen; any other drops it.
void LeaveWaitingToJoin(int32_t next) {
    if (next != SM::kReceiveScenario)
        DestroyLoadingScreen();
}

void EnterReceiveScenario(int32_t) {
    gApplication.ReceiveScenario();
}

// --- menu pages with lists and values ----------------------------------------------------

void EnterCampaign(int32_t) {
    BuildPage(GetString("Campaign_M12", ""));
}

void EnterCustomizeGame(int32_t) {
    MarkupText markup;
    // The pieces are appended in the order in which the items are numbered, so adding an item to
    // an earlier piece shifts the index of all later ones.
    markup.Append(GetString("Customize_M111"));
    BuildScenarioList(".\\Scenarios\\*.kav", markup);
    markup.Append(GetString("NetNewGameStart"));
    BuildPage(markup.c_str());
    // This counts selectable items from 0, not all items, so it means the sixth selectable one.
    // The number has to follow any change to the page text.
    SetSelection(5);
}

void EnterLoadGame(int32_t) {
    MarkupText markup;
    markup.Append(GetString("LoadGame_M113"));
    AppendSaveSlots(markup, true);
    BuildPage(markup.c_str());
}

void EnterSaveGame(int32_t) {
    MarkupText markup;
    markup.Append(GetString("SaveGame"));
    AppendSaveSlots(markup, false);
    BuildPage(markup.c_str());
}

} // namespace

// Shows the failure on the save page itself by building that page again with the message added,
// without changing the screen.
void ShowSaveFailed() {
    Application& app = gApplication;
    const MenuPage* page = GetMenuPage();
    // Read before BuildPage, which clears the page, and put back at the end so the player stays on
    // the same slot.
    const int32_t selection = page ? page->GetSelection() : 0;
    app.mLastError = GetString("ERR_SaveGameFailed");
    MarkupText markup;
    markup.Append(GetString("SaveGame"));
    AppendSaveSlots(markup, false);
    // The message comes after the slots, so their indices stay as they were and the restored
    // selection still fits.
    markup.Append(" $B$F 0$N$C$Y 10 ");
    markup.Append(MakeMarkupSafe(app.mLastError.GetText(), kSaveFailedTextLength));
    markup.Append(" $E");
    BuildPage(markup.c_str());
    SetSelection(selection);
}

namespace {

void EnterNetNewGame(int32_t) {
    const Settings& settings = *gApplication.mSettings;
    MarkupText markup;
    markup.Append(
        GetString("NetNewGame", SafeName(settings.PlayerName), SafeName(settings.GameName)));
    // As with the movie path, ScenarioPath has to end in a separator: ".\Scenarios\" gives
    // ".\Scenarios\*.kav".
    BuildScenarioList((std::string(settings.ScenarioPath) + "*.kav").c_str(), markup);
    markup.Append(GetString("NetNewGameStart"));
    BuildPage(markup.c_str());
    // Unlike SetSelection, this takes an item index that counts unselectable items too. Item 6
    // shows its third value.
    ShowValue(6, 2);
}

void EnterNetFindGame(int32_t) {
    BuildPage(GetString("NetFindGame"));
    FrontEndNetwork& network = GetFrontEndNetwork();
    // The network has to be set up before the search can send or receive anything.
    network.Init();
    network.FindGames(1000, static_cast<uint16_t>(gApplication.mSettings->AnnouncePort));
}

void EnterLobby(int32_t) {
    UseMenuInputCallbacks();
    // The lobby's content comes from the network state, not from a fixed text, so this handler
    // sets the input callbacks itself and does not use BuildPage.
    if (MenuPage* page = GetMenuPage())
        BuildLobbyPage(*page, GetFrontEndNetwork());
    Screens().ClearHistory();
}

void LeaveLobby(int32_t next) {
    // The session lives on into the network game; leaving the lobby for any other screen ends it.
    if (next != SM::kNetworkGame)
        GetFrontEndNetwork().Shutdown();
}

void EnterManualJoinGame(int32_t) {
    const Settings& settings = *gApplication.mSettings;
    BuildPage(GetString("ManualJoinGame", SafeName(settings.LastIPAddr), settings.ConnectPort));
    SetSelection(2);
}

void EnterOptionAudio(int32_t) {
    BuildPage(GetString("OptionAudio_M151"));
    // Fills in the current settings, so it has to follow the build that creates the items.
    FillAudioPage();
}

void EnterCameraKeys(int32_t) {
    EnterKeyBindingScreen(0);
}

void EnterOrderKeys(int32_t) {
    EnterKeyBindingScreen(1);
}

void EnterOptionGraphics(int32_t) {
    BuildPage(GetString("OptionGraphics"));
    FillGraphicsPage();
}

void EnterOptionCustomGraphic(int32_t) {
    BuildPage(GetString("OptionCustomGraphic"));
    FillCustomGraphicsPage();
}

void EnterMultiplayerOptions(int32_t) {
    const Settings& settings = *gApplication.mSettings;
    BuildPage(GetString("MultiplayerOptions", SafeName(settings.PlayerName),
                        SafeName(settings.GameName), settings.ConnectPort, settings.AnnouncePort));
    // Item 10 shows the stored setting, used directly as the index into its list of values.
    ShowValue(10, settings.DeadReckon);
}

// --- end of the game ---------------------------------------------------------------------

void EnterStatistics(int32_t) {
    Application& app = gApplication;
    if (app.mSound)
        app.mSound->StopAllSounds();
    // The game is only paused here, not ended, so it still exists while its statistics are on
    // show. LeaveStatistics ends it.
    app.Pause();
    ShowEndGame(Screens().GetCurrentScreen() == SM::kVictoryStats);
    UseEndGameInputCallbacks(EndGameClick, EndGameKey);
    app.SetMenuCursor(true);
}

void LeaveStatistics(int32_t) {
    // Undoes the pause from EnterStatistics before the game ends, so the paused state is not
    // carried into the next one.
    gApplication.Resume();
    gApplication.EndGame();
    FreeEndGame();
}

void EnterVictoryScene(int32_t) {
    StartGameOverScene(true);
}

void EnterDefeatScene(int32_t) {
    StartGameOverScene(false);
}

void EnterMessage(int32_t) {
    UseMessageInputCallbacks();
}

void EnterWithoutInput(int32_t) {
    // The player cannot leave such a screen by key or mouse; something else has to change it.
    UseNullInputCallbacks();
}

} // namespace

// A screen needs a row in this table for its handlers to run; a null leave handler means there is
// nothing to undo on the way out.
void InstallScreenCallbacks(ScreenManager& screens) {
    struct Entry {
        int32_t id;
        ScreenManager::EnterCallback enter;
        ScreenManager::LeaveCallback leave;
    };
    // Some screens share a handler, such as the victory and defeat statistics. The handler tells
    // them apart with GetCurrentScreen, so the manager must already report the new screen when it
    // calls an enter handler.
    const Entry entries[] = {
        {SM::kLogoMovie, EnterLogoMovie, LeaveLogoMovie},
        {SM::kIntroMovie, EnterIntroMovie, LeaveMovie},
        {SM::kMainMenu, EnterMainMenu, nullptr},
        {SM::kCredits, EnterCredits, LeaveCredits},
        {SM::kCampaign, EnterCampaign, nullptr},
        {SM::kInstantAction, EnterPage<kInstantActionPage>, nullptr},
        {SM::kMultiplayer, EnterPage<kMultiplayerPage>, nullptr},
        {SM::kOptions, EnterPage<kOptionsPage>, nullptr},
        {SM::kCustomizeGame, EnterCustomizeGame, nullptr},
        {SM::kLoadGame, EnterLoadGame, nullptr},
        {SM::kSinglePlayerGame, EnterGameScreen, nullptr},
        {SM::kSaveGame, EnterSaveGame, nullptr},
        {SM::kLoadedGame, EnterGameScreen, nullptr},
        {SM::kInGameMenu, EnterInGameMenu, LeaveInGameMenu},
        {SM::kMultiplayerInGameMenu, EnterInGameMenu, LeaveInGameMenu},
        {SM::kQuitConfirm, EnterPage<kQuitConfirmPage>, nullptr},
        {SM::kNetNewGame, EnterNetNewGame, nullptr},
        {SM::kNetJoinGame, EnterPage<kNetJoinGamePage>, nullptr},
        {SM::kNetFindGame, EnterNetFindGame, nullptr},
        {SM::kLobby, EnterLobby, LeaveLobby},
        {SM::kNetworkGame, EnterNetworkGame, nullptr},
        {SM::kWaitingToJoin, EnterWaitingToJoin, LeaveWaitingToJoin},
        {SM::kManualJoinGame, EnterManualJoinGame, nullptr},
        {SM::kOptionAudio, EnterOptionAudio, nullptr},
        {SM::kCustomizeControls1, EnterCameraKeys, nullptr},
        {SM::kCustomizeControls2, EnterOrderKeys, nullptr},
        {SM::kOptionGraphics, EnterOptionGraphics, nullptr},
        {SM::kOptionCustomGraphic, EnterOptionCustomGraphic, nullptr},
        {SM::kReceiveScenario, EnterReceiveScenario, LeaveLoading},
        {SM::kVictoryStats, EnterStatistics, LeaveStatistics},
        {SM::kDefeatStats, EnterStatistics, LeaveStatistics},
        {SM::kMessage, EnterMessage, nullptr},
        {SM::kLoading, EnterLoading, LeaveLoading},
        {SM::kVictoryScene, EnterVictoryScene, nullptr},
        {SM::kDefeatScene, EnterDefeatScene, nullptr},
        {SM::kWonCampaignMovie, EnterWonCampaignMovie, LeaveMovie},
        {SM::kLeaveGameConfirm, EnterPage<kLeaveGameConfirmPage>, nullptr},
        {SM::kNetSrvrQuitConfirm, EnterPage<kNetSrvrQuitConfirmPage>, nullptr},
        {SM::kGraphicChangeConfirm, EnterPage<kGraphicChangeConfirmPage>, nullptr},
        {SM::kMultiplayerOptions, EnterMultiplayerOptions, nullptr},
        {SM::kServerClosing, EnterWithoutInput, nullptr},
    };
    for (const Entry& entry : entries)
        screens.SetCallbacks(entry.id, entry.enter, entry.leave);
}
