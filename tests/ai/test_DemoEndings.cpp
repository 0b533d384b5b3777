// The demo played to its end, headless in fixed steps with its script running: army 1's army
// sent through the front until army 2's hive falls is a victory with its statistics, and an
// army 1 that does nothing loses its hive to the script's waves.

#include "foundation/Random.h"
#include "server/GameEnd.h"
#include "server/PlayerRecord.h"
#include "tests/ai/EconomyWorld.h"
#include "tests/ai/SurveySeeds.h"
#include "tests/world/WorldTestSupport.h"
#include "units/Building.h"

#include <gtest/gtest.h>

#include <iostream>
#include <limits>

namespace {

constexpr int32_t kPlayerHive = 35;
constexpr int32_t kEnemyHive = 36;
constexpr float kLongestGame = 1800.0f; // game seconds
constexpr float kDriverStep = 1.0f;     // game seconds between the driver's looks at the field
constexpr float kStartingAnima[] = {1000.0f, 500.0f, 250.0f}; // the richest a game offers

class DemoEndingsTest : public ::testing::TestWithParam<uint32_t> {
protected:
    void SetUp() override {
        Random::Seed(GetParam());
        ASSERT_TRUE(mWorld.Load()) << mLog.GetText();
        ASSERT_TRUE(mWorld.StartScript()) << mLog.GetText();
    }

    bool Standing(int32_t id) { return mWorld.GetObjects().Find(id) != nullptr; }

    // Army 1's creatures that fight: every one but the engineers.
    std::vector<Creature*> Fighters() {
        std::vector<Creature*> fighters;
        for (Creature* creature : mWorld.Creatures())
            if (creature->s.mPlayerId == 1 && !creature->IsEngineer())
                fighters.push_back(creature);
        return fighters;
    }

    // What the army goes for next: the nearest to the point of army 2's creatures that guard its
    // hive, then the hive itself (its gun towers are passed by).
    GameThing* NextEnemy(const Vector3& at) {
        GameThing* hive = mWorld.GetObjects().Find(kEnemyHive);
        if (!hive)
            return nullptr;
        GameThing* best = hive;
        float bestDistance = std::numeric_limits<float>::max();
        for (Creature* creature : mWorld.Creatures()) {
            if (creature->s.mPlayerId != 2 ||
                DemoWorld::FlatDistance(creature->s.mPosition, hive->s.mPosition) > kGuardReach)
                continue;
            const float distance = DemoWorld::FlatDistance(at, creature->s.mPosition);
            if (distance < bestDistance) {
                bestDistance = distance;
                best = creature;
            }
        }
        return best;
    }

    static std::vector<uint32_t> IdsOf(const std::vector<Creature*>& units) {
        std::vector<uint32_t> ids;
        for (const Creature* unit : units)
            ids.push_back(uint32_t(unit->s.mId));
        return ids;
    }

    // What a player does once a second, through the server front as the interface orders: keeps
    // the creature hall making fighters while the anima lasts, gathers the army at a rally point
    // before the front once it is strong, then sends all of it at one enemy after another, the
    // creatures nearest the army first, and at army 2's hive once the way is clear.
    void PlayArmyOne() {
        auto* hall = dynamic_cast<Building*>(mWorld.GetObjects().Find(kCreatureHall));
        if (hall && !mGathered) {
            const float progress = hall->GetProductionProgress();
            mStalledSeconds =
                hall->IsProducing() && progress == mLastProgress ? mStalledSeconds + 1 : 0;
            mLastProgress = progress;
            if (!hall->IsProducing())
                Give({uint32_t(kCreatureHall)}, order_kind::kBuild,
                     mWorld.GetObjects().FindTemplateIndex(String(kRecruits[mRecruited++ % 3])));
        }
        const std::vector<Creature*> fighters = Fighters();
        if (fighters.empty())
            return;
        const std::vector<uint32_t> ids = IdsOf(fighters);
        if (!mGathered) {
            const bool strong =
                int(fighters.size()) >= kArmySize || mStalledSeconds > kStallSeconds;
            if (!strong)
                return;
            if (!mRallying) {
                mRallying = true;
                DemoWorld::OrderMove(1, ids, kRallyPoint);
            }
            int there = 0;
            for (const Creature* fighter : fighters)
                there += DemoWorld::FlatDistance(fighter->s.mPosition, kRallyPoint) < kRallyReach;
            if (there < int(fighters.size()) && ++mRallySeconds < kMostRallySeconds)
                return;
            mGathered = true;
        }
        Vector3 centre = Vector3::Zero();
        for (const Creature* fighter : fighters)
            centre = centre + fighter->s.mPosition * (1.0f / float(fighters.size()));
        GameThing* target = NextEnemy(centre);
        int busy = 0;
        for (const Creature* fighter : fighters)
            busy += fighter->mAI && fighter->mAI->HasTasks();
        // A new target, or the old one again when the army has stopped going for it.
        if (!target || (target->s.mId == mTarget && 2 * busy >= int(fighters.size())))
            return;
        mTarget = target->s.mId;
        Order order;
        order.mKind = order_kind::kAttack;
        order.mTargetId = mTarget;
        SetUnitOrder(1, ids.data(), int32_t(ids.size()), &order);
    }

