// The buildings' controllers: production orders and their tasks, a tower's choice of target and
// its attack, a mine's trigger distance, and production end to end through the server.

#include "ai/BuildingAI.h"
#include "ai/GunTowerAI.h"
#include "ai/SlaveCreatureAI.h"
#include "tests/units/BuildingTestSupport.h"
#include "units/Creature.h"
#include "world/ObjectFactory.h"

#include <cmath>

namespace {

// A rune for the hive: a visible object with the rune class bit and a price.
class TestRune : public VObject {
public:
    TestRune() { ObjectTypeBits |= type_bits::kRune; }
    // The bit is set again in the copy, so a rune cloned from the template is a rune whatever the
    // base's copy does with its bits.
    TestRune(const TestRune& other) : VObject(other) { ObjectTypeBits |= type_bits::kRune; }
    GameThing* Clone() const override { return new TestRune(*this); }
    // The price is 6 of the third anima and nothing of the other two.
    float GetRequiredAnima(int index) const override { return index == 2 ? 6.0f : 0.0f; }
    // The production time in seconds; the hive's test allows it 3.5.
    float GetFloatAttribute() const override { return 3.0f; }
};

// The meaning of the target depends on the kind: a template index for a production (3), an
// object's id for an attack (1). A stop (0) needs none.
std::unique_ptr<Order> MakeOrder(int32_t kind, int32_t target = 0) {
    auto order = std::make_unique<Order>();
    order->mKind = kind;
    order->mTargetId = target;
    return order;
}

class BuildingAITest : public BuildingFixture {
protected:
    BuildingAITest() {
        RegisterControllers();
        RegisterBuildings();
        auto* fighter = MakeGrounded<Creature>();
        fighter->mName = "Fighter";
        // Price and time of one fighter: 10 of the first anima over 5 seconds. The tests below
        // count on both, as in 100 - 2 x 10 = 80 left after two.
        fighter->p.mRequiredAnima[0] = 10.0f;
        fighter->p.mFloatAttribute = 5.0f;
        fighter->s.mCollisionRadius = 5.0f;
        fighter->ms.mAcceleration = 400.0f;
        fighter->ms.mLateralGrip = 1.0f;
        fighter->mTurnRate = 6.0f;
        mObjects.AddTemplate(fighter);
        mFighter = mObjects.FindTemplateIndex(String("Fighter"));
        auto* rune = new TestRune;
        rune->mName = "Rune";
        mObjects.AddTemplate(rune);
        mRune = mObjects.FindTemplateIndex(String("Rune"));
    }
    // The makers are registered globally and outlive the fixture, so each is set back to null
    // here; otherwise they would stay in force for later tests in the same run.
    ~BuildingAITest() override {
        SetControllerMaker(nullptr);
        for (const char* name : {"Building", "HiveBld", "AnimaPlant", "StorageBldg", "Fence",
                                 "RadarBuilding", "GunTower", "Mine"})
            SetClassMaker(name, nullptr);
    }

    template <typename T = Building>
    T* AddBuilding(int32_t id, int32_t player, const Vector3& at = Vector3::Zero(),
                   const Bytes& extra = {}) {
        BuildingPartFields f;
        f.intAttribute = 0;
        // The building is read from bytes as a map's would be; extra holds the part its own class
        // adds, such as a tower's or a mine's.
        T* building = Add(ReadBuilding<T>(f, extra), id, player, at);
        building->s.mCollisionType = collision_bits::kCollidable;
        building->s.mbTargetable = 1;
        int32_t newId = id;
        // Message arguments are plain integers, so the id travels as the address of a local
        // variable.
        building->HandleMessage(MsgSetId, reinterpret_cast<intptr_t>(&newId), 0);
        return building;
    }
    // Unlike AddBuilding this sends no id message; a test that wants the creature's controller
    // sends it itself.
    Creature* AddCreature(int32_t id, int32_t player, const Vector3& at) {
        Creature* creature = MakeGrounded<Creature>(at);
        creature->s.mCollisionRadius = 5.0f;
        creature->s.mCollisionType = collision_bits::kCollidable;
        creature->s.mbTargetable = 1;
        Add(creature, id, player, at);
        return creature;
    }
    static BuildingAI& ControllerOf(Building& building) {
        // The cast is not checked: call it only for a building whose controller is a BuildingAI.
        return *dynamic_cast<BuildingAI*>(building.GetController());
    }
    void Run(GameThing& object, float seconds, float step = 0.1f) {
        // Time goes in whole steps, so Run(object, 0.1f) is a single tick. Only the object given
        // is ticked, so a test decides exactly whose controller gets to think.
        for (float t = 0.0f; t < seconds; t += step)
            Tick(object, step);
    }

