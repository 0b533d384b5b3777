// The engineers on the demo map, hosted headless: a plant built at a free fountain rises as it
// is paid and then earns; the starting crystals and those kills leave are collected; a rune is
// brought into the hive; a hurt fighter is healed for anima; a patrol meets an enemy and fights.
// Over each run the players' books balance: what they hold changed by what they gathered less
// what they spent.

#include "ai/BuildObject.h"
#include "ai/Patrol.h"
#include "tests/ai/EconomyWorld.h"
#include "tests/world/WorldTestSupport.h"
#include "units/AnimaPlant.h"
#include "units/HiveBld.h"
#include "world/Rune.h"
#include "world/Scenery.h"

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
        OpenBooks();
    }
    void TearDown() override {
        // The books balance for every player.
        for (int32_t player : {1, 2}) {
            const auto anima = EconomyWorld::Anima(player);
            const auto gathered = EconomyWorld::Gathered(player);
            const auto spent = EconomyWorld::Spent(player);
            for (std::size_t k = 0; k < 3; ++k)
                EXPECT_NEAR(anima[k] - mStart[player][k],
                            gathered[k] - mGathered[player][k] - (spent[k] - mSpent[player][k]),
                            0.05f)
                    << "player " << player << " kind " << k;
        }
    }
    void OpenBooks() {
        for (int32_t player : {1, 2}) {
            mStart[player] = EconomyWorld::Anima(player);
            mGathered[player] = EconomyWorld::Gathered(player);
            mSpent[player] = EconomyWorld::Spent(player);
        }
    }
    std::map<int32_t, std::array<float, 3>> mStart, mGathered, mSpent;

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

TEST_F(EngineerDemoTest, EngineersCollectTheStartingCrystalsForTheirPlayer) {
    const float before = EconomyWorld::Total(EconomyWorld::Gathered(1));
    for (int32_t crystal = 201; crystal <= 206; ++crystal)
        EconomyWorld::Give(1, crystal % 2 ? 42 : 43, order_kind::kCollectCrystal,
                           mWorld.GetObjects().Find(crystal)->s.mPosition, crystal, true);
    auto left = [&] {
        int n = 0;
        for (int32_t crystal = 201; crystal <= 206; ++crystal)
            n += mWorld.GetObjects().Find(crystal) != nullptr;
        return n;
    };
    mWorld.Run(90.0f, [&] { return left() > 0; });
    EXPECT_EQ(left(), 0) << mLog.GetText();
    // Six crystals of 50, and what the plant drew meanwhile.
    EXPECT_GE(EconomyWorld::Gathered(1)[1] - before, 300.0f - 0.5f);
}

TEST_F(EngineerDemoTest, AKilledEnemyLeavesACrystalOfItsWorthThatAnEngineerCollects) {
    mWorld.SetPeace(false);
    Creature* victim = mWorld.Spawn("Raider", 2, Vector3(1700.0f, 1100.0f, 0.0f));
    ASSERT_NE(victim, nullptr);
    const float worth = victim->GetExperienceValue();
    const Vector3 at = victim->s.mPosition;
    victim->vs.mCurHitPoints = 1;
    const int32_t blow = int32_t(uint32_t(50) << 8);
    victim->HandleMessage(MsgDamage, blow, 44);
    AnimaCrystal* left = nullptr;
    // The raider's body lies a while and shrinks away, then leaves its crystal.
    mWorld.Run(15.0f, [&] {
        for (GameThing* object : mWorld.NewOfTemplate("Crystal", 0))
            left = static_cast<AnimaCrystal*>(object);
        return left == nullptr;
    });
    ASSERT_NE(left, nullptr) << "the raider's remains";
    EXPECT_EQ(left->mAnimaAmount, int16_t(worth + 0.5f));
    EXPECT_LT(DemoWorld::FlatDistance(left->s.mPosition, at), 5.0f);
    mWorld.SetPeace(true);
    const int32_t kind = left->mAnimaKind;
    const float before = EconomyWorld::Gathered(1)[kind];
    EconomyWorld::Give(1, 43, order_kind::kCollectCrystal, left->s.mPosition, left->s.mId);
    const int32_t id = left->s.mId;
    mWorld.Run(40.0f, [&] { return mWorld.GetObjects().Find(id) != nullptr; });
    EXPECT_EQ(mWorld.GetObjects().Find(id), nullptr);
    // The crystal's worth, and what the plants drew meanwhile.
    EXPECT_GE(EconomyWorld::Gathered(1)[kind] - before, float(int16_t(worth + 0.5f)) - 0.5f);
}

