#pragma once
// A 2D animation: bitmap frames from the bitmap manager, drawn as a plain blit onto the back
// buffer and clipped to it (the back buffer is the screen).

#include "foundation/DynamicArray.h"

#include <cstdint>

class Surface;

class AnimSprite {
public:
    AnimSprite() = default;
    virtual ~AnimSprite() = default;
    AnimSprite(const AnimSprite&) = delete;
    AnimSprite& operator=(const AnimSprite&) = delete;

    // Blits the frame to show at (x, y) on the renderer's back buffer; the target is not used.
    // A sprite without frames draws nothing.
    virtual void Draw(Surface* target, int x, int y);

    void Reset();
    void SetFrames(int count, const char* const* names);
    // Takes the bitmap of that name, keyed on black; a bitmap that cannot be had is skipped.
    void AddFrame(const char* name);
    // False once a non-looping animation has run past its last frame, and with no frames.
    bool NextFrame();
    // The frame that Draw shows: the current one, or the last one past the end; null without
    // frames.
    Surface* GetShownFrame();
    int GetFrameCount() const { return mFrames.GetCount(); }

    // Blits `frame` at (x, y) onto `destination`, clipped to (0, 0, screenWidth, screenHeight).
    static bool DrawClipped(Surface& frame, Surface& destination, int x, int y, int screenWidth,
                            int screenHeight);

    DynamicArray<Surface*> mFrames{1}; // not owned
    std::uint32_t mCurrentFrame = 0;
    bool mLoop = false;
};
