/*
 * Draws a frame in two passes. DrawScene3D clears the view and, on screens that show the world,
 * renders terrain, objects and overlays as the local spectre sees them; DrawOverlay2D then lays
 * the view's borders, the current screen's page and the pointer over that. Both read the running
 * game from gApplication, whose parts may be null; what depends on a missing part is left out.
 * After a change of screen the back buffer is also wiped, by the 3D pass or, without a main
 * camera, by the 2D one.
 */
#include "app/FrameDrawCallbacks.h"

#include "app/Application.h"
#include "app/GameScenario.h"
#include "app/StringTable.h"
#include "app/frontend/CreditsScreen.h"
#include "app/frontend/EndGameScreenLive.h"
#include "app/frontend/GameOverTitle.h"
#include "app/frontend/HostMapPicture.h"
#include "app/frontend/LoadingScreen.h"
#include "app/frontend/MenuFlowNetwork.h"
#include "app/frontend/MenuPage.h"
#include "app/frontend/MenuPageFonts.h"
#include "app/frontend/ScreenManager.h"
#include "app/settings/Settings.h"
#include "common/renderer/Camera.h"
#include "common/renderer/Renderer.h"
#include "common/renderer/Surface.h"
#include "common/renderer/TimedAnimSprite.h"
#include "common/renderer/Viewport.h"
#include "server/ServerFront.h"
#include "terrain/TerrainEngine.h"
#include "ui/GameIntf.h"
#include "ui/InputHandler.h"
#include "ui/Spectre.h"
#include "world/EffectTextures.h"

#include <algorithm>
#include <cstdio>
#include <ctime>

