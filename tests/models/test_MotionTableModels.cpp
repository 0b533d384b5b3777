// The motion table reads an object's files once: every later model of them is a copy that
// poses as the model read from the files, and each model keeps its own skeleton and skin.

#include "tests/models/GameModelFolders.h"

#include "common/renderer/Direct3DLitVertex.h"
#include "models/AnimatedModel.h"
#include "models/Bone.h"
#include "models/DynamicModel.h"
#include "models/MotionData.h"
#include "models/MotionTable.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <memory>
#include <random>
#include <vector>

namespace {

// The crawler's files and the motion list in the working folder, as the game finds them.
class MotionTableModels : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(EnterGameModelFolders(mDirectory, {"Crawler"}));
        mTable = std::make_unique<MotionTable>();
    }

    std::unique_ptr<AnimatedModel> Crawler() {
        return std::unique_ptr<AnimatedModel>(
            mTable->CreateModel("models\\crawler\\", kFiles, "crawler", 3));
    }

    // The crawler read from its files alone, with no table.
    static std::unique_ptr<AnimatedModel> ReadCrawler() {
        auto model = std::make_unique<AnimatedModel>();
        EXPECT_TRUE(model->ReserveModels(3));
        for (int i = 0; i < 3; ++i)
            EXPECT_TRUE(model->LoadModel("models\\crawler\\", Filename(kFiles[i].GetText()), i));
        model->SelectModel(0);
        return model;
    }

    // Plays the motion from the start at the clock on the whole skeleton.
    void Play(AnimatedModel& model, const char* motion, float clock) {
        model.Animate(clock);
        model.GetRoot()->QueueMotionNow(mTable->FindMotion(motion), true, 0, false, 0, false);
    }

    static std::vector<Vector3> Pose(const AnimatedModel& model) {
        std::vector<Vector3> pose;
        for (const auto& copies : model.GetCurrentModel()->VertexCopies())
            for (const Direct3DLitVertex* vertex : copies)
                pose.emplace_back(vertex->x, vertex->y, vertex->z);
        return pose;
    }

    static inline const String kFiles[] = {"crawler", "crawler1", "crawler2"};
    std::unique_ptr<TempDirectory> mDirectory;
    std::unique_ptr<MotionTable> mTable;
};

} // namespace

TEST_F(MotionTableModels, AModelMadeAgainPosesAsTheModelReadFromItsFiles) {
    auto first = Crawler();
    auto again = Crawler();
    auto read = ReadCrawler();
    ASSERT_TRUE(first && again && read);
    ASSERT_EQ(again->mBoneCount, read->mBoneCount);
    for (int level = 0; level < 3; ++level) {
        SCOPED_TRACE(level);
        for (AnimatedModel* model : {first.get(), again.get(), read.get()}) {
            model->SelectModel(level);
            Play(*model, "crawler_walk", float(level));
        }
        EXPECT_EQ(Pose(*again), Pose(*read)) << "before the motion";
        for (float clock : {0.1f, 0.37f, 1.9f}) {
            for (AnimatedModel* model : {first.get(), again.get(), read.get()})
                model->Animate(float(level) + clock);
            const std::vector<Vector3> pose = Pose(*read);
            ASSERT_FALSE(pose.empty());
            EXPECT_EQ(Pose(*first), pose) << clock;
            EXPECT_EQ(Pose(*again), pose) << clock;
        }
    }
}

