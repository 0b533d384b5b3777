// A creature out of view is not posed, but its motions keep time: brought into view it stands
// in the pose, and has been told of the same trigger frames, as one watched all along.

#include "tests/models/GameModelFolders.h"
#include "tests/world/VisibleTestSupport.h"

#include "common/renderer/Direct3DLitVertex.h"
#include "models/DynamicModel.h"
#include "models/MotionTable.h"
#include "world/MotionTableAnimator.h"
#include "world/ObjectMessages.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <tuple>
#include <vector>

namespace {

constexpr int32_t kWalk = 1, kAttack = 2, kSecondAttack = 3;

// Fights as a crawler does between walks: an attack, then the second attack, then the walk
// again, recording when it is told of each trigger and each end.
class Fighter : public VObject {
public:
    int HandleMessage(int id, intptr_t arg1, intptr_t arg2) override {
        const int result = VObject::HandleMessage(id, arg1, arg2);
        if (id == MsgAnimationTrigger)
            mHeard.emplace_back(mTick, int32_t(arg1), int32_t(arg2));
        if (id == MsgAnimationFinished) {
            mHeard.emplace_back(mTick, mAnimation, 0);
            if (mAnimation == kAttack)
                SetAnimation(kSecondAttack, false, false);
            else
                SetAnimation(kWalk, true, true);
        }
        return result;
    }
    int mTick = 0;
    std::vector<std::tuple<int, int32_t, int32_t>> mHeard;
};

class AnimationOutOfView : public VisibleFixture {
protected:
    void SetUp() override {
        ASSERT_TRUE(EnterGameModelFolders(mDirectory, {"Crawler"}));
        mTable = std::make_unique<MotionTable>();
    }

    Fighter* AddCrawler(int32_t id) {
        auto* fighter = Add(new Fighter, id, 1);
        const std::string names[] = {"crawler", "crawler1", "crawler2"};
        fighter->SetAnimator(
            MakeMotionTableAnimator(*mTable, "models\\crawler", names, 3, "crawler"));
        EXPECT_TRUE(fighter->GetAnimator());
        return fighter;
    }

    // The skinned positions of the model drawn now.
    static std::vector<Vector3> Pose(const VObject& object) {
        ObjectAnimator& animator = *object.GetAnimator();
        auto* model = static_cast<DynamicModel*>(animator.GetLevelModel(animator.GetLevel()));
        std::vector<Vector3> pose;
        for (const auto& copies : model->VertexCopies())
            if (!copies.empty())
                pose.emplace_back(copies.front()->x, copies.front()->y, copies.front()->z);
        return pose;
    }

    // Walks one crawler in view and then the other out of view until hiddenTicks, `atTick`
    // doing the same to each before each tick: the hidden one reaches the watched one's frame
    // at every tick, and its pose once in view.
    template <class AtTick>
    void WatchThenHide(Fighter* watched, Fighter* hidden, int hiddenTicks, int ticks,
                       const AtTick& atTick) {
        constexpr float kTickSeconds = 0.029f; // not a whole number of motion frames
        std::vector<std::vector<Vector3>> watchedPoses;
        std::vector<int32_t> watchedFrames;
        for (Fighter* fighter : {watched, hidden}) {
            SCOPED_TRACE(fighter->s.mId);
            fighter->SetAnimation(kWalk, true, true);
            for (int tick = 0; tick < ticks; ++tick) {
                const bool inView = fighter == watched || tick >= hiddenTicks;
                mGround.mVisiblePoints.clear(); // everything in view
                if (!inView)
                    mGround.mVisiblePoints.insert({1e6f, 1e6f});
                atTick(*fighter, tick);
                fighter->mTick = tick;
                Tick(*fighter, kTickSeconds);
                ASSERT_EQ(bool(fighter->mVisible), inView);
                if (fighter == watched) {
                    watchedPoses.push_back(Pose(*fighter));
                    watchedFrames.push_back(fighter->mFrame);
                    continue;
                }
                ASSERT_EQ(fighter->mFrame, watchedFrames[size_t(tick)]) << tick;
                if (inView) {
                    ASSERT_EQ(Pose(*fighter), watchedPoses[size_t(tick)]) << tick;
                }
            }
        }
    }

