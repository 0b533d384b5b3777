// The renderer starts only when a movie or the game interface first needs it.

#include "app/Application.h"
#include "app/ApplicationInterface.h"
#include "app/ErrorBoxes.h"
#include "app/FrameDrawCallbacks.h"
#include "app/GameScenario.h"
#include "app/MainLoop.h"
#include "app/MainWindow.h"
#include "app/StringTable.h"
#include "app/Subsystems.h"
#include "app/frontend/MenuPage.h"
#include "app/settings/Settings.h"
#include "common/renderer/BitmapFont.h"
#include "common/renderer/Camera.h"
#include "common/renderer/Font.h"
#include "common/renderer/FontManager.h"
#include "common/renderer/MaterialManager.h"
#include "common/renderer/Renderer.h"
#include "common/renderer/TextureManager.h"
#include "common/renderer/Viewport.h"
#include "foundation/Debugger.h"
#include "models/ModelDataManager.h"
#include "sound/SoundManager.h"
#include "ui/GameIntf.h"
#include "ui/GameScreenInput.h"
#include "world/EffectTextures.h"
#include "world/ObjectDatabase.h"

#include <cstdio>
#include <utility>

namespace {

constexpr float kPi = 3.14159265358979f;
// ChooseTextureDownSampling measures free video memory against this figure when a 16-bit texture
// format is picked.
constexpr uint32_t kTextureMemoryBudget = 2400000;
// Replaces the larger budget when the palettised format is picked, so down-sampling sets in at a
// lower amount of free memory: by 2 from 1263157 down, instead of from 2400000.
constexpr uint32_t kPalettisedTextureMemoryBudget = 1263157;

template <typename T>
void LogValue(const char* text, T value, const char* after = "") {
    gDebugger << text << value << after << '\n' << std::flush;
    gDebugger.Flush();
}

// Reads the live flags at each call, so a test made after a fallback already sees the software bit
// that the fallback set.
bool IsSet(uint32_t flag) {
    return (gApplication.mFlags & flag) != 0;
}

// Runs after every device build: the main camera over the 3D view, right of the panel inset.
uint8_t CreateMainCamera(int32_t width, int32_t height) {
    Application& app = gApplication;
    Viewport* viewport = gRenderer.CreateViewport(0, 0, width, height);
    // Without a viewport nothing else has been made yet, so returning 0 here leaves no camera
    // behind and mMainCamera untouched.
    if (!viewport)
        return 0;
    auto* camera = new Camera();
    app.mMainCamera = camera;
    const int32_t inset = app.GetPanelInset();
    viewport->SetRect(inset, 0, app.GetScreenWidth() - inset, app.GetScreenHeight());
    app.mScaledView = 0;
    // The aspect is read back after SetRect, so it is that of the view beside the panel and not of
    // the whole screen.
    const float aspect = float(viewport->Width()) / float(viewport->Height());
    camera->Set(viewport, "Main Camera");
    camera->mDrawCallback = DrawScene3D;
    ApplyCameraAspectAndFar(*camera, aspect);
    gRenderer.AddCamera("Terrain", camera);
    gRenderer.SetCurrentViewport(viewport);
    viewport->SetBackgroundMaterial(gRenderer.mBackgroundMaterial);
    return 1;
}

// Runs before every rebuild and at teardown: the camera goes with its device, so a rebuild
// never leaves a second "Terrain" camera drawing through a dead viewport.
uint8_t DestroyMainCamera() {
    Application& app = gApplication;
    // The test lets this run when no camera was made, or twice in a row, since the pointer is
    // cleared after each delete.
    if (app.mMainCamera)
        gRenderer.DeleteCamera(app.mMainCamera); // frees it
    app.mMainCamera = nullptr;
    return 1;
}

// Every start gets a fresh model manager: the materials its models held are made anew.
bool InitializeRendererWith(uint8_t flags) {
    ReleaseModelDataManager();
    // Both fallbacks come through here a second time within one start, so the release above has to
    // precede each attempt. After a failed Initialize no new model manager is asked for.
    if (!gRenderer.Initialize(flags, gApplication.mWindow, CreateMainCamera, DestroyMainCamera))
        return false;
    GetModelDataManager();
    return true;
}

// Builds the device, full screen or in a window, at the game's screen size.
bool BuildDevice() {
    const int32_t width = gApplication.GetScreenWidth();
    const int32_t height = gApplication.GetScreenHeight();
    return IsSet(Application::kFullScreen) ? gRenderer.Fullscreen(width, height, 16)
                                           : gRenderer.Window(width, height);
}

// Keeps the renderer's two switches and the application's flag in step. With both switches set,
// the flags worked out in StartWithFallback come to 1 + 6 = 7, the same value the software retries
// pass.
void UseSoftwareRenderer() {
    gRenderer.mNoTextureMemory = 1;
    gRenderer.mSoftwareOnly = 1;
    gApplication.mFlags |= Application::kSoftwareRendering;
}

// Tries the renderer as configured, then once more in software. The software flag and the changed
// preference are written only after the retry succeeds, so a total failure leaves both as they
// were. The renderer's own switches are not touched here; SelectRendererMode sets them afterwards
// when it finds the flag.
bool StartWithFallback(Settings& settings) {
    Renderer& renderer = gRenderer;
    const uint8_t flags = (renderer.mNoTextureMemory ? 1 : 0) + (renderer.mSoftwareOnly ? 6 : 0);
    if (InitializeRendererWith(flags))
        return true;
    LogLine("okay, we gakked initializing the renderer. if we were going for hardware, let's try "
            "it in software");
    // The retry would repeat the mode that has just failed, so a software start gives up at once.
    if (IsSet(Application::kSoftwareRendering)) {
        LogLine("i'm already in software, no point in living");
        return false;
    }
    if (!InitializeRendererWith(7)) {
        LogLine("i had zero luck re-initializing the renderer");
        return false;
    }
    gApplication.mFlags |= Application::kSoftwareRendering;
    settings.UseHardware = 0;
    LogLine("failed with hardware, setting the preference to software");
    return true;
}

// Covers the case where Initialize succeeded but the device itself cannot be built. The renderer
// has to be initialized again with the software flags before the second build, which also replaces
// the model manager. The second build uses the same size and the same full-screen choice as the
// first.
bool BuildDeviceWithFallback() {
    if (BuildDevice())
        return true;
    if (IsSet(Application::kSoftwareRendering)) {
        LogLine("hmmm...maybe he doesn't have d3d installed or something");
        return false;
    }
    LogLine("ouch!  couldn't get hardware to initialize properly, try software");
    if (!IsSet(Application::kFullScreen))
        LogLine("you know, many cards don't support hardware in a window...");
    if (!InitializeRendererWith(7)) {
        LogLine("i had zero luck re-initializing the renderer");
        return false;
    }
    UseSoftwareRenderer();
    if (BuildDevice())
        return true;
    LogLine("okay, okay, i quit.  maybe he doesn't have d3d installed or something");
    return false;
}

// Tries the formats in order of preference and keeps the first one the device accepts. The budget
// is changed only for the palettised format; with the others the caller's value stands. False
// means that none was accepted and the start must fail.
bool PickTextureFormat(uint32_t& budget) {
    if (gRenderer.SetTextureFormat(1)) {
        LogLine("selected 8bit palettized as the default texture format");
        budget = kPalettisedTextureMemoryBudget;
    } else if (gRenderer.SetTextureFormat(2)) {
        LogLine("selected 565 as the default texture format");
    } else if (gRenderer.SetTextureFormat(3)) {
        LogLine("selected 555 as the default texture format");
    } else {
        LogLine("i died while trying to pick a default texture format");
        return false;
    }
    return true;
}

// The texture manager's down-sampling factor.
void SetTextureDownSample(int32_t factor) {
    // With no texture manager the factor is dropped, not kept for later.
    if (gRenderer.mTextureManager)
        gRenderer.mTextureManager->mShrink = factor;
}

// A nonzero SubSample decides alone, on software devices too, because it returns before the
// hardware test. At 0 the factor follows the free video memory, and a software device keeps the
// factor it has. The format must be picked first, since it sets the budget, and a device must
// already be built, since its capabilities are read here.
void ChooseTextureDownSampling(const Settings& settings, uint32_t budget) {
    Renderer& renderer = gRenderer;
    if (settings.SubSample != 0) {
        LogValue("WARNING:  this user has subsampling set to ", settings.SubSample,
                 " we're going to override the defaults");
        // A setting of 1 only logs: the factor stays as the texture manager has it.
        if (settings.SubSample == 1) {
            LogLine("he's set it to 1, so let's do full-size textures.");
        } else if (settings.SubSample == 2) {
            LogLine("he's set it to 2, so let's subsample once");
            SetTextureDownSample(2);
        } else {
            LogLine("he's set it to something other than 0,1,2, so let's do it twice");
            SetTextureDownSample(4);
        }
        return;
    }
    if (!renderer.IsHardwareDevice())
        return;
    const platform::DeviceDesc& caps = renderer.GetCurrentDevice()->mDesc;
    const int32_t minHeight = int32_t(caps.minTextureHeight);
    const int32_t minWidth = int32_t(caps.minTextureWidth);
    // The share of the budget at or below which textures shrink by 4. Each texel of minimum size
    // above 4 adds 0.025, as small textures cannot shrink below the card's minimum. A minimum
    // height of 8 and width of 16 give 0.25 + 0.1 + 0.3 = 0.65.
    float scale = 0.25f;
    if (minHeight > 4) {
        LogValue("this card has a min texture height of ", minHeight,
                 " that's going to cut into our subsampling savings");
        scale += float(minHeight - 4) * 0.025f;
    }
    if (minWidth > 4) {
        LogValue("this card has a min texture width of ", minWidth,
                 " that's going to cut into our subsampling savings");
        scale += float(minWidth - 4) * 0.025f;
    }
    if (caps.triCaps.textureCaps & platform::D3DPTEXTURECAPS_SQUAREONLY)
        LogLine("hey...this card only does square textures, it's going to look ugly");
    if (caps.triCaps.textureCaps & platform::D3DPTEXTURECAPS_POW2)
        LogLine(
            "this card only does textures that are a power of 2.  HA!  we were ready for that.");
    uint32_t total = 0, free = 0;
    renderer.GetAvailableVidMem(total, free, 0);
    LogValue(">>> memory available for textures is now ", free);
    // With the 2400000 budget and a scale of 0.25, up to 600000 free means a factor of 4, up to
    // 2400000 a factor of 2, and more leaves the factor alone. Once the scale reaches 1, as with
    // minimums of 32 by 32 (1.65), this first test takes in the whole range of the second, and the
    // factor 2 is no longer chosen.
    if (free <= static_cast<uint32_t>(float(budget) * scale)) {
        SetTextureDownSample(4);
        LogLine("YUCK that's really not very much memory, downsample by 4");
    } else if (free <= budget) {
        SetTextureDownSample(2);
        LogLine("hmmm, that's really not very much memory, downsample by 2");
    }
}

// Needs a built device, as the states are set between BeginScene and EndScene. The build's
// callback has already made the main camera, so the 45 degree field of view is given to both the
// renderer and that camera.
void SetRenderDefaults(const Settings& settings) {
    Renderer& renderer = gRenderer;
    RenderStates& states = renderer.mRenderStates;
    renderer.mShowFrameRate = 0;
    renderer.BeginScene();
    states.SetCull(CullClockwise);
    states.SetShadeMode(ShadeGouraud);
    states.SetPerspectiveCorrect(PerspectiveOn);
    states.SetSpecular(SpecularOff);
    renderer.SetNearPlane(1.0f);
    renderer.SetFieldOfView(kPi / 4);
    if (Camera* camera = gApplication.mMainCamera) {
        camera->mFieldOfView = kPi / 4;
        camera->mAspectFactor = 1.0f;
    }
    renderer.SetGamma(settings.Gamma);
    states.SetTextureFilter(renderer.IsHardwareDevice() ? FilterLinear : FilterNearest);
    renderer.EndScene();
}

// A device blends alpha when it can weigh by source alpha and its inverse.
bool DeviceBlendsAlpha() {
    // Having no current device counts as being unable to blend.
    const DeviceRecord* device = gRenderer.GetCurrentDevice();
    if (!device)
        return false;
    const platform::PrimCaps& caps = device->mDesc.triCaps;
    return (caps.srcBlendCaps & platform::D3DPBLENDCAPS_SRCALPHA) &&
           (caps.destBlendCaps & platform::D3DPBLENDCAPS_INVSRCALPHA);
}

// The world's question whether alpha-blended textures are in use.
bool UseAlphaTextures(const Settings& settings) {
    // Asks the device as well as the setting, because ForceAlpha can turn UseAlpha on for a card
    // that lacks the blends; the answer is then still false.
    return DeviceBlendsAlpha() && settings.UseAlpha == 1;
}

// The GDI font every overlay text is drawn with.
void RegisterDefaultFont() {
    auto* font = new Font("Courier");
    // A font that cannot be created is only logged and freed: the start goes on without a
    // "Default" entry.
    if (!font->Create(8, 65535, 0xFF00FF, true, 400)) {
        LogLine("InitializeRenderer() could not create the font \"Default\"");
        delete font;
        return;
    }
    gRenderer.mFonts->Add("Default", font);
}

} // namespace

