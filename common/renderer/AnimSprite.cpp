/*
 * Collects bitmap frames into a list, steps an index through them and blits the chosen one onto
 * the back buffer. The index may rest at the frame count, one past the end, which marks a finished
 * animation; stepping and frame lookup both rely on that.
 */
#include "common/renderer/AnimSprite.h"

#include "common/renderer/BitmapManager.h"
#include "common/renderer/Renderer.h"
#include "common/renderer/Surface.h"

void AnimSprite::Reset() {
    mFrames.SetSize(0);
    mCurrentFrame = 0;
    mLoop = false;
}

// Names that yield no valid bitmap add nothing, so the list can end up shorter than count.
void AnimSprite::SetFrames(int count, const char* const* names) {
    Reset();
    for (int i = 0; i < count; ++i)
        AddFrame(names[i]);
}

void AnimSprite::AddFrame(const char* name) {
    if (!gRenderer.mBitmapManager || !name)
        return;
    Surface* frame = gRenderer.mBitmapManager->Get(name);
    if (!frame || !frame->IsValid())
        return;
    frame->SetTransparentColor(0, 0, 0, 255);
    mFrames.Append(frame);
}

// With 3 frames and no loop the index goes 0, 1, 2, 3 and stays at 3, where the answer is false;
// looping goes from 2 back to 0.
bool AnimSprite::NextFrame() {
    const std::uint32_t count = static_cast<std::uint32_t>(mFrames.GetCount());
    if (count == 0)
        return false;
    if (mLoop)
        mCurrentFrame = (mCurrentFrame + 1) % count;
    else if (mCurrentFrame < count)
        ++mCurrentFrame;
    return mCurrentFrame != count;
}

Surface* AnimSprite::GetShownFrame() {
    const std::uint32_t count = static_cast<std::uint32_t>(mFrames.GetCount());
    if (count == 0)
        return nullptr;
    return mFrames[static_cast<int>(mCurrentFrame < count ? mCurrentFrame : count - 1)];
}

void AnimSprite::Draw(Surface*, int x, int y) {
    Surface* frame = GetShownFrame();
    Surface* backBuffer = gRenderer.mBackBuffer;
    if (!frame || !backBuffer)
        return;
    DrawClipped(*frame, *backBuffer, x, y, backBuffer->Width(), backBuffer->Height());
}

bool AnimSprite::DrawClipped(Surface& frame, Surface& destination, int x, int y, int screenWidth,
                             int screenHeight) {
    platform::Rect source{0, 0, frame.Width(), frame.Height()};
    platform::Rect target{x, y, x + frame.Width(), y + frame.Height()};
    // Source and target shrink by the same amount, so the blit never scales: a 64-wide frame at x
    // = -10 reads columns 10 to 64 into 0 to 54.
    if (target.left < 0) {
        source.left -= target.left;
        target.left = 0;
    }
    if (target.top < 0) {
        source.top -= target.top;
        target.top = 0;
    }
    if (target.right > screenWidth) {
        source.right -= target.right - screenWidth;
        target.right = screenWidth;
    }
    if (target.bottom > screenHeight) {
        source.bottom -= target.bottom - screenHeight;
        target.bottom = screenHeight;
    }
    if (target.IsEmpty() || source.IsEmpty())
        return false;
    return frame.BlitFromRectToRect(source, destination, target, 0);
}
