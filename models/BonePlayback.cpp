// Playing motions on a bone tree: queueing, advancing by the owner's clock, cross-fades into
// queued motions, loops, held last frames and the hand-back to an ancestor's motion.

#include "models/Bone.h"
#include "models/MotionClock.h"
#include "models/MotionData.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr float kLongestPause = MotionClock::kLongestPause;
constexpr float kBlendCap = 0.3f; // of the queued motion's frames

float MotionFrames(const MotionData* motion) {
    return motion ? float(motion->GetFrameCount()) : 0.0f;
}

} // namespace

void Bone::SetAnimated(bool animated) {
    if ((mAnimated != 0) == animated)
        return;
    mAnimated = animated ? 1 : 0;
    for (Bone* above = mParent; above; above = above->mParent)
        above->mAnimatedBelow += animated ? 1 : -1;
}

void Bone::SetQueued(const MotionData* motion, bool loop, float frames, float offset) {
    if (!mAnimated) {
        // An unposed skeleton's update passes over bones that play nothing, so this bone's own
        // clock may be stale: it takes the one the whole skeleton last saw.
        const Bone* root = this;
        while (root->mParent)
            root = root->mParent;
        mLastTime = root->mLastTime;
        SetAnimated(true);
    }
    mQueuedLoops = loop ? 1 : 0;
    mBlendProgress = offset;
    mQueuedMotion = motion;
    mBlendLength = frames + offset;
    if (mBlendLength > MotionFrames(motion))
        mBlendLength = kBlendCap * MotionFrames(motion);
}

void Bone::QueueMotion(const MotionData* motion, bool loop, float frames, float offset) {
    if (mAnimated && mBlending)
        return;
    SetQueued(motion, loop, frames, offset);
}

void Bone::QueueMotionNow(const MotionData* motion, bool loop, float frames, bool lock,
                          float offset, bool noRestart) {
    if (noRestart &&
        ((motion == mCurrentMotion && !mBlending) || (mBlending && motion == mQueuedMotion)))
        return;
    SetQueued(motion, loop, frames, offset);
    mLocked = lock ? 1 : 0;
    mBlending = 1;
}

void Bone::PromoteQueued() {
    mPreviousMotion = mCurrentMotion;
    mCurrentMotion = mQueuedMotion;
    mQueuedMotion = nullptr;
    mLoops = mQueuedLoops;
    mBlending = 0;
}

int Bone::GetMotionLength() const {
    for (const Bone* bone = this; bone; bone = bone->mParent) {
        if (bone->mAnimated && bone->mCurrentMotion)
            return bone->mCurrentMotion->GetFrameCount();
    }
    return 0;
}

float Bone::GetMotionTime() const {
    for (const Bone* bone = this; bone; bone = bone->mParent) {
        if (bone->mAnimated && bone->mCurrentMotion)
            return bone->mFrame;
    }
    return 0.0f;
}

void Bone::Update(float time, float fps, const PoseSource& inherited,
                  const PlaybackSettings& settings, bool reset) {
    if (settings.evaluate || mAnimatedBelow > 0)
        Fetch(mChild.get());
    Fetch(mNext.get());
    if (reset) {
        SetAnimated(false);
        mBlending = 0;
    }
    if (mAnimated && Advance(time, fps, inherited, settings)) {
        const float factor =
            mBlending && mBlendLength > 0.0f ? mBlendProgress / mBlendLength : 0.0f;
        const PoseSource own{mCurrentMotion, mFrame, mQueuedMotion, mBlendProgress, factor};
        if (settings.evaluate)
            Evaluate(own, settings.model, settings.skin, settings.skeletonScale);
        if (settings.kept)
            settings.kept->push_back({this, own});
        UpdateChildren(time, fps, own, settings, mLocked != 0);
    } else {
        if (settings.evaluate)
            Evaluate(inherited, settings.model, settings.skin, settings.skeletonScale);
        UpdateChildren(time, fps, inherited, settings, reset);
    }
    if (mNext)
        mNext->Update(time, fps, inherited, settings, reset);
    mLastTime = time;
}

void Bone::UpdateChildren(float time, float fps, const PoseSource& source,
                          const PlaybackSettings& settings, bool reset) {
    // Unposed, only the motion clocks move: a subtree where nothing plays has nothing to do.
    if (mChild && (settings.evaluate || mAnimatedBelow > 0))
        mChild->Update(time, fps, source, settings, reset);
}

// Moves the bone's own motion clock; false when it plays nothing of its own after all.
bool Bone::Advance(float time, float fps, const PoseSource& inherited,
                   const PlaybackSettings& settings) {
    float dt = std::min(time - mLastTime, kLongestPause) * fps;
    if (settings.backward)
        dt = -dt;
    if (settings.step)
        dt = settings.backward ? std::ceil(mFrame - 1.1f) - mFrame
                               : std::ceil(mFrame + 0.9f) - mFrame;
    if (!mCurrentMotion) {
        if (!mQueuedMotion)
            return false;
        PromoteQueued();
        mFrame = 0.0f;
        mLocked = 0;
        mBlendProgress = 0.0f;
        return true;
    }
    // Each pass either settles the bone or wraps or hands over once; a loop of no frames, or
    // more passes than the clamped clock can need, holds the frame instead of spinning.
    const int passes = 2 + int(std::min(std::fabs(dt), 1e6f)) + 2 * int(kLongestPause);
    for (int pass = 0; pass < passes; ++pass) {
        const float count = MotionFrames(mCurrentMotion);
        const float last = count - 1.0f;
        const float f = mFrame + dt;
        const float whole = std::trunc(f);
        if (count > 0.0f && whole >= 0.0f && whole <= last) {
            mFrame = f;
            if (!mQueuedMotion)
                break;
            if (!mBlending) {
                if (last - f < mBlendLength)
                    mBlending = 1;
            } else {
                mBlendProgress += std::fabs(dt);
            }
            if (mBlending && mBlendProgress >= mBlendLength) {
                const float frame = mBlendProgress;
                PromoteQueued();
                mBlendProgress = 0.0f;
                mFrame = frame;
                if (std::trunc(frame) <= MotionFrames(mCurrentMotion) - 1.0f)
                    break;
                dt = 0.0f;
                continue;
            }
            break;
        }
        if (mQueuedMotion && !(mBlending && mLoops)) {
            const bool faded = mBlending != 0;
            const float progress = mBlendProgress;
            PromoteQueued();
            mLocked = 0;
            mBlendProgress = 0.0f;
            if (settings.backward) {
                mFrame = MotionFrames(mCurrentMotion) - 1.0f;
                break;
            }
            if (!faded) {
                mFrame = 0.0f;
                break;
            }
            mFrame = progress;
            dt = 0.0f;
            continue;
        }
        if (mLoops && count > 0.0f) {
            mFrame += settings.backward ? count : -count;
            continue;
        }
        if (inherited.motion) {
            // Back under the ancestor's motion.
            SetAnimated(false);
            mPreviousMotion = mCurrentMotion;
            mCurrentMotion = nullptr;
            mBlending = 0;
            return false;
        }
        mFrame = std::max(last, 0.0f);
        break;
    }
    return true;
}
