/*
 * Brings up the window, save index, bitmap paths, input, strings, class registrations and screens,
 * and keeps the objects it makes in gApplication. SetupSubsystems runs the steps in a fixed order
 * and stops with false if the window or the string table fails, leaving what was already made in
 * place. The settings must be in gApplication beforehand, since paths, language and camera options
 * come from them.
 */
#include "app/Subsystems.h"

#include "ai/SlaveCreatureAI.h"
#include "ai/UnitAI.h"
#include "app/Application.h"
#include "app/ApplicationInput.h"
#include "app/ErrorBoxes.h"
#include "app/MainWindow.h"
#include "app/NetworkShells.h"
#include "app/ShellServerEnvironment.h"
#include "app/StringTable.h"
#include "app/frontend/ScreenManager.h"
#include "app/saves/SaveIndex.h"
#include "app/settings/Settings.h"
#include "foundation/Debugger.h"
#include "foundation/FileFinder.h"
#include "server/ScenarioScript.h"
#include "ui/InputHandler.h"
#include "ui/Spectre.h"
#include "units/CreatureKinds.h"
#include "units/EffectClasses.h"

#include <cstdio>

namespace {

// The configured directory is added before the built-in one for low resolution, but after it for
// high resolution.
void AddBitmapPaths(FileFinder& finder, const Settings& settings, bool lowResolution) {
    finder.AddPath(".\\models\\textures\\");
    finder.AddPath(".\\bitmaps\\");
    finder.AddPath(".\\bitmaps\\sfx\\");
    if (lowResolution) {
        finder.AddPath(settings.LowRes);
        finder.AddPath(".\\bitmaps\\320x240\\");
    } else {
        finder.AddPath(".\\bitmaps\\640x480\\");
        finder.AddPath(settings.HiRes);
    }
}

} // namespace

int InitializeWindows() {
    gApplication.mWindow = CreateMainWindow((gApplication.mFlags & Application::kFullScreen) != 0);
    return gApplication.mWindow ? 0 : -1;
}

bool SetupSubsystems() {
    Application& app = gApplication;
    if (InitializeWindows() != 0) {
        LogLine("InitializeWindows() failed.");
        return false;
    }

    // Deleting the old object first lets the set-up run again without leaking; on a first run the
    // pointer is null and delete does nothing.
    delete app.mSaves;
    app.mSaves = new SaveIndex(app.mSettings->SavePath);
    app.mSaves->Load();

    delete app.mBitmapFinder;
    app.mBitmapFinder = new FileFinder();
    app.mBitmapFinder->SetUseCachedListings(true);
    AddBitmapPaths(*app.mBitmapFinder, *app.mSettings,
                   (app.mFlags & Application::kLowResolution) != 0);
    // The global points at the finder the application owns, so it must be set again whenever that
    // finder is replaced.
    gFileFinder = app.mBitmapFinder;

    LogLine("Initializing InputHandler");
    delete app.mInput;
    app.mInput = new InputHandler(&GetApplicationInputHost());

    LogLine("Initializing string localization code.");
    // Language 1 gives "QuorTel.1". Even the longest int needs 20 bytes with the terminator.
    char tableName[32];
    std::snprintf(tableName, sizeof tableName, StringTable::kFileNameFormat,
                  app.mSettings->Language);
    // Without its texts the game would show empty menus: stop and say which file is wanted.
    if (!gStringTable.Load(tableName) || gStringTable.GetCount() == 0) {
        // A file that opens but yields no entries ends here too.
        char text[160];
        std::snprintf(text, sizeof text,
                      "The string table %s is missing or cannot be read. Check the language "
                      "setting and the game's files.",
                      tableName);
        ReportMissingData(text);
        return false;
    }

    // Before any scenario is read, so that its viewpoint is the real camera.
    Spectre::RegisterClass();
    RegisterCreatureClasses();
    RegisterEffectClasses();
    RegisterControllers();
    // A hosted network game tells each client of its units' task changes.
    UnitAI::SetMirrorSender(SendTaskMirror);
    // The environment is a function-local static, so the pointer stays valid while the program
    // runs.
    Spectre::SetEnvironment(&GetShellServerEnvironment());
    Spectre::SetCameraMode(app.mSettings->CameraMode);
    Spectre::SetInvertMouse(app.mSettings->InvertMouse != 0);
    // Scenarios carry their scripts; the reader hands them to the script engine.
    ScenarioScript::InstallAsReader();

    // The screens are made last, when the string table is already loaded.
    delete app.mScreens;
    app.mScreens = new ScreenManager();
    app.mScreens->FillTables();

    LogLine("SetupSubsystems successful!");
    return true;
}
