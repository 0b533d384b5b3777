// Visible objects animate the generated creatures through the motion table: motions by number
// with their length and trigger frames, levels of detail, posing only when asked to update, and
// no animator when the table cannot build the model.

#include "tests/models/GameModelFolders.h"

#include "common/renderer/Direct3DLitVertex.h"
#include "models/DynamicModel.h"
#include "models/MotionData.h"
#include "models/MotionTable.h"
#include "world/MotionTableAnimator.h"

#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <string>

namespace {

// The crawler's files and the motion list copied from the game folder into a scratch folder that
// is the working directory, so the game's own relative names resolve as they do in the game.
class MotionTableAnimatorTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(EnterGameModelFolders(mDirectory, {"Crawler"}));
        mTable = std::make_unique<MotionTable>();
    }

    std::unique_ptr<ObjectAnimator> Crawler(int levels = 3, const char* set = "crawler") {
        const std::string names[] = {"crawler", "crawler1", "crawler2"};
        return MakeMotionTableAnimator(*mTable, "models\\crawler", names, levels, set);
    }

    static Vector3 FirstVertex(ObjectAnimator& animator) {
        auto* model = static_cast<DynamicModel*>(animator.GetLevelModel(animator.GetLevel()));
        const Direct3DLitVertex& vertex = *model->VertexCopies().back().front();
        return {vertex.x, vertex.y, vertex.z};
    }

    std::unique_ptr<TempDirectory> mDirectory;
    std::unique_ptr<MotionTable> mTable;
};

} // namespace

TEST_F(MotionTableAnimatorTest, MotionsByNumberCarryTheirLengthAndTriggers) {
    auto animator = Crawler();
    ASSERT_TRUE(animator);
    struct Case {
        int number;
        const char* name;
        int trigger1, trigger2;
    };
    for (const Case& c : {Case{1, "crawler_walk", -1, -1}, Case{2, "crawler_attack", 10, 14},
                          Case{3, "crawler_attack2", 12, 16}}) {
        SCOPED_TRACE(c.number);
        MotionInfo motion;
        ASSERT_TRUE(animator->FindMotion(c.number, motion));
        EXPECT_STREQ(motion.name.GetText(), c.name);
        const MotionData* data = mTable->FindMotion(c.name);
        ASSERT_TRUE(data);
        EXPECT_EQ(motion.lastFrame, data->GetFrameCount() - 1);
        EXPECT_EQ(motion.triggerFrames[0], c.trigger1);
        EXPECT_EQ(motion.triggerFrames[1], c.trigger2);
    }
    MotionInfo none;
    EXPECT_FALSE(animator->FindMotion(42, none));
    EXPECT_FALSE(animator->FindMotion(-1, none));
}

// The animator remembers the motions it found, an object going from one to another; a list
// read again (here with the two attacks swapped) answers from then on, for an animator made
// before it too, for every motion it remembered.
TEST_F(MotionTableAnimatorTest, MotionsByNumberFollowTheListReadAgain) {
    auto animator = Crawler();
    ASSERT_TRUE(animator);
    MotionInfo motion;
    for (int number : {2, 3, 1, 42, 2, 3}) {
        const MotionInfo* found = animator->LookUpMotion(number);
        EXPECT_EQ(found != nullptr, number != 42) << number;
    }
    ASSERT_TRUE(animator->FindMotion(2, motion));
    EXPECT_STREQ(motion.name.GetText(), "crawler_attack");
    ASSERT_TRUE(animator->FindMotion(3, motion));
    EXPECT_STREQ(motion.name.GetText(), "crawler_attack2");
    ASSERT_TRUE(animator->FindMotion(1, motion));
    EXPECT_STREQ(motion.name.GetText(), "crawler_walk");
    {
        std::ofstream list("swapped.dat", std::ios::binary);
        list << "crawler,Models\\Crawler\\,2,crawler_attack2,12,16\n"
             << "crawler,Models\\Crawler\\,3,crawler_attack,10,14\n";
    }
    ASSERT_TRUE(mTable->Read("swapped.dat"));
    ASSERT_TRUE(animator->FindMotion(2, motion));
    EXPECT_STREQ(motion.name.GetText(), "crawler_attack2");
    EXPECT_EQ(motion.data, mTable->FindMotion("crawler_attack2"));
    EXPECT_EQ(motion.triggerFrames[0], 12);
    EXPECT_EQ(motion.triggerFrames[1], 16);
    ASSERT_TRUE(animator->FindMotion(3, motion));
    EXPECT_STREQ(motion.name.GetText(), "crawler_attack");
    EXPECT_EQ(motion.triggerFrames[0], 10);
    EXPECT_FALSE(animator->FindMotion(1, motion)) << "the list read again has no walk";
}

