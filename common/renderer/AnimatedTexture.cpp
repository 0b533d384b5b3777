/*
 * Frames are held as counted draw surfaces beside a list of owned surfaces, and a clock drives an
 * index through them. AddFrame fills both lists, Advance turns elapsed time into index steps and
 * passes the frame it lands on to Load, and ReleaseFrames gives everything back and rewinds the
 * index and direction.
 */
#include "common/renderer/AnimatedTexture.h"

#include "common/renderer/TextureList.h"

#include <cmath>

AnimatedTexture::~AnimatedTexture() {
    ReleaseFrames();
}

void AnimatedTexture::AddFrame(platform::DrawSurface* texture, Surface* surface) {
    if (texture)
        texture->AddRef();
    // A null texture still takes a slot and its share of display time; Advance then leaves the
    // previous picture showing.
    mFrameTextures.Append(texture);
    if (surface)
        mFrameSurfaces.Append(surface);
}

void AnimatedTexture::ReleaseFrames() {
    for (int i = 0; i < mFrameTextures.GetCount(); ++i)
        if (mFrameTextures[i])
            mFrameTextures[i]->Release();
    for (int i = 0; i < mFrameSurfaces.GetCount(); ++i)
        delete mFrameSurfaces[i];
    mFrameTextures.SetSize(0);
    mFrameSurfaces.SetSize(0);
    mFrame = 0;
    mForward = 1;
}

void AnimatedTexture::Advance(float dt) {
    const int count = mFrameTextures.GetCount();
    if (count <= 1 || (mMode != 0 && mMode != 1))
        return;
    // A frame time of zero or less (or not a number) would never let the clock run down.
    const float frameTime = mFrameTime >= kMinFrameTime ? mFrameTime : kMinFrameTime;
    mClock += dt;
    if (!std::isfinite(mClock) || mClock < 0.0f)
        mClock = 0.0f;
    // Whole cycles end where they started; skipping them bounds the loop below.
    const int cycle = mMode == 0 ? count : 2 * (count - 1);
    const float cycleTime = frameTime * static_cast<float>(cycle);
    // Leaves between one and two cycles on the clock. With four looping frames of 0.5 s a cycle is
    // 2 s, so 7.3 becomes 3.3 and lands on the same frame.
    if (mClock > 2.0f * cycleTime)
        mClock -= std::floor(mClock / cycleTime - 1.0f) * cycleTime;

    const int before = mFrame;
    while (mClock > frameTime) {
        if (mMode == 0) {
            if (++mFrame >= count)
                mFrame = 0;
        } else if (mForward) {
            if (++mFrame >= count) {
                // The end frame is not shown twice: three frames run 0, 1, 2, 1, 0, which is the
                // cycle of 2 * (3 - 1) steps used above.
                mFrame = count - 2 < 0 ? 0 : count - 2;
                mForward = 0;
            }
        } else if (--mFrame < 0) {
            mFrame = 1;
            mForward = 1;
        }
        mClock -= frameTime;
    }
    if (mFrame != before && mFrameTextures[mFrame])
        Load(mFrameTextures[mFrame]);
}
