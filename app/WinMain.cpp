#include "app/WinMain.h"

#include "app/Application.h"
#include "app/ErrorBoxes.h"
#include "app/MainLoop.h"
#include "app/MainWindow.h"
#include "app/ScriptedRun.h"
#include "app/Subsystems.h"
#include "app/frontend/ScreenManager.h"
#include "common/renderer/Renderer.h"
#include "foundation/Debugger.h"
#include "models/ModelDataManager.h"
#include "platform/QuitSignals.h"
#include "platform/SingleInstance.h"
#include "platform/window/VideoDriver.h"

#include <new>

namespace {

constexpr const char* kInstanceLockName = "KESTRAVE";
constexpr const char* kLogFileName = "QuorvaneTellmar.log";

platform::InstanceLockHandle gInstanceLock = platform::kNoInstanceLock;

void ChooseFirstScreen() {
    Application& app = gApplication;
    ScreenManager& screens = *app.mScreens;
    if (!app.mSetup.startAtOnce) {
        screens.SetScreen((app.mFlags & Application::kSkipIntroMovies) ? ScreenManager::kMainMenu
                                                                       : ScreenManager::kLogoMovie);
    } else if (app.mSetup.gameKind != 1) {
        screens.SetScreen(ScreenManager::kSinglePlayerGame);
    } else if (app.mSetup.host) {
        // A host that cannot start its interface has nothing to show in the lobby: it shows
        // the error instead.
        if (StartGameInterface())
            app.ShowLoadingScreen(ScreenManager::kLobby);
        else
            screens.SetScreen(ScreenManager::kMessage);
    } else {
        app.JoinGameByAddress(app.mHostAddress);
    }
}

// Everything a pass made, released in order: after its main loop, and after a start that
// failed half way, so that a later start in the process finds nothing of it left (the window
// above all).
void ReleasePass() {
    gApplication.Shutdown();
    gRenderer.ReleaseAll();
    ReleaseModelDataManager();
    DestroyMainWindow();
}

// One pass of the restart loop; an exit code when the pass cannot start, else -1.
int RunPass(const char* commandLine) {
    gDebugger.Open(kLogFileName);
    ClearMissingDataReport();
    if (!RegisterWindowClass()) {
        ShowErrorBox("Unable to register window class!");
        return kExitNoWindowClass;
    }
    if (gApplication.Init(commandLine) != 0) {
        // Missing data has said what is missing already.
        if (!MissingDataReported())
            ShowErrorBox("Unable to initialize correctly.");
        // Settings read with a bad command line or missing data are not the player's to keep.
        gApplication.DropSettings();
        FinishScriptedRun();
        ReleasePass();
        return kExitInitFailed;
    }
    ChooseFirstScreen();
    gRestartRequested = 0;
    MainLoop();
    FinishScriptedRun(); // while the world it describes still stands
    ReleasePass();
    // Data found missing on the way (a menu font) ends the program as a failed start.
    return MissingDataReported() ? kExitInitFailed : -1;
}

} // namespace

bool CheckSingleInstance() {
    bool alreadyRunning = false;
    gInstanceLock = platform::AcquireInstanceLock(kInstanceLockName, alreadyRunning);
    return alreadyRunning;
}

void CloseSingleInstance() {
    platform::ReleaseInstanceLock(gInstanceLock);
    gInstanceLock = platform::kNoInstanceLock;
}

int WinMain(const char* commandLine) {
    if (CheckSingleInstance()) {
        ShowErrorBox("An instance of this game is already running!");
        return kExitAlreadyRunning;
    }
    std::set_new_handler(OutOfMemoryHandler);
    platform::InstallQuitSignalHandlers();
    int exitCode = kExitNormal;
    try {
        do {
            const int passResult = RunPass(commandLine);
            if (passResult >= 0) {
                exitCode = passResult;
                break;
            }
        } while (gRestartRequested);
    } catch (...) {
        FatalError("A fatal error has occurred. If this problem persists\nplease contact the "
                   "developer.");
    }
    // The lock is held through every pass, so no second instance starts during a restart.
    CloseSingleInstance();
    platform::StopVideo();
    return exitCode;
}
