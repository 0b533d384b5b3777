// The engineers on the demo map, hosted headless: a plant built at a free fountain rises as it
// is paid and then earns.

#include "ai/BuildObject.h"
#include "tests/ai/EconomyWorld.h"
#include "tests/world/WorldTestSupport.h"
#include "units/AnimaPlant.h"

#include <gtest/gtest.h>

namespace {

constexpr int32_t kEngineer = 42;
const Vector3 kPlantSite{1360.0f, 1750.0f, 0.0f}; // beside the free fountain 200

class EngineerDemoTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(mWorld.Load()) << mLog.GetText();
        mWorld.SetPeace(true);
        mWorld.MarkNewObjects();
    }
    int32_t TemplateIndex(const char* name) {
        return mWorld.GetObjects().FindTemplateIndex(String(name));
    }
    WorldLogCapture mLog;
    EconomyWorld mWorld;
};

TEST_F(EngineerDemoTest, AnEngineerThrowsASeedAndThePlantRisesAsItIsPaidAndThenEarns) {
    Creature* engineer = mWorld.Find(kEngineer);
    ASSERT_NE(engineer, nullptr);
    const int32_t plantIndex = TemplateIndex("AnimaPlant");
    ASSERT_GE(plantIndex, 0);
    const int32_t experience = engineer->p.mExperiencePts;
    EconomyWorld::Give(1, kEngineer, order_kind::kBuild, kPlantSite, plantIndex);

    GameThing* plant = nullptr;
    mWorld.Run(60.0f, [&] {
        const auto made = mWorld.NewOfTemplate("AnimaPlant", 1);
        plant = made.empty() ? nullptr : made.front();
        return plant == nullptr;
    });
    ASSERT_NE(plant, nullptr) << mLog.GetText();
    auto* building = dynamic_cast<Building*>(plant);
    ASSERT_NE(building, nullptr);
    EXPECT_LT(building->GetBuildProgress(), 0.1f) << "a thrown building starts from nothing";
    EXPECT_LT(DemoWorld::FlatDistance(plant->s.mPosition, kPlantSite), 1.0f);
    // A quarter of the plant's 40 is 10 experience: 7 points for an engineer that cost 40.
    EXPECT_EQ(engineer->p.mExperiencePts - experience, 7);

    const float spentBefore = EconomyWorld::Total(EconomyWorld::Spent(1));
    mWorld.Run(30.0f, [&] { return !building->IsComplete(); });
    EXPECT_TRUE(building->IsComplete());
    EXPECT_GT(EconomyWorld::Total(EconomyWorld::Spent(1)), spentBefore + 39.0f);

    const float gatheredBefore = EconomyWorld::Total(EconomyWorld::Gathered(1));
    mWorld.Run(20.0f);
    EXPECT_GT(EconomyWorld::Total(EconomyWorld::Gathered(1)), gatheredBefore)
        << "the new plant draws from its fountain";
}

} // namespace
