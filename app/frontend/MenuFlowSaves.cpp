/*
 * Connects the menu's save and load pages with the running game and its save index.
 * AppendSaveSlots hands slot summaries to the list builder, and the page's current selection then
 * picks the slot: SaveSelectedSlot writes the running game into it, while ReadSaveHeader takes the
 * game set-up out of its file. Both read the current menu page and return false when there is
 * none.
 */
#include "app/frontend/MenuFlowSaves.h"

#include "app/Application.h"
#include "app/frontend/MenuFlow.h"
#include "app/frontend/MenuFlowPages.h"
#include "app/frontend/MenuLists.h"
#include "app/frontend/MenuPage.h"
#include "foundation/SaveGameBytes.h"
#include "app/saves/SaveGameLoader.h"
#include "app/saves/SaveIndex.h"
#include "app/settings/Settings.h"
#include "foundation/Debugger.h"
#include "foundation/String.h"

void AppendSaveSlots(MarkupText& buffer, bool loadForm) {
    const SaveIndex* saves = gApplication.mSaves;
    // Without a save index, or when GetSlotInfo fails, the default summary goes back and the slot
    // is listed as empty.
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
    content.setup = app.mSetup;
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
    GameSetup setup;
    if (!ReadSaveSetup(fileName, setup))
        return false;
    // The set-up was read into a local first, so a failed read changes nothing. The reset has to
    // come before the copy, or it would write over the loaded values.
    ResetMenuGameParameters(app);
    app.mSetup = setup; // the host address is not part of it and stays
    app.mSetup.loadSavedGame = 1;
    CopyFieldText(app.mSetup.savedGameFile, fileName);
    return true;
}
