// Animated models built by the motion table: the model and skeleton caches, motions loaded once
// per object, playback through the model, and the objects and files it refuses.

#include "ModelTestSupport.h"

#include "common/renderer/Direct3DLitVertex.h"
#include "models/AnimatedModel.h"
#include "models/Bone.h"
#include "models/DynamicModel.h"
#include "models/MotionClock.h"
#include "models/MotionData.h"
#include "models/MotionTable.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <memory>
#include <random>
#include <string>
#include <vector>

using namespace models_test;
namespace fs = std::filesystem;

namespace {

// A root and an arm 5 above it; the first vertex follows the root, the others the arm.
const char* const kModel = R"(
Node Root { 0 0 0 0  0 0 0 0 1  0 0 0 0 0 0 0 0
  Node Arm { 0 0 0 5  0 0 0 0 1  0 0 0 0 0 0 0 0 } }
Material skin { 0.1 0.1 0.1  0.5 0.5 0.5  0 0 0  0 0 0 0 }
Node Body { Matrix43 { 1 0 0 0 1 0 0 0 1 0 0 0 }
  Mesh { Vertices { 3  0 0 0  2 0 6  0 2 7 }
    VertexAttributes { 3  0 0 1 0 0 1 1 1 1  0 0 1 0 0 1 1 1 1  0 0 1 0 0 1 1 1 1 }
    FaceGroup { 0 1  0 0 1 1 2 2 } }
  LinkedXform { Root: VertexGroup { 0 } }
  LinkedXform { Arm: VertexGroup { 1 2 } }
}
)";

// Eleven frames: the root rises, the arm turns a quarter round x by the last frame.
const char* const kWave = R"(
AnimationSequence "wave" { 10
  TransformController { Root: PositionKeys { 2  0 0 0 0  10 0 0 4 }
    RotationKeys { 1  0 0 0 0 1 } ScaleKeys { 0 } }
  TransformController { Arm: PositionKeys { 0 }
    RotationKeys { 2  0 0 0 0 1  10 -0.7071068 0 0 0.7071068 } ScaleKeys { 0 } }
}
)";

// The root rises as in the wave; the arm has no keys, so it keeps whatever pose it last took.
const char* const kLift = R"(
AnimationSequence "lift" { 10
  TransformController { Root: PositionKeys { 2  0 0 0 0  10 0 0 4 }
    RotationKeys { 1  0 0 0 0 1 } ScaleKeys { 0 } }
}
)";

class AnimatedModelTest : public ModelsTest {
protected:
    void SetUp() override {
        ModelsTest::SetUp();
        mDirectory = mFolder.Root() + "/";
        WriteText("crawler.POZ", kModel);
        WriteText("crawler1.POZ", std::string(kModel));
        WriteText("wave.MOT", kWave);
        WriteText("still.MOT", kWave);
        WriteText("lift.MOT", kLift);
        WriteList("crawler," + mDirectory + ",4,wave,3,-1\n" + "crawler," + mDirectory +
                  ",5,still,-1,-1\n" + "crawler," + mDirectory + ",4,wave,-1,-1\n" + "crawler," +
                  mDirectory + ",7,lift,-1,-1\n" + "Strider," + mDirectory + ",4,wave,-1,-1\n");
    }
    void WriteText(const std::string& name, const std::string& text) {
        mFolder.Write(name, Bytes().Raw(text.data(), text.size()));
    }
    void WriteList(const std::string& text) { WriteText("motions.dat", text); }
    std::unique_ptr<MotionTable> Table() {
        return std::make_unique<MotionTable>(mFolder.Path("motions.dat").c_str());
    }
    std::unique_ptr<AnimatedModel> Create(MotionTable& table, const char* name = "Crawler",
                                          int count = 2) {
        const String files[] = {"crawler", "crawler1"};
        return std::unique_ptr<AnimatedModel>(
            table.CreateModel(mDirectory.c_str(), files, name, count));
    }
    bool Exists(const std::string& name) const { return fs::exists(mFolder.Path(name)); }
    void Age(const std::string& name, int seconds) {
        fs::last_write_time(mFolder.Path(name), fs::last_write_time(mFolder.Path(name)) -
                                                    std::chrono::seconds(seconds));
    }
    // The skinned positions of the current model after playing the wave to time t.
    static std::vector<Vector3> Pose(AnimatedModel& model, float t) {
        model.PlayMotion("wave", false, 0, "", 0.0f);
        model.Animate(0.0f);
        model.Animate(t);
        std::vector<Vector3> positions;
        for (const auto& copies : model.GetCurrentModel()->VertexCopies())
            for (const Direct3DLitVertex* v : copies)
                positions.emplace_back(v->x, v->y, v->z);
        return positions;
    }

