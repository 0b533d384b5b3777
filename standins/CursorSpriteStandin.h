#pragma once
// Stand-in for the renderer's timed animated sprite, as the pointer cursors use it, until the
// sprites land: it keeps its frame names and whether it is shown.

#include <cstdint>
#include <string>
#include <vector>

class StandinCursorSprite {
public:
    StandinCursorSprite(std::vector<std::string> frames, uint32_t stepMilliseconds, bool running)
        : mFrames(std::move(frames)), mStepMilliseconds(stepMilliseconds), mRunning(running) {}
    virtual ~StandinCursorSprite() = default;

    const std::vector<std::string>& GetFrames() const { return mFrames; }
    uint32_t GetStepMilliseconds() const { return mStepMilliseconds; }
    bool IsRunning() const { return mRunning; }

    bool mShown = false;

private:
    std::vector<std::string> mFrames;
    uint32_t mStepMilliseconds;
    bool mRunning;
};
