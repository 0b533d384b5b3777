/*
 * Checks what reaches units when the server acts on an area or hands out orders. The area tests
 * place objects along the x axis and read back what arrived, damage from DamageProbe and other
 * messages from the units' counters. The order tests send one shared order to a mixed group and
 * look at each unit's AI to see who took it.
 */
#include "ServerTestSupport.h"

namespace {

// Packs the type into the low 8 bits and the amount above them, so a type has to stay within 0 to
// 255. The shift is done unsigned because the amount can be negative, as for healing: (-100, 2)
// gives -25600 | 2 = -25598.
int32_t DamageValue(int32_t amount, int32_t type) {
    return int32_t(uint32_t(amount) << 8) | type;
}

class AreaTest : public ServerFixture {
protected:
    TestUnit* At(int32_t id, float x, float radius) {
        TestUnit* unit = Add(id, 1);
        unit->SetPosition(Vector3(x, 0.0f, 0.0f));
        unit->s.mCollisionRadius = radius;
        return unit;
    }
};

// Remembers the damage values it is sent.
class DamageProbe : public TestUnit {
public:
    int HandleMessage(int id, intptr_t arg1, intptr_t arg2) override {
        if (id == MsgDamage)
            mValues.push_back({int32_t(arg1), int32_t(arg2)});
        return TestUnit::HandleMessage(id, arg1, arg2);
    }
    std::vector<std::pair<int32_t, int32_t>> mValues;
};

TEST_F(AreaTest, ScaledDamageFallsOffBetweenTheRadii) {
    struct Case {
        float x, radius;
        int32_t expected; // 0: nothing sent
    };
    const Case cases[] = {
        {0.0f, 5.0f, 100},  // the centre inside the object
        {12.0f, 5.0f, 100}, // surface at 7, within the inner radius
        {35.0f, 5.0f, 50},  // surface at 30
        {45.0f, 5.0f, 25},  // surface at 40
        {54.0f, 5.0f, 2},   // surface at 49: 2.5 truncated
        {56.0f, 5.0f, 0},   // surface at 51
        {60.0f, 0.0f, 0},   // exactly at the outer radius: no overlap
    };
    std::vector<DamageProbe*> probes;
    int32_t id = 100;
    for (const Case& c : cases) {
        DamageProbe* probe = Add<DamageProbe>(id++, 1);
        probe->SetPosition(Vector3(c.x, 0.0f, 0.0f));
        probe->s.mCollisionRadius = c.radius;
        probes.push_back(probe);
    }
    const int32_t damage = DamageValue(100, 4);
    // Between the radii the damage falls linearly with the distance to the object's surface, from
    // full at 10 to none at 50. For x = 45 and radius 5 the surface is at 40, so (50 - 40) / (50 -
    // 10) leaves 25 of the 100.
    mServer.ApplyScaledDamage(Vector3::Zero(), 10.0f, 50.0f, &damage, 7, false);
    for (size_t i = 0; i < probes.size(); ++i) {
        if (cases[i].expected == 0) {
            EXPECT_TRUE(probes[i]->mValues.empty()) << i;
            continue;
        }
        ASSERT_EQ(probes[i]->mValues.size(), 1u) << i;
        EXPECT_EQ(probes[i]->mValues[0].first, DamageValue(cases[i].expected, 4)) << i;
        EXPECT_EQ(probes[i]->mValues[0].second, 7) << i;
    }
}

TEST_F(AreaTest, HealingAndTheSourceAreLeftOut) {
    DamageProbe* source = Add<DamageProbe>(7, 1);
    source->s.mCollisionRadius = 5.0f;
    DamageProbe* other = Add<DamageProbe>(8, 1);
    other->s.mCollisionRadius = 5.0f;
    const int32_t healing = DamageValue(-100, 2);
    // A negative amount does not reach the bystander. For damage, the last argument decides
    // whether the source, object 7, is hit as well.
    mServer.ApplyScaledDamage(Vector3::Zero(), 10.0f, 50.0f, &healing, 7, true);
    EXPECT_TRUE(other->mValues.empty());
    const int32_t damage = DamageValue(30, 2);
    mServer.ApplyScaledDamage(Vector3::Zero(), 10.0f, 50.0f, &damage, 7, false);
    EXPECT_TRUE(source->mValues.empty());
    EXPECT_EQ(other->mValues.size(), 1u);
    mServer.ApplyScaledDamage(Vector3::Zero(), 10.0f, 50.0f, &damage, 7, true);
    EXPECT_EQ(source->mValues.size(), 1u);
}

TEST_F(AreaTest, RadiusMessagesReachOverlappingSpheres) {
    TestUnit* near = At(1, 10.0f, 1.0f);
    // Its centre lies outside the radius of 10, but 20 is less than 10 + 10.5, so the spheres
    // overlap and it counts.
    TestUnit* touching = At(2, 20.0f, 10.5f);
    TestUnit* far = At(3, 30.0f, 1.0f);
    mServer.SendToObjectsInRadius(Vector3::Zero(), 10.0f, 150, 1, 2);
    EXPECT_EQ(near->CountOf(150), 1);
    EXPECT_EQ(touching->CountOf(150), 1);
    EXPECT_EQ(far->CountOf(150), 0);
}

TEST_F(AreaTest, NetworkedObjectMessageIsReplicated) {
    mEnvironment.mNetworked = true;
    TestUnit* unit = At(5, 0.0f, 1.0f);
    // The object gets the event locally, and the same event is broadcast once with its id and
    // argument. An unknown id leads to no broadcast, so the count stays at 1 below.
    mServer.SendObjectEvent(5, 9);
    EXPECT_EQ(unit->CountOf(kMsgObjectEvent), 1);
    ASSERT_EQ(mEnvironment.mBroadcasts.size(), 1u);
    EXPECT_EQ(mEnvironment.mBroadcasts[0], Bytes().U8(77).I32(5).U32(103).U32(9).U32(0).str());
    mServer.SendObjectEvent(6, 9); // no such object
    EXPECT_EQ(mEnvironment.mBroadcasts.size(), 1u);
}

class OrderTest : public ServerFixture {
protected:
    void SetUp() override {
        mOwn = Add(1, 1, type_bits::kCreature);
        mOwnBuilding = Add(2, 1, type_bits::kBuilding);
        mOwnRock = Add(3, 1, type_bits::kScenery);
        mAllied = Add(4, 2, type_bits::kCreature);
        mStranger = Add(5, 3, type_bits::kCreature);
        mNoAI = Add(6, 1, type_bits::kCreature);
        mNoAI->mHasAI = false;
        mServer.SetUpPlayers(3);
        // Being allied is not enough to give orders: the alliance with player 2 also carries the
        // right to command, the one with player 3 does not.
        mServer.SetAlliance(1, 2, kAllianceAllied | kAllianceMayCommand);
        mServer.SetAlliance(1, 3, kAllianceAllied);
        mOrder.mKind = 9;
        mOrder.mTargetId = 44;
        mOrder.mPoints = {Vector3(1.0f, 2.0f, 3.0f)};
    }
    TestUnit *mOwn, *mOwnBuilding, *mOwnRock, *mAllied, *mStranger, *mNoAI;
    Order mOrder;
};

TEST_F(OrderTest, OrdersReachCommandableUnitsOnlyAsCopies) {
    // The counts 7, 2 and 1 take ever shorter groups from the front of this list, so mOwn gets all
    // three calls, mOwnBuilding two and mAllied one. Unit 6 has no AI and 99 does not exist; both
    // have to be passed over.
    const uint32_t ids[] = {1, 2, 3, 4, 5, 6, 99};
    mServer.QueueUnitOrder(1, ids, 7, &mOrder);
    mServer.SetUnitOrder(1, ids, 2, &mOrder);
    mServer.CancelUnitOrder(1, ids, 1, &mOrder);
    EXPECT_EQ(mOwn->mAI.mWays, (std::vector<std::string>{"queue", "set", "cancel"}));
    EXPECT_EQ(mOwnBuilding->mAI.mWays, (std::vector<std::string>{"queue", "set"}));
    EXPECT_TRUE(mOwnRock->mAI.mWays.empty());
    EXPECT_EQ(mAllied->mAI.mWays, (std::vector<std::string>{"queue"}));
    EXPECT_TRUE(mStranger->mAI.mWays.empty());
    ASSERT_EQ(mOwn->mAI.mOrders.size(), 3u);
    // A unit holds its own copy, because the caller keeps the order it passed in and may change or
    // drop it afterwards.
    EXPECT_NE(mOwn->mAI.mOrders[0].get(), &mOrder);
    EXPECT_EQ(mOwn->mAI.mOrders[0]->mTargetId, 44);
    EXPECT_EQ(mOwn->mAI.mOrders[0]->mPoints, mOrder.mPoints);
}

} // namespace