namespace {

using SM = ScreenManager;

constexpr uint32_t kTextColour = 54015;
constexpr uint32_t kBlack = 0;
constexpr int32_t kRightBarWidth = 2;

Surface* BackBuffer() {
    return gRenderer.mBackBuffer;
}

void FillBlack(int32_t left, int32_t top, int32_t right, int32_t bottom) {
    if (Surface* target = BackBuffer()) {
        const platform::Rect rect{left, top, right, bottom};
        if (!rect.IsEmpty())
            target->Fill(&rect, kBlack);
    }
}

// Centred horizontally, but never left of `minX`.
void DrawCentredText(const char* text, int fontIndex, int32_t minX, int32_t y) {
    Surface* target = BackBuffer();
    if (!target || !text)
        return;
    const Application& app = gApplication;
    const MenuFonts fonts = MenuFonts::ForScreen(app.GetScreenWidth());
    const MenuFont& font = fonts.Get(fontIndex);
    const int32_t width = font.GetStringWidth(text);
    // The width passed on is what remains right of x. On a 640-wide screen with minX 98, a
    // 600-wide text would centre at 20, so it starts at 98 and gets 542.
    const int32_t x = std::max((app.GetScreenWidth() - width) / 2, minX);
    font.DrawOutlined(text, x, y, app.GetScreenWidth() - x, font.GetHeight(), *target, kTextColour);
}

void DrawMenuPage() {
    if (gApplication.mMenuPage)
        gApplication.mMenuPage->Draw();
}

void DrawScaledViewBorders() {
    const Application& app = gApplication;
    // The borders are laid out in the width left of a shown panel; measured over the whole screen,
    // the right one would cover the panel.
    const int32_t w = (app.mGameIntf && app.mGameIntf->IsPanelShown())
                          ? app.mGameIntf->GetPanelLeft()
                          : app.GetScreenWidth();
    const BorderRects borders =
        GetScaledViewBorders(w, app.GetViewHeight(), app.mViewScale, gRenderer.IsHardwareDevice());
    for (const auto& r : borders.rects)
        FillBlack(r[0], r[1], r[2], r[3]);
}

// An unscaled picture gets the bar down the whole screen. A scaled one gets it down the view
// alone, and only while the interface exists with its panel hidden.
void DrawRightEdgeBar() {
    const Application& app = gApplication;
    const int32_t w = app.GetScreenWidth();
    if (!app.mScaledView)
        FillBlack(w - kRightBarWidth, 0, w, app.GetScreenHeight());
    else if (app.mGameIntf && !app.mGameIntf->IsPanelShown())
        FillBlack(w - kRightBarWidth, 0, w, app.GetViewHeight());
}

// Screen 22: whom the lobby waits for, blinking in low resolution.
void DrawWaitingText() {
    const char* name = nullptr;
    int32_t index = 0;
    if (AllPlayersReady(&name, &index))
        return;
    const Application& app = gApplication;
    const bool evenSecond = (std::time(nullptr) % 2) == 0;
    if ((app.mFlags & Application::kLowResolution) && !evenSecond)
        return;
    DrawCentredText(GetString("WaitingFor", name ? name : ""), 1, 0,
                    app.GetScreenHeight() * 440 / 480);
}

void DrawErrorScreen() {
    const Application& app = gApplication;
    if (Surface* target = BackBuffer()) {
        // Kept by the bitmap manager after the first load.
        if (Surface* background = gRenderer.GetBitmap("ErrorWin.bmp", false))
            background->BlitNoScale(*target, 0, 0, 0);
    }
    DrawCentredText(app.mLastError.GetText(), 0, 0, app.GetScreenWidth() * 380 / 640);
    DrawMenuCursor();
}

void DrawGameOverText() {
    static const char* const kStateTexts[] = {"GameOver", "WonText", "LostText", "TimedText"};
    const Application& app = gApplication;
    const int32_t state = GetGameState();
    const int32_t h = app.GetScreenHeight();
    Surface* target = BackBuffer();
    // The state indexes the four texts, so a value outside 0 to 3 must draw no title. The error
    // text further down does not depend on it.
    if (state >= 0 && state < 4 && target) {
        const char* title = GetString(kStateTexts[state]);
        const int32_t barRight = app.mMenuPage ? app.mMenuPage->GetBarRight() : 0;
        const MenuFonts fonts = MenuFonts::ForScreen(app.GetScreenWidth());
        // The title has to clear the menu bar: its left limit is the bar's right edge or 27/480 of
        // the screen height, whichever is larger. The font comes from the placement too, so both
        // must be used together.
        const TitlePlacement place =
            PlaceTitle(fonts, title, app.GetScreenWidth(), std::max(h * 27 / 480, barRight), 2);
        const MenuFont& font = fonts.Get(place.font);
        font.DrawOutlined(title, place.x, h * 10 / 480, app.GetScreenWidth() - place.x,
                          font.GetHeight(), *target, kTextColour);
    }
    if (app.mLastError.Length() > 0)
        DrawCentredText(app.mLastError.GetText(), 1, app.GetScreenWidth() * 98 / 640,
                        h * 380 / 480);
}

void DrawScreenPage(int32_t screen) {
    switch (screen) {
    case SM::kLogoMovie:
    case SM::kIntroMovie:
    case SM::kQuit:
        return;
    case SM::kCredits:
        DrawCredits();
        return;
    case SM::kSinglePlayerGame:
    case SM::kLoadedGame:
    case SM::kNetworkGame:
        if (gApplication.mGameIntf)
            gApplication.mGameIntf->Draw();
        return;
    case SM::kLobby:
        DrawWaitingText();
        DrawMenuPage();
        return;
    case SM::kNetNewGame:
        DrawMenuPage();
        // Drawn after the page, so that the map picture lies on top where they meet.
        if (Surface* target = BackBuffer())
            DrawHostMapPicture(*target);
        return;
    case SM::kWaitingToJoin:
    case SM::kReceiveScenario:
    case SM::kLoading:
        DrawLoadingScreen();
        return;
    case SM::kVictoryStats:
    case SM::kDefeatStats:
        DrawEndGame();
        return;
    case SM::kMessage:
        DrawErrorScreen();
        return;
    case SM::kVictoryScene:
    case SM::kDefeatScene:
        DrawGameOverText();
        DrawMenuPage();
        return;
    default:
        DrawMenuPage();
        return;
    }
}

int32_t CurrentScreen() {
    return gApplication.mScreens ? gApplication.mScreens->GetCurrentScreen() : 0;
}

// A new screen starts from a cleared picture: the viewport clear leaves the edges, where the
// previous screen's pictures would show under the menu bar's open edge. Every buffer of the
// flip chain is cleared once, before anything of the frame is drawn.
void ClearOnScreenChange() {
    constexpr int kFlipChainBuffers = 3;
    static int32_t lastScreen = -1;
    static int buffersToClear = 0;
    static uint32_t clearedFrame = 0;
    const int32_t screen = CurrentScreen();
    // Starting from -1 makes the first screen count as a change. Another change while clears are
    // still pending sets the count back to three.
    if (screen != lastScreen) {
        lastScreen = screen;
        buffersToClear = kFlipChainBuffers;
    }
    // The frame counter lets one clear through per frame; a second call in the same frame would
    // erase what was drawn since the first. The three clears thus fall in three different frames,
    // one for each buffer as it comes round.
    if (buffersToClear == 0 || clearedFrame == gFrameCounter)
        return;
    clearedFrame = gFrameCounter;
    --buffersToClear;
    if (Surface* target = BackBuffer())
        target->Fill(nullptr, 0);
}

} // namespace

bool ScreenShowsWorld(int32_t screen) {
    switch (screen) {
    case SM::kLogoMovie:
    case SM::kIntroMovie:
    case SM::kCredits:
    case SM::kQuit:
    case SM::kWaitingToJoin:
    case SM::kReceiveScenario:
    case SM::kVictoryStats:
    case SM::kDefeatStats:
    case SM::kMessage:
    case SM::kLoading:
    case SM::kWonCampaignMovie:
        return false;
    default:
        return true;
    }
}

// The offset is added to the pointer's position, so it is minus the sprite pixel that should sit
// there: slots 4 and 5 give -10, -10, which puts pixel 10, 10 on the pointer. In low resolution
// that is pixel 5, 5.
CursorOffset GetCursorHotSpot(int32_t slot, bool lowResolution) {
    switch (slot) {
    case 1:
        return lowResolution ? CursorOffset{0, -10} : CursorOffset{-1, -19};
    case 4:
    case 5:
        return lowResolution ? CursorOffset{-5, -5} : CursorOffset{-10, -10};
    default:
        return lowResolution ? CursorOffset{0, 0} : CursorOffset{-1, -1};
    }
}