// Returns 0 when the renderer is ready to draw and -1 as soon as a step fails. The order matters:
// the device must exist before the texture format, the memory figures and the alpha capabilities
// can be asked for. It may change the settings it reads, turning UseHardware off or UseAlpha on or
// off.
int SelectRendererMode() {
    Renderer& renderer = gRenderer;
    Settings& settings = *gApplication.mSettings;
    if (renderer.mNoTextureMemory)
        LogLine("hello?  is there any texture memory for me?");
    if (renderer.mSoftwareOnly)
        LogLine("hey!  i'm not allowed to run in hardware?");
    if (!StartWithFallback(settings))
        return -1;
    // Catches both a program that was set to software from the outset and one that
    // StartWithFallback has just moved there, before the device is built.
    if (IsSet(Application::kSoftwareRendering))
        UseSoftwareRenderer();
    if (!BuildDeviceWithFallback())
        return -1;

    const bool lowResolution = IsSet(Application::kLowResolution);
    renderer.mCacheEnabled = 1;
    renderer.mRsbCacheDirectory = lowResolution ? ".\\RSB320x240\\" : ".\\RSB640x480\\";

    uint32_t budget = kTextureMemoryBudget;
    if (!PickTextureFormat(budget))
        return -1;
    ChooseTextureDownSampling(settings, budget);
    SetRenderDefaults(settings);

    // ForceAlpha wins over what the card reports. Otherwise a card without the blends turns
    // UseAlpha off, while a capable card or a software device keeps the user's choice.
    if (renderer.IsHardwareDevice()) {
        if (settings.ForceAlpha == 1) {
            settings.UseAlpha = 1;
        } else if (!DeviceBlendsAlpha()) {
            LogLine("hey!  this card doesn't do alpha! why bother?");
            settings.UseAlpha = 0;
        }
    }
    return 0;
}

