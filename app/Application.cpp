/*
 * Owns the program's long-lived parts and takes them through start, game end and shutdown. Init
 * builds the settings, either from the command line or from the choices kept for a restart, and
 * then sets up the subsystems. EndGame frees what belongs to one game, and Shutdown calls it
 * before releasing the rest; the destructor catches what a start that failed left behind. These
 * paths overlap, which works because each pointer is cleared as it is deleted. Movies, cursors and
 * the flag word shared by these steps are handled here as well.
 */
#include "app/Application.h"

#include "app/GameScenario.h"
#include "app/MainWindow.h"
#include "app/ScriptedRun.h"
#include "app/Subsystems.h"
#include "app/console/ConsoleSupport.h"
#include "app/frontend/MenuPage.h"
#include "app/frontend/MoviePlayer.h"
#include "app/frontend/ScreenManager.h"
#include "app/saves/SaveIndex.h"
#include "app/settings/CommandLine.h"
#include "app/settings/Settings.h"
#include "common/renderer/FontManager.h"
#include "common/renderer/Renderer.h"
#include "common/renderer/TimedAnimSprite.h"
#include "foundation/ConsoleCommand.h"
#include "foundation/Debugger.h"
#include "foundation/FileFinder.h"
#include "models/MotionTable.h"
#include "platform/PhysicalMemory.h"
#include "platform/window/Window.h"
#include "server/NetGlue.h"
#include "server/ServerFront.h"
#include "sound/SoundManager.h"
#include "terrain/TerrainEngine.h"
#include "ui/GameIntf.h"
#include "ui/InputHandler.h"
#include "world/ActorConsole.h"
#include "world/ObjectDatabase.h"

#include <cstdio>
#include <cstring>
#include <optional>

Application gApplication;
// Initialised with a constant, so it has its value before the constructor of gApplication runs,
// and the memory check's result written there is kept.
uint8_t gSuboptimalMode = 0;
bool gSuboptimalForced = false;
uint32_t gFrameCounter = 0;
uint8_t gRestartRequested = 0;

namespace {

// This is 21 * 1024 * 1024 bytes, compared with the machine's total memory, not with what is free.
constexpr uint64_t kLowMemoryThreshold = 22020096;
constexpr int32_t kInterfacePanelHeight = 148;
constexpr int kMovieOpenAttempts = 6;

// Deleting null does nothing, so calling this again on the same pointer is harmless. The teardown
// functions rely on that.
template <typename T>
void DeleteAndClear(T*& pointer) {
    delete pointer;
    pointer = nullptr;
}

// The command line names only some game parameters; the others keep their values.
template <typename T, typename Field>
void CopyIfGiven(const std::optional<T>& option, Field& field) {
    // Tests whether the option was given, not its value: an explicit 0 overwrites the field, while
    // an absent option leaves it alone.
    if (option)
        field = static_cast<Field>(*option);
}

// Text that is too long is cut: with a size of 8, "scenario1" becomes "scenari" and the
// terminator. strncpy adds no terminator when it cuts, hence the explicit one. The size must be at
// least 1.
void CopyText(char* out, size_t size, const std::string& text) {
    std::strncpy(out, text.c_str(), size - 1);
    out[size - 1] = '\0';
}

} // namespace

Application::Application() {
    ResetClock();
    SetConsoleRefusalCheck(IsNetworked);
    // The database is fetched when a command runs, not now: it does not exist yet, and each game
    // has its own.
    HandInActorConsoleCommands({[]() -> ObjectDatabase* { return gApplication.mObjects; },
                                console::FirstSelectedId, console::PickGroundPoint});
    mFlags = kFullScreen | kSoftwareRendering | kInterfaceDrawn | kMenuPointer;
    gSuboptimalMode = CheckPhysicalMemory(kLowMemoryThreshold) ? 1 : 0;
}

Application::~Application() {
    // A pass that ended early (a failed start) leaves these behind; nothing is written here.
    DeleteAndClear(mSaves);
    DeleteAndClear(mTerrain);
    DeleteAndClear(mInput);
    DeleteAndClear(mScenario);
    DeleteAndClear(mObjects);
    DeleteAndClear(mSettings);
    DeleteAndClear(mScreens);
    DeleteAndClear(mMenuPage);
    DeleteAndClear(mSound);
    DeleteAndClear(mFonts);
    DeleteAndClear(mGameIntf);
    DeleteAndClear(mMovie);
    DeleteCursors();
    // Must precede the deletion, or the global would point at a freed finder. A finder installed
    // by someone else is left in place.
    if (gFileFinder == mBitmapFinder)
        gFileFinder = nullptr;
    DeleteAndClear(mBitmapFinder);
}

