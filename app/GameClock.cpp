/*
 * Measures game time in ticks from the platform or an installed source, scales it, and builds the
 * messages that carry the scale and the pause. Only GetGameTicks asks the source; it keeps the
 * answer, and GetFrameTicks repeats that without moving the source on.
 */
#include "app/GameClock.h"

#include "foundation/Buffer.h"
#include "platform/Ticks.h"

namespace {

GameTickSource gTickSource = nullptr;
uint32_t gLastSourceTick = 0;

} // namespace

void SetGameTickSource(GameTickSource source) {
    gTickSource = source;
    gLastSourceTick = platform::TimeGetTime();
}

uint32_t GetGameTicks() {
    if (!gTickSource)
        return platform::TimeGetTime();
    return gLastSourceTick = gTickSource();
}

uint32_t GetFrameTicks() {
    return gTickSource ? gLastSourceTick : platform::TimeGetTime();
}

float AdvanceGameClock(uint32_t now, uint32_t& lastTick, uint32_t& gameTime, float timeScale,
                       bool paused) {
    const uint32_t real = now - lastTick; // wraps correctly across the u32 rollover
    lastTick = now;
    if (paused)
        return 0.0f;
    const float dt = timeScale * float(real) * 0.001f;
    gameTime += uint32_t(dt * 1000.0f);
    return dt;
}

float ClampTimeScale(float scale) {
    if (!(scale >= kMinTimeScale)) // also catches NaN
        return kMinTimeScale;
    return scale > kMaxTimeScale ? kMaxTimeScale : scale;
}

int32_t TimeScaleSteps(float scale) {
    // The conversion drops the fraction, so 0.05 saves a tenth that falls just short. Below 1 a
    // whole step more is taken off: 0.9 gives -1 + 0.05 - 1 = -1.95, which becomes -1.
    float steps = (scale - 1.0f) * 10.0f + 0.05f;
    if (scale < 1.0f)
        steps -= 1.0f;
    return int32_t(steps);
}

std::unique_ptr<Buffer> MakeTimeScaleMessage(float scale) {
    auto message = std::make_unique<Buffer>(kTimeScaleMessageSize);
    message->WriteU8(kTimeScaleMessage);
    message->WriteF32(scale);
    return message;
}

std::unique_ptr<Buffer> MakePauseMessage(bool paused) {
    auto message = std::make_unique<Buffer>(kPauseMessageCapacity);
    message->WriteU8(kPauseMessage);
    message->WriteU8(paused ? 1 : 0);
    return message;
}