// Returns nothing: success shows only in kRendererRunning, which StartGameInterface tests
// afterwards. A failure leaves that flag unset and puts the reason in mLastError.
void InitializeRenderer() {
    Application& app = gApplication;
    // A switch left on by an earlier attempt would otherwise add 6 to the start flags and keep
    // hardware from being tried, although the application is not set to software.
    if (!IsSet(Application::kSoftwareRendering))
        gRenderer.mSoftwareOnly = 0;
    if (SelectRendererMode() != 0) {
        app.mLastError = GetString("ERR_RendererFailed");
        LogLine("InitializeRenderer() failed.");
        return;
    }
    gRenderer.SetDrawCallback(DrawScene3D);
    gRenderer.SetPostDrawCallback(DrawOverlay2D);
    if (gRenderer.IsHardwareDevice() && !gSuboptimalForced)
        gSuboptimalMode = 0;
    gRenderer.mMaterialManager->ReadTextureList("quortel.cxp");
    // Waits until SelectRendererMode has settled UseAlpha for this device.
    if (UseAlphaTextures(*app.mSettings))
        gRenderer.mMaterialManager->ReadTextureList("quoralpha.cxp");
    RegisterDefaultFont();
    delete app.mMenuPage;
    app.mMenuPage = new MenuPage();
    app.CreateCursors();
    app.SetCursor(0);
    app.SetMenuCursor(true);
    // Set last, so the flag also vouches for the material lists, the menu page and the cursors.
    app.mFlags |= Application::kRendererRunning;
}

