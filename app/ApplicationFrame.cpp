// The application's frame: what runs on each screen, and where the 3D view lies.

#include "app/Application.h"
#include "app/BackdropPacer.h"
#include "app/GameScenario.h"
#include "app/MainLoop.h"
#include "app/frontend/MenuFlow.h"
#include "app/frontend/MenuFlowNetwork.h"
#include "app/frontend/MenuLists.h"
#include "app/frontend/MoviePlayer.h"
#include "app/frontend/ScreenManager.h"
#include "app/settings/Settings.h"
#include "common/renderer/Camera.h"
#include "common/renderer/Renderer.h"
#include "common/renderer/TextureManager.h"
#include "common/renderer/Viewport.h"
#include "foundation/Debugger.h"
#include "platform/Ticks.h"
#include "server/ServerFront.h"
#include "sound/SoundManager.h"
#include "terrain/TerrainEngine.h"
#include "ui/GameIntf.h"
#include "ui/Spectre.h"

#include <algorithm>
#include <cmath>

namespace {

using SM = ScreenManager;

// Seconds the world moves in the lobby's first animated frame; RunLobbyFrame adds it to the game
// time.
constexpr float kLobbyFirstStep = 0.02f;
constexpr float kMinViewScale = 0.25f;
constexpr float kMaxViewScale = 1.0f;
// Requests nearer than this to the current scale are dropped, which spares the renderer a new
// aspect and far plane.
constexpr float kViewScaleTolerance = 0.01f;

// A null movie counts as finished, so the logo and intro screens move on at once when no movie is
// open.
bool IsMoviePlaying(const MoviePlayer* movie) {
    return movie && movie->IsPlaying();
}

BackdropPacer gMainMenuBackdrop;
bool gBackdropPacing = true;

// Behind the main menu the world steps and draws only when the pacer says so; elsewhere every
// frame.
bool BackdropFrameDue(const ScreenManager* screens) {
    if (!gBackdropPacing || !screens || screens->GetCurrentScreen() != SM::kMainMenu) {
        // Any other screen, or pacing switched off, resets the pacer, so nothing it kept from an
        // earlier stay on the main menu carries over to the next one.
        gMainMenuBackdrop.Reset();
        return true;
    }
    return gMainMenuBackdrop.Due(platform::TimeGetTime(), GetInputMessageCount());
}

void AdvanceAnimatedTextures(float seconds) {
    if (gRenderer.mTextureManager)
        gRenderer.mTextureManager->UpdateAnimatedTextures(seconds);
}

} // namespace

// Takes effect at the next default frame; while off, the main menu's world steps and draws on
// every frame like any other screen's.
void SetMainMenuBackdropPacing(bool on) {
    gBackdropPacing = on;
}

// The far distance that a camera's field of view allows, applied only when it is usable.
void ApplyCameraAspectAndFar(Camera& camera, float aspect) {
    // The field of view is in radians, and a wider one brings the far plane nearer: at pi/2 the
    // result is cos(pi/4) * 1024, about 724. Close to pi the cosine nears 0 and the check below
    // leaves both the aspect and the far distance as they were.
    const float farDistance = std::cos(camera.mFieldOfView / 2) * 1024.0f;
    if (farDistance > 2048.0f || farDistance < 1.1f)
        return;
    gRenderer.BeginScene();
    // The camera's fields and the renderer's state must hold the same two values, so they are
    // changed together.
    camera.mAspect = aspect;
    camera.mFarDistance = farDistance;
    gRenderer.SetAspectRatio(aspect);
    gRenderer.SetFarPlane(farDistance);
    gRenderer.EndScene();
    // The fog depends on the far plane, so it is fitted after the new distance is set.
    if (gApplication.mTerrain)
        FitTerrainFogToFarPlane(*gApplication.mTerrain);
}

