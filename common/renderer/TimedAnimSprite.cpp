/*
 * Steps the animation from the tick count just before each draw, so a sprite that is neither drawn
 * nor updated keeps its frame.
 */
#include "common/renderer/TimedAnimSprite.h"

#include "platform/Ticks.h"

void TimedAnimSprite::Draw(Surface* target, int x, int y) {
    Update(platform::GetTickCount());
    AnimSprite::Draw(target, x, y);
}

std::int32_t TimedAnimSprite::NextFrameTime(std::int32_t now) const {
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(now) + mFrameInterval);
}

void TimedAnimSprite::Update(std::uint32_t now) {
    if (!mRunning)
        return;
    // Compared by difference, so the animation keeps going when the tick count wraps.
    const std::uint32_t next = static_cast<std::uint32_t>(mNextFrameTime);
    // With next at 0xFFFFFFFB and now at 5 the difference is 10, so a step is due.
    if (static_cast<std::int32_t>(now - next) > 0) {
        NextFrame();
        // Counted from now, so a late draw does not cause catch-up steps.
        mNextFrameTime = NextFrameTime(static_cast<std::int32_t>(now));
    }
}
