#pragma once
// The one Application: it owns the settings, the window, the front end's screens, the
// renderer's lazy start, the start and end of the game interface and the orderly shutdown.

#include "app/saves/GameSetup.h"
#include "foundation/String.h"

#include <cstdint>
#include <vector>

namespace platform {
class Window;
}
class Camera;
class TerrainEngine;
class Spectre;
class ScreenManager;
class FileFinder;
class Settings;
class SoundManager;
class ObjectDatabase;
class GameScenario;
class FontManager;
class GameIntf;
class InputHandler;
class SaveIndex;
class SaveGameSections;
class MenuPage;
class MoviePlayer;
class TimedAnimSprite;
struct CommandLineOptions;
struct SavedGame;

class Application {
public:
    // The flags word.
    static constexpr uint32_t kGameRunning = 0x1;
    static constexpr uint32_t kFullScreen = 0x2;
    static constexpr uint32_t kSoftwareRendering = 0x4;
    static constexpr uint32_t kObjectsHidden = 0x10;
    static constexpr uint32_t kInterfaceDrawn = 0x20;
    static constexpr uint32_t kRendererRunning = 0x40;
    static constexpr uint32_t kSkipIntroMovies = 0x100;
    static constexpr uint32_t kLowResolution = 0x200;
    static constexpr uint32_t kMenuPointer = 0x400;
    static constexpr uint32_t kFogOfWar = 0x800;
    static constexpr uint32_t kMinimapClicks = 0x1000;

    static constexpr int kCursorCount = 6;
    static constexpr int kPathSize = 260;
    static constexpr int kNameSize = 32;

    Application();
    ~Application();
    Application(const Application&) = delete;
    Application& operator=(const Application&) = delete;

    // 0, or -1 when the command line or a subsystem fails.
    int Init(const char* commandLine);
    // Shutdown writes the settings; dropped first, they are not written.
    void Shutdown();
    void DropSettings();
    void EndGame();

    void OpenMovie(const char* fileName);
    void CloseMovie();
    void SetCursor(int32_t slot);
    void SetMenuCursor(bool on);

    int32_t GetScreenWidth() const { return (mFlags & kLowResolution) ? 320 : 640; }
    int32_t GetScreenHeight() const { return (mFlags & kLowResolution) ? 240 : 480; }
    int32_t GetViewHeight() const; // above the 148-pixel interface panel
    int32_t GetPanelInset() const { return (mFlags & kLowResolution) ? 33 : 66; }

    // One frame of the main loop, and the game clock.
    void Frame();
    void ResetClock();
    // Seconds of game time since the last call; 0 while paused.
    float GetElapsedTime();
    // Clamped to 0..2; the authority of a network game tells its peers.
    void SetTimeScale(float scale);
    void IncreaseTimeScale(); // the authority only
    void DecreaseTimeScale();
    void Pause();
    void Resume();
    void SendPauseState();

    // Game start and join.
    void StartGame();
    // The game's first frame: finds the local viewpoint (the message screen when there is none).
    void MakeGame();
    // The terrain's clock, clouds and water move on by the elapsed game time.
    void AdvanceTerrain(float seconds);
    void ShowLoadingScreen(int32_t nextScreen);
    void JoinGameByAddress(const String& address);
    void JoinListedGame(int32_t index);
    // Screen 32 on a client: reads the scenario the host named and tells the host.
    void ReceiveScenario();
    void StartCampaign(int32_t mission);
    void ContinueCampaign();
    void SaveCampaignState();
    // Where the 3D view lies: from the panel inset to the right edge (spanning), or the
    // centred area scaled by the screen-size setting.
    void UpdateViewport(bool spanning);
    // The scaled view at this scale (0.25..1) until the view is placed again.
    void SetViewScale(float scale);
    int32_t GetViewportWidth() const;
    int32_t GetViewportHeight() const;

    // Copies the command line's game and display choices into the fields and flags.
    void ApplyCommandLine(const CommandLineOptions& options);
    // The six pointer sprites, slot 0 current; made when the renderer starts.
    void CreateCursors();

    Camera* mMainCamera = nullptr; // made by the device's create callback; the renderer owns it
    TerrainEngine* mTerrain = nullptr;
    Spectre* mLocalSpectre = nullptr; // not owned
    ScreenManager* mScreens = nullptr;
    FileFinder* mBitmapFinder = nullptr;
    Settings* mSettings = nullptr;
    SoundManager* mSound = nullptr;
    ObjectDatabase* mObjects = nullptr;
    GameScenario* mScenario = nullptr; // unhooks the world from mObjects: goes before them
    FontManager* mFonts = nullptr;
    GameIntf* mGameIntf = nullptr;
    InputHandler* mInput = nullptr;
    SaveIndex* mSaves = nullptr;
    SaveGameSections* mSaveSections = nullptr; // the running game's save sections; not owned
    platform::Window* mWindow = nullptr;
    MenuPage* mMenuPage = nullptr;
    GameSetup mSetup; // how the next or running game is started; a save keeps one
    String mHostAddress;
    String mLastError;
    std::vector<int32_t> mSharedObjects;
    uint8_t mActive = 0;
    int32_t mPaused = 0;
    int32_t mNextScreen = 0;
    float mViewScale = 1.0f;
    uint8_t mScaledView = 0;
    uint32_t mFlags = 0;
    uint8_t mNewAlpha = 0, mNewResolution = 0, mNewHardware = 0;
    uint32_t mClockStart = 0;
    uint32_t mGameTime = 0;
    uint32_t mLastTick = 0;
    float mTimeScale = 1.0f;
    MoviePlayer* mMovie = nullptr;
    TimedAnimSprite* mCursors[kCursorCount] = {};
    int32_t mCurrentCursor = 0;

    float mLobbyPreviousTime = -1.0f; // seconds; negative until the lobby first animates

private:
    void DeleteCursors();
    // Parts of the frame, by screen.
    void RunDefaultFrame();
    void RunLobbyFrame();
    void RenderAndPumpNetwork();
    void GoToScreen(int32_t id);
    void UpdateSoundListener();
    void PlaceViewport(bool spanning, float scale);
    // Parts of the game start.
    // Reads mSetup's scenario into the database and the terrain; false, logged, on failure.
    bool ReadScenario(bool readLayers);
    bool LoadSavedGameBody(SavedGame& saved);
    void AttachLocalSpectre(bool freshGame);
    const char* PlayerName() const;
    // Runs frames while a join waits for the host; false when it ended in an error or a menu.
    bool WaitForTheHost();
};

extern Application gApplication;

// Reduced-detail mode for slow machines, read by the model, object and unit code.
extern uint8_t gSuboptimalMode;
// The "suboptimal" option keeps the reduced-detail mode on even on a hardware device.
extern bool gSuboptimalForced;
// Counts frames; the frame increments it.
extern uint32_t gFrameCounter;
// Set by the graphics-change confirmation: the restart loop runs once more.
extern uint8_t gRestartRequested;

// Gives the camera and the renderer this aspect and the far distance the camera's field of view
// allows, when that distance is usable.
void ApplyCameraAspectAndFar(Camera& camera, float aspect);

// Reads the machine's memory, logs it and tells whether it is below the threshold in bytes.
bool CheckPhysicalMemory(uint64_t threshold);
