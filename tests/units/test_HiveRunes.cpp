// The hive as the world's rune store: runes stored in its slots circle it and take its player,
// charges are spent from the slots in order, spent runes leave the world, the host's slot
// message keeps the other machines in step and a hostile one is refused.

#include "foundation/Buffer.h"
#include "tests/world/VisibleTestSupport.h"
#include "units/HiveBld.h"
#include "world/Rune.h"
#include "world/RuneStore.h"

#include <cmath>
#include <string>
#include <vector>

namespace {

// Each test works on one hive, id 20 of player 1, which the fixture places at (400, 300, 0). Runes
// are made without an owner, away from the hive, and get into a slot either through the hive's
// AddRune or through a slot message built by Message and fed to Apply. The checks then read both
// ends of the link, the slots in the hive and the store id and player in the rune, because
// storing, spending and detaching have to change them together.
constexpr int32_t kHiveId = 20;

// Counts the notices of changed runes, so a test can tell a refresh of the local player's panel
// from a silent change.
class PanelShell : public WorldShell {
public:
    void OnRunesChanged() override { ++mRebuilds; }
    int mRebuilds = 0;
};

class HiveRunesTest : public VisibleFixture {
protected:
    HiveRunesTest() {
        SetWorldShell(&mShell);
        mHive = Add(new HiveBld, kHiveId, 1, Vector3(400, 300, 0));
        // A lone stored rune is later expected to have this same value, 40, as its height offset.
        mHive->mBounds.max.z = 40.0f;
    }
    // The shell is a member of the fixture, so the global pointer to it has to be cleared before
    // the member is destroyed.
    ~HiveRunesTest() override { SetWorldShell(nullptr); }

    // Player 0 stands for no owner, so a test can see the hive's player arrive with storing and go
    // back to 0 with detaching.
    Rune* AddRune(int32_t id, uint32_t type, uint32_t charges) {
        Rune* rune = Add(new Rune, id, 0, Vector3(100, 100, 0));
        rune->mType = type;
        rune->mCharges = charges;
        return rune;
    }
    static bool Removed(const GameThing& object) { return !object.s.mbActive; }
    std::vector<uint32_t> Slots() const {
        return {mHive->mRuneSlots[0], mHive->mRuneSlots[1], mHive->mRuneSlots[2]};
    }
    // Lays the message out by hand: one type byte, four bytes of hive id, then four bytes for each
    // slot id. With three ids that is 1 + 4 + 12 = 17 bytes, so 16 bytes is one short.
    static std::string Message(uint8_t type, int32_t hive, std::vector<uint32_t> ids) {
        Bytes bytes;
        bytes.U8(type).U32(uint32_t(hive));
        for (uint32_t id : ids)
            bytes.U32(id);
        return bytes.str();
    }
    // The string is taken by value because Buffer wants a mutable pointer, and the copy stays
    // alive until the message has been applied.
    bool Apply(std::string bytes) {
        Buffer message(reinterpret_cast<uint8_t*>(bytes.data()), bytes.size());
        return ApplyRuneSlotsMessage(message);
    }

