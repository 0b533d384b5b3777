// Runes: the scenario record, the state records, carrying, storing and circling a hive,
// sinking when free, spending charges through the store and leaving the store when removed.

#include "foundation/Debugger.h"
#include "tests/world/VisibleTestSupport.h"
#include "world/ObjectFactory.h"
#include "world/Rune.h"
#include "world/RuneStore.h"
#include "world/ScenarioRecordSizes.h"

#include <cmath>
#include <functional>
#include <numbers>

namespace {

constexpr int32_t kHiveId = 20;
constexpr float kPi = std::numbers::pi_v<float>;

// A hive as far as runes see it: three slots, charges that answer as told.
class FakeHive : public VObject, public RuneStore {
public:
    FakeHive() { ObjectTypeBits |= type_bits::kBuilding | type_bits::kHiveBld; }
    uint32_t GetRuneSlot(int slot) const override { return mSlots[slot]; }
    bool UseRuneCharges(uint32_t type, int32_t charges) override {
        // The request is noted before the answer is given, so refused requests appear in mUses as
        // well.
        mUses.push_back({type, charges});
        return mAnswer;
    }
    // Slots are matched by the rune's id, and a removed rune leaves 0 behind.
    void RemoveRune(const GameThing& rune) override {
        for (uint32_t& slot : mSlots)
            if (slot == uint32_t(rune.s.mId))
                slot = 0;
    }
    // Each slot holds a rune's id, with 0 for empty, so runes in these tests need ids other than
    // 0.
    uint32_t mSlots[kRuneSlots] = {};
    std::vector<std::pair<uint32_t, int32_t>> mUses;
    bool mAnswer = true;
};

class PanelShell : public WorldShell {
public:
    void OnRunesChanged() override { ++mRebuilds; }
    int mRebuilds = 0;
};

class RuneTest : public VisibleFixture {
protected:
    RuneTest() { SetWorldShell(&mShell); }
    // mShell dies with this class, before the base fixture is torn down, so the global pointer
    // must be cleared here.
    ~RuneTest() override { SetWorldShell(nullptr); }

    Rune* AddRune(int32_t id, const Vector3& position = {50, 50, 0}) {
        return Add(new Rune, id, 0, position);
    }
    FakeHive* AddHive(int32_t player = 2, float top = 30.0f) {
        FakeHive* hive = Add(new FakeHive, kHiveId, player, Vector3(200, 300, 10));
        // A stored rune takes its height from the top of the hive's bounds, so tests choose that
        // height through this value.
        hive->mBounds.max.z = top;
        return hive;
    }
    // Stores the runes in the slots given (slot -1: not stored) and ticks them all together.
    void StoreAndTick(FakeHive& hive, const std::vector<std::pair<Rune*, int>>& runes,
                      int ticks = 3) {
        // Slots and stores are all set before the first tick, because a tick frees a rune that its
        // store does not list.
        for (auto [rune, slot] : runes) {
            hive.mSlots[slot] = uint32_t(rune->s.mId);
            rune->SetStore(&hive);
        }
        // The runes take turns within each round, so after a round all of them have lived through
        // the same time and their angles can be compared.
        for (int i = 0; i < ticks; ++i)
            for (auto [rune, slot] : runes)
                Tick(*rune, 0.05f);
    }
    static float AngleAround(const GameThing& centre, const GameThing& rune) {
        // With x as the first argument the angle is measured from the y axis, and it runs from
        // minus pi to pi.
        return std::atan2(rune.s.mPosition.x - centre.s.mPosition.x,
                          rune.s.mPosition.y - centre.s.mPosition.y);
    }
    // The angle between two runes around the hive, 0..pi.
    static float Apart(const GameThing& hive, const GameThing& a, const GameThing& b) {
        // Angles of 3.0 and -3.0 differ by 6.0, which is more than pi, so the real gap is 2 pi -
        // 6.0, about 0.28.
        float d = std::fabs(AngleAround(hive, a) - AngleAround(hive, b));
        return d > kPi ? 2.0f * kPi - d : d;
    }

