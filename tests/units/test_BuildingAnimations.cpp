// The demo buildings' skinned models as the buildings drive them through the motion table: the
// motions each needs, construction following the progress, the tower's turret and firing
// trigger, the mine's trigger animation before it blows, and the plant's and storage's parts.

#include "tests/platform/TempDirectory.h"
#include "tests/units/BuildingTestSupport.h"

#include "common/renderer/Direct3DLitVertex.h"
#include "models/DynamicModel.h"
#include "models/MotionTable.h"
#include "world/MotionTableAnimator.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <functional>
#include <numbers>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

// Shows the demo buildings' real model files through the motion table and measures the posed
// vertices, so a wrong motion, part name or angle appears as a wrong position. Each test starts in
// a scratch folder holding the copied files, gives a building an animator, ticks it and then reads
// the vertices of its current detail level. Poses change on ticks, so a test that sets progress,
// angle or store must tick before it measures. Tower shots go to a counting function instead of
// creating projectiles.
constexpr float kPi = std::numbers::pi_v<float>;

// The buildings' files and the motion list copied from the game folder into a scratch folder
// that is the working directory, so the game's own names resolve as in the game.
class BuildingAnimationTest : public BuildingFixture {
protected:
    void SetUp() override {
        // Resolved before TempDirectory changes the working directory; afterwards the relative
        // name "game" would point into the scratch folder.
        const fs::path game = fs::absolute("game");
        mDirectory = std::make_unique<TempDirectory>(true);
        ASSERT_TRUE(fs::exists(game / "Models" / "motions.dat")) << "run from the build folder";
        // This also creates Models, which the copy of the motion list needs.
        fs::create_directories("Models/Buildings");
        fs::copy(game / "Models" / "motions.dat", "Models/motions.dat");
        fs::copy(game / "Models" / "Buildings", "Models/Buildings");
        mTable = std::make_unique<MotionTable>();
        auto* shot = new EffectThing;
        shot->mName = "TowerShot";
        mObjects.AddTemplate(shot);
        // The shot maker is shared by all towers and outlives the test, so TearDown has to clear
        // it. The counter is static too and is reset here.
        GunTower::SetShotMaker(&BuildingAnimationTest::CountShot);
        gShots = 0;
    }
    void TearDown() override { GunTower::SetShotMaker(nullptr); }

    std::unique_ptr<ObjectAnimator> Animator(const std::string& name) {
        // One model per detail level: for "mine" these are mine, mine1 and mine2.
        const std::string levels[] = {name, name + "1", name + "2"};
        return MakeMotionTableAnimator(*mTable, "models\\Buildings", levels, 3, name.c_str());
    }
    // The building shown on the model, in view, playing its idle motion.
    template <typename T>
    T* Animated(T* building, const std::string& model) {
        // This attaches the model and marks the building visible; a test that needs the idle
        // motion calls PlayIdleAnimation after StartGame.
        building->SetAnimator(Animator(model));
        EXPECT_NE(building->GetAnimator(), nullptr) << model;
        building->mVisible = 1;
        return building;
    }
    static std::vector<Vector3> Vertices(VObject& object) {
        auto* model = static_cast<DynamicModel*>(
            object.GetAnimator()->GetLevelModel(object.GetAnimator()->GetLevel()));
        std::vector<Vector3> points;
        // A vertex can have several copies in the model. The first one is enough for its position,
        // and vertices without copies are skipped.
        for (const auto& copies : model->VertexCopies())
            if (!copies.empty())
                points.emplace_back(copies.front()->x, copies.front()->y, copies.front()->z);
        return points;
    }
    static Vector3 Extreme(const std::vector<Vector3>& points,
                           const std::function<float(const Vector3&)>& key) {
        // The list must not be empty, as the search starts from its first point. It returns the
        // whole point, so a test can search along one axis and check another.
        Vector3 best = points.front();
        for (const Vector3& p : points)
            if (key(p) > key(best))
                best = p;
        return best;
    }
    // Has the shape of a shot maker and returns true, as if a shot had been made. It is static to
    // serve as a plain function, so it can only count in a static member.
    static bool CountShot(GameThing&, const GameThing&, const Vector3&, GameThing&, float) {
        ++gShots;
        return true;
    }
    static inline int gShots = 0;

    std::unique_ptr<TempDirectory> mDirectory;
    std::unique_ptr<MotionTable> mTable;
};