    std::unique_ptr<TempDirectory> mDirectory;
    std::unique_ptr<MotionTable> mTable;
};

} // namespace

TEST_F(AnimationOutOfView, ComesIntoViewInThePoseAndWithTheTriggersOfOneWatchedAllAlong) {
    constexpr int kHiddenTicks = 70, kTicks = 110, kAttackTick = 12;
    Fighter* watched = AddCrawler(1);
    Fighter* hidden = AddCrawler(2);
    WatchThenHide(watched, hidden, kHiddenTicks, kTicks, [](Fighter& fighter, int tick) {
        if (tick == kAttackTick)
            fighter.SetAnimation(kAttack, false, false);
    });
    // Both attacks landed and ended while the hidden one was out of view, and the walk went on.
    ASSERT_GE(watched->mHeard.size(), 6u);
    EXPECT_LT(std::get<0>(watched->mHeard[5]), kHiddenTicks);
    EXPECT_EQ(hidden->mHeard, watched->mHeard);
    EXPECT_EQ(hidden->mAnimation, watched->mAnimation);
}

// A motion played by name takes over from the walk; asked for the walk again, a hidden creature
// goes back to it just as a watched one does, although its number is still the one it plays.
TEST_F(AnimationOutOfView, AskedForItsMotionAgainAfterANamedOneItPlaysItAsOneWatched) {
    constexpr int kHiddenTicks = 60, kTicks = 90, kNamedTick = 10, kWalkAgainTick = 30;
    Fighter* watched = AddCrawler(1);
    Fighter* hidden = AddCrawler(2);
    WatchThenHide(watched, hidden, kHiddenTicks, kTicks, [](Fighter& fighter, int tick) {
        if (tick == kNamedTick) {
            EXPECT_GT(fighter.GetAnimator()->PlayNamedMotion("crawler_idle"), 0.0f);
        }
        if (tick == kWalkAgainTick) {
            EXPECT_TRUE(fighter.SetAnimation(kWalk, true, true));
        }
    });
    EXPECT_EQ(hidden->mHeard, watched->mHeard);
}

// Out of view, a look at the animator (as drawing, a new motion or a part's turn takes one)
// hands the motion's clock back to the model and the next tick lends it again: however often
// that happens, the creature hears the same triggers and ends at the same ticks, and reaches
// the same frames, as one that is never looked at.
TEST_F(AnimationOutOfView, LookingAtTheAnimatorWhileHiddenChangesNoFrameAndNoTrigger) {
    constexpr int kTicks = 160, kAttackTick = 9;
    constexpr float kTickSeconds = 0.031f;
    mGround.mVisiblePoints.insert({1e6f, 1e6f}); // nothing in view
    std::vector<std::vector<int32_t>> frames;
    std::vector<const Fighter*> fighters;
    for (const int lookEvery : {0, 1, 3, 7}) {
        SCOPED_TRACE(lookEvery);
        Fighter* fighter = AddCrawler(10 + lookEvery);
        fighter->SetAnimation(kWalk, true, true);
        frames.emplace_back();
        for (int tick = 0; tick < kTicks; ++tick) {
            if (tick == kAttackTick)
                fighter->SetAnimation(kAttack, false, false);
            fighter->mTick = tick;
            Tick(*fighter, kTickSeconds);
            ASSERT_FALSE(fighter->mVisible);
            frames.back().push_back(fighter->mFrame);
            if (lookEvery > 0 && tick % lookEvery == 0) {
                EXPECT_GE(fighter->GetAnimator()->GetLevel(), 0);
            }
        }
        fighters.push_back(fighter);
    }
    ASSERT_GE(fighters[0]->mHeard.size(), 6u); // both attacks and walks went by
    for (size_t i = 1; i < fighters.size(); ++i) {
        EXPECT_EQ(frames[i], frames[0]) << i;
        EXPECT_EQ(fighters[i]->mHeard, fighters[0]->mHeard) << i;
    }
}
