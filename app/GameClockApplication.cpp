// The Application's game clock: time scale and pause, and the messages that keep the peers of
// a network game on the authority's clock.

#include "app/Application.h"
#include "app/GameClock.h"
#include "app/StringTable.h"
#include "app/frontend/ScreenManager.h"
#include "foundation/Buffer.h"
#include "server/ServerFront.h"
#include "standins/GameIntfStandin.h"

namespace {

bool IsNetworkAuthority() {
    return IsServer() && IsNetworked();
}

} // namespace

void Application::ResetClock() {
    mClockStart = mLastTick = GetGameTicks();
    mGameTime = 0;
    mTimeScale = 1.0f;
}

float Application::GetElapsedTime() {
    return AdvanceGameClock(GetGameTicks(), mLastTick, mGameTime, mTimeScale, mPaused != 0);
}

void Application::SetTimeScale(float scale) {
    mTimeScale = ClampTimeScale(scale);
    if (mGameIntf)
        mGameIntf->AddMessageLine(-1, GetString("TimeScale", TimeScaleSteps(mTimeScale)));
    if (IsNetworkAuthority())
        Broadcast(MakeTimeScaleMessage(mTimeScale));
}

void Application::IncreaseTimeScale() {
    if (IsServer())
        SetTimeScale(mTimeScale + kTimeScaleStep);
}

void Application::DecreaseTimeScale() {
    if (IsServer())
        SetTimeScale(mTimeScale - kTimeScaleStep);
}

void Application::Pause() {
    mPaused = 1;
    // The statistics screen pauses a game that is over; the peers need no word of it.
    if (mScreens && mScreens->GetCurrentScreen() != ScreenManager::kVictoryStats)
        SendPauseState();
}

void Application::Resume() {
    mPaused = 0;
    SendPauseState();
}

void Application::SendPauseState() {
    if (IsNetworkAuthority())
        Broadcast(MakePauseMessage(mPaused != 0));
}