    PanelShell mShell;
    WorldLogCapture mLog;
};

TEST_F(RuneTest, ReadsItsRecordWithTheFirstTwoAnimaKindsSwapped) {
    // The rune's own part is 24 bytes: type, charges, three anima amounts and one more float. The
    // file's 1.5 and 2.5 trade places when read, so kind 0 costs 2.5 and kind 1 costs 1.5.
    const std::string part = Bytes().U32(3).U32(7).F32(1.5f).F32(2.5f).F32(3.5f).F32(0.75f).str();
    const std::string record =
        ThingRecord(1, 0, 0).str() + VObjectPart().str() + SceneryPart().str() + part;
    ASSERT_EQ(int32_t(record.size()), GetScenarioRecordSize("Rune"));
    // The lower-case name shows that classes are found without regard to case.
    std::unique_ptr<GameThing> object(CreateObjectByName("rune"));
    auto* rune = dynamic_cast<Rune*>(object.get());
    ASSERT_NE(rune, nullptr);
    // A new rune has type 6, so the 3 checked after the read can only come from the record.
    EXPECT_EQ(rune->mType, 6u);
    EXPECT_EQ(rune->ObjectTypeBits & type_bits::kRune, type_bits::kRune);
    ASSERT_EQ(Read(*rune, record), 1);
    EXPECT_EQ(rune->mType, 3u);
    EXPECT_EQ(rune->mCharges, 7u);
    EXPECT_EQ(rune->GetRequiredAnima(0), 2.5f);
    EXPECT_EQ(rune->GetRequiredAnima(1), 1.5f);
    EXPECT_EQ(rune->GetRequiredAnima(2), 3.5f);
    // Asking for a kind past the three stored ones gives 0.
    EXPECT_EQ(rune->GetRequiredAnima(3), 0.0f);
    EXPECT_EQ(rune->GetFloatAttribute(), 0.75f);
    // The cuts take away the last byte, the last float and the rune's whole part. Each must make
    // the read fail.
    for (size_t cut : {size_t(1), size_t(4), part.size()}) {
        std::unique_ptr<GameThing> other(CreateObjectByName("Rune"));
        EXPECT_EQ(Read(*other, record.substr(0, record.size() - cut)), 0) << cut;
    }
}

TEST_F(RuneTest, StateRecordsCarryTheRuneBeforeTheScenery) {
    Rune* rune = AddRune(5);
    rune->mType = 4;
    rune->mCharges = 9;
    rune->mRuneAnima[0] = 1.0f, rune->mRuneAnima[1] = 2.0f, rune->mRuneAnima[2] = 3.0f;
    rune->mStoreId = 20;
    rune->mRuneFactor = 0.5f;
    // Nine fields of four bytes, 36 in all, come before the scenery's state. The 1.1 is
    // mRuneDelay, which the test leaves at its starting value.
    const std::string expected =
        Bytes().U32(4).U32(9).F32(1).F32(2).F32(3).U32(20).U32(0).F32(1.1f).F32(0.5f).str();
    for (int write : {MsgWriteNetworkState, MsgWriteState}) {
        const std::string bytes = WrittenBy(*rune, write);
        ASSERT_GT(bytes.size(), expected.size());
        EXPECT_EQ(bytes.substr(0, expected.size()), expected) << write;

        Rune copy;
        std::string copyBytes = bytes;
        Buffer in(reinterpret_cast<uint8_t*>(copyBytes.data()), copyBytes.size());
        // The read message is taken to be the write message's id plus one, so renumbering these
        // messages would break this loop.
        copy.HandleMessage(write + 1, reinterpret_cast<intptr_t>(&in), 0);
        EXPECT_EQ(copy.mCharges, 9u);
        EXPECT_EQ(copy.mStoreId, 20u);
        EXPECT_EQ(copy.mRuneDelay, 1.1f);
        EXPECT_EQ(copy.GetRequiredAnima(2), 3.0f);
        // The read must use up exactly what was written, scenery part included, or whatever
        // follows in the stream would be misread.
        EXPECT_EQ(in.GetOffset(), bytes.size()) << write;
    }
    // A record cut inside the rune's part is refused and logged, leaving the rune as it was.
    Rune cut;
    std::string cutBytes = expected;
    // Twenty bytes hold five whole fields and end just before the store id. The type is among the
    // bytes present, yet it stays 6, so nothing is taken until the whole part can be read.
    Buffer in(reinterpret_cast<uint8_t*>(cutBytes.data()), 20);
    EXPECT_EQ(cut.HandleMessage(MsgReadState, reinterpret_cast<intptr_t>(&in), 0), 0);
    EXPECT_EQ(cut.mType, 6u);
    EXPECT_TRUE(mLog.Contains("Rune state"));
}

TEST_F(RuneTest, ACloneKeepsTypeAndChargesButNoHolder) {
    Rune rune;
    // Each of these differs from a new rune's value, so a holder, angle or delay copied by mistake
    // would show.
    rune.mType = 2, rune.mCharges = 3, rune.mStoreId = 8, rune.mCarrierId = 9;
    rune.mOrbitAngle = 1.0f, rune.mRuneDelay = 0.0f;
    std::unique_ptr<GameThing> clone(rune.Clone());
    auto* copy = dynamic_cast<Rune*>(clone.get());
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->mType, 2u);
    EXPECT_EQ(copy->mCharges, 3u);
    EXPECT_EQ(copy->mStoreId, 0u);
    EXPECT_EQ(copy->mCarrierId, 0u);
    EXPECT_EQ(copy->mOrbitAngle, 0.0f);
    EXPECT_EQ(copy->mRuneDelay, 1.1f);
    // The delay starts at 1.1 in a new or cloned rune, and setting up the visuals on creation
    // brings it to 0.
    copy->HandleMessage(MsgInitVisualsOnCreate, 0, 0);
    EXPECT_EQ(copy->mRuneDelay, 0.0f);
}

