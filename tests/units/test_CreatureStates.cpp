// The timed states rune effects put on a creature: the schedules of self-destruction, the
// damage pulse and wasting, the chance that a rune dose kills, and being terrified.

#include "server/RealServer.h"
#include "server/ServerFront.h"
#include "tests/units/CombatTestSupport.h"
#include "world/CollisionDetector.h"
#include "world/ObjectTypeBits.h"

#include "foundation/Random.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

class CreatureStatesTest : public CombatFixture {
protected:
    CreatureStatesTest() { InstallServer(std::make_unique<RealServer>(&mObjects, nullptr)); }
    ~CreatureStatesTest() override {
        ShutdownServer();
        SetServerFront(&mServer);
    }
    // Ticks every object for the time; returns how often the victim's hit points fell.
    int Run(float seconds, const Creature* victim = nullptr, float step = 0.05f) {
        int falls = 0;
        for (float t = 0.0f; t < seconds - 1e-4f; t += step) {
            const int32_t before = victim ? victim->vs.mCurHitPoints : 0;
            for (GameThing* object : mObjects.GetAllObjects())
                Tick(*object, step);
            falls += victim && victim->vs.mCurHitPoints < before;
        }
        return falls;
    }
};

TEST_F(CreatureStatesTest, ASelfDestructShakesThreeSecondsThenBlastsTheNeighboursAndKillsItself) {
    Creature* bomb = AddFighter(1, 1, Vector3(0, 0, 0));
    Creature* near = AddFighter(2, 2, Vector3(100, 0, 0));
    Creature* far = AddFighter(3, 2, Vector3(400, 0, 0));
    bomb->StartSelfDestruct();
    Run(2.9f);
    EXPECT_GT(bomb->vs.mCurHitPoints, 0);
    EXPECT_EQ(near->vs.mCurHitPoints, 1000);
    Run(0.2f);
    EXPECT_LT(bomb->vs.mCurHitPoints, 0);
    EXPECT_TRUE(bomb->sv.mGoryDeath);
    EXPECT_LT(near->vs.mCurHitPoints, 1000) << "inside the blast";
    EXPECT_EQ(far->vs.mCurHitPoints, 1000) << "beyond 250";
}

TEST_F(CreatureStatesTest, ADamagePulseHitsEveryWholeSecondForTenSecondsThenStops) {
    FighterSpec tough;
    tough.hitPoints = 100000;
    Creature* pulse = AddFighter(1, 1, Vector3(0, 0, 0), tough);
    Creature* victim = AddFighter(2, 2, Vector3(100, 0, 0), tough);
    pulse->StartPulseDamage();
    EXPECT_EQ(Creature::GetPulsingCreatures(), std::vector<int32_t>{1});
    EXPECT_EQ(Run(10.5f, victim), 10);
    EXPECT_EQ(Run(3.0f, victim), 0);
    EXPECT_TRUE(Creature::GetPulsingCreatures().empty());
    EXPECT_EQ(pulse->vs.mCurHitPoints, 100000) << "the pulse spares its source";
}

TEST_F(CreatureStatesTest, WastingHurtsEveryIntervalUnlessTheCreatureIsImmune) {
    Creature* wasting = AddFighter(1, 1, Vector3(0, 0, 0));
    Creature* immune = AddFighter(2, 1, Vector3(300, 0, 0));
    immune->vs.mResistance[Creature::kSelfDamageType] = 0;
    for (Creature* c : {wasting, immune})
        c->HandleMessage(Creature::kMsgWasting, 1, 0);
    const Vector3 start = wasting->s.mPosition;
    // Each blow restarts the interval from the tick that struck it.
    EXPECT_EQ(Run(3.2f, wasting), 3);
    EXPECT_EQ(immune->vs.mCurHitPoints, 1000);
    EXPECT_NE(wasting->s.mPosition.x, start.x) << "it jitters";
    // A fifth of its hit points each time: the blow is raised against the pass-through (at
    // most 0.9) it then goes through, and is named against nobody, so it counts in full.
    EXPECT_NEAR(wasting->vs.mCurHitPoints, 1000 - 3 * 200, 3);
    wasting->HandleMessage(Creature::kMsgWasting, 0, 0);
    const int32_t after = wasting->vs.mCurHitPoints;
    Run(3.0f);
    EXPECT_EQ(wasting->vs.mCurHitPoints, after);
}