// Adding 1 before halving rounds to the nearest pixel. For 640 by 480 at scale 0.5 on a hardware
// device, top is 120, bottom 359 and side 160, and the right border starts at 479; in software it
// starts 2 further left, at 477. The left and right borders run between the other two, so none
// overlap.
BorderRects GetScaledViewBorders(int32_t w, int32_t h, float s, bool hardwareDevice) {
    const int32_t top = int32_t((float(h) * (1.0f - s) + 1.0f) * 0.5f);
    const int32_t bottom = h - top - 1;
    const int32_t side = int32_t(((1.0f - s) * float(w) + 1.0f) * 0.5f);
    const int32_t bar = hardwareDevice ? 0 : kRightBarWidth;
    return {{{0, 0, w, top},
             {0, bottom, w, h},
             {0, top, side, bottom},
             {w - side - 1 - bar, top, w, bottom}}};
}

void DrawScene3D(Camera*) {
    Application& app = gApplication;
    ClearOnScreenChange();
    if (!gRenderer.ClearViewport())
        return;
    if (!ScreenShowsWorld(CurrentScreen()))
        return;
    Matrix43 view;
    if (app.mLocalSpectre) {
        // Rows: the images of x, y and z, then the translation; z points back from the view.
        Vector3 lookAt;
        app.mLocalSpectre->GetViewMatrix(&view.m[0][0], lookAt);
    }
    // Column 2 holds the z part of each image and of the translation. Negating it in all rows
    // makes depth grow forwards: a point 5 ahead of the view goes from z -5 to 5.
    for (auto& row : view.m)
        row[2] = -row[2];
    gRenderer.SetViewMatrix(view);
    if (app.mSettings)
        gRenderer.SetGamma(app.mSettings->Gamma);
    // The terrain culls and draws with the view the renderer was just given.
    if (app.mTerrain && app.mLocalSpectre)
        app.mTerrain->SetViewpointMatrix(app.mLocalSpectre->s.mPosition, gRenderer.mViewMatrix);
    const int triangles = app.mTerrain ? int(app.mTerrain->Render()) : 0;
    if (!(app.mFlags & Application::kObjectsHidden)) {
        // Set before DrawObjects, so that a changed option shows in this same frame. A particle
        // setting of 7 gives 0.7, and clamping keeps the factor between 0.1 and 1.
        if (app.mSettings) {
            // The setting keeps the particle detail as 1..10 (the options' index + 1).
            EffectsDetailFactor = float(std::clamp(app.mSettings->SpecialFX, 1, 10)) * 0.1f;
            ExtraGoreEnabled = app.mSettings->ExtraGore == 1 ? 1 : 0;
        }
        if (app.mScenario && app.mLocalSpectre && app.mSettings)
            app.mScenario->DrawObjects(app.mLocalSpectre->s.mPosition,
                                       UseAlphaTextures(app.mSettings->UseAlpha));
        if (app.mGameIntf)
            app.mGameIntf->DrawWorldOverlays();
    }
    if (gRenderer.mShowFrameRate && app.mMainCamera && app.mMainCamera->mViewport) {
        char text[32];
        std::snprintf(text, sizeof text, "TRI: %d", triangles);
        const Viewport& viewport = *app.mMainCamera->mViewport;
        gRenderer.DrawText(text, viewport.X() + 4, viewport.Y() + 24, "Default");
    }
}

// Works from back to front: borders and edge bar, then the page, then the pointer, which must end
// up on top.
void DrawOverlay2D() {
    const Application& app = gApplication;
    if (!app.mMainCamera)
        ClearOnScreenChange(); // no 3D pass ran to do it
    // At scale 1 the border sums would still blacken the last row and column, so a full-size view
    // must not get here.
    if (app.mViewScale < 1.0f && app.mScaledView)
        DrawScaledViewBorders();
    if (!gRenderer.IsHardwareDevice())
        DrawRightEdgeBar();
    // Runs in each frame spent on another screen, so the map picture does not outlive the page
    // that shows it.
    if (CurrentScreen() != SM::kNetNewGame)
        ForgetHostMapPicture();
    DrawScreenPage(CurrentScreen());
    if (app.mFlags & Application::kMenuPointer)
        DrawMenuCursor();
}

void DrawMenuCursor() {
    const Application& app = gApplication;
    Surface* target = BackBuffer();
    TimedAnimSprite* cursor = app.mCursors[app.mCurrentCursor];
    // A pointer whose pictures are all missing has no frames and is never drawn.
    if (!app.mInput || !target || !cursor || cursor->GetFrameCount() == 0)
        return;
    const CursorOffset offset =
        GetCursorHotSpot(app.mCurrentCursor, (app.mFlags & Application::kLowResolution) != 0);
    cursor->Draw(target, app.mInput->GetPointerX() + offset.x,
                 app.mInput->GetPointerY() + offset.y);
}