TEST_F(RuneTest, ACarriedRuneFloatsAboveItsCarrierAndSinksWhenItIsGone) {
    Rune* rune = AddRune(5);
    VObject* carrier = Add(new VObject, 7, 3, Vector3(10, 20, 0));
    carrier->s.mCollisionCenter.z = 6.0f;
    rune->SetCarrier(carrier);
    EXPECT_EQ(rune->mCarrierId, 7u);
    EXPECT_EQ(rune->s.mPlayerId, 3);
    // The carrier's collision centre is at z 6, and the rune's 16 is 10 above that.
    EXPECT_EQ(rune->vs.mHeightOffset, 16.0f);

    carrier->SetPosition(Vector3(40, 60, 0));
    Tick(*rune, 0.1f);
    EXPECT_EQ(rune->s.mPosition, Vector3(40, 60, 0));
    EXPECT_EQ(rune->vs.mHeightOffset, 16.0f);

    // The carrier goes: the rune stays where it was and sinks.
    mObjects.RemoveObject(carrier);
    // The carrier leaves the database before it is deleted, so the rune's next look-up by id finds
    // nothing instead of a dead object.
    delete carrier;
    Tick(*rune, 0.1f);
    EXPECT_EQ(rune->mCarrierId, 0u);
    EXPECT_EQ(rune->s.mPosition, Vector3(40, 60, 0));
    // The tick that notices the loss already sinks the rune: 0.1 s at 20 units a second takes 16
    // down to 14.
    EXPECT_FLOAT_EQ(rune->vs.mHeightOffset, 14.0f);

    rune->SetCarrier(nullptr);
    EXPECT_EQ(rune->s.mPlayerId, 0);
}

TEST_F(RuneTest, AFreeRuneReachesItsRestingHeightAfterOneAndAQuarterSeconds) {
    Rune* rune = AddRune(5);
    rune->vs.mHeightOffset = 30.0f;
    // From 30 down to 5 at 20 units a second takes 1.25 s. These 120 ticks make 1.2 s, which is 24
    // units, leaving 6.
    for (int i = 0; i < 120; ++i)
        Tick(*rune, 0.01f);
    EXPECT_NEAR(rune->vs.mHeightOffset, 6.0f, 1e-3f);
    for (int i = 0; i < 5; ++i)
        Tick(*rune, 0.01f);
    EXPECT_NEAR(rune->vs.mHeightOffset, 5.0f, 1e-3f);
    // A whole second would sink it 20 further, so the exact 5 shows that the fall stops at the
    // resting height.
    Tick(*rune, 1.0f);
    EXPECT_EQ(rune->vs.mHeightOffset, 5.0f);
    // A rune set lower than its resting height stays there.
    rune->vs.mHeightOffset = 2.0f;
    Tick(*rune, 1.0f);
    EXPECT_EQ(rune->vs.mHeightOffset, 2.0f);
}

