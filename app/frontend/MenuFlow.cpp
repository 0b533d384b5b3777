/*
 * Decides what mouse and keyboard input does on the front end's screens. The Use...InputCallbacks
 * functions install one of the constant tables, whose callbacks receive the input until another
 * table replaces it. Menu input passes through OnMenuKey or MenuDoubleClick to OnMenuActivate,
 * which reads the selection according to the current screen. Pages that ask for confirmation rely
 * on mNextScreen, set by the page before them. Screen changes go through Go and Back, which do
 * nothing without a screen manager.
 */
#include "app/frontend/MenuFlow.h"

#include "app/Application.h"
#include "app/GameClock.h"
#include "app/frontend/LoadingScreen.h"
#include "app/frontend/MenuFlowBindings.h"
#include "app/frontend/MenuFlowNetwork.h"
#include "app/frontend/MenuFlowPages.h"
#include "app/frontend/MenuFlowSaves.h"
#include "app/frontend/MenuListsKeys.h"
#include "app/frontend/MenuPage.h"
#include "app/frontend/ScreenHandlers.h"
#include "app/frontend/ScreenManager.h"
#include "app/settings/Settings.h"
#include "platform/Ticks.h"
#include "server/ServerFront.h"
#include "sound/SoundEffects.h"
#include "sound/SoundManager.h"