// The screens tick first and the current screen is read afterwards, so a change made during the
// tick already decides which branch this same frame runs.
void Application::Frame() {
    ++gFrameCounter;
    if (mScreens)
        mScreens->Tick();
    // An open movie takes over the display: its picture is flipped here, and the listener's
    // position stays as it was until the movie is closed.
    if (mMovie) {
        if (!mMovie->Update())
            LogLine("Movie could not update!");
        else
            gRenderer.Flip();
    } else {
        UpdateSoundListener();
    }

    switch (mScreens ? mScreens->GetCurrentScreen() : 0) {
    case SM::kLogoMovie:
        if (!IsMoviePlaying(mMovie))
            GoToScreen(SM::kIntroMovie);
        break;
    case SM::kIntroMovie:
        if (!IsMoviePlaying(mMovie))
            GoToScreen(SM::kMainMenu);
        break;
    case SM::kQuit:
        break; // nothing more to build: the main loop ends
    case SM::kCredits:
        // The credits only draw: no game time is taken, no object steps and the network is not
        // served.
        if (mFlags & kRendererRunning)
            gRenderer.Render();
        break;
    case SM::kNetFindGame:
        // The list is rebuilt on every frame, before the world behind it steps and draws, so games
        // found meanwhile appear without any input.
        if (MenuPage* page = GetMenuPage())
            BuildNetGameList(*page, GetFrontEndNetwork());
        RunDefaultFrame();
        break;
    case SM::kLobby:
        RunLobbyFrame();
        break;
    // These screens draw and serve the network but never call MakeGame, so a missing viewpoint is
    // no error here while a game is still being loaded or joined.
    case SM::kWaitingToJoin:
    case SM::kReceiveScenario:
    case SM::kMessage:
    case SM::kLoading:
        RenderAndPumpNetwork();
        break;
    case SM::kWonCampaignMovie:
        if (!IsMoviePlaying(mMovie)) {
            // The history is emptied and the game ended before the credits open.
            mScreens->ClearHistory();
            EndGame();
            GoToScreen(SM::kCredits);
        }
        break;
    case SM::kServerClosing:
        // The network is served on each frame until all players are ready; only then does
        // mNextScreen choose between ending the game for the main menu and quitting.
        if (AllPlayersReady(nullptr, nullptr)) {
            if (mNextScreen == SM::kMainMenu) {
                EndGame();
                GoToScreen(SM::kMainMenu);
            } else {
                GoToScreen(SM::kQuit);
            }
        } else {
            RenderAndPumpNetwork();
        }
        break;
    default:
        RunDefaultFrame();
        break;
    }
}

void Application::GoToScreen(int32_t id) {
    mScreens->SetScreen(id, true);
}

// Without a viewpoint or a terrain neither the listener nor the sound manager is updated.
void Application::UpdateSoundListener() {
    if (!mSound || !mLocalSpectre || !mTerrain)
        return;
    mSound->SetListener(mLocalSpectre->s.mPosition, mLocalSpectre->mOrientation,
                        *mLocalSpectre->GetVelocity());
    mSound->Update();
}

void Application::RenderAndPumpNetwork() {
    if (mFlags & kRendererRunning)
        gRenderer.Render();
    UpdateNetwork();
}

void Application::RunDefaultFrame() {
    // MakeGame sets mLocalSpectre when it finds a viewpoint. If it finds none it has already put
    // up the message screen, hence the second test before anything uses the pointer.
    if (!mLocalSpectre)
        MakeGame();
    if (!mLocalSpectre || !BackdropFrameDue(mScreens))
        return;
    // The server steps the viewpoint, the terrain and every object, in its fixed order.
    const float dt = GetElapsedTime();
    // The elapsed time is read only after the pacer has let the frame through, so the time of
    // skipped frames goes into the next step instead of being lost.
    UpdateServer(dt);
    AdvanceAnimatedTextures(dt);
    // An open movie, an inactive application or a stopped renderer suppresses only the drawing;
    // the world has already stepped.
    if (!mMovie && mActive && (mFlags & kRendererRunning))
        gRenderer.Render();
}

