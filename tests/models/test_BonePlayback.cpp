// Playing motions on a bone tree: loops, held frames, queues and fades, the hand-back to an
// ancestor's motion, playing backward and stepping.

#include "models/Bone.h"
#include "models/MotionData.h"

#include <gtest/gtest.h>

#include <memory>
#include <numbers>

namespace {

Quat AboutZ(float degrees) {
    return Quat(Vector3(0, 0, 1), degrees * std::numbers::pi_v<float> / 180.0f);
}

// frames frames; both tracks hold one rotation of degrees about z.
MotionData Hold(int frames, float degrees) {
    MotionData motion(2, frames);
    motion.InitRootTrack(frames > 0 ? 1 : 0);
    motion.SetRootKey(0, 0, {0, 0, 0});
    for (int t = 0; t < 2; ++t) {
        motion.InitTrack(t, frames > 0 ? 1 : 0);
        motion.SetTrackKey(t, 0, 0, AboutZ(degrees));
    }
    return motion;
}

struct Tree {
    Tree() {
        root = std::make_unique<Bone>();
        root->mTrack = 0;
        auto arm = std::make_unique<Bone>();
        arm->mTrack = 1;
        arm->mPosition = {10, 0, 0};
        child = root->AddChild(std::move(arm));
    }
    void At(float time, Bone::PlaybackSettings settings = {}) {
        settings.skin = false;
        root->Update(time, 10.0f, {}, settings, false);
    }
    std::unique_ptr<Bone> root;
    Bone* child = nullptr;
};

} // namespace

TEST(BonePlayback, AQueuedMotionStartsAtFrameZeroAndLoopsRoundSeveralTimes) {
    const MotionData walk = Hold(10, 30);
    Tree tree;
    tree.root->QueueMotion(&walk, true, 2, 5);
    tree.At(0.0f);
    EXPECT_EQ(tree.root->mCurrentMotion, &walk);
    EXPECT_EQ(tree.root->mFrame, 0.0f); // the offset does not matter when nothing plays
    tree.At(2.55f);                     // 25.5 frames on: round twice, to 5.5
    EXPECT_NEAR(tree.root->mFrame, 5.5f, 1e-4f);
    EXPECT_EQ(tree.root->GetMotionLength(), 10);
    EXPECT_NEAR(tree.child->GetMotionTime(), 5.5f, 1e-4f);
    // The child follows through its own track.
    EXPECT_NEAR(tree.child->mWorldRotation.z, AboutZ(60).z, 1e-5f);
}

TEST(BonePlayback, AOneShotHoldsItsLastFrameOrHandsTheBoneBackToItsAncestor) {
    const MotionData walk = Hold(40, 30), wave = Hold(5, 90);
    Tree tree;
    tree.child->QueueMotion(&wave, false, 0, 0);
    tree.At(0.0f);
    tree.At(1.0f);
    EXPECT_EQ(tree.child->mFrame, 4.0f); // held, nothing above plays
    EXPECT_TRUE(tree.child->mAnimated);

    tree.root->QueueMotion(&walk, true, 0, 0);
    tree.child->mCurrentMotion = nullptr;
    tree.child->QueueMotion(&wave, false, 0, 0);
    tree.At(2.0f);
    EXPECT_EQ(tree.child->mCurrentMotion, &wave);
    tree.At(3.0f); // past the wave's end: back under the walk
    EXPECT_FALSE(tree.child->mAnimated);
    EXPECT_EQ(tree.child->mPreviousMotion, &wave);
    EXPECT_NEAR(tree.child->mWorldRotation.z, AboutZ(60).z, 1e-5f);
}

