#pragma once
// An AnimSprite that steps its frame every so many milliseconds of wall-clock time while it is
// running; at most one step a draw.

#include "common/renderer/AnimSprite.h"

#include <cstdint>

class TimedAnimSprite : public AnimSprite {
public:
    TimedAnimSprite() = default;

    void Draw(Surface* target, int x, int y) override;
    virtual std::int32_t NextFrameTime(std::int32_t now) const;
    // Steps once when running and the next frame time has passed.
    void Update(std::uint32_t now);

    std::int32_t mNextFrameTime = 0;
    std::uint32_t mFrameInterval = 0; // milliseconds
    bool mRunning = true;
    bool mShown = false; // the application shows one pointer at a time
};