void Application::AdvanceTerrain(float seconds) {
    if (!mTerrain)
        return;
    if (DayNightCycle* cycle = mTerrain->GetDayNight())
        cycle->Advance(seconds);
    mTerrain->Update(seconds);
}

void Application::RunLobbyFrame() {
    if (!mLocalSpectre)
        MakeGame();
    if (!mLocalSpectre || !mTerrain)
        return;
    // The game time stands still in the lobby: the world moves one small step, then waits.
    const float now = kLobbyFirstStep + float(mGameTime) * 0.001f;
    // With mGameTime at 5000, the first frame has now = 5.02 and a previous time of 5.0, a step of
    // 0.02. The next frame finds 5.02 in both and steps by 0. Should the game time ever go back,
    // the maximum below keeps the step from turning negative.
    if (mLobbyPreviousTime < 0.0f)
        mLobbyPreviousTime = float(mGameTime) * 0.001f;
    const float dt = std::max(now - mLobbyPreviousTime, 0.0f);
    mLobbyPreviousTime = now;

    mLocalSpectre->Update();
    AdvanceTerrain(dt);
    AdvanceAnimatedTextures(dt);
    RenderAndPumpNetwork();
}

// The camera's own viewport decides; before there is one, the answer is the width left of the
// panel, or the whole screen when no panel is shown.
int32_t Application::GetViewportWidth() const {
    if (mMainCamera && mMainCamera->mViewport)
        return mMainCamera->mViewport->Width();
    if (mGameIntf && mGameIntf->IsPanelShown())
        return mGameIntf->GetPanelLeft();
    return GetScreenWidth();
}

int32_t Application::GetViewportHeight() const {
    if (mMainCamera && mMainCamera->mViewport)
        return mMainCamera->mViewport->Height();
    return GetViewHeight();
}

void Application::UpdateViewport(bool spanning) {
    // The screen-size setting places the scaled view whenever a game screen is entered.
    const int32_t screenSize = mSettings ? mSettings->ScreenSize : 10;
    // A setting of 0 gives half size, 5 gives 0.75 and 10, also the default without settings,
    // gives the full area. A spanning view leaves mViewScale as it is.
    PlaceViewport(spanning, spanning ? mViewScale : float(screenSize) * 0.05f + 0.5f);
}

void Application::SetViewScale(float scale) {
    // Clamping comes before the comparison, so a request for 1.1 at full scale becomes 1.0 and
    // changes nothing.
    scale = std::clamp(scale, kMinViewScale, kMaxViewScale);
    if (std::fabs(scale - mViewScale) < kViewScaleTolerance)
        return;
    PlaceViewport(false, scale);
}

void Application::PlaceViewport(bool spanning, float scale) {
    // The mode and scale are recorded even when there is no viewport yet, so they are not lost
    // before the camera exists.
    mScaledView = spanning ? 0 : 1;
    if (!spanning)
        mViewScale = scale;
    Viewport* viewport = mMainCamera ? mMainCamera->mViewport : nullptr;
    if (!viewport)
        return;
    if (spanning) {
        const int32_t inset = GetPanelInset();
        viewport->SetRect(inset, 0, GetScreenWidth() - inset, GetScreenHeight());
    } else {
        const int32_t w =
            (mGameIntf && mGameIntf->IsPanelShown()) ? mGameIntf->GetPanelLeft() : GetScreenWidth();
        const int32_t h = GetViewHeight();
        // The margins are equal on both sides: a width of 640 at scale 0.5 gives a left edge of
        // 320 - 160 = 160 and a width of 320.
        viewport->SetRect(int32_t(float(w) / 2 - float(w) * scale / 2),
                          int32_t(float(h) / 2 - float(h) * scale / 2), int32_t(float(w) * scale),
                          int32_t(float(h) * scale));
    }
    // An empty viewport has no aspect ratio; the test avoids dividing by zero.
    if (viewport->Height() > 0)
        ApplyCameraAspectAndFar(*mMainCamera, float(viewport->Width()) / float(viewport->Height()));
    viewport->Update();
}
