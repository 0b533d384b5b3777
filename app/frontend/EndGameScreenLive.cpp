// The statistics screen of the running game: its records come from the game server, its
// actions go to the application and the screen manager.
#include "app/frontend/EndGameScreenLive.h"
#include "app/Application.h"
#include "app/frontend/EndGameScreen.h"
#include "app/frontend/MenuFlow.h"
#include "app/frontend/MenuFlowNetwork.h"
#include "app/frontend/MenuPageDrawing.h"
#include "app/frontend/ScreenManager.h"
#include "platform/Ticks.h"
#include "server/PlayerRecord.h"
#include "server/ServerFront.h"
#include "sound/SoundEffects.h"

#include <memory>

namespace {

std::unique_ptr<EndGameScreen> gEndGame;

constexpr uint32_t kAllianceWatchFlag = 8;

EndGameSources ReadServerSources() {
    EndGameSources sources;
    for (int32_t army = 1; army <= kEndGameArmyCount; ++army) {
        EndGameArmy& entry = sources.armies[army - 1];
        entry.present = IsPlayerPresent(army);
        const char* name = GetPlayerName(army);
        entry.name = name && name[0] ? name : "Player";
        // The server's statistics are kept in the layout of their saved bytes.
        const PlayerStats* stats = GetPlayerStats(army);
        entry.record = ParsePlayerRecord(reinterpret_cast<const uint8_t*>(stats),
                                         stats ? sizeof(PlayerStats) : 0);
    }
    // The world's templates arrive with the object database; until then nothing is produced.
    sources.templates = [](int32_t) { return ClassTemplateInfo{}; };
    sources.alliedToArmy1 = [](int32_t army) {
        return army == 1 || HasAllianceFlag(1, army, kAllianceWatchFlag);
    };
    sources.gameState = GetGameState();
    sources.localArmy = GetLocalPlayer();
    return sources;
}

void PlayEndGameSound(EndGameScreen::Sound sound) {
    PlayMenuSound(sound == EndGameScreen::Sound::Click ? gSoundClick : gSoundMenuChange);
}

void Act(EndGameScreen::Action action) {
    Application& app = gApplication;
    if (action == EndGameScreen::Action::Menu) {
        // The host waits for every player before the game can be left.
        if (AllPlayersReady(nullptr, nullptr) && app.mScreens)
            app.mScreens->SetScreen(ScreenManager::kMainMenu, true);
    } else if (action == EndGameScreen::Action::Replay) {
        app.mSetup.loadSavedGame = 0;
        app.StartCampaign(app.mSetup.campaignMission);
    }
}

} // namespace

void ShowEndGame(bool victory) {
    const Application& app = gApplication;
    gEndGame = std::make_unique<EndGameScreen>(victory, app.mSetup.campaign != 0,
                                               ReadServerSources(), app.GetScreenWidth(),
                                               app.GetScreenHeight(), PlayEndGameSound);
    gEndGame->CreatePicture();
}

void DrawEndGame() {
    if (!gEndGame)
        return;
    gEndGame->Tick(platform::GetTickCount());
    if (Surface* target = GetMenuTarget())
        gEndGame->Draw(*target);
}

void EndGameClick(int32_t x, int32_t y) {
    if (gEndGame)
        Act(gEndGame->Click(x, y));
}

void EndGameKey(int32_t keyCode, int32_t) {
    if (gEndGame)
        Act(gEndGame->Key(keyCode & 0xFF));
}

void FreeEndGame() {
    gEndGame.reset();
}

EndGameScreen* GetEndGameScreen() {
    return gEndGame.get();
}