    ScratchFolder mFolder;
    std::string mDirectory;
};

} // namespace

TEST_F(AnimatedModelTest, BuildsFromTextThenFromCachesWithIdenticalSkinning) {
    auto table = Table();
    auto first = Create(*table);
    ASSERT_TRUE(first);
    EXPECT_EQ(first->mBoneCount, 2u);
    EXPECT_EQ(first->mCurrentModel, 0);
    EXPECT_TRUE(first->mModelChanged);
    for (const char* cache : {"crawler.SKL", "crawler.CRP", "crawler1.CRP", "wave.DAM"})
        EXPECT_TRUE(Exists(cache)) << cache;
    EXPECT_FALSE(Exists("crawler1.SKL")); // the skeleton comes from the first file
    const std::vector<Vector3> fromText = Pose(*first, 0.2f);

    // Caches only: the text files are gone.
    fs::remove(mFolder.Path("crawler.POZ"));
    fs::remove(mFolder.Path("crawler1.POZ"));
    fs::remove(mFolder.Path("wave.MOT"));
    auto again = Table();
    auto second = Create(*again);
    ASSERT_TRUE(second);
    const std::vector<Vector3> fromCaches = Pose(*second, 0.2f);
    ASSERT_EQ(fromText.size(), fromCaches.size());
    ASSERT_FALSE(fromText.empty());
    for (std::size_t i = 0; i < fromText.size(); ++i)
        EXPECT_EQ(fromText[i], fromCaches[i]) << i;
}

TEST_F(AnimatedModelTest, PlaysMotionsOnTheSkeleton) {
    auto table = Table();
    auto model = Create(*table);
    ASSERT_TRUE(model);
    model->mFramesPerSecond = 10.0f;
    // At the last frame the root has risen 4 and the arm turned a quarter round x.
    const std::vector<Vector3> end = Pose(*model, 1.0f);
    EXPECT_EQ(model->GetMotionLength(""), 11);
    EXPECT_FLOAT_EQ(model->GetMotionTime("Arm"), 10.0f); // from the nearest ancestor
    const Bone* arm = model->FindBone("Arm");
    ASSERT_TRUE(arm);
    EXPECT_EQ(arm->mWorldPosition, Vector3(0, 0, 9));
    // The file's y runs the other way. Vertex 1, (2, 0, 1) from the arm, turns a quarter
    // round x to (2, -1, 0); vertex 0 rises with the root.
    for (const Vector3& expected : {Vector3(0, 0, 4), Vector3(2, -1, 9), Vector3(0, -2, 7)})
        EXPECT_NE(std::find(end.begin(), end.end(), expected), end.end()) << expected;
}

TEST_F(AnimatedModelTest, ScalesTheWholeSkeletonWhenEnabled) {
    auto table = Table();
    auto model = Create(*table);
    ASSERT_TRUE(model);
    model->mFramesPerSecond = 10.0f;
    model->mScaleEnabled = 1;
    model->mScale = Vector3(1, 1, 2);
    const std::vector<Vector3> end = Pose(*model, 1.0f);
    // The root rises 8, the arm sits 10 above it, its vertex 1 turned to (2, -2, 0).
    EXPECT_EQ(model->FindBone("Arm")->mWorldPosition, Vector3(0, 0, 18));
    for (const Vector3& expected : {Vector3(0, 0, 8), Vector3(2, -2, 18)})
        EXPECT_NE(std::find(end.begin(), end.end(), expected), end.end()) << expected;
}