TEST_F(MotionTableAnimatorTest, PlaysAtThirtyFiveFramesASecondAndPosesOnlyWhenUpdating) {
    auto animator = Crawler();
    ASSERT_TRUE(animator);
    EXPECT_EQ(animator->GetLevelCount(), 3);
    MotionInfo walk;
    ASSERT_TRUE(animator->FindMotion(1, walk));
    ASSERT_GT(walk.lastFrame, 8);
    for (int level = 0; level < 3; ++level) {
        SCOPED_TRACE(level);
        const float clock = float(level); // the object's clock only runs forward
        animator->SetLevel(level);
        EXPECT_EQ(animator->GetLevel(), level);
        animator->SetUpdate(true);
        animator->Animate(clock); // a motion starts at the clock the model last saw
        animator->StartMotion(walk, true);
        EXPECT_NEAR(animator->Animate(clock), 0.0f, 1e-4f);
        const Vector3 start = FirstVertex(*animator);
        EXPECT_NEAR(animator->Animate(clock + 0.2f), 7.0f, 0.01f); // 0.2 s at 35 frames a second
        const Vector3 moved = FirstVertex(*animator);
        EXPECT_NE(start, moved);
        animator->SetUpdate(false);
        animator->Animate(clock + 0.3f);
        EXPECT_EQ(FirstVertex(*animator), moved);
    }
}

TEST_F(MotionTableAnimatorTest, NoAnimatorWhenTheTableCannotBuildTheModel) {
    EXPECT_FALSE(Crawler(3, "nobody")); // no line in the motion list
    const std::string missing[] = {"ghost"};
    EXPECT_FALSE(MakeMotionTableAnimator(*mTable, "models\\crawler", missing, 1, "crawler"));
    EXPECT_FALSE(MakeMotionTableAnimator(*mTable, "models\\crawler", nullptr, 1, "crawler"));
    EXPECT_FALSE(Crawler(0));
}

// A motion by name plays on the whole model and is timed at 35 frames a second.
TEST_F(MotionTableAnimatorTest, AMotionByNameGivesItsLengthInSeconds) {
    auto animator = Crawler();
    ASSERT_TRUE(animator);
    const MotionData* walk = mTable->FindMotion(String("crawler_walk"));
    ASSERT_TRUE(walk);
    EXPECT_FLOAT_EQ(animator->PlayNamedMotion(String("crawler_walk")),
                    float(walk->GetFrameCount()) / 35.0f);
    EXPECT_EQ(animator->PlayNamedMotion(String("lightning")), 0.0f) << "a crawler has none";
}

// A motion found in the table is played as found; one known only by its name is looked up by
// it. The two start, blend and restart alike: the same clock and pose, bit for bit, at every
// step of a run of starts, restarts and carried-on motions.
TEST_F(MotionTableAnimatorTest, AMotionPlayedAsFoundPosesAsTheSameMotionFoundByItsName) {
    auto found = Crawler();
    auto named = Crawler();
    ASSERT_TRUE(found && named);
    struct Step {
        int number;
        bool restart;
        float clock;
    };
    const Step steps[] = {{1, true, 0.0f},   {2, true, 0.15f}, {2, false, 0.3f},  {3, true, 0.31f},
                          {1, false, 0.62f}, {1, true, 0.9f},  {3, false, 1.05f}, {2, true, 1.4f}};
    for (auto* animator : {found.get(), named.get()}) {
        animator->SetLevel(0);
        animator->SetUpdate(true);
    }
    for (const Step& step : steps) {
        SCOPED_TRACE(step.clock);
        MotionInfo motion;
        ASSERT_TRUE(found->FindMotion(step.number, motion));
        ASSERT_TRUE(motion.data);
        MotionInfo byName = motion;
        byName.data = nullptr; // nothing found: the name is all there is to go by
        found->StartMotion(motion, step.restart);
        named->StartMotion(byName, step.restart);
        for (float later : {0.0f, 0.05f, 0.12f}) {
            EXPECT_EQ(found->Animate(step.clock + later), named->Animate(step.clock + later));
            EXPECT_EQ(FirstVertex(*found), FirstVertex(*named));
        }
    }
}
