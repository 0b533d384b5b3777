// The application's frame and game clock. The frame's dispatch over the screens comes with the
// front end; until then a frame ticks the screen manager and paces itself.

#include "app/Application.h"
#include "platform/Ticks.h"
#include "standins/FramePacingStandin.h"
#include "standins/ScreenManagerStandin.h"

void Application::Frame() {
    ++gFrameCounter;
    if (mScreens)
        mScreens->Tick();
    WaitForNextFrame();
}

void Application::ResetClock() {
    mClockStart = mLastTick = platform::TimeGetTime();
    mGameTime = 0;
    mTimeScale = 1.0f;
}

void Application::Pause() {
    mPaused = 1;
}

void Application::Resume() {
    mPaused = 0;
}