    PanelShell mShell;
    WorldLogCapture mLog;
    HiveBld* mHive = nullptr;
};

TEST_F(HiveRunesTest, AStoredRuneTakesTheHiveAsItsStoreAndCirclesIt) {
    ASSERT_EQ(AsRuneStore(mHive), static_cast<RuneStore*>(mHive));
    Rune* rune = AddRune(30, 2, 5);
    // The rune starts out carried, so the zero carrier id below has to come from storing it.
    rune->SetCarrier(Add(new ProbeThing, 31, 1));
    ASSERT_TRUE(mHive->AddRune(rune));
    EXPECT_EQ(rune->mStoreId, uint32_t(kHiveId));
    EXPECT_EQ(rune->mCarrierId, 0u) << "no longer carried";
    EXPECT_EQ(rune->s.mPlayerId, 1);
    Tick(*rune, 0.1f);
    EXPECT_EQ(rune->s.mPosition, mHive->s.mPosition) << "alone it sits on the hive";
    EXPECT_EQ(rune->vs.mHeightOffset, 40.0f) << "at the top of the hive";

    Rune* second = AddRune(32, 2, 5);
    ASSERT_TRUE(mHive->AddRune(second));
    // Both tick again after the second is stored: the first sat on the hive while alone and now
    // has to move out to the orbit.
    Tick(*rune, 0.1f);
    Tick(*second, 0.1f);
    const Vector3 a = rune->s.mPosition - mHive->s.mPosition;
    const Vector3 b = second->s.mPosition - mHive->s.mPosition;
    EXPECT_NEAR(std::hypot(a.x, a.y), Rune::kOrbitRadius, 1e-3f);
    // Offsets of opposite points on a circle cancel, so the check holds whatever the orbit angle
    // is at this moment.
    EXPECT_NEAR(a.x + b.x, 0.0f, 1e-3f) << "two runes sit opposite each other";
    EXPECT_NEAR(a.y + b.y, 0.0f, 1e-3f);
}

// Every row stores its runes, spends once and checks each rune. For 3 + 4 with five asked, the
// first rune gives 3 and is removed, and the second gives the other 2 and keeps 2. A request that
// cannot be paid in full takes nothing: 8 asked of 7 leaves 3 and 4.
TEST_F(HiveRunesTest, ChargesAreTakenFromTheSlotsInOrder) {
    struct Rn {
        uint32_t type, charges;
    };
    struct Case {
        const char* what;
        std::vector<Rn> runes; // slots 0.. in order
        uint32_t type;
        int32_t asked;
        bool paid;
        std::vector<uint32_t> chargesAfter; // per rune
        std::vector<bool> removed;          // per rune
    };
    // Asking for zero or less counts as paid and touches no rune, so even a stored rune with no
    // charges stays in its slot.
    const Case cases[] = {
        {"3 + 4, five used", {{7, 3}, {7, 4}}, 7, 5, true, {0, 2}, {true, false}},
        {"more than stored", {{7, 3}, {7, 4}}, 7, 8, false, {3, 4}, {false, false}},
        {"exactly all", {{7, 3}, {7, 4}}, 7, 7, true, {0, 0}, {true, true}},
        {"other types skipped",
         {{7, 3}, {9, 4}, {7, 2}},
         7,
         5,
         true,
         {0, 4, 0},
         {true, false, true}},
        {"first rune suffices", {{7, 6}, {7, 4}}, 7, 5, true, {1, 4}, {false, false}},
        {"no rune of the type", {{9, 6}}, 7, 1, false, {6}, {false}},
        {"nothing asked", {{7, 0}, {7, 2}}, 7, 0, true, {0, 2}, {false, false}},
        {"less than nothing", {{7, 2}}, 7, -3, true, {2}, {false}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<Rune*> runes;
        for (size_t i = 0; i < c.runes.size(); ++i) {
            runes.push_back(AddRune(int32_t(40 + i), c.runes[i].type, c.runes[i].charges));
            ASSERT_TRUE(mHive->AddRune(runes.back()));
        }
        EXPECT_EQ(mHive->UseRuneCharges(c.type, c.asked), c.paid);
        for (size_t i = 0; i < runes.size(); ++i) {
            EXPECT_EQ(runes[i]->mCharges, c.chargesAfter[i]) << i;
            EXPECT_EQ(Removed(*runes[i]), c.removed[i]) << i;
            // Slots fill from the front, so rune i sits in slot i. A spent rune leaves a 0 behind
            // and the later ones do not move up.
            EXPECT_EQ(mHive->mRuneSlots[i], c.removed[i] ? 0u : uint32_t(40 + i)) << i;
            if (c.removed[i]) {
                EXPECT_EQ(runes[i]->mStoreId, 0u) << i;
                EXPECT_EQ(runes[i]->s.mPlayerId, 0) << i;
            }
        }
        // The next row uses the ids from 40 again, so these runes must be gone and the slots empty
        // before it starts.
        for (Rune* rune : runes)
            mObjects.MarkForRemoval(rune);
        mObjects.PurgeRemoved(false);
        std::fill(std::begin(mHive->mRuneSlots), std::end(mHive->mRuneSlots), 0u);
    }
}

TEST_F(HiveRunesTest, ARuneSpendsThroughItsHiveAndTheHostSendsTheNewSlots) {
    mServer.mNetworked = true;
    mServer.mLocalPlayer = 1;
    Rune* rune = AddRune(30, 4, 2);
    ASSERT_TRUE(mHive->AddRune(rune));
    EXPECT_TRUE(rune->UseStoreCharges(1));
    EXPECT_EQ(rune->mCharges, 1u);
    EXPECT_TRUE(mServer.mMessages.empty()) << "no slot changed";
    EXPECT_EQ(mShell.mRebuilds, 1) << "the local player's panel shows the charges";

    EXPECT_TRUE(rune->UseStoreCharges(1));
    EXPECT_TRUE(Removed(*rune));
    ASSERT_EQ(mServer.mMessages.size(), 1u);
    // The message holds all three slots as they now stand, not just the one that changed.
    EXPECT_EQ(mServer.mMessages[0], Message(0x60, kHiveId, {0, 0, 0}));
    EXPECT_EQ(mShell.mRebuilds, 2);

    // Another player's hive on a client: the copy is spent and removed here too, silently.
    mServer.mServer = false;
    // The local player is still 1, so spending from a hive of player 2 must leave the panel count
    // alone.
    mHive->SetPlayerId(2);
    Rune* other = AddRune(31, 4, 1);
    ASSERT_TRUE(mHive->AddRune(other));
    EXPECT_TRUE(other->UseStoreCharges(1));
    EXPECT_TRUE(Removed(*other));
    EXPECT_EQ(mServer.mMessages.size(), 1u);
    EXPECT_EQ(mShell.mRebuilds, 2);
}

// The rune goes from one hive to the other without being taken out first. Only the second may then
// spend it: one of five charges goes, and the rune has that hive's player, 2.
TEST_F(HiveRunesTest, ARuneThatWentToAnotherStoreIsNotSpentHere) {
    auto* second = Add(new HiveBld, 21, 2, Vector3(900, 900, 0));
    Rune* rune = AddRune(30, 4, 5);
    ASSERT_TRUE(mHive->AddRune(rune));
    ASSERT_TRUE(second->AddRune(rune));
    EXPECT_FALSE(mHive->UseRuneCharges(4, 1));
    EXPECT_TRUE(second->UseRuneCharges(4, 1));
    EXPECT_EQ(rune->mCharges, 4u);
    EXPECT_EQ(rune->s.mPlayerId, 2);
}

// The slots go from 30, 31, 0 to 0, 32, 30. Rune 30 merely changes its slot, so detaching the old
// runes must not leave it without a store at the end.
TEST_F(HiveRunesTest, TheSlotMessageDetachesTheOldRunesAndAttachesTheNew) {
    Rune* kept = AddRune(30, 1, 1);
    Rune* gone = AddRune(31, 1, 1);
    Rune* arrived = AddRune(32, 1, 1);
    ASSERT_TRUE(mHive->AddRune(kept));
    ASSERT_TRUE(mHive->AddRune(gone));
    ASSERT_TRUE(Apply(Message(0x60, kHiveId, {0, 32, 30})));
    EXPECT_EQ(Slots(), (std::vector<uint32_t>{0, 32, 30}));
    EXPECT_EQ(gone->mStoreId, 0u);
    EXPECT_EQ(gone->s.mPlayerId, 0);
    EXPECT_EQ(arrived->mStoreId, uint32_t(kHiveId));
    EXPECT_EQ(arrived->s.mPlayerId, 1);
    EXPECT_EQ(kept->mStoreId, uint32_t(kHiveId));

    // A rune this machine does not know yet keeps its slot; it finds the hive when it arrives.
    ASSERT_TRUE(Apply(Message(0x60, kHiveId, {77, 32, 30})));
    EXPECT_EQ(mHive->mRuneSlots[0], 77u);
}

// The rows share one hive without a reset, so a refused message must leave the slots as they were.
// A bad size, type or hive id refuses the whole message, while a wrong object costs only its own
// slot: 50, 30, 0 becomes 0, 30, 0. An id given three times keeps its first place.
TEST_F(HiveRunesTest, HostileOrBrokenSlotMessagesAreRefusedWithALine) {
    ProbeThing* unit = Add(new ProbeThing, 50, 3);
    Rune* rune = AddRune(30, 1, 1);
    struct Case {
        const char* what;
        std::string bytes;
        bool applied;
        const char* line;
        std::vector<uint32_t> slots;
    };
    const std::string whole = Message(0x60, kHiveId, {30, 0, 0});
    const Case cases[] = {
        {"empty", "", false, "Hive rune slots: bad message, bytes 0", {0, 0, 0}},
        {"cut short", whole.substr(0, 16), false, "bad message, bytes 16", {0, 0, 0}},
        {"another message", Message('i', kHiveId, {30, 0, 0}), false, "bad message", {0, 0, 0}},
        {"no such hive", Message(0x60, 99, {30, 0, 0}), false, "no hive 99", {0, 0, 0}},
        {"not a hive", Message(0x60, 50, {30, 0, 0}), false, "no hive 50", {0, 0, 0}},
        {"a unit in a slot",
         Message(0x60, kHiveId, {50, 30, 0}),
         true,
         "refused an object that is not a rune: 50",
         {0, 30, 0}},
        {"a rune twice", Message(0x60, kHiveId, {30, 30, 30}), true, nullptr, {30, 0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Searching from the old end of the log keeps a line written for an earlier row from
        // satisfying this one.
        const size_t logged = mLog.GetText().size();
        EXPECT_EQ(Apply(c.bytes), c.applied);
        if (c.line) {
            EXPECT_NE(mLog.GetText().find(c.line, logged), std::string::npos) << mLog.GetText();
        }
        EXPECT_EQ(Slots(), c.slots);
    }
    EXPECT_EQ(unit->s.mPlayerId, 3) << "the unit was not handed to the hive's player";
    EXPECT_EQ(rune->mStoreId, uint32_t(kHiveId));
}

TEST_F(HiveRunesTest, ADestroyedHiveLeavesItsRunesFreeToSink) {
    Rune* rune = AddRune(30, 1, 1);
    ASSERT_TRUE(mHive->AddRune(rune));
    Tick(*rune, 0.1f);
    // The message goes straight to the hive, which stays in memory for the checks that follow.
    mHive->HandleMessage(MsgRemoved, 0, 0);
    EXPECT_EQ(rune->mStoreId, 0u);
    EXPECT_EQ(rune->s.mPlayerId, 0);
    EXPECT_EQ(mHive->CountStoredRunes(), 0);
    for (int i = 0; i < 20; ++i)
        Tick(*rune, 0.1f);
    EXPECT_EQ(rune->vs.mHeightOffset, Rune::kRestingHeight);
    EXPECT_EQ(rune->s.mPosition, mHive->s.mPosition) << "where it last circled";
}

// The link also has to break from the rune's side, or the hive would go on holding the id of a
// rune that has left.
TEST_F(HiveRunesTest, ARemovedRuneLeavesItsSlot) {
    Rune* rune = AddRune(30, 1, 1);
    ASSERT_TRUE(mHive->AddRune(rune));
    rune->HandleMessage(MsgRemoved, 0, 0);
    EXPECT_EQ(mHive->CountStoredRunes(), 0);
}

} // namespace