namespace {

using SM = ScreenManager;

// The timed table remembers when it was installed and where it leads.
constexpr uint32_t kTimedTableDelay = 121;
uint32_t gTimedInstallTick = 0;
int32_t gTimedTarget = SM::kMainMenu;

// The end-game table is constant, so the screen's own handlers are kept here and reached through
// EndGameClick and EndGameKey.
InputCallback gEndGameClick = nullptr;
InputCallback gEndGameKey = nullptr;

ScreenManager* Screens() {
    return gApplication.mScreens;
}

void Go(int32_t screen) {
    if (Screens())
        Screens()->SetScreen(screen, true);
}

void Back() {
    if (Screens())
        Screens()->Back();
}

int32_t CurrentScreen() {
    return Screens() ? Screens()->GetCurrentScreen() : 0;
}

// --- menu --------------------------------------------------------------------------------

void MenuPress(int32_t x, int32_t y) {
    PlayMenuSound(gSoundClick);
    // A single press goes no further than the page's hit test; activation takes a double click or
    // Enter.
    if (MenuPage* page = GetMenuPage())
        page->HitTest(x, y);
}

void MenuDoubleClick(int32_t x, int32_t y) {
    MenuPage* page = GetMenuPage();
    // A double click beside the items must not activate whatever was selected before, so a missed
    // hit test ends it here.
    if (!page || !page->HitTest(x, y))
        return;
    PlayMenuSound(gSoundMenuChange);
    OnMenuActivate(page->GetSelection());
}

void MenuKey(int32_t keyCode, int32_t) {
    OnMenuKey(keyCode);
}

// --- movie, message, waiting, briefing, credits ------------------------------------------

void MovieKey(int32_t keyCode, int32_t) {
    OnMovieKey(keyCode);
}

// Fills the mouse slot of the movie table: a press does nothing there, and only a key moves on.
void Ignore(int32_t, int32_t) {}

void MessageClick(int32_t, int32_t) {
    LeaveToMainMenu();
}

void MessageKeyRelease(int32_t keyCode, int32_t) {
    // Menus act on the press of Enter, so its release can arrive after a message has opened. It is
    // ignored here, or it would close the message at once.
    if (keyCode != kKeyEnter)
        LeaveToMainMenu();
}

void WaitingKeyRelease(int32_t keyCode, int32_t) {
    if (keyCode != kKeyEscape)
        return;
    // The screen changes first and the network session is ended after it.
    Go(SM::kMainMenu);
    GetFrontEndNetwork().Shutdown();
}

bool LoadingDone() {
    // The same flag makes the loading screen draw its start button, so clicks and Enter are
    // refused until loading is done.
    return (gApplication.mFlags & Application::kMenuPointer) != 0;
}

void BriefingClick(int32_t x, int32_t y) {
    // The target was left in mNextScreen before loading began; the briefing itself does not know
    // which kind of game follows.
    if (LoadingDone() &&
        IsOnStartButton(x, y, gApplication.GetScreenWidth(), gApplication.GetScreenHeight()))
        Go(gApplication.mNextScreen);
}

void BriefingKey(int32_t keyCode, int32_t) {
    if (LoadingDone() && keyCode == kKeyEnter)
        Go(gApplication.mNextScreen);
}

void CreditsEnd(int32_t, int32_t) {
    // Any click or key here ends the program's run through kQuit, whether the credits came from
    // the main menu, the quit page or the won campaign.
    Go(SM::kQuit);
}

void EndGameClick(int32_t x, int32_t y) {
    // Either handler may be null, in which case that input is dropped.
    if (gEndGameClick)
        gEndGameClick(x, y);
}

void EndGameKey(int32_t keyCode, int32_t b) {
    if (gEndGameKey)
        gEndGameKey(keyCode, b);
}

void TimedAdvance(int32_t, int32_t) {
    // Input that comes too soon after the table was installed is dropped: a tick difference of 120
    // is ignored and 121 goes on. This keeps a click meant for the previous screen from skipping
    // this one.
    if (platform::TickDifference(GetFrameTicks(), gTimedInstallTick) < kTimedTableDelay)
        return;
    Go(gTimedTarget);
}

// --- key bindings ------------------------------------------------------------------------

void BindingClick(int32_t x, int32_t y) {
    if (MenuPage* page = GetMenuPage())
        page->HitTest(x, y);
}

void BindingDoubleClick(int32_t x, int32_t y) {
    // Runs the same hit test as a single click and then takes the path of the Enter key.
    BindingClick(x, y);
    OnBindingKey(kKeyEnter);
}

void BindingKeyRelease(int32_t keyCode, int32_t) {
    OnBindingKey(keyCode);
}

// The input handler calls the release slots in turn; the tables that react to a release do
// so in the first slot, which none of them uses for anything else.
InputCallbackTable MakeTable(std::initializer_list<std::pair<int, InputCallback>> slots) {
    // Slots that are not listed keep the table's default value.
    InputCallbackTable table;
    for (const auto& [slot, callback] : slots)
        table.slots[slot] = callback;
    return table;
}

// The tables are installed by address, so they must outlive the functions that install them.
const InputCallbackTable kMenuTable = MakeTable({{kInputLeftPress, MenuPress},
                                                 {kInputLeftDoubleClick, MenuDoubleClick},
                                                 {kInputKeyPress, MenuKey}});
const InputCallbackTable kMovieTable =
    MakeTable({{kInputLeftPress, Ignore}, {kInputKeyPress, MovieKey}});
const InputCallbackTable kMessageTable =
    MakeTable({{kInputLeftClick, MessageClick}, {kInputKeyRelease, MessageKeyRelease}});
const InputCallbackTable kWaitingTable = MakeTable({{kInputKeyRelease, WaitingKeyRelease}});
const InputCallbackTable kBriefingTable =
    MakeTable({{kInputLeftClick, BriefingClick}, {kInputKeyPress, BriefingKey}});
const InputCallbackTable kCreditsTable =
    MakeTable({{kInputLeftPress, CreditsEnd}, {kInputKeyPress, CreditsEnd}});
const InputCallbackTable kEndGameTable =
    MakeTable({{kInputLeftClick, EndGameClick}, {kInputKeyRelease, EndGameKey}});
const InputCallbackTable kTimedTable =
    MakeTable({{kInputLeftClick, TimedAdvance}, {kInputKeyRelease, TimedAdvance}});
const InputCallbackTable kBindingTable = MakeTable({{kInputLeftClick, BindingClick},
                                                    {kInputLeftDoubleClick, BindingDoubleClick},
                                                    {kInputKeyRelease, BindingKeyRelease}});

// --- activation --------------------------------------------------------------------------

void ActivateMainMenu(int32_t selection) {
    // The array follows the order of the page's items, so moving an item means moving its target
    // too. The range check drops other selections.
    constexpr int32_t kTargets[] = {SM::kCampaign, SM::kMultiplayer, SM::kOptions, SM::kCredits};
    if (selection >= 0 && selection < 4)
        Go(kTargets[selection]);
}

void ActivateCampaign(int32_t selection) {
    if (selection == 0)
        gApplication.StartCampaign(0);
    else if (selection == 1)
        Go(SM::kLoadGame);
    else if (selection == 2)
        gApplication.ContinueCampaign();
}

void ActivateInGameMenu(int32_t selection) {
    Application& app = gApplication;
    switch (selection) {
    case 0: // restart
        // Restart and leave share one confirmation page; mNextScreen tells it which was chosen and
        // must be set before going there.
        app.mNextScreen = SM::kLoadedGame;
        Go(SM::kLeaveGameConfirm);
        break;
    case 1: // leave
        app.mNextScreen = SM::kMainMenu;
        Go(SM::kLeaveGameConfirm);
        break;
    case 2:
        Go(SM::kSaveGame);
        break;
    case 3:
        Go(SM::kLoadGame);
        break;
    case 4:
        Go(SM::kOptions);
        break;
    case 5:
        Go(SM::kQuitConfirm);
        break;
    default:
        break;
    }
}

void ActivateMultiplayerInGameMenu(int32_t selection) {
    Application& app = gApplication;
    if (selection == 0) {
        app.mNextScreen = SM::kMainMenu;
        // A host gets a different confirmation from a client, because its clients have to be told
        // that the game ends.
        Go(IsServer() ? SM::kNetSrvrQuitConfirm : SM::kLeaveGameConfirm);
    } else if (selection == 1) {
        Go(SM::kOptions);
    } else if (selection == 2) {
        if (IsServer()) {
            // The host's confirmation page serves both leaving and quitting; -1 in place of the
            // main menu marks the second.
            app.mNextScreen = -1;
            Go(SM::kNetSrvrQuitConfirm);
        } else {
            Go(SM::kQuitConfirm);
        }
    }
}

void ActivateLeaveGameConfirm(int32_t selection) {
    Application& app = gApplication;
    if (selection == 1) {
        Back();
    } else if (selection == 0) {
        // Everything but the main menu counts as a restart. Restart shares the kLoadedGame target
        // with the load page, so loadSavedGame is cleared before the loading screen is shown.
        if (app.mNextScreen != SM::kMainMenu) {
            app.mSetup.loadSavedGame = 0;
            app.ShowLoadingScreen(SM::kLoadedGame);
        } else {
            // The game is ended before the main menu is entered.
            app.EndGame();
            Go(SM::kMainMenu);
        }
    }
}

void ActivateLobby(int32_t selection) {
    // Item 1 leaves the lobby; every other selection tries to start the game.
    if (selection == 1) {
        gApplication.EndGame();
        Go(SM::kMainMenu);
        return;
    }
    std::string name;
    int32_t index = 0;
    // The name and index of the player who is not ready are required by the call but not used
    // here, where a refusal is only a sound.
    if (GetFrontEndNetwork().AllPlayersReady(name, index))
        StartGameFromLobby();
    else
        PlayMenuSound(gSoundNoCanDo);
}

void ActivateGraphics(int32_t selection) {
    MenuPage* page = GetMenuPage();
    const MenuItem* detail = page ? page->GetItem(2) : nullptr;
    if (selection == 0) {
        // The custom page opens only while the detail item stands at its first value; at the
        // others, selecting this item does nothing.
        if (detail && detail->valueIndex == 0)
            Go(SM::kOptionCustomGraphic);
    } else if (selection == 6) {
        gApplication.mSettings->DetailPresets(7);
        // Leaving the page and entering it again lets it be built from the preset values just
        // stored.
        Back();
        Go(SM::kOptionGraphics);
    } else if (selection == 7) {
        ApplyGraphicsPage();
        // Applying may itself have moved to another screen. Going back then would leave that
        // screen, so it is done only when the graphics page is still current.
        if (CurrentScreen() == SM::kOptionGraphics)
            Back();
    }
}

} // namespace