TEST_F(BuildingAnimationTest, EveryBuildingHasItsMotionsAndNamedParts) {
    struct Case {
        const char* model;
        // For the mine, -1 means that motion 2 exists but has no trigger frame, unlike -2, where
        // FindMotion itself must fail.
        int actionTrigger; // of motion 2; -2: no such motion
        std::vector<const char*> scaledParts, turnedParts;
    };
    const Case cases[] = {
        {"hive", -2, {}, {"crown"}},
        {"animaplant", -2, {"bulb"}, {}},
        {"storage", -2, {"belly"}, {}},
        {"gcritbld", -2, {}, {"roof", "door"}},
        {"rcritbld", -2, {}, {"roof", "door"}},
        {"guntower", 3, {}, {"turret", "barrel"}},
        {"mine", -1, {}, {"light"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.model);
        auto animator = Animator(c.model);
        ASSERT_TRUE(animator);
        EXPECT_EQ(animator->GetLevelCount(), 3);
        for (int n : {Building::kAnimConstruction, Building::kAnimProduction, 4}) {
            MotionInfo motion;
            ASSERT_TRUE(animator->FindMotion(n, motion)) << n;
            EXPECT_GT(motion.lastFrame, 20) << n;
        }
        MotionInfo action;
        ASSERT_EQ(animator->FindMotion(2, action), c.actionTrigger != -2);
        if (c.actionTrigger != -2) {
            EXPECT_EQ(action.triggerFrames[0], c.actionTrigger);
            EXPECT_EQ(action.triggerFrames[1], -1) << "one shot a firing";
        }
        for (const char* part : c.scaledParts)
            EXPECT_TRUE(animator->SetPartScale(String(part), 1.0f)) << part;
        for (const char* part : c.turnedParts)
            EXPECT_TRUE(animator->SetPartTurn(String(part), 0.0f)) << part;
        // An unknown part is refused, which shows that the successes above really depend on the
        // names.
        EXPECT_FALSE(animator->SetPartTurn(String("nothing"), 0.0f));
    }
}

TEST_F(BuildingAnimationTest, ConstructionRisesWithTheProgressAndPausesWithIt) {
    BuildingPartFields f;
    // Construction motion covers the progress from 0.2 to 1, so the clock stands at (progress -
    // 0.2) / 0.8 of its length.
    f.animStart = 0.2f;
    auto* hall = Animated(Add(ReadBuilding<Building>(f), 20, 1), "gcritbld");
    StartGame();
    ASSERT_TRUE(hall->SetAnimation(Building::kAnimConstruction, true, false));
    auto topAt = [&](float progress) {
        hall->mBuildProgress = progress;
        Tick(*hall, 0.5f, MsgClientTick); // a client's tick: no payment while paused
        return Extreme(Vertices(*hall), [](const Vector3& p) { return p.z; }).z;
    };
    const float early = topAt(0.1f);
    EXPECT_FLOAT_EQ(hall->mAnimClock, 0.0f) << "before its start the motion waits";
    EXPECT_FLOAT_EQ(topAt(0.1f), early) << "a paused building stays as it is";
    const float half = topAt(0.6f);
    // (0.6 - 0.2) / 0.8 = 0.5. The tick lasts half a second, but the clock is set by the progress
    // and not by that time.
    EXPECT_NEAR(hall->mAnimClock, 0.5f * hall->mAnimLength, 1e-4f);
    // Just below 1, so the building still counts as under construction and keeps its construction
    // motion, almost at the end.
    const float done = topAt(0.998f);
    EXPECT_LT(early, half);
    EXPECT_LT(half, done) << "the hall rises out of the ground as it is paid for";
    EXPECT_GT(done, 60.0f) << "standing at its full height: the roof's peak";
}

TEST_F(BuildingAnimationTest, TheTurretPartFacesTheTurretAngleAndTheShotLeavesAtTheTrigger) {
    auto* tower = Animated(
        Add(ReadBuilding<GunTower>({}, TowerPart(1.0f, "TowerShot", 1.0f, "turret")), 20, 2),
        "guntower");
    auto* target = Add(new EffectThing, 30, 1, Vector3(0.0f, 300.0f, 0.0f));
    StartGame();
    tower->PlayIdleAnimation();
    // The tick poses the model; without it the vertices wouldn't show the idle motion or the
    // turret angle.
    Tick(*tower, 0.05f);
    const Vector3 muzzle = Extreme(Vertices(*tower), [](const Vector3& p) { return p.x; });
    EXPECT_NEAR(muzzle.x, 24.0f, 0.5f) << "the barrel points along x at angle 0";
    EXPECT_NEAR(muzzle.z, 18.0f, 1.5f) << "its muzzle where the towers' shots leave";

    // A quarter turn to the left, which also points the barrel at the target on the y axis.
    tower->mTurretAngle = kPi / 2.0f;
    Tick(*tower, 0.05f);
    const std::vector<Vector3> turned = Vertices(*tower);
    const Vector3 north = Extreme(turned, [](const Vector3& p) { return p.y; });
    EXPECT_NEAR(north.y, muzzle.x, 0.5f) << "the barrel now points along y";
    EXPECT_NEAR(north.z, muzzle.z, 0.5f);
    // If the base turned along with the turret, or a part of the barrel stayed behind, a vertex
    // would still lie further out along x.
    EXPECT_LE(Extreme(turned, [](const Vector3& p) { return p.x; }).x, 7.01f)
        << "nothing reaches further along x than the base's own radius";

    ASSERT_TRUE(tower->FireAt(*target));
    EXPECT_EQ(tower->mAnimation, 2);
    EXPECT_EQ(gShots, 0) << "the shot waits for the firing motion's trigger";
    // The trigger is frame 3 at 35 frames a second, about 0.086 seconds in. With steps of 0.02 the
    // fifth tick crosses it, and the limit of ten ends the loop if no shot comes.
    for (int i = 0; i < 10 && gShots == 0; ++i)
        Tick(*tower, 0.02f);
    EXPECT_EQ(gShots, 1);
    // The tolerance allows for the step size: the clock is read after the tick that crossed the
    // trigger, at about 0.10.
    EXPECT_NEAR(tower->mAnimClock - tower->mAnimStart, 3.0f / 35.0f, 0.03f);
}

TEST_F(BuildingAnimationTest, AMineBlowsWhenItsTriggerMotionEnds) {
    auto* mine = Animated(Add(ReadBuilding<Mine>({}, MinePart("")), 20, 2), "mine");
    StartGame();
    // The collision starts motion 2 instead of blowing the mine up at once.
    mine->HandleMessage(MsgCollision, 30, 0);
    ASSERT_EQ(mine->mAnimation, 2);
    const float length = mine->mAnimLength;
    // Stops at least 0.05 seconds short of the end of the motion, so the mine must still be whole.
    for (float t = 0.0f; t < length - 0.1f; t += 0.05f)
        Tick(*mine, 0.05f);
    EXPECT_EQ(mine->mDetonated, 0) << "the light spins and the plate hops first";
    // At most 0.1 seconds remain, and these ticks add 0.3, which carries the clock past the end
    // despite rounding.
    for (int i = 0; i < 6; ++i)
        Tick(*mine, 0.05f);
    EXPECT_EQ(mine->mDetonated, 1);
}

TEST_F(BuildingAnimationTest, ThePlantsBulbGrowsAndTheStoragesBellySwells) {
    auto top = [](VObject& object) {
        return Extreme(Vertices(object), [](const Vector3& p) { return p.z; }).z;
    };
    BuildingPartFields f;
    f.intAttribute = 0;
    auto* plant =
        Animated(Add(ReadBuilding<AnimaPlant>(f, PlantPart(200.0f, 0.5f, 1.0f, "bulb")), 20, 1),
                 "animaplant");
    auto* storage = Animated(
        Add(ReadBuilding<StorageBldg>(f, Bytes().F32(2.0f).Field("belly")), 21, 1), "storage");
    StartGame();
    plant->PlayIdleAnimation();
    // Progress at the start of the construction motion, where the bulb has its smallest size.
    // Client ticks are used so that no payment moves the progress the test has set.
    plant->mBuildProgress = f.animStart;
    Tick(*plant, 0.05f, MsgClientTick);
    const float small = top(*plant);
    // Close to complete but still below 1, so the bulb's size is still taken from the progress.
    plant->mBuildProgress = 0.99f;
    Tick(*plant, 0.05f, MsgClientTick);
    EXPECT_GT(top(*plant), small + 8.0f) << "the bulb grows from half its size to its full size";

    storage->PlayIdleAnimation();
    Tick(*storage, 0.05f);
    const float empty = top(*storage);
    // All three kinds are filled to capacity, so the store counts as full however the kinds are
    // weighed against each other.
    for (int kind = 0; kind < 3; ++kind)
        storage->mStore.mStored[kind] = storage->mStore.mCapacity[kind];
    Tick(*storage, 0.05f);
    EXPECT_GT(top(*storage), empty + 15.0f) << "a full store's belly is twice its size";
}

} // namespace