TEST_F(MotionTableModels, ModelsOfOneKindKeepTheirOwnSkeletonAndSkin) {
    auto walker = Crawler();
    auto biter = Crawler();
    ASSERT_TRUE(walker && biter);
    const std::vector<Vector3> rest = Pose(*biter);
    Play(*walker, "crawler_walk", 0.0f);
    walker->Animate(0.2f);
    walker->Animate(0.4f);
    EXPECT_NE(Pose(*walker), rest);
    EXPECT_EQ(Pose(*biter), rest) << "the walk moved another model's skin";
    EXPECT_EQ(biter->GetRoot()->mCurrentMotion, nullptr);
    walker->SetBoneScale(Vector3(2, 2, 2), walker->GetRoot()->mName, true);

    const float walked = walker->GetMotionTime("");
    Play(*biter, "crawler_attack", 0.0f);
    biter->Animate(0.2f); // the attack starts here
    biter->Animate(0.4f);
    EXPECT_NEAR(biter->GetMotionTime(""), 0.2f * biter->mFramesPerSecond, 0.01f);
    EXPECT_EQ(walker->GetMotionTime(""), walked) << "another model's clock";
    EXPECT_EQ(biter->GetRoot()->mScaleOverride, 0) << "another model's scale";
    // A model made after the others played is made at rest, as the first was.
    auto late = Crawler();
    ASSERT_TRUE(late);
    EXPECT_EQ(Pose(*late), rest);
    EXPECT_EQ(late->GetRoot()->mCurrentMotion, nullptr);
    EXPECT_EQ(late->GetRoot()->mScaleOverride, 0);
}

namespace {

// Every bone's pose and every level's skinned vertices, as bits.
std::vector<std::uint32_t> PoseBits(const AnimatedModel& model) {
    std::vector<float> values;
    std::vector<const Bone*> bones{model.GetRoot()};
    while (!bones.empty()) {
        const Bone* bone = bones.back();
        bones.pop_back();
        const Vector3& p = bone->mWorldPosition;
        const Quat& r = bone->mWorldRotation;
        const Quat& a = bone->mAnimRotation;
        values.insert(values.end(), {p.x, p.y, p.z, r.x, r.y, r.z, r.w, a.x, a.y, a.z, a.w});
        for (const Bone* next : {bone->GetNext(), bone->GetChild()})
            if (next)
                bones.push_back(next);
    }
    for (int level = 0; level < model.mModelCount; ++level)
        for (const auto& copies : model.GetModel(level)->VertexCopies())
            for (const Direct3DLitVertex* v : copies)
                values.insert(values.end(), {v->x, v->y, v->z});
    std::vector<std::uint32_t> bits(values.size());
    std::memcpy(bits.data(), values.data(), values.size() * sizeof(float));
    return bits;
}

} // namespace

// A crawler left to its reader poses, whenever read, as its twin posed at every update: over
// uneven steps with motions started (cut in or faded into, looping or held), levels changed,
// updates out of view, and reads now and then.
TEST_F(MotionTableModels, APoseLeftToItsReaderMatchesOnePosedAtEveryUpdate) {
    auto eager = Crawler();
    auto deferred = Crawler();
    ASSERT_TRUE(eager && deferred);
    const char* const motions[] = {"crawler_walk", "crawler_attack", "crawler_attack2"};
    std::mt19937 random(11);
    auto chance = [&random](int percent) { return int(random() % 100) < percent; };
    float clock = 0.0f;
    int reads = 0;
    for (int step = 0; step < 400; ++step) {
        SCOPED_TRACE(step);
        const bool start = step == 0 || chance(12);
        const char* motion = motions[random() % 3];
        const int fade = chance(50) ? int(random() % 12) : 0;
        const bool loop = chance(70);
        const int level = chance(10) ? int(random() % 3) : eager->mCurrentModel;
        const bool posing = !chance(15);
        for (AnimatedModel* model : {eager.get(), deferred.get()}) {
            if (start)
                model->PlayMotionOnce(motion, loop, false, fade, "", 0.0f, false);
            model->SelectModel(level);
            model->mEvaluate = model->mSkin = posing ? 1 : 0;
            model->mFramesPerSecond = 35.0f;
        }
        clock += chance(5) ? 1.7f : float(random() % 60) / 1000.0f;
        eager->Animate(clock);
        deferred->AnimateDeferred(clock);
        if (chance(20)) {
            ++reads;
            deferred->SettlePose();
            ASSERT_EQ(PoseBits(*eager), PoseBits(*deferred));
        }
    }
    deferred->SettlePose();
    EXPECT_EQ(PoseBits(*eager), PoseBits(*deferred));
    EXPECT_GT(reads, 40);
}
