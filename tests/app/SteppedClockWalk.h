#pragma once
// Walks through the real program on a stepped clock: each frame is told that a fixed number of
// milliseconds went by, so game time runs at a set speed whatever the machine's load.

#include "app/GameClock.h"
#include "app/GameScenario.h"
#include "server/ScenarioScript.h"
#include "tests/app/WalkFixture.h"

namespace walk {

constexpr uint32_t kSteppedFrameTicks = 100; // real milliseconds a frame takes, as told

inline uint32_t& SteppedTicks() {
    static uint32_t ticks = 0;
    return ticks;
}

inline uint32_t StepTicks() {
    return SteppedTicks() += kSteppedFrameTicks;
}

// From now on every frame is kSteppedFrameTicks long, and game time runs `timeScale` as fast.
inline void StartSteppedClock(float timeScale) {
    gApplication.SetTimeScale(timeScale);
    SteppedTicks() = GetGameTicks();
    SetGameTickSource(StepTicks);
}

// The game's script clock in seconds; -1 without a script.
inline float ScriptClock() {
    const GameScenario* scenario = gApplication.mScenario;
    const ScenarioScript* script = scenario ? scenario->GetScript() : nullptr;
    return script ? script->GetClock() : -1.0f;
}

} // namespace walk

// Puts the real clock and the normal speed back after the walk.
class SteppedClockWalkFixture : public RuntimeWalkFixture {
protected:
    void TearDown() override {
        SetGameTickSource(nullptr);
        gApplication.mTimeScale = 1.0f;
        RuntimeWalkFixture::TearDown();
    }
};