// Returns 0 on success and -1 when the command line is refused or a subsystem fails. On a restart
// the command line is not read at all. Settings from an earlier pass are freed first, so this may
// be called again.
int Application::Init(const char* commandLine) {
    DeleteAndClear(mSettings);
    mSettings = new Settings();
    if (gRestartRequested) {
        mSettings->UseAlpha = mNewAlpha;
        mSettings->UseHardware = mNewHardware;
        mSettings->Resolution = mNewResolution;
        mSettings->SaveSettings();
        // The flags live on from the previous run, so both outcomes have to be written: leaving
        // out the clearing branch would keep software rendering on after a switch to hardware.
        if (mNewHardware == 0)
            mFlags |= kSoftwareRendering;
        else
            mFlags &= ~kSoftwareRendering;
        gDebugger << "use emulation = " << ((mFlags & kSoftwareRendering) ? 1 : 0) << '\n'
                  << std::flush;
        gDebugger.Flush();
        mFlags |= kSkipIntroMovies;
        // Only the lowest bit of the resolution choice decides: 1 and 3 select low resolution, 0
        // and 2 do not.
        if (mNewResolution & 1)
            mFlags |= kLowResolution;
        else
            mFlags &= ~kLowResolution;
    } else {
        CommandLineOptions options;
        if (ParseCommandLine(commandLine ? commandLine : "", *mSettings, options) != 0)
            return -1;
        ApplyCommandLine(options);
    }
    return SetupSubsystems() ? 0 : -1;
}

// Some options act in one direction only: windowed can clear full screen but its absence does not
// set it, and the same goes for playing movies. Software rendering and low resolution follow their
// option both ways.
void Application::ApplyCommandLine(const CommandLineOptions& options) {
    auto setFlag = [this](uint32_t flag, bool on) { mFlags = on ? mFlags | flag : mFlags & ~flag; };
    if (options.windowed)
        setFlag(kFullScreen, false);
    setFlag(kSoftwareRendering, options.softwareRendering);
    if (options.playMovies)
        setFlag(kSkipIntroMovies, false);
    setFlag(kLowResolution, options.lowResolution);
    // Can only switch the mode on. Without the option the result of the memory check stands.
    if (options.suboptimal) {
        gSuboptimalMode = 1;
        gSuboptimalForced = true;
    }
    gRenderer.mSoftwareOnly = options.rendererSoftwareOnly ? 1 : 0;
    gnet::Glue().SetLoopbackOnly(options.loopbackOnly);
    // Either file is enough to start a scripted run.
    if (options.scriptFile || options.digestFile)
        StartScriptedRun(options.scriptFile.value_or(""), options.digestFile.value_or(""));

    if (options.scenarioFile)
        CopyText(mSetup.scenarioFile, sizeof mSetup.scenarioFile, *options.scenarioFile);
    CopyIfGiven(options.gameKind, mSetup.gameKind);
    CopyIfGiven(options.host, mSetup.host);
    CopyIfGiven(options.campaign, mSetup.campaign);
    CopyIfGiven(options.startAtOnce, mSetup.startAtOnce);
    CopyIfGiven(options.loadSavedGame, mSetup.loadSavedGame);
    CopyIfGiven(options.defaultObjects, mSetup.defaultObjects);
    CopyIfGiven(options.startingAnima, mSetup.startingAnima);
    CopyIfGiven(options.armies, mSetup.armies);
    CopyIfGiven(options.victoryConditions, mSetup.victoryConditions);
    CopyIfGiven(options.campaignMission, mSetup.campaignMission);
    CopyIfGiven(options.timeLimit, mSetup.timeLimit);
    if (options.hostAddress)
        mHostAddress = options.hostAddress->c_str();
    if (options.gameName)
        CopyText(mSetup.gameName, sizeof mSetup.gameName, *options.gameName);
}

// Safe to call when no game is running, since missing parts are skipped. The server is shut down
// and the sounds are stopped while the game's objects still exist; then the scenario goes before
// the object database, and that before the terrain.
void Application::EndGame() {
    gPlayerFactor = 1.1f;
    ShutdownServer();
    if (mSound)
        mSound->StopAllSounds();
    mSharedObjects.clear();
    DeleteAndClear(mScenario);
    DeleteAndClear(mObjects);
    DeleteAndClear(mTerrain);
    if (mGameIntf)
        mGameIntf->Shutdown();
    DeleteAndClear(mGameIntf);
    // This pointer and the one below are only forgotten here, not deleted.
    mLocalSpectre = nullptr;
    mSaveSections = nullptr; // nothing left to save
    mPaused = 0;
    // The intro flag is cleared along with the game's own, so a restart has to set it again in
    // Init.
    mFlags &= ~(kGameRunning | kObjectsHidden | kSkipIntroMovies);
    mFlags |= kInterfaceDrawn | kMinimapClicks;
}

