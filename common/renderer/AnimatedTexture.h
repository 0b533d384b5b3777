#pragma once
// A texture that flips through a list of frame images, named by the texture list, at a fixed
// frame time: looping or back and forth.

#include "common/renderer/Texture.h"
#include "foundation/DynamicArray.h"

#include <cstdint>

class AnimatedTexture : public Texture {
public:
    AnimatedTexture() = default;
    ~AnimatedTexture() override;

    // Moves the clock on by dt seconds and shows the frame it has reached.
    virtual void Advance(float dt);

    // Adds the next frame: its texture interface (a reference is taken) and its surface (owned;
    // null for the first frame, which is the texture's own).
    void AddFrame(platform::DrawSurface* texture, Surface* surface);
    void ReleaseFrames();
    int GetFrameCount() const { return mFrameTextures.GetCount(); }

    DynamicArray<platform::DrawSurface*> mFrameTextures{1};
    std::uint8_t mFrameTexturesBusy = 0;
    DynamicArray<Surface*> mFrameSurfaces{1}; // from the second frame on
    std::uint8_t mFrameSurfacesBusy = 0;
    std::int32_t mMode = 0; // 1: back and forth; 0: loop
    std::int32_t mFrame = 0;
    float mClock = 0.0f;
    float mFrameTime = 0.5f;
    std::uint8_t mForward = 1;
};