TEST_F(EngineerDemoTest, AnEngineerBringsAFreeRuneIntoTheHive) {
    auto* hive = dynamic_cast<HiveBld*>(mWorld.GetObjects().Find(35));
    auto* rune = dynamic_cast<Rune*>(mWorld.GetObjects().Find(100));
    ASSERT_NE(hive, nullptr);
    ASSERT_NE(rune, nullptr);
    ASSERT_EQ(GetPlayerHive(1), hive);
    // The engineer stands in the grass among the runes (before it has taken a home).
    Creature* engineer = mWorld.Find(42);
    engineer->SetPosition(Vector3(1700.0f, 1820.0f, mWorld.GetTerrain().GetHeight(1700, 1820)));
    EconomyWorld::Give(1, 42, order_kind::kAcquireRune, rune->s.mPosition, 100);
    bool carried = false;
    mWorld.Run(60.0f, [&] {
        carried = carried || rune->mCarrierId == 42;
        return hive->CountStoredRunes() == 0;
    });
    EXPECT_TRUE(carried);
    EXPECT_EQ(hive->GetRuneSlot(0), 100u);
    EXPECT_EQ(rune->s.mPlayerId, 1);
}

TEST_F(EngineerDemoTest, AnEngineerHealsAHurtFighterAndTheAnimaIsPaid) {
    Creature* fighter = mWorld.Find(44);
    ASSERT_NE(fighter, nullptr);
    // On open ground east of the engineers, before it has taken its place as home.
    fighter->SetPosition(
        Vector3(1950.0f, 1250.0f, mWorld.GetTerrain().GetHeight(1950.0f, 1250.0f)));
    fighter->vs.mCurHitPoints = fighter->vs.mTotalHitPoints / 2;
    // The fighter cost anima of the first kind, which no fountain of the demo gives.
    mWorld.Run(0.1f);
    IncreasePlayerAnima(1, 100.0f, 0);
    const float spent = EconomyWorld::Total(EconomyWorld::Spent(1));
    EconomyWorld::Give(1, 43, order_kind::kHeal, fighter->s.mPosition, 44);
    mWorld.Run(90.0f, [&] { return fighter->vs.mCurHitPoints < fighter->vs.mTotalHitPoints; });
    EXPECT_EQ(fighter->vs.mCurHitPoints, fighter->vs.mTotalHitPoints);
    EXPECT_GT(EconomyWorld::Total(EconomyWorld::Spent(1)), spent);
}

TEST_F(EngineerDemoTest, AFighterPatrolMeetsAnEnemyOnItsRouteAndFights) {
    mWorld.SetPeace(false);
    Creature* fighter = mWorld.Find(44);
    Creature* enemy = mWorld.Spawn("Raider", 2, Vector3(2250.0f, 1300.0f, 0.0f));
    ASSERT_NE(enemy, nullptr);
    Order order;
    order.mKind = order_kind::kPatrol;
    order.mPoints = {fighter->s.mPosition, Vector3(2300.0f, 1500.0f, 0.0f)};
    order.mFlag = 1;
    const uint32_t id = 44;
    SetUnitOrder(1, &id, 1, &order);
    bool fought = false;
    mWorld.Run(60.0f, [&] {
        auto* ai = static_cast<SlaveCreatureAI*>(fighter->mAI.get());
        for (const auto& task : ai->GetTasks())
            if (auto* patrol = dynamic_cast<const Patrol*>(task.get()))
                fought = fought || (patrol->GetEngagement() &&
                                    patrol->GetEngagement()->GetType() == Task::kAttackObject);
        return !fought;
    });
    EXPECT_TRUE(fought);
    const int32_t enemyId = enemy->s.mId;
    const int32_t full = enemy->vs.mTotalHitPoints;
    mWorld.Run(20.0f);
    const Creature* after = mWorld.Find(enemyId);
    EXPECT_TRUE(!after || after->vs.mCurHitPoints < full) << "the raider was hurt or killed";
}

} // namespace