    static void Give(const std::vector<uint32_t>& ids, int32_t kind, int32_t target) {
        Order order;
        order.mKind = kind;
        order.mTargetId = target;
        SetUnitOrder(1, ids.data(), int32_t(ids.size()), &order);
    }

    static constexpr int32_t kCreatureHall = 121;
    static constexpr const char* kRecruits[] = {"ABA", "CAA", "BAA"};
    static constexpr int kArmySize = 14;
    static constexpr int kStallSeconds = 20;
    int mRecruited = 0;
    int mStalledSeconds = 0;
    float mLastProgress = -1.0f;
    static constexpr Vector3 kRallyPoint{2700.0f, 1400.0f, 0.0f};
    static constexpr float kRallyReach = 250.0f;
    static constexpr float kGuardReach = 1000.0f; // round army 2's hive
    static constexpr int kMostRallySeconds = 90;
    bool mRallying = false;
    bool mGathered = false;
    int mRallySeconds = 0;
    int32_t mTarget = 0;
    WorldLogCapture mLog;
    EconomyWorld mWorld;
};

class DemoVictoryTest : public DemoEndingsTest {};
class DemoDefeatTest : public DemoEndingsTest {};

TEST_P(DemoVictoryTest, ArmyOneSentThroughTheFrontRazesTheEnemyHiveAndWins) {
    // Every player starts with the richest anima a game can be set up with.
    for (int32_t player = 1; player <= 2; ++player)
        for (int32_t kind = 0; kind < 3; ++kind)
            IncreasePlayerAnima(player, kStartingAnima[kind], kind);
    float sinceLook = kDriverStep;
    const float took = mWorld.Run(kLongestGame, [&] {
        if ((sinceLook += DemoWorld::kFrameSeconds) >= kDriverStep) {
            sinceLook = 0.0f;
            PlayArmyOne();
        }
        return GetGameState() == game_end::kPlaying;
    });
    std::cout << "the enemy hive fell after " << took << " game seconds\n";
    EXPECT_FALSE(Standing(kEnemyHive));
    EXPECT_TRUE(Standing(kPlayerHive));
    EXPECT_EQ(GetGameState(), game_end::kWon);
    EXPECT_EQ(mWorld.GetScreensShown(), std::vector<int32_t>{game_end::kVictoryScreen});
    EXPECT_EQ(mWorld.GetResultText(), "VictoryHiveDestroyed");
    const PlayerStats* stats = GetPlayerStats(1);
    ASSERT_NE(stats, nullptr);
    EXPECT_GE(stats->mStructureKills, 1) << "the hive at least";
    EXPECT_GT(stats->mCreatureKills, 0);
    EXPECT_GT(stats->mAnimaSpent[0], 0.0f) << "the fighters the hall made";
}

TEST_P(DemoDefeatTest, AnArmyOneThatDoesNothingLosesItsHiveToTheWaves) {
    const float took =
        mWorld.Run(kLongestGame, [&] { return GetGameState() == game_end::kPlaying; });
    std::cout << "army 1's hive fell after " << took << " game seconds\n";
    EXPECT_FALSE(Standing(kPlayerHive));
    EXPECT_TRUE(Standing(kEnemyHive));
    EXPECT_EQ(GetGameState(), game_end::kLost);
    EXPECT_EQ(mWorld.GetScreensShown(), std::vector<int32_t>{game_end::kDefeatScreen});
    EXPECT_EQ(mWorld.GetResultText(), "DefeatHiveLost");
    const PlayerStats* stats = GetPlayerStats(2);
    ASSERT_NE(stats, nullptr);
    EXPECT_GE(stats->mStructureKills, 1) << "army 1's hive";
}

// Each seed fights its own battles, the same every time. The game is not decided in advance:
// with other seeds an assault can fail and the waves win, or a passive army hold out for longer
// (306 of seeds 1 to 384 win; of 1 to 12, 1 and 4 do not).
INSTANTIATE_TEST_SUITE_P(Seeds, DemoVictoryTest, ::testing::ValuesIn(SurveySeeds({3u, 5u})));
INSTANTIATE_TEST_SUITE_P(Seeds, DemoDefeatTest, ::testing::Values(36u));

} // namespace