TEST_F(AnimatedModelTest, BoneOperationsRefuseUnknownNames) {
    auto table = Table();
    auto model = Create(*table);
    ASSERT_TRUE(model);
    EXPECT_FALSE(model->SetBoneScale({2, 2, 2}, "Tail", true));
    EXPECT_FALSE(model->SetBoneRotation("Tail", Quat(), 0.5f));
    EXPECT_TRUE(model->SetBoneScale({2, 2, 2}, "Root", true));
    EXPECT_TRUE(model->mBonesChanged);
    EXPECT_TRUE(model->FindBone("Arm")->mScaleOverride); // the subtree
    EXPECT_TRUE(model->SetBoneRotation("Arm", Quat(Vector3(0, 0, 1), 1.0f), 0.5f));
    model->PlayMotion("nothing", false, 0, "", 0.0f);
    model->PlayMotion("wave", false, 0, "Tail", 0.0f);
    EXPECT_EQ(model->GetMotionLength(""), 0);
    EXPECT_EQ(model->GetMotionLength("Tail"), 0);
    EXPECT_FALSE(model->ReserveModels(3)); // already reserved
}

TEST_F(AnimatedModelTest, LoadsAnObjectsMotionsOnce) {
    auto table = Table();
    WriteList("crawler," + mDirectory + ",4,wave,3,-1\n");
    table->Reload();
    ASSERT_TRUE(Create(*table));
    fs::remove(mFolder.Path("wave.MOT"));
    fs::remove(mFolder.Path("wave.DAM"));
    EXPECT_TRUE(Create(*table)); // nothing to load again
    ASSERT_TRUE(table->FindMotion("wave"));
    table->Reload(); // the motions are dropped and must be read again
    EXPECT_FALSE(table->FindMotion("wave"));
    EXPECT_FALSE(Create(*table));
}

TEST_F(AnimatedModelTest, RefusesObjectsItCannotBuild) {
    auto table = Table();
    EXPECT_FALSE(Create(*table, "strider")); // its line is written in another case
    EXPECT_FALSE(Create(*table, "nobody"));  // no line at all
    // "never" has no file: the crawler's motions fail.
    WriteList("crawler," + mDirectory + ",4,wave,3,-1\n" + "crawler," + mDirectory +
              ",6,never,-1,-1\n");
    table->Reload();
    EXPECT_FALSE(Create(*table, "crawler"));
    EXPECT_TRUE(LogHas("*** cannot open the motion file " + mDirectory + "never.MOT"));
    auto missing = std::make_unique<MotionTable>(mFolder.Path("none.dat").c_str());
    EXPECT_FALSE(Create(*missing));
    fs::remove(mFolder.Path("crawler1.POZ"));
    fs::remove(mFolder.Path("crawler1.CRP"));
    WriteList("crawler," + mDirectory + ",4,wave,3,-1\n");
    table->Reload();
    EXPECT_FALSE(Create(*table)); // a level of detail is missing
    EXPECT_TRUE(Create(*table, "crawler", 1));
}

TEST_F(AnimatedModelTest, AnswersActionNumbers) {
    auto table = Table();
    String motion;
    int t1 = 0, t2 = 0;
    EXPECT_TRUE(table->GetMotion("CRAWLER", 4, motion, t1, t2));
    EXPECT_EQ(motion, "wave"); // the first of two lines for action 4
    EXPECT_TRUE(table->GetMotion("crawler", 4, motion, t1, t2));
    EXPECT_EQ(t1, 3);
    EXPECT_EQ(t1, 3);
    EXPECT_EQ(t2, -1);
    EXPECT_TRUE(table->GetMotionName("crawler", 5, motion));
    EXPECT_EQ(motion, "still");
    EXPECT_FALSE(table->GetMotionName("crawler", 6, motion));
    EXPECT_FALSE(table->GetMotionName("strider", 4, motion));
}

TEST_F(AnimatedModelTest, StaleOrDamagedCachesAreReadAgainFromText) {
    WriteList("crawler," + mDirectory + ",4,wave,3,-1\n");
    ASSERT_TRUE(Create(*Table()));
    const auto written = fs::last_write_time(mFolder.Path("crawler.CRP"));
    // Older than its source: ignored and rewritten.
    Age("crawler.CRP", 100);
    Age("crawler.SKL", 100);
    ASSERT_TRUE(Create(*Table()));
    EXPECT_GE(fs::last_write_time(mFolder.Path("crawler.CRP")), written);
    // A cache naming a vertex the model does not have: the text is read instead.
    WriteText("crawler1.CRP", std::string("\x01\0\0\0\x63\0\0\0", 8));
    auto table = Table();
    auto model = Create(*table);
    ASSERT_TRUE(model);
    EXPECT_EQ(model->GetModel(1)->mModelData->mPositions.GetCount(), 3);
}