MenuPage* GetMenuPage() {
    return gApplication.mMenuPage;
}

void PlayMenuSound(uint16_t soundId) {
    // Sound id 0 means no sound, and the sound manager may be absent.
    if (gApplication.mSound && soundId != 0)
        gApplication.mSound->PlaySound(soundId);
}

void OnMenuKey(int32_t keyCode) {
    MenuPage* page = GetMenuPage();
    // Escape works even without a page, so it is handled before the null check further down.
    switch (keyCode) {
    case kKeyEscape:
        PlayMenuSound(gSoundBackButton);
        Back();
        return;
    case kKeyEnter:
        // On a text item Enter may only begin editing; the page reports that, and the item is then
        // not activated.
        if (page && page->Activate() != MenuPage::kEditingStarted) {
            PlayMenuSound(gSoundMenuChange);
            OnMenuActivate(page->GetSelection());
        }
        return;
    default:
        break;
    }
    if (!page)
        return;
    switch (keyCode) {
    case kKeyUp:
        PlayMenuSound(gSoundClick);
        page->SelectPrevious();
        break;
    case kKeyLeft:
        PlayMenuSound(gSoundClick);
        page->ValueBack();
        break;
    case kKeyRight:
        PlayMenuSound(gSoundClick);
        page->ValueForward();
        break;
    case kKeyDown:
        PlayMenuSound(gSoundClick);
        page->SelectNext();
        break;
    // Every key without a meaning of its own ends up here as typed text. The low byte goes in as
    // the scan code and bit 0x200 as a separate flag.
    default: {
        // Seen as a byte, so that backspace arrives as 255.
        const int character = ScanCodeToAscii(keyCode & 0xFF, (keyCode & 0x200) != 0);
        page->TypeChar(static_cast<uint8_t>(character));
        break;
    }
    }
}