TEST_F(RuneTest, ARuneOnTheTerrainStandsAtItsHeightOffsetAboveTheGround) {
    mGround.mHeight = 100.0f;
    Rune* rune = AddRune(5, {50, 50, 0});
    rune->vs.mPlacement |= VObject::kFollowTerrain;
    rune->vs.mHeightOffset = 30.0f;
    Tick(*rune, 0.5f);
    // Half a second sinks the offset from 30 to 20, and the ground adds 100.
    EXPECT_FLOAT_EQ(rune->s.mPosition.z, 120.0f) << "sinking shows";
    Tick(*rune, 1.0f);
    // Another full second would bring the offset to 0, but it stops at 5.
    EXPECT_FLOAT_EQ(rune->s.mPosition.z, 105.0f) << "at rest";

    VObject* carrier = Add(new VObject, 7, 3, Vector3(10, 20, 100));
    carrier->s.mCollisionCenter.z = 6.0f;
    rune->SetCarrier(carrier);
    Tick(*rune, 0.1f);
    EXPECT_EQ(rune->s.mPosition, Vector3(10, 20, 116)) << "floating above the carrier";

    FakeHive* hive = AddHive(2, 30.0f);
    StoreAndTick(*hive, {{rune, 0}});
    // 130 is the ground's 100 plus the hive's top of 30. The hive's own z of 10 plays no part.
    EXPECT_EQ(rune->s.mPosition, Vector3(200, 300, 130)) << "atop its store";
}

TEST_F(RuneTest, RunesSpinOneRadianASecond) {
    Rune* rune = AddRune(5);
    Tick(*rune, 0.5f);
    EXPECT_FLOAT_EQ(rune->vs.mHeading, 0.5f);
    for (int i = 0; i < 12; ++i)
        Tick(*rune, 0.5f);
    // Thirteen half-second ticks add up to 6.5 radians. That is past a full turn, so the heading
    // wraps to about 0.22.
    EXPECT_NEAR(rune->vs.mHeading, 6.5f - 2.0f * kPi, 1e-4f);
    // A tick this long turns the rune about 159 times, so taking off a single full turn would not
    // bring the heading back into range.
    Tick(*rune, 1000.0f);
    EXPECT_GE(rune->vs.mHeading, 0.0f);
    EXPECT_LE(rune->vs.mHeading, 2.0f * kPi);
}

TEST_F(RuneTest, AStoredRuneTakesTheHivesPlayerAndFloatsAtItsTop) {
    FakeHive* hive = AddHive(2, 30.0f);
    Rune* rune = AddRune(5);
    StoreAndTick(*hive, {{rune, 1}});
    EXPECT_EQ(rune->mStoreId, uint32_t(kHiveId));
    EXPECT_EQ(rune->mCarrierId, 0u);
    EXPECT_EQ(rune->s.mPlayerId, 2);
    EXPECT_EQ(rune->vs.mHeightOffset, 30.0f);
    // A rune alone in its store does not circle. It stands exactly at the hive's position, and its
    // height is kept in the offset.
    EXPECT_EQ(rune->s.mPosition, hive->s.mPosition);

    // Carrying it again clears the store.
    VObject* carrier = Add(new VObject, 7, 3);
    // A rune has a carrier or a store but not both: setting either one clears the other, and
    // passing null leaves the rune with neither and with player 0.
    rune->SetCarrier(carrier);
    EXPECT_EQ(rune->mStoreId, 0u);
    rune->SetStore(nullptr);
    EXPECT_EQ(rune->mCarrierId, 0u);
    EXPECT_EQ(rune->s.mPlayerId, 0);
}