TEST_F(AnimatedModelTest, ReducedDetailTakesTheSkeletonFromTheOneFile) {
    WriteList("crawler," + mDirectory + ",4,wave,3,-1\n");
    auto table = Table();
    table->SetReducedDetail(true);
    const String files[] = {"crawler1"};
    std::unique_ptr<AnimatedModel> model(
        table->CreateModel(mDirectory.c_str(), files, "crawler", 1));
    ASSERT_TRUE(model);
    EXPECT_EQ(model->mBoneCount, 2u);
    EXPECT_TRUE(Exists("crawler1.SKL"));
}

TEST_F(AnimatedModelTest, ResetsItsTimeStep) {
    AnimatedModel model;
    model.mSecondsPerFrame = 0.028571429f;
    model.mFramesPerSecond = 35.0f;
    model.ResetTimeStep();
    EXPECT_FLOAT_EQ(model.mSecondsPerFrame, 0.033333f);
    EXPECT_FLOAT_EQ(model.mFramesPerSecond, 1.0f / 0.033333f);
    EXPECT_FALSE(model.LoadModel("", "anything", 0)); // no room reserved
    EXPECT_FALSE(model.LoadMotion("", "wave", ""));   // no skeleton
    model.Animate(1.0f);                              // nothing to do
}

namespace {

bool SameBits(float a, float b) {
    return std::memcmp(&a, &b, sizeof a) == 0;
}

} // namespace

// Two twins play the wave out of view under one clock of uneven steps (a stop, a long pause,
// steps short and long): one updated through its skeleton, the other by the root's clock it
// lent. Each step both reach the same frame to the bit; given back, the clock leaves the
// skeleton posing as its twin does.
TEST_F(AnimatedModelTest, ALentClockKeepsTheFramesOfTheSkeletonItCameFrom) {
    for (const bool loop : {true, false}) {
        SCOPED_TRACE(loop);
        auto table = Table();
        auto through = Create(*table), lent = Create(*table);
        ASSERT_TRUE(through && lent);
        std::mt19937 random(7);
        std::uniform_real_distribution<float> step(0.0f, 0.09f);
        float clock = 0.37f;
        for (AnimatedModel* model : {through.get(), lent.get()}) {
            model->mFramesPerSecond = 35.0f;
            model->PlayMotion("wave", loop, 0, "", 0.0f);
            model->Animate(clock);
            model->mEvaluate = 0;
            model->mSkin = 0;
            model->Animate(clock + 0.031f);
        }
        clock += 0.031f;
        MotionClock motion;
        ASSERT_TRUE(lent->LendRootClock(motion));
        for (int i = 0; i < 400; ++i) {
            const float dt = i == 50 ? 0.0f : i == 120 ? 700.0f : i % 7 == 0 ? 1.3f : step(random);
            clock += dt;
            through->Animate(clock);
            ASSERT_TRUE(SameBits(motion.Advance(clock), through->GetMotionTime(""))) << i;
        }
        lent->ReturnRootClock(motion);
        for (AnimatedModel* model : {through.get(), lent.get()}) {
            model->mEvaluate = 1;
            model->mSkin = 1;
        }
        EXPECT_EQ(Pose(*lent, clock + 0.2f), Pose(*through, clock + 0.2f));
    }
}

