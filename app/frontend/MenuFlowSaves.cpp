#include "app/frontend/MenuFlowSaves.h"

#include "app/Application.h"
#include "app/frontend/MenuFlow.h"
#include "app/frontend/MenuFlowPages.h"
#include "app/frontend/MenuLists.h"
#include "app/frontend/MenuPage.h"
#include "app/saves/SaveGameBytes.h"
#include "app/saves/SaveGameLoader.h"
#include "app/saves/SaveIndex.h"
#include "app/settings/Settings.h"
#include "foundation/Debugger.h"
#include "foundation/String.h"

SaveSetup MakeSaveSetup(const Application& app) {
    SaveSetup setup;
    CopyFieldText(setup.scenarioFile, FieldText(app.mScenarioFile, sizeof app.mScenarioFile));
    CopyFieldText(setup.localPlayerName,
                  FieldText(app.mLocalPlayerName, sizeof app.mLocalPlayerName));
    CopyFieldText(setup.gameName, FieldText(app.mGameName, sizeof app.mGameName));
    setup.gameKind = app.mGameKind;
    setup.victoryConditions = app.mVictoryConditions;
    setup.campaignMission = app.mCampaignMission;
    setup.timeLimit = app.mTimeLimit;
    setup.startAtOnce = app.mStartAtOnce;
    setup.host = app.mHost;
    setup.campaign = app.mCampaign;
    setup.loadSavedGame = app.mLoadSavedGame;
    CopyFieldText(setup.savedGameFile, FieldText(app.mSavedGameFile, sizeof app.mSavedGameFile));
    setup.defaultObjects = app.mDefaultObjects;
    setup.startingAnima = app.mStartingAnima;
    setup.armies = app.mArmies;
    setup.localGame = app.mLocalGame;
    return setup;
}

void ApplySaveSetup(const SaveSetup& setup, Application& app) {
    CopyFieldText(app.mScenarioFile, FieldText(setup.scenarioFile, sizeof setup.scenarioFile));
    CopyFieldText(app.mLocalPlayerName,
                  FieldText(setup.localPlayerName, sizeof setup.localPlayerName));
    CopyFieldText(app.mGameName, FieldText(setup.gameName, sizeof setup.gameName));
    app.mGameKind = setup.gameKind;
    app.mVictoryConditions = setup.victoryConditions;
    app.mCampaignMission = setup.campaignMission;
    app.mTimeLimit = setup.timeLimit;
    app.mStartAtOnce = setup.startAtOnce;
    app.mHost = setup.host;
    app.mCampaign = setup.campaign;
    app.mLoadSavedGame = setup.loadSavedGame;
    CopyFieldText(app.mSavedGameFile, FieldText(setup.savedGameFile, sizeof setup.savedGameFile));
    app.mDefaultObjects = setup.defaultObjects;
    app.mStartingAnima = setup.startingAnima;
    app.mArmies = setup.armies;
    app.mLocalGame = setup.localGame;
}

void AppendSaveSlots(MarkupText& buffer, bool loadForm) {
    const SaveIndex* saves = gApplication.mSaves;
    BuildSaveSlotList(buffer, kMenuSaveSubSlot, loadForm, [saves](int32_t slot, int32_t subSlot) {
        SaveSlotSummary summary;
        uint8_t used = 0;
        String name;
        if (saves && saves->GetSlotInfo(slot, subSlot, used, name, summary.saveTime)) {
            summary.used = used != 0;
            summary.name = name.GetText();
        }
        return summary;
    });
}

bool SaveSelectedSlot() {
    Application& app = gApplication;
    const MenuPage* page = GetMenuPage();
    const char* name = page ? page->GetSelectedText() : nullptr;
    if (!name)
        return false;
    if (!app.mSaves || !app.mSaveSections) {
        LogLine("The game could not be saved: there is no running game to save.");
        return false;
    }
    SaveGameContent content;
    content.setup = MakeSaveSetup(app);
    content.gameTime = app.mGameTime;
    content.sections = app.mSaveSections;
    return app.mSaves->SaveGame(page->GetSelection(), kMenuSaveSubSlot, name, content);
}

bool ReadSaveHeader() {
    Application& app = gApplication;
    const MenuPage* page = GetMenuPage();
    if (!page || !app.mSettings)
        return false;
    const std::string fileName =
        FormatSaveFileName(app.mSettings->SavePath, page->GetSelection(), kMenuSaveSubSlot);
    SaveSetup setup;
    if (!ReadSaveSetup(fileName, setup))
        return false;
    ResetMenuGameParameters(app);
    ApplySaveSetup(setup, app);
    app.mLoadSavedGame = 1;
    CopyFieldText(app.mSavedGameFile, fileName);
    return true;
}