struct OrbitCase {
    // The order counts, because the last slot listed is the one whose rune joins late.
    std::vector<int> slots;
    float apart; // between each neighbouring pair
};

class RuneOrbit : public RuneTest, public ::testing::WithParamInterface<OrbitCase> {};

TEST_P(RuneOrbit, StoredRunesCircleTheHiveEvenlySpaced) {
    FakeHive* hive = AddHive();
    std::vector<std::pair<Rune*, int>> runes;
    for (int slot : GetParam().slots)
        runes.push_back({AddRune(100 + slot), slot});
    // The first runes circle a while before the last joins them.
    StoreAndTick(*hive, {runes.begin(), runes.end() - 1}, 37);
    // The earlier runes have circled for 37 ticks of 0.05 s, 1.85 s in all, so the newcomer has to
    // fit in among runes that have already turned.
    StoreAndTick(*hive, runes, 11);
    for (size_t i = 0; i < runes.size(); ++i) {
        const Vector3 offset = runes[i].first->s.mPosition - hive->s.mPosition;
        // The circle has a radius of 20 and is flat. The height of a stored rune is in its offset,
        // not in its position.
        EXPECT_NEAR(std::hypot(offset.x, offset.y), 20.0f, 1e-3f);
        EXPECT_EQ(offset.z, 0.0f);
        // The modulo pairs the last rune with the first, which closes the circle.
        const Rune& next = *runes[(i + 1) % runes.size()].first;
        EXPECT_NEAR(Apart(*hive, *runes[i].first, next), GetParam().apart, 1e-3f) << i;
    }
}

// Two runes sit opposite each other whichever slots they use, so an empty slot leaves no gap. The
// last case repeats the three slots with the rune of slot 1 joining late instead of that of slot
// 2.
INSTANTIATE_TEST_SUITE_P(Slots, RuneOrbit,
                         ::testing::Values(OrbitCase{{0, 1}, kPi}, OrbitCase{{0, 2}, kPi},
                                           OrbitCase{{1, 2}, kPi},
                                           OrbitCase{{0, 1, 2}, 2.0f * kPi / 3.0f},
                                           OrbitCase{{2, 0, 1}, 2.0f * kPi / 3.0f}));

TEST_F(RuneTest, TheOrbitGoesRoundAtOneRadianASecond) {
    FakeHive* hive = AddHive();
    Rune* a = AddRune(101);
    Rune* b = AddRune(102);
    StoreAndTick(*hive, {{a, 0}, {b, 1}}, 1);
    const float before = AngleAround(*hive, *a);
    Tick(*a, 0.25f);
    // Plain subtraction works only if the angle does not pass pi between the two readings, where
    // atan2 jumps to minus pi.
    EXPECT_NEAR(AngleAround(*hive, *a) - before, 0.25f, 1e-4f);
}

TEST_F(RuneTest, ARuneTheHiveNoLongerHoldsBecomesFree) {
    FakeHive* hive = AddHive();
    Rune* rune = AddRune(5);
    StoreAndTick(*hive, {{rune, 0}});
    hive->mSlots[0] = 0;
    Tick(*rune, 0.1f);
    EXPECT_EQ(rune->mStoreId, 0u);
    // Free now: it sinks from the hive's top.
    Tick(*rune, 0.1f);
    // The tick that frees the rune leaves it at 30. Only the next one sinks it, by 2 in 0.1 s,
    // unlike a lost carrier, where both happen in one tick.
    EXPECT_FLOAT_EQ(rune->vs.mHeightOffset, 28.0f);

    // A store that is gone frees it too.
    StoreAndTick(*hive, {{rune, 0}});
    mObjects.RemoveObject(hive);
    delete hive;
    Tick(*rune, 0.1f);
    EXPECT_EQ(rune->mStoreId, 0u);
}