void Application::Shutdown() {
    // Has to happen before the settings are deleted further down. After DropSettings there is
    // nothing to write and this is skipped.
    if (mSettings)
        mSettings->SaveSettings();
    // Frees the terrain, scenario, objects and game interface, so the deletions of these below
    // normally find null.
    EndGame();
    mFlags &= ~kRendererRunning;
    DeleteAndClear(mSaves);
    DeleteAndClear(mTerrain);
    if (gFileFinder == mBitmapFinder)
        gFileFinder = nullptr;
    DeleteAndClear(mBitmapFinder);
    DeleteAndClear(mInput);
    DeleteAndClear(mScenario);
    DeleteAndClear(mObjects);
    DeleteAndClear(mSettings);
    // The renderer's camera map owns the main camera and frees it with the device.
    mMainCamera = nullptr;
    DeleteAndClear(mScreens);
    DeleteAndClear(mMenuPage);
    DeleteAndClear(mSound);
    DeleteAndClear(mFonts);
    DeleteAndClear(mGameIntf);
    CloseMovie();
    DeleteCursors();
    GetMotionTable().Reload();
    CloseMainWindow(mWindow);
}

// Frees the settings without saving them, which also keeps a later Shutdown from writing them.
void Application::DropSettings() {
    DeleteAndClear(mSettings);
}

void Application::OpenMovie(const char* fileName) {
    // The renderer is started on demand. If it still does not run, the call gives up quietly and
    // leaves the screen as it was.
    if (!(mFlags & kRendererRunning)) {
        InitializeRenderer();
        if (!(mFlags & kRendererRunning))
            return;
    }
    CloseMovie();
    // Each of the six attempts uses a new player, so nothing of a failed open carries over. The
    // first success ends the loop; after six failures the main menu is shown instead.
    for (int attempt = 0; attempt < kMovieOpenAttempts; ++attempt) {
        DeleteAndClear(mMovie);
        mMovie = new MoviePlayer();
        if (mMovie->Open(fileName)) {
            mMovie->Play();
            return;
        }
    }
    DeleteAndClear(mMovie);
    gDebugger << "mMovie could not open " << (fileName ? fileName : "") << '\n' << std::flush;
    gDebugger.Flush();
    if (mScreens)
        mScreens->SetScreen(ScreenManager::kMainMenu);
}

void Application::CloseMovie() {
    if (!mMovie)
        return;
    mMovie->Stop();
    mMovie->Close();
    DeleteAndClear(mMovie);
}

void Application::SetCursor(int32_t slot) {
    if (slot < 0 || slot >= kCursorCount || !mCursors[slot])
        return;
    // Hiding comes before showing, so choosing the slot that is already current leaves it visible.
    if (mCursors[mCurrentCursor])
        mCursors[mCurrentCursor]->mShown = false;
    mCurrentCursor = slot;
    mCursors[slot]->mShown = true;
}

// The system pointer is hidden in both cases; the argument only decides whether the menu pointer's
// flag is set.
void Application::SetMenuCursor(bool on) {
    platform::ShowCursor(false);
    mFlags = on ? mFlags | kMenuPointer : mFlags & ~kMenuPointer;
}

// The product is formed before the division: 240 * 332 / 480 is 166, whereas 332 / 480 on its own
// would be 0 in integers.
int32_t Application::GetViewHeight() const {
    // (1 - 148/480) of the screen height: 332, or 166 in low resolution.
    return GetScreenHeight() * (480 - kInterfacePanelHeight) / 480;
}

void Application::CreateCursors() {
    static const struct {
        const char* stem;
        int frames;
    } kCursorFrames[kCursorCount] = {{"curnorm", 8}, {"curgo", 2},    {"curkill", 2},
                                     {"curobj", 2},  {"curkillx", 2}, {"curobjx", 2}};
    constexpr uint32_t kCursorStepMilliseconds = 100;
    // Frees an earlier set, so this can be called again without leaking, and returns the current
    // slot to 0.
    DeleteCursors();
    for (int slot = 0; slot < kCursorCount; ++slot) {
        // Eight rows match the longest animation in the table. A cursor with more frames needs
        // both arrays enlarged.
        char names[8][32];
        const char* frames[8];
        const int count = kCursorFrames[slot].frames;
        for (int frame = 0; frame < count; ++frame) {
            // File numbers start at 1 and have three digits: slot 1 uses curgo001.bmp and
            // curgo002.bmp.
            std::snprintf(names[frame], sizeof names[frame], "%s%03d.bmp", kCursorFrames[slot].stem,
                          frame + 1);
            frames[frame] = names[frame];
        }
        auto* cursor = new TimedAnimSprite();
        cursor->SetFrames(count, frames);
        cursor->mLoop = true;
        // With 100 ms a step, the eight-frame cursor repeats every 800 ms and the two-frame ones
        // every 200 ms.
        cursor->mFrameInterval = kCursorStepMilliseconds;
        cursor->mRunning = true;
        mCursors[slot] = cursor;
    }
}

void Application::DeleteCursors() {
    for (TimedAnimSprite*& cursor : mCursors)
        DeleteAndClear(cursor);
    mCurrentCursor = 0;
}

// True means the machine is short of memory. A total exactly equal to the threshold counts as
// enough.
bool CheckPhysicalMemory(uint64_t threshold) {
    const uint64_t total = platform::GetTotalPhysicalMemory();
    gDebugger << "DIS. Physical memory: " << total << '\n' << std::flush;
    gDebugger.Flush();
    return total < threshold;
}