void OnMenuActivate(int32_t selection) {
    Application& app = gApplication;
    MenuPage* page = GetMenuPage();
    // The same selection number means something different on each page, so the current screen is
    // looked at first. Screens without a case ignore activation.
    switch (CurrentScreen()) {
    case SM::kMainMenu:
        ActivateMainMenu(selection);
        break;
    case SM::kCampaign:
        ActivateCampaign(selection);
        break;
    case SM::kInstantAction:
        if (selection == 0)
            Go(SM::kCustomizeGame);
        break;
    case SM::kMultiplayer:
        if (selection == 0)
            Go(SM::kNetNewGame);
        else if (selection == 1)
            Go(SM::kNetJoinGame);
        else if (selection == 2)
            LaunchOnlinePlay();
        else if (selection == 3)
            Go(SM::kMultiplayerOptions);
        break;
    case SM::kOptions: {
        constexpr int32_t kTargets[] = {SM::kOptionAudio, SM::kOptionGraphics,
                                        SM::kCustomizeControls1, SM::kCustomizeControls2,
                                        SM::kMultiplayerOptions};
        if (selection >= 0 && selection < 5)
            Go(kTargets[selection]);
        break;
    }
    case SM::kCustomizeGame:
        // The page's choices are stored before the loading screen is shown, since the game is set
        // up from them.
        if (selection == 6) {
            ApplyInstantActionPage();
            app.ShowLoadingScreen(SM::kSinglePlayerGame);
        }
        break;
    case SM::kLoadGame:
        // The header is read only when a slot with text is selected, and loading starts only if
        // that read succeeds.
        if (page && page->GetSelectedText() && ReadSaveHeader())
            app.ShowLoadingScreen(SM::kLoadedGame);
        break;
    case SM::kSaveGame:
        // The save page is opened from the in-game menu, so two steps back pass that menu and
        // return to the game. After a failure the page is not left by these steps, and the player
        // is told.
        if (SaveSelectedSlot()) {
            Back();
            Back();
        } else {
            PlayMenuSound(gSoundNoCanDo);
            ShowSaveFailed();
        }
        break;
    case SM::kInGameMenu:
        ActivateInGameMenu(selection);
        break;
    case SM::kMultiplayerInGameMenu:
        ActivateMultiplayerInGameMenu(selection);
        break;
    case SM::kQuitConfirm:
        // Confirming does not quit directly: the credits come first, and input there goes on to
        // kQuit.
        if (selection == 0)
            Go(SM::kCredits);
        else if (selection == 1)
            Back();
        break;
    case SM::kNetNewGame:
        // The host's settings must be applied before loading, which leads on to the lobby.
        if (selection == 8) {
            ApplyHostGamePage();
            app.ShowLoadingScreen(SM::kLobby);
        }
        break;
    case SM::kNetJoinGame:
        if (selection == 0)
            Go(SM::kNetFindGame);
        else if (selection == 1)
            Go(SM::kManualJoinGame);
        break;
    // With five games the page has six items, so selections 0 to 4 join a game and 5 is refused.
    case SM::kNetFindGame:
        // Game n is selection n; the title is the page's only other item.
        if (page && selection >= 0 && selection < page->GetItemCount() - 1)
            app.JoinListedGame(selection);
        break;
    case SM::kLobby:
        ActivateLobby(selection);
        break;
    case SM::kManualJoinGame:
        if (selection == 2)
            JoinFromManualPage();
        else if (selection == 3)
            Back();
        break;
    case SM::kOptionAudio:
        if (selection == 3) {
            ApplyAudioPage();
            Back();
        }
        break;
    case SM::kOptionGraphics:
        ActivateGraphics(selection);
        break;
    case SM::kOptionCustomGraphic:
        // As on the graphics page, the preset is stored and the page entered again to show it.
        if (selection == 8) {
            app.mSettings->DetailPresets(7);
            Back();
            Go(SM::kOptionCustomGraphic);
        } else if (selection == 9) {
            // This page was opened from the graphics page, so the second step back leaves that one
            // as well.
            ApplyCustomGraphicsPage();
            Back();
            Back();
        }
        break;
    case SM::kLeaveGameConfirm:
        ActivateLeaveGameConfirm(selection);
        break;
    case SM::kNetSrvrQuitConfirm:
        if (selection == 0) {
            // Despite its name this call ends the hosted game for the clients, and the closing
            // screen follows it.
            GetFrontEndNetwork().StartNetworkGame();
            Go(SM::kServerClosing);
        } else if (selection == 1) {
            Back();
        }
        break;
    case SM::kGraphicChangeConfirm:
        if (selection == 0)
            ConfirmGraphicsChange();
        else if (selection == 1)
            Back();
        break;
    case SM::kMultiplayerOptions:
        // Item 5 stores the page and item 6 leaves without storing.
        if (selection == 5) {
            ApplyMultiplayerOptionsPage();
            Back();
        } else if (selection == 6) {
            Back();
        }
        break;
    default:
        break;
    }
}