TEST_F(RuneTest, AFreeRuneCollidesSoThatItCanBePointedAtAndAHeldOneDoesNot) {
    FakeHive* hive = AddHive();
    Rune* rune = AddRune(5);
    VObject* carrier = Add(new VObject, 7, 3, Vector3(10, 20, 0));
    // The rune gets both a shape and the collidable bit. Holding it should take away only the bit,
    // so that it can be given back later.
    rune->s.mCollisionType = collision_bits::kCollidable | collision_bits::kCylinder;
    // This rune has no shape bits, so being set free must not make it collidable.
    Rune* shapeless = AddRune(6);
    const struct {
        const char* what;
        std::function<void()> act;
        bool collidable;
    } steps[] = {
        {"carried", [&] { rune->SetCarrier(carrier); }, false},
        {"dropped", [&] { rune->SetCarrier(nullptr); }, true},
        {"stored",
         [&] {
             StoreAndTick(*hive, {{rune, 0}});
         },
         false},
        {"let out of the slots", [&] { hive->mSlots[0] = 0, Tick(*rune, 0.1f); }, true},
        {"carried again", [&] { rune->SetCarrier(carrier); }, false},
        {"its carrier gone",
         [&] { mObjects.RemoveObject(carrier), delete carrier, Tick(*rune, 0.1f); }, true},
    };
    // Each step starts from the state the one before it left, so their order matters. The carrier
    // is deleted in the last step because earlier ones still use it.
    for (const auto& step : steps) {
        step.act();
        EXPECT_EQ(rune->IsCollidable(), step.collidable) << step.what;
        EXPECT_TRUE(rune->s.mCollisionType & collision_bits::kCylinder) << "its shape stays";
    }
    shapeless->SetCarrier(nullptr);
    Tick(*shapeless, 0.1f);
    EXPECT_FALSE(shapeless->IsCollidable()) << "a rune without a shape never collides";
}

TEST_F(RuneTest, ChargesAreSpentThroughTheStore) {
    FakeHive* hive = AddHive();
    Rune* rune = AddRune(5);
    rune->mType = 11;
    EXPECT_FALSE(rune->UseStoreCharges(2)); // not stored
    StoreAndTick(*hive, {{rune, 0}});
    EXPECT_TRUE(rune->UseStoreCharges(2));
    hive->mAnswer = false;
    EXPECT_FALSE(rune->UseStoreCharges(4));
    // The request made before the rune was stored is missing here, so it never reached the hive,
    // while the refused one is listed.
    EXPECT_EQ(hive->mUses, (std::vector<std::pair<uint32_t, int32_t>>{{11, 2}, {11, 4}}));

    // A store that is not a rune store, or that is gone, pays nothing.
    VObject* other = Add(new VObject, 30, 2);
    // This object exists but is no RuneStore, so being found by id is not enough for it to pay.
    rune->SetStore(other);
    EXPECT_FALSE(rune->UseStoreCharges(1));
    // No object has the id 99, so this is a store that cannot be found.
    rune->mStoreId = 99;
    EXPECT_FALSE(rune->UseStoreCharges(1));
}

TEST_F(RuneTest, ARemovedRuneLeavesItsSlotAndTellsTheLocalPlayersPanel) {
    // The hive belongs to player 0, and the stored rune takes that player over. Its removal
    // therefore counts as the local player's, while that of the rune given player 4 does not.
    FakeHive* hive = AddHive(0);
    Rune* stored = AddRune(5);
    Rune* foreign = AddRune(6);
    StoreAndTick(*hive, {{stored, 0}});
    foreign->s.mPlayerId = 4;
    stored->HandleMessage(MsgRemoved, 0, 0);
    EXPECT_EQ(hive->mSlots[0], 0u);
    EXPECT_EQ(stored->mStoreId, 0u);
    EXPECT_EQ(mShell.mRebuilds, 1);
    foreign->HandleMessage(MsgRemoved, 0, 0);
    EXPECT_EQ(mShell.mRebuilds, 1);
}

TEST_F(RuneTest, TheDumpNamesTheType) {
    Rune rune;
    rune.mType = 13;
    rune.HandleMessage(MsgDump, reinterpret_cast<intptr_t>(&gDebugger), 0);
    EXPECT_TRUE(mLog.Contains("s.mType : 13"));
}

} // namespace
