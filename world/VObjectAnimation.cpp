// The animation control of visible objects: motions by number from the object's motion set, at
// 35 frames a second, with two trigger frames and a message at the end.

#include "common/math/FloorToInt.h"
#include "foundation/Random.h"
#include "models/Model.h"
#include "models/MotionTable.h"
#include "world/ObjectMessages.h"
#include "world/ObjectTypeBits.h"
#include "world/VObject.h"
#include "world/WorldGame.h"
#include "world/WorldLinks.h"

#include <cmath>

namespace {

constexpr int32_t kIdle = 4;
constexpr int32_t kRareIdle = 5;
constexpr int32_t kResized = 10; // the model's size changes with this motion

} // namespace

void VObject::SetAnimator(std::unique_ptr<ObjectAnimator> animator) {
    mClockLent = false;
    mKeptMotion = nullptr;
    mAnimator = std::move(animator);
    mAnimClock = 0.0f;
    mAnimInterruptible = true;
    mAnimLoop = true;
    mAnimPlaying = false;
    mHasMotion7 = mAnimator && mAnimator->LookUpMotion(7);
    mHasMotion4 = mAnimator && mAnimator->LookUpMotion(4);
    mHasMotion5 = mAnimator && mAnimator->LookUpMotion(5);
    mHasMotion8 = mAnimator && mAnimator->LookUpMotion(8);
}

bool VObject::SetAnimation(int32_t n, bool interruptible, bool loop) {
    if (!mAnimInterruptible || !mAnimator)
        return false;
    // Out of view a looping motion that ends is mostly set again as it was, its clock lent: the
    // animator would find what it found the last time, the frames and triggers set now.
    if (mClockLent && n == mAnimation && mKeptMotion && mKeptMotion == mLentClock.motion &&
        mKeptChanges == MotionTable::GetChangeCount()) {
        StartSetAnimation(interruptible, loop, mTriggerFrame);
        return true;
    }
    const uint32_t changes = MotionTable::GetChangeCount(); // that of the look-up
    const MotionInfo* found = mAnimator->LookUpMotion(n);
    if (!found)
        return false;
    const MotionInfo& motion = *found; // the animator's copy: read before its next look-up
    // Carrying on with the motion a lent clock runs would not change the model: the clock
    // stays here, and the model is not visited.
    const bool carriesOn =
        mClockLent && n == mAnimation && motion.data && motion.data == mLentClock.motion;
    if (!carriesOn)
        Animator()->StartMotion(motion, n != mAnimation);
    mKeptMotion = mAnimator->KeepsLookUps() ? motion.data : nullptr;
    mKeptChanges = changes;
    mLastFrame = motion.lastFrame;
    mAnimation = n;
    const int32_t triggers[2] = {motion.triggerFrames[0], motion.triggerFrames[1]};
    StartSetAnimation(interruptible, loop, triggers);
    return true;
}

void VObject::StartSetAnimation(bool interruptible, bool loop, const int32_t (&triggers)[2]) {
    mAnimInterruptible = interruptible;
    mAnimStart = mAnimClock;
    mFrame = 0;
    mAnimLength = float(mLastFrame) * kFrameSeconds;
    mAnimLoop = loop;
    mAnimPlaying = true;
    for (int i = 0; i < 2; ++i) {
        mTriggerFrame[i] = triggers[i];
        mTriggerPending[i] = triggers[i] >= 0;
    }
}

int32_t VObject::GetAnimationLastFrame(int32_t n) const {
    const MotionInfo* motion = mAnimator ? Animator()->LookUpMotion(n) : nullptr;
    return motion ? motion->lastFrame : -1;
}

void VObject::PlayIdleAnimation() {
    if (mHasMotion5) {
        if (Random::Unit() >= 0.9f)
            SetAnimation(kRareIdle, true, false);
        else
            SetAnimation(kIdle, true, true);
    } else if (mHasMotion4) {
        SetAnimation(kIdle, true, true);
    }
}

void VObject::StepAnimation(float elapsedSeconds) {
    if (!mAnimator)
        return;
    // Reduced detail keeps creatures' models still; objects out of view are never posed.
    const bool mayPose =
        mVisible && !(GetWorldShell().IsReducedDetail() && (ObjectTypeBits & type_bits::kCreature));
    if (!mAnimPlaying) {
        if (mVisible)
            PoseStillAnimation(mayPose);
        return;
    }
    AdvanceAnimation(elapsedSeconds);
    const float frameTime =
        !mayPose && mClockLent ? mLentClock.Advance(mAnimClock) : AnimateModel(mayPose);
    mFrame = FloorToInt(frameTime + 0.9f);
    // Most motions have passed their triggers, or have none, and are short of their end.
    if (mTriggerPending[0] || mTriggerPending[1] || mFrame >= mLastFrame)
        PassAnimationFrame();
}

void VObject::PoseStillAnimation(bool mayPose) {
    ObjectAnimator& animator = *Animator();
    if (const int level = SelectLevel(); level != animator.GetLevel()) {
        animator.SetLevel(level);
        animator.SetUpdate(mayPose);
        animator.Animate(mAnimClock);
    }
}

float VObject::AnimateModel(bool mayPose) {
    ObjectAnimator& animator = *Animator();
    if (mayPose)
        animator.SetLevel(SelectLevel());
    animator.SetUpdate(mayPose);
    const float frameTime = animator.Animate(mAnimClock);
    if (!mayPose)
        mClockLent = animator.LendClock(mLentClock);
    return frameTime;
}

void VObject::PassAnimationFrame() {
    const int32_t animation = mAnimation;
    for (int i = 0; i < 2; ++i) {
        if (mTriggerPending[i] && mFrame >= mTriggerFrame[i]) {
            mTriggerPending[i] = false;
            HandleMessage(MsgAnimationTrigger, animation, i + 1);
        }
    }
    if (mFrame < mLastFrame || !mAnimPlaying)
        return;
    FinishAnimation();
}

void VObject::FinishAnimation() {
    if (!mAnimPlaying || !mAnimator)
        return;
    const int32_t animation = mAnimation;
    mAnimPlaying = false;
    mAnimInterruptible = true;
    HandleMessage(MsgAnimationFinished, 0, 0);
    if (!mAnimPlaying && !mVisible) {
        Animator()->SetUpdate(
            !(GetWorldShell().IsReducedDetail() && (ObjectTypeBits & type_bits::kCreature)));
        Animator()->Animate(mAnimClock);
    }
    if (animation == kResized) {
        if (Model* model = Animator()->GetLevelModel(Animator()->GetLevel())) {
            mBounds = model->mBounds;
            mBounds.Scale(Vector3(vs.mScale.x * vs.mBBoxScale.x, vs.mScale.y * vs.mBBoxScale.y,
                                  vs.mScale.z * vs.mBBoxScale.z));
            UpdateBounds();
        }
        mLevelLight.fill(HighlightState::Stale);
    }
}