// The jitter is told to the collision detector: each frame's rebuild files the creature where it
// now stands, however far it has wandered, and a query at its feet finds it.
TEST_F(CreatureStatesTest, AWastingCreatureIsFiledWhereItsJitterTakesIt) {
    Creature* wasting = AddFighter(1, 1, Vector3(1000, 1000, 0));
    wasting->SetFlagsWord(wasting->GetFlagsWord() | collision_bits::kCollidable);
    wasting->vs.mResistance[Creature::kSelfDamageType] = 0;
    wasting->HandleMessage(Creature::kMsgWasting, 1, 0);
    CollisionDetector& detector = mObjects.GetCollisionDetector();
    detector.Rebuild();
    const Vector3 start = wasting->s.mPosition;
    float farthest = 0.0f;
    for (int frame = 0; frame < 40; ++frame) {
        Run(1.0f, nullptr, 1.0f); // a long tick: a long jitter
        detector.Rebuild();
        CollisionHits hits;
        detector.CollectInRadius(hits, wasting->s.mPosition, 0.5f);
        std::vector<int32_t> found;
        hits.ForEach([&](GameThing* object) { found.push_back(object->s.mId); });
        ASSERT_EQ(found, std::vector<int32_t>{1}) << "frame " << frame;
        const Vector3 off = wasting->s.mPosition - start;
        farthest = std::max(farthest, std::hypot(off.x, off.y));
    }
    EXPECT_GT(farthest, 40.0f) << "wandered well past what the searches allow for";
}

TEST_F(CreatureStatesTest, RuneDosesKillFromTheFifthOnAtTheirRates) {
    const struct {
        int32_t dose;
        float chance;
    } cases[] = {{4, 0.0f}, {5, 0.05f}, {6, 0.1f},  {7, 0.2f},
                 {8, 0.4f}, {9, 0.6f},  {10, 0.8f}, {25, 0.8f}};
    Random::Seed(36);
    constexpr int kTrials = 2000;
    for (const auto& c : cases) {
        EXPECT_FLOAT_EQ(Creature::DoseDeathChance(c.dose - 5), c.chance);
        int deaths = 0;
        for (int trial = 0; trial < kTrials; ++trial) {
            Creature* c2 = AddFighter(1000 + trial, 1, Vector3(float(trial), 0, 0));
            c2->sv.mRuneDoses = c.dose - 1;
            EXPECT_EQ(c2->AddRuneDose(1), c.dose - 5);
            deaths += c2->vs.mCurHitPoints < 0;
            mObjects.MarkForRemoval(c2);
            mObjects.Update(0.0f);
        }
        const float expected = c.chance * kTrials;
        const float spread = 4.0f * std::sqrt(std::max(1.0f, expected * (1.0f - c.chance)));
        EXPECT_NEAR(float(deaths), expected, spread) << "dose " << c.dose;
    }
}

TEST_F(CreatureStatesTest, BeingTerrifiedOrdersAFlightOnceAndTellsTheClients) {
    Creature* unit = AddFighter(1, 1, Vector3(0, 0, 0));
    struct OrderSpy : SpyController {
        void PostOrder(std::unique_ptr<Order> order) override { mOrders.push_back(*order); }
        std::vector<Order> mOrders;
    };
    auto spy = std::make_unique<OrderSpy>();
    OrderSpy& orders = *spy;
    unit->mAI = std::move(spy);
    unit->SetTerrified(true, 9);
    unit->SetTerrified(true, 9);
    ASSERT_EQ(orders.mOrders.size(), 1u);
    EXPECT_EQ(orders.mOrders[0].mKind, 17);
    EXPECT_EQ(orders.mOrders[0].mTargetId, 9);
    EXPECT_TRUE(unit->IsTerrified());
    unit->SetTerrified(false, 0);
    EXPECT_FALSE(unit->IsTerrified());
}

// A terrifier terrifies, at each tick while its time runs, the creatures its controller saw that
// stand within reach now; itself and the unseen never, and none once its time is out.
TEST_F(CreatureStatesTest, ATerrifierTerrifiesTheSeenWithinReachWhileItsTimeRuns) {
    struct SeeingSpy : SpyController {
        const std::vector<int32_t>* GetContactCreatures() const override { return &mSeen; }
        std::vector<int32_t> mSeen{1, 2, 3};
    };
    const float beyond = Creature::kTerrifyReach + 100.0f;
    Creature* terrifier = AddFighter(1, 1, Vector3(1000, 1000, 0));
    Creature* near = AddFighter(2, 2, Vector3(1100, 1000, 0));
    Creature* far = AddFighter(3, 2, Vector3(1000 + beyond, 1000, 0));
    Creature* unseen = AddFighter(4, 2, Vector3(1050, 1000, 0));
    terrifier->mAI = std::make_unique<SeeingSpy>();
    const auto terrified = [&] {
        std::vector<int32_t> ids;
        for (const Creature* c : {terrifier, near, far, unseen})
            if (c->IsTerrified())
                ids.push_back(c->s.mId);
        return ids;
    };
    Run(0.2f);
    EXPECT_EQ(terrified(), std::vector<int32_t>{}) << "before its time starts";
    terrifier->StartTerrifying(1.0f);
    Run(0.1f);
    EXPECT_EQ(terrified(), std::vector<int32_t>{2});
    far->SetPosition(Vector3(1200, 1000, 0));
    Run(0.1f);
    EXPECT_EQ(terrified(), (std::vector<int32_t>{2, 3})) << "came within reach while it runs";
    Run(1.0f);
    EXPECT_EQ(terrifier->GetTerrifyTimer(), 0.0f);
    near->SetTerrified(false, 0);
    Run(0.2f);
    EXPECT_EQ(terrified(), std::vector<int32_t>{3}) << "its time is out";
}

} // namespace
