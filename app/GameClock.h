#pragma once
// The game clock's arithmetic and its two network messages, apart from the Application so
// they can be checked without a running program. The tick source is replaceable: tests step
// the clock by hand instead of waiting on it.

#include <cstdint>
#include <memory>

class Buffer;

using GameTickSource = uint32_t (*)();
// Null restores the platform's millisecond count.
void SetGameTickSource(GameTickSource source);
uint32_t GetGameTicks();
// The tick of this frame for what moves at the player's pace (the camera, a guard against a
// click meant for the screen before): under a tick source the last tick it gave, so that it
// steps with the game; otherwise the platform's count now. Reading it moves no clock on.
uint32_t GetFrameTicks();

// Seconds of game time since `lastTick`, added to `gameTime` (milliseconds). The last tick
// always moves on, so a pause does not turn into one long step when it ends.
float AdvanceGameClock(uint32_t now, uint32_t& lastTick, uint32_t& gameTime, float timeScale,
                       bool paused);

constexpr float kMinTimeScale = 0.0f;
constexpr float kMaxTimeScale = 2.0f;
constexpr float kTimeScaleStep = 0.1f;
float ClampTimeScale(float scale);
// Tenths away from normal speed as the player is shown them: 1.2 gives 2, 0.9 gives -1.
int32_t TimeScaleSteps(float scale);

constexpr uint8_t kTimeScaleMessage = 92; // '\'
constexpr uint8_t kPauseMessage = 95;     // '_'
constexpr uint16_t kTimeScaleMessageSize = 5;
constexpr uint16_t kPauseMessageCapacity = 10;
// [u8 92][f32 scale]
std::unique_ptr<Buffer> MakeTimeScaleMessage(float scale);
// [u8 95][u8 paused]
std::unique_ptr<Buffer> MakePauseMessage(bool paused);