void OnMovieKey(int32_t) {
    ScreenManager* screens = Screens();
    if (!screens)
        return;
    // The logo leads to the intro and the won campaign to the credits; any other movie gives way
    // to the main menu. Which key was pressed makes no difference.
    switch (screens->GetCurrentScreen()) {
    case SM::kLogoMovie:
        screens->SetScreen(SM::kIntroMovie, true);
        break;
    case SM::kWonCampaignMovie:
        screens->ClearHistory();
        // Two changes follow each other here, and the player ends up on the credits.
        screens->SetScreen(SM::kMainMenu, true);
        screens->SetScreen(SM::kCredits, true);
        break;
    default:
        screens->SetScreen(SM::kMainMenu, true);
        break;
    }
}

void LeaveToMainMenu() {
    gApplication.EndGame();
    Go(SM::kMainMenu);
    // The history is cleared last, after the change of screen, so that Back cannot lead into the
    // game that has just ended.
    if (Screens())
        Screens()->ClearHistory();
}

void UseMenuInputCallbacks() {
    SetInputCallbacks(&kMenuTable);
}

void UseMovieInputCallbacks() {
    SetInputCallbacks(&kMovieTable);
}

void UseMessageInputCallbacks() {
    SetInputCallbacks(&kMessageTable);
}

void UseWaitingInputCallbacks() {
    SetInputCallbacks(&kWaitingTable);
}

void UseBriefingInputCallbacks() {
    SetInputCallbacks(&kBriefingTable);
}

void UseCreditsInputCallbacks() {
    SetInputCallbacks(&kCreditsTable);
}

void UseEndGameInputCallbacks(InputCallback click, InputCallback key) {
    // The handlers are stored before the table is installed, so no input can reach those of an
    // earlier end-game screen.
    gEndGameClick = click;
    gEndGameKey = key;
    SetInputCallbacks(&kEndGameTable);
}

void UseTimedInputCallbacks(int32_t targetScreen) {
    // The start time comes from GetFrameTicks, the same clock that TimedAdvance compares with.
    // Installing the table again restarts the wait.
    gTimedInstallTick = GetFrameTicks();
    gTimedTarget = targetScreen;
    SetInputCallbacks(&kTimedTable);
}

void UseBindingInputCallbacks(int) {
    SetInputCallbacks(&kBindingTable);
}