namespace {

// Without its fonts every menu would be blank: the program stops and names the file.
bool MenuFontsLoaded(const FontManager& fonts) {
    // The global fonts are read when this runs, so the FontManager must have been constructed
    // before the call.
    const std::pair<int, const BitmapFont*> menuFonts[] = {{fonts.mSmallIndex, gSmallFont},
                                                           {fonts.mMediumIndex, gMediumFont},
                                                           {fonts.mLargeIndex, gLargeFont}};
    for (const auto& [index, font] : menuFonts) {
        // A font that was not made at all is treated like one that failed to load. The first bad
        // font ends the check, so only one is reported.
        if (font && font->IsLoaded())
            continue;
        char text[160];
        // An index outside the table prints "?" instead of reading past kBitmapFonts, and snprintf
        // cuts a long name to fit the buffer.
        std::snprintf(text, sizeof text,
                      "The menu font Fonts/%s is missing or damaged. Check the game's files.",
                      index >= 0 && index < kBitmapFontCount ? kBitmapFonts[index].fileName : "?");
        ReportMissingData(text);
        RequestQuit();
        return false;
    }
    return true;
}

} // namespace

// Can be called again for each game. The renderer, fonts and sound are made once and kept, while
// the effect textures are loaded and the scenario, object database and interface are replaced on
// each call that gets that far. False means that the game cannot start.
bool StartGameInterface() {
    Application& app = gApplication;
    if (!IsSet(Application::kRendererRunning)) {
        InitializeRenderer();
        if (!IsSet(Application::kRendererRunning))
            return false;
    }
    if (!app.mFonts) {
        app.mFonts = new FontManager(app.GetScreenWidth());
        if (!MenuFontsLoaded(*app.mFonts))
            return false;
    }
    LoadEffectTextures(app.mSettings->UseAlpha);
    if (!app.mSound) {
        app.mSound = new SoundManager(app.mSettings);
        // The notice target is set before Init, so it is in place by the time the sound starts up.
        app.mSound->SetMusicNotifyTarget({PostMediaNotice, app.mWindow});
        app.mSound->Init(app.mWindow);
    }
    // A game that was not ended still owns its database and interface: replace, not leak.
    delete app.mScenario; // it refers to the database replaced here
    app.mScenario = nullptr;
    delete app.mObjects;
    app.mObjects = new ObjectDatabase();
    // The old interface is shut down before it is deleted, and by then mObjects already points to
    // the new, empty database.
    if (app.mGameIntf)
        app.mGameIntf->Shutdown();
    delete app.mGameIntf;
    app.mGameIntf = new GameIntf(GetApplicationInterfaceHost());
    SetGameScreenHost(&GetApplicationInterfaceHost());
    // On failure the new database and interface stay in the application, where the next call
    // replaces them.
    if (app.mGameIntf->Init())
        return true;
    app.mLastError = GetString("ERR_GameIntfFailed");
    return false;
}