    int32_t mFighter = -1, mRune = -1;
};

TEST_F(BuildingAITest, ControllersFollowTheBuildingKind) {
    Building* building = AddBuilding(20, 1);
    GunTower* tower = AddBuilding<GunTower>(21, 1, {}, TowerPart());
    Mine* mine = AddBuilding<Mine>(22, 1, {}, MinePart(""));
    EXPECT_NE(dynamic_cast<BuildingAI*>(building->GetController()), nullptr);
    EXPECT_NE(dynamic_cast<GunTowerAI*>(tower->GetController()), nullptr);
    EXPECT_NE(dynamic_cast<MinePlantAI*>(mine->GetController()), nullptr);
    Creature* creature = AddCreature(23, 1, {});
    int32_t id = 23;
    creature->HandleMessage(MsgSetId, reinterpret_cast<intptr_t>(&id), 0);
    EXPECT_NE(dynamic_cast<SlaveCreatureAI*>(creature->mAI.get()), nullptr);
    // The object is made by class name through the registered makers and never joins the world, so
    // the test owns it and must delete it.
    std::unique_ptr<GameThing> made(CreateObjectByName("GunTower"));
    EXPECT_NE(dynamic_cast<GunTower*>(made.get()), nullptr);
}

TEST_F(BuildingAITest, BuildingsTakeStopProductionAndUnknownKindsOnly) {
    Building* building = AddBuilding(20, 1);
    BuildingAI& ai = ControllerOf(*building);
    for (int32_t kind = -1; kind <= 20; ++kind) {
        // Over -1 to 20 this accepts -1, 0, 3, 19 and 20, and refuses 1, 2 and 4 to 18.
        const bool accepted = kind == 0 || kind == 3 || kind < 0 || kind > 18;
        EXPECT_EQ(ai.AcceptsOrder(*MakeOrder(kind)), accepted) << kind;
    }
    StartGame();
    ai.QueueOrder(MakeOrder(19));
    ai.QueueOrder(MakeOrder(0));
    // Without this the first think could come at any point of the two-second interval, and a
    // single tick would not be sure to take the first order.
    ai.SetThinkNow();
    Run(*building, 0.1f);
    EXPECT_EQ(ai.GetOrderCount(), 1u) << "one order per think";
    Run(*building, 2.1f);
    EXPECT_EQ(ai.GetOrderCount(), 0u);
    EXPECT_FALSE(ai.HasTasks());
    EXPECT_FALSE(building->IsProducing());
}

TEST_F(BuildingAITest, ASecondOrderWaitsForTheFirstProduction) {
    Building* building = AddBuilding(20, 1);
    BuildingAI& ai = ControllerOf(*building);
    StartGame();
    Give(100.0f, 0.0f, 0.0f);
    // The first order is given two ticks to become a task before the second is posted, so it is
    // certain which of them starts the production.
    ai.PostOrder(MakeOrder(3, mFighter));
    Run(*building, 0.2f);
    ai.PostOrder(MakeOrder(3, mFighter));
    Run(*building, 0.2f);
    ASSERT_EQ(ai.GetTasks().size(), 2u);
    EXPECT_TRUE(building->IsProducing());
    // Both tasks sit in the list at once, but only the one that started the building's production
    // owns it; the other waits for the building to be idle.
    EXPECT_TRUE(static_cast<BuildCreature*>(ai.GetTasks()[0].get())->OwnsProduction());
    EXPECT_FALSE(static_cast<BuildCreature*>(ai.GetTasks()[1].get())->OwnsProduction());
    // One fighter takes 5 s, so this run ends the first production and begins the second. The next
    // run of the same length ends that one too.
    Run(*building, 5.2f);
    EXPECT_EQ(ai.GetTasks().size(), 1u) << "the first is made";
    EXPECT_TRUE(building->IsProducing()) << "the second has begun";
    Run(*building, 5.2f);
    EXPECT_FALSE(ai.HasTasks());
    EXPECT_NEAR(Anima(0), 80.0f, 0.05f);
}

TEST_F(BuildingAITest, AStopOrACancelEndsTheProductionAndLosesNoLaterOrder) {
    Building* building = AddBuilding(20, 1);
    BuildingAI& ai = ControllerOf(*building);
    StartGame();
    Give(100.0f, 0.0f, 0.0f);
    ai.PostOrder(MakeOrder(3, mFighter));
    Run(*building, 1.0f);
    ASSERT_TRUE(building->IsProducing());
    // SetOrder takes effect at once: the production has to be over before another tick is run.
    ai.SetOrder(MakeOrder(0));
    EXPECT_FALSE(building->IsProducing()) << "stopped with its task";
    ai.PostOrder(MakeOrder(3, mFighter));
    Run(*building, 2.2f); // the stop takes one think, the order the next
    EXPECT_TRUE(building->IsProducing());
    // The stopped production had reached nearly a fifth (about 1 s of 5), so a progress under a
    // tenth shows that it was not resumed.
    EXPECT_LT(building->GetProductionProgress(), 0.1f) << "a production of its own, from 0";

    // The order passed is a new object, alike in kind and target to the one posted, so the match
    // goes by content and not by pointer.
    ai.CancelOrder(MakeOrder(3, mFighter));
    EXPECT_FALSE(building->IsProducing());
    EXPECT_FALSE(ai.HasTasks());
}

TEST_F(BuildingAITest, ATaskDoesNotAdoptAProductionItDidNotStart) {
    Building* building = AddBuilding(20, 1);
    BuildingAI& ai = ControllerOf(*building);
    StartGame();
    Give(100.0f, 0.0f, 0.0f);
    ASSERT_TRUE(building->StartProduction(mFighter)); // not through the controller
    ai.PostOrder(MakeOrder(3, mFighter));
    // This covers the 5 s of the production started directly. The task must still be there
    // afterwards, having begun one of its own, which the second run completes.
    Run(*building, 5.3f);
    ASSERT_EQ(ai.GetTasks().size(), 1u) << "the other's completion does not end the task";
    EXPECT_TRUE(building->IsProducing());
    Run(*building, 5.3f);
    EXPECT_FALSE(ai.HasTasks());
    EXPECT_NEAR(Anima(0), 80.0f, 0.05f) << "two fighters made and paid";
}

TEST_F(BuildingAITest, TheHiveProducesARuneIntoAFreeSlotAtItsPlainPrice) {
    auto* hive = AddBuilding<HiveBld>(20, 1);
    // Any value but 0 marks a slot as taken, so the rune has to go into the second one.
    hive->mRuneSlots[0] = 555; // an occupied first slot
    StartGame();
    // The rune costs 6 of this, which leaves the 4 checked at the end.
    Give(0.0f, 0.0f, 10.0f);
    ControllerOf(*hive).PostOrder(MakeOrder(3, mRune));
    Run(*hive, 3.5f);
    EXPECT_FALSE(hive->IsProducing());
    ASSERT_NE(hive->mRuneSlots[1], 0u);
    GameThing* rune = mObjects.Find(int32_t(hive->mRuneSlots[1]));
    ASSERT_NE(rune, nullptr);
    EXPECT_TRUE(rune->ObjectTypeBits & type_bits::kRune);
    EXPECT_EQ(rune->s.mPlayerId, 1);
    EXPECT_NEAR(Anima(2), 4.0f, 0.05f);
}

TEST_F(BuildingAITest, AProductionOrderThroughTheServerMakesAFighterThatWalksOut) {
    auto* crit = AddBuilding(20, 1);
    crit->mName = "GCritBld";
    crit->s.mCollisionRadius = 30.0f;
    StartGame();
    Give(20.0f, 0.0f, 0.0f);
    // The player's rate factor scales the price, so it is asked for rather than assumed to be 1.
    const float price = 10.0f * GetPlayerRateFactor(1);
    const uint32_t ids[] = {20};
    Order order;
    order.mKind = 3;
    order.mTargetId = mFighter;
    SetUnitOrder(1, ids, 1, &order);
    float spentAtHalf = 0.0f;
    Creature* fighter = nullptr;
    // 720 frames of a sixtieth make 12 s: 5 for the production and the rest for the fighter to
    // walk clear.
    for (int frame = 0; frame < 60 * 12; ++frame) {
        mHost->Update(1.0f / 60.0f);
        // Frame 150 is 2.5 s in, half of the 5 s production, when about half the price should be
        // gone.
        if (frame == 60 * 5 / 2)
            spentAtHalf = 20.0f - Anima(0);
        // The world has no creature at the start, so the first one found is the fighter the
        // building made.
        if (!fighter)
            for (GameThing* object : mObjects.GetAllObjects())
                if (auto* creature = dynamic_cast<Creature*>(object))
                    fighter = creature;
    }
    EXPECT_NEAR(spentAtHalf, price / 2.0f, 0.3f) << "the price is paid over the production time";
    EXPECT_NEAR(20.0f - Anima(0), price, 0.05f);
    ASSERT_NE(fighter, nullptr);
    EXPECT_EQ(fighter->s.mPlayerId, 1);
    // The building's radius, the fighter's radius and 40 more: it must be over 75 from the origin,
    // where the building stands, and not merely at its edge.
    EXPECT_GT(std::hypot(fighter->s.mPosition.x, fighter->s.mPosition.y), 30.0f + 5.0f + 40.0f)
        << "it walked out from the building";
}

class TowerAITest : public BuildingAITest {
protected:
    TowerAITest() {
        auto* shot = new EffectThing;
        shot->mName = "TowerShot";
        mObjects.AddTemplate(shot);
        // The maker is one hook shared by all towers and takes a plain function, which is why the
        // counters are static.
        GunTower::SetShotMaker(&TowerAITest::CountShot);
        // Static members keep their values from test to test, so the count starts again here.
        gShots = 0; // players 1 and 2 are not allied: hostile
    }
    ~TowerAITest() override { GunTower::SetShotMaker(nullptr); }
    // Stands in for the real shot: it counts, notes the target and reports success, but makes no
    // projectile. Targets are thus never hurt and stay in place however long the tower fires.
    static bool CountShot(GameThing&, const GameThing&, const Vector3&, GameThing& target, float) {
        ++gShots;
        gTarget = target.s.mId;
        return true;
    }
    GunTower* AddTower() { return AddBuilding<GunTower>(20, 2, {}, TowerPart(2.0f)); }
    // Answers 0 while the tower has no attack as its current task. It must be given a tower whose
    // controller is already made.
    int32_t CurrentTarget(GunTower& tower) {
        auto* ai = dynamic_cast<GunTowerAI*>(tower.GetController());
        auto* task = dynamic_cast<const GunTowerAttack*>(ai->GetCurrentTask());
        return task ? task->GetTargetId() : 0;
    }
    static inline int gShots = 0;
    static inline int32_t gTarget = 0;
};

TEST_F(TowerAITest, ATowerPrefersCreaturesAndKeepsTheOneItShoots) {
    GunTower* tower = AddTower();
    Building* shed = AddBuilding(30, 1, {100, 0, 0});
    AddCreature(31, 1, {1000, 0, 0}); // out of range (sight radius 400)
    StartGame();
    // A target found at one think becomes an order; the next think, two seconds on, attacks.
    Run(*tower, 0.1f);
    Run(*tower, 2.0f);
    EXPECT_EQ(CurrentTarget(*tower), 30) << "only a building in range";
    // At 300 the creature is three times as far as the shed at 100, so what decides is its kind
    // and not its distance.
    AddCreature(32, 1, {0, 300, 0});
    // A creature added after the start is found among the contacts only once the detector has been
    // rebuilt.
    mObjects.GetCollisionDetector().Rebuild();
    // Four seconds hold two thinks: one to find the new contact, one to turn it into the attack.
    Run(*tower, 4.0f);
    EXPECT_EQ(CurrentTarget(*tower), 32) << "a creature in range draws it from the building";
    // Nearer than the creature under fire, 50 against 300, so a tower that chose afresh by
    // distance would switch to it.
    AddCreature(33, 1, {0, 50, 0});
    mObjects.GetCollisionDetector().Rebuild();
    Run(*tower, 4.0f);
    EXPECT_EQ(CurrentTarget(*tower), 32) << "it keeps the creature it shoots";
    EXPECT_GT(gShots, 0);
    EXPECT_EQ(gTarget, 32);
    (void)shed;
}

TEST_F(TowerAITest, APendingOrderComesBeforeContactsAndOtherKindsAreLogged) {
    GunTower* tower = AddTower();
    AddCreature(31, 1, {0, 100, 0});
    Building* shed = AddBuilding(30, 1, {100, 0, 0});
    StartGame();
    auto* ai = dynamic_cast<GunTowerAI*>(tower->GetController());
    // Just the reverse of a plain building, which refuses 1 and 12 and takes 3.
    EXPECT_TRUE(ai->AcceptsOrder(*MakeOrder(1)));
    EXPECT_TRUE(ai->AcceptsOrder(*MakeOrder(12)));
    EXPECT_FALSE(ai->AcceptsOrder(*MakeOrder(3)));
    // The creature is in range and would win over the shed if the tower chose for itself, so only
    // the order can make 30 the target.
    ai->SetOrder(MakeOrder(1, shed->s.mId));
    Run(*tower, 0.1f);
    EXPECT_EQ(CurrentTarget(*tower), 30) << "the order, not the nearer creature";
    // The capture begins after the first order, so the message can only come from the one below.
    WorldLogCapture log;
    ai->SetOrder(MakeOrder(14));
    Run(*tower, 0.1f);
    EXPECT_TRUE(log.Contains("GunTower ai received order that it ignored"));
}

TEST_F(TowerAITest, AnAttackEndsOutOfRangeAndHoldsFireWithoutSight) {
    class Hill : public PlaneGround {
    public:
        bool LineOfSight(const Vector3& from, const Vector3& to, Vector3&) const override {
            mFrom = from, mTo = to;
            // True means that something interrupts the view. The two ends asked about are kept so
            // the test can check their heights.
            return mBlocked;
        }
        bool mBlocked = true;
        mutable Vector3 mFrom, mTo;
    } hill;
    // The world's ground is now a local object. The plane is put back at the end, before the hill
    // goes out of scope; the checks between are all EXPECTs, so that line is reached even when one
    // fails.
    SetWorldGround(&hill);
    GunTower* tower = AddTower();
    // The target lies along the y axis, so a quarter turn already points the turret at it and no
    // turning delays the shot.
    tower->mTurretAngle = 3.14159265f / 2.0f;
    Creature* target = AddCreature(31, 1, {0, 100, 0});
    // Puts the target's body 10 above its feet, so that a line drawn to the feet would fail the
    // height check.
    target->s.mCollisionCenter = Vector3(0.0f, 0.0f, 10.0f);
    StartGame();
    // The range is given squared: 400 x 400 = 160000. At 401 the square is 160801, which ends the
    // attack.
    GunTowerAttack attack(31, 20, 400.0f * 400.0f);
    EXPECT_EQ(attack.Update(), Task::kRunning);
    EXPECT_EQ(gShots, 0) << "the hill is in the way";
    // From the tower's top to the target's body, not along the ground from foot to foot.
    EXPECT_GT(hill.mFrom.z, tower->s.mPosition.z);
    EXPECT_GT(hill.mTo.z, target->s.mPosition.z);
    hill.mBlocked = false;
    // The same task fires once the view opens: a blocked line only holds the shot and does not end
    // the attack.
    EXPECT_EQ(attack.Update(), Task::kRunning);
    EXPECT_EQ(gShots, 1);
    target->SetPosition({0, 401, 0});
    EXPECT_EQ(attack.Update(), Task::kDone);
    SetWorldGround(&mPlane);
}

TEST_F(TowerAITest, AMineBlowsAtHalfItsRadiusAndNotBeyond) {
    // Half of the radius 120 is 60, which still sets the mine off; 60.5 does not, although the
    // walker's own radius of 5 reaches inside. The distance is thus taken to its centre.
    for (float distance : {60.0f, 60.5f}) {
        Mine* mine = AddBuilding<Mine>(20, 2, {}, MinePart("", 50, 120.0f));
        Creature* walker = AddCreature(31, 1, {distance, 0, 0});
        // The game is started in the first round only; player 1's record is still in use in the
        // second.
        if (!mHost->GetRecord(1)->mInUse)
            StartGame();
        mObjects.GetCollisionDetector().Rebuild();
        Run(*mine, 0.1f);
        EXPECT_EQ(mine->mDetonated, distance <= 60.0f ? 1 : 0) << distance;
        // RemoveObject gives the object back without deleting it, so the test deletes both itself.
        // This clears ids 20 and 31 for the next round.
        mObjects.RemoveObject(mine);
        mObjects.RemoveObject(walker);
        delete mine;
        delete walker;
        mObjects.PurgeRemoved(false);
    }
}

} // namespace