TEST(BonePlayback, QueueingDuringAFadeIsIgnoredAndTheBlendIsCapped) {
    const MotionData a = Hold(10, 0), b = Hold(20, 90), c = Hold(30, 45);
    Tree tree;
    tree.root->QueueMotion(&b, false, 100, 0);
    EXPECT_NEAR(tree.root->mBlendLength, 6.0f, 1e-5f); // 0.3 of 20 frames
    tree.root->QueueMotion(&b, false, 2, 1);
    EXPECT_EQ(tree.root->mBlendLength, 3.0f);

    Tree fading;
    fading.root->QueueMotion(&a, false, 0, 0);
    fading.At(0.0f);
    fading.root->QueueMotionNow(&b, false, 4, false, 0, false);
    EXPECT_TRUE(fading.root->mBlending);
    fading.root->QueueMotion(&c, false, 2, 0); // ignored during the fade
    EXPECT_EQ(fading.root->mQueuedMotion, &b);
    fading.At(0.2f); // two frames into a four-frame fade: halfway to b
    EXPECT_NEAR(fading.root->mBlendProgress, 2.0f, 1e-4f);
    const Quat half = Lerp(AboutZ(0), AboutZ(90), 0.5f);
    EXPECT_NEAR(fading.root->mWorldRotation.z, half.z, 1e-5f);
    fading.At(0.4f); // the fade is over: b plays from where the fade left it
    EXPECT_EQ(fading.root->mCurrentMotion, &b);
    EXPECT_EQ(fading.root->mPreviousMotion, &a);
    EXPECT_NEAR(fading.root->mFrame, 4.0f, 1e-4f);
    EXPECT_FALSE(fading.root->mBlending);
    // No restart of what already plays.
    fading.root->QueueMotionNow(&b, false, 4, false, 0, true);
    EXPECT_FALSE(fading.root->mBlending);
    EXPECT_EQ(fading.root->mQueuedMotion, nullptr);
}

TEST(BonePlayback, PlaysBackwardAndStepsWholeFrames) {
    const MotionData walk = Hold(10, 30);
    struct Case {
        bool backward, step;
        float time, frame;
    } cases[] = {
        {false, true, 0.0f, 1.0f}, // a step from 0 is to frame 1
        {true, true, 0.0f, 9.0f},  // backward from 0 wraps round to 9
        {true, false, 0.3f, 7.0f}, // three frames backward from 0, looping
    };
    for (const Case& c : cases) {
        Tree tree;
        tree.root->QueueMotion(&walk, true, 0, 0);
        tree.At(0.0f);
        Bone::PlaybackSettings settings;
        settings.backward = c.backward;
        settings.step = c.step;
        tree.At(c.time, settings);
        EXPECT_NEAR(tree.root->mFrame, c.frame, 1e-4f) << c.backward << c.step;
    }
}

TEST(BonePlayback, AMotionOfNoFramesNeverLoopsForeverAndALockResetsDescendants) {
    const MotionData empty = Hold(0, 0), walk = Hold(10, 30);
    Tree tree;
    tree.root->QueueMotion(&empty, true, 0, 0);
    tree.At(0.0f);
    tree.At(5.0f);
    EXPECT_EQ(tree.root->mFrame, 0.0f);

    // A locked motion cancels the child's own while it fades in and plays.
    const MotionData run = Hold(10, 60);
    Tree locked;
    locked.child->QueueMotion(&walk, true, 0, 0);
    locked.root->QueueMotion(&walk, true, 0, 0);
    locked.At(0.0f);
    EXPECT_TRUE(locked.child->mAnimated);
    locked.root->QueueMotionNow(&run, true, 2, true, 0, false);
    locked.At(0.1f);
    EXPECT_FALSE(locked.child->mAnimated);
}