// Only a lone motion on the root, unposed and played forward by the clock, lends its clock.
TEST_F(AnimatedModelTest, LendsNoClockWhenAnUpdateWouldChangeMoreThanTheRootsFrame) {
    struct Case {
        const char* name;
        void (*set)(AnimatedModel&);
        bool lends;
    };
    const Case cases[] = {
        {"the root's motion alone", [](AnimatedModel&) {}, true},
        {"posing", [](AnimatedModel& m) { m.mEvaluate = 1; }, false},
        {"backward", [](AnimatedModel& m) { m.mForward = 0; }, false},
        {"stepping", [](AnimatedModel& m) { m.mStepMode = 1; }, false},
        {"a motion queued",
         [](AnimatedModel& m) { m.PlayMotionOnce("still", true, false, 0, "", 0.0f, false); },
         false},
        {"the arm's own motion",
         [](AnimatedModel& m) { m.PlayMotion("wave", true, 0, "Arm", 0.0f); }, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto table = Table();
        auto model = Create(*table);
        ASSERT_TRUE(model);
        MotionClock motion;
        EXPECT_FALSE(model->LendRootClock(motion)); // nothing plays yet
        model->PlayMotion("wave", true, 0, "", 0.0f);
        model->mEvaluate = 0;
        model->Animate(0.0f);
        model->Animate(0.1f);
        c.set(*model);
        EXPECT_EQ(model->LendRootClock(motion), c.lends);
    }
}

namespace {

// The bones' pose and every level's skinned vertices, as bits.
std::vector<float> PoseBits(const AnimatedModel& model) {
    std::vector<float> bits;
    for (const char* name : {"Root", "Arm"}) {
        const Bone& bone = *model.FindBone(name);
        for (const Vector3& v : {bone.mWorldPosition})
            bits.insert(bits.end(), {v.x, v.y, v.z});
        for (const Quat& q : {bone.mWorldRotation, bone.mAnimRotation})
            bits.insert(bits.end(), {q.x, q.y, q.z, q.w});
    }
    for (int level = 0; level < model.mModelCount; ++level)
        for (const auto& copies : model.GetModel(level)->VertexCopies())
            for (const Direct3DLitVertex* v : copies)
                bits.insert(bits.end(), {v->x, v->y, v->z});
    return bits;
}

bool SameBits(const std::vector<float>& a, const std::vector<float>& b) {
    return a.size() == b.size() && std::memcmp(a.data(), b.data(), a.size() * sizeof(float)) == 0;
}

} // namespace

// Twins take the same updates, one posing at each, the other leaving its pose to the reader:
// motions started, levels changed, the arm turned by hand, updates out of view that pose
// nothing, reads between updates and none for several. A motion the arm has no keys in leaves
// the arm as the last update posed it: an update that nobody read still counts then.
TEST_F(AnimatedModelTest, APoseLeftToItsReaderIsThePoseEachUpdateWouldHaveLeft) {
    struct Step {
        float clock;
        const char* start; // a motion started before the update
        int level;
        float turn; // of the arm, by hand
        bool posing;
        bool read;
    };
    const Step steps[] = {
        {0.0f, "wave", 0, 0.0f, true, true},   {0.3f, nullptr, 0, 0.0f, true, false},
        {0.5f, "lift", 0, 0.0f, true, false},  {0.6f, nullptr, 0, 0.0f, true, true},
        {0.7f, "wave", 1, 0.0f, true, false},  {0.8f, nullptr, 0, 0.0f, true, true},
        {0.9f, "lift", 0, 0.0f, true, false},  {1.0f, nullptr, 1, 0.0f, true, false},
        {1.1f, "wave", 1, 0.0f, true, true},   {1.2f, nullptr, 1, 0.4f, true, false},
        {1.3f, nullptr, 1, 0.4f, true, false}, {1.4f, nullptr, 1, 0.9f, false, false},
        {1.5f, nullptr, 1, 0.9f, false, true}, {1.6f, nullptr, 0, 0.9f, true, false},
        {1.7f, "lift", 0, 0.2f, true, false},  {1.8f, nullptr, 0, 0.2f, true, true},
    };
    auto table = Table();
    auto eager = Create(*table), deferred = Create(*table);
    ASSERT_TRUE(eager && deferred);
    for (AnimatedModel* model : {eager.get(), deferred.get()})
        model->mFramesPerSecond = 10.0f;
    for (std::size_t i = 0; i < std::size(steps); ++i) {
        SCOPED_TRACE(i);
        const Step& step = steps[i];
        for (AnimatedModel* model : {eager.get(), deferred.get()}) {
            if (step.start)
                model->PlayMotionOnce(step.start, false, false, 0, "", 0.0f, false);
            model->SelectModel(step.level);
            model->SetBoneRotation("Arm", Quat(Vector3(0, 0, 1), step.turn), 1.0f);
            model->mEvaluate = model->mSkin = step.posing ? 1 : 0;
        }
        eager->Animate(step.clock);
        deferred->AnimateDeferred(step.clock);
        if (step.read) {
            deferred->SettlePose();
            ASSERT_TRUE(SameBits(PoseBits(*eager), PoseBits(*deferred)));
        }
    }
}