namespace {

// frames frames over tracks tracks; track t turns (t + 1) x degrees a frame and the root rises
// a unit a frame, so that every frame has its own pose.
MotionData Turning(int frames, int tracks, float degrees) {
    MotionData motion(tracks, frames);
    motion.InitRootTrack(frames);
    for (int t = 0; t < tracks; ++t)
        motion.InitTrack(t, frames);
    for (int f = 0; f < frames; ++f) {
        motion.SetRootKey(f, f, {0, 0, float(f)});
        for (int t = 0; t < tracks; ++t)
            motion.SetTrackKey(t, f, f, AboutZ(degrees * float((t + 1) * f)));
    }
    return motion;
}

// A root with an arm and a leg; the arm holds a hand.
struct Body {
    Body() {
        root = std::make_unique<Bone>();
        root->mTrack = 0;
        arm = root->AddChild(Limb(1, {10, 0, 0}));
        hand = arm->AddChild(Limb(2, {5, 0, 0}));
        leg = root->AddChild(Limb(3, {0, -10, 0}));
    }
    static std::unique_ptr<Bone> Limb(int track, const Vector3& at) {
        auto bone = std::make_unique<Bone>();
        bone->mTrack = track;
        bone->mPosition = at;
        return bone;
    }
    std::unique_ptr<Bone> root;
    Bone* arm = nullptr;
    Bone* hand = nullptr;
    Bone* leg = nullptr;
};

} // namespace

// Out of view only the motion clocks move; the skeleton then takes the pose, and plays on with
// the motions, of one posed all along: through loops, one-shots that hand a bone back, a locked
// motion that cancels the limbs' own, and a limb whose cancelled motion is queued again.
TEST(BonePlayback, AnUnposedSkeletonKeepsTimeAndThenPosesAsOnePosedAllAlong) {
    const MotionData walk = Turning(9, 4, 3), wave = Turning(5, 4, -7), run = Turning(12, 4, 5);
    Body posed, unposed;
    const auto act = [&](Body& body, int step) {
        switch (step) {
        case 0:
            body.root->QueueMotion(&walk, true, 0, 0);
            break;
        case 3:
            body.hand->QueueMotion(&wave, false, 0, 0);
            break;
        case 5:
            body.leg->QueueMotion(&walk, true, 2, 0);
            break;
        case 14:
            body.root->QueueMotionNow(&run, true, 3, true, 0, false);
            break;
        case 22:
            body.root->QueueMotionNow(&walk, true, 2, false, 1, false);
            break;
        case 31:
            body.leg->QueueMotion(&wave, false, 2, 0);
            break;
        case 34:
            body.arm->QueueMotionNow(&run, false, 0, false, 0, false);
            break;
        default:
            break;
        }
    };
    constexpr int kUnposedSteps = 40, kSteps = 60;
    for (int step = 0; step < kSteps; ++step) {
        SCOPED_TRACE(step);
        const float time = 0.073f * float(step);
        act(posed, step);
        act(unposed, step);
        Bone::PlaybackSettings settings;
        settings.skin = false;
        posed.root->Update(time, 10.0f, {}, settings, false);
        settings.evaluate = step >= kUnposedSteps;
        unposed.root->Update(time, 10.0f, {}, settings, false);
        const std::pair<Bone*, Bone*> pairs[] = {{posed.root.get(), unposed.root.get()},
                                                 {posed.arm, unposed.arm},
                                                 {posed.hand, unposed.hand},
                                                 {posed.leg, unposed.leg}};
        for (const auto& [a, b] : pairs) {
            SCOPED_TRACE(a->mTrack);
            ASSERT_EQ(a->mAnimated, b->mAnimated);
            ASSERT_EQ(a->mCurrentMotion, b->mCurrentMotion);
            ASSERT_EQ(a->mQueuedMotion, b->mQueuedMotion);
            ASSERT_EQ(a->mFrame, b->mFrame);
            ASSERT_EQ(a->mBlendProgress, b->mBlendProgress);
            if (settings.evaluate) {
                ASSERT_EQ(a->mWorldPosition, b->mWorldPosition);
                ASSERT_EQ(a->mWorldRotation.z, b->mWorldRotation.z);
                ASSERT_EQ(a->mWorldRotation.w, b->mWorldRotation.w);
            }
        }
    }
}
