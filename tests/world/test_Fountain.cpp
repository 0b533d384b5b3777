// Fountains: the scenario record, drawers, the pool, the state cycle, moving between spawn
// points, draining by damage, the 'D' message and the state records.

#include "common/renderer/Direct3DLitVertex.h"
#include "foundation/Random.h"
#include "models/DynamicModel.h"
#include "models/MotionTable.h"
#include "tests/platform/TempDirectory.h"
#include "tests/world/VisibleTestSupport.h"
#include "world/Fountain.h"
#include "world/KeyPoint.h"
#include "world/MotionTableAnimator.h"
#include "world/ObjectFactory.h"
#include "world/ScenarioRecordSizes.h"

#include <filesystem>
#include <set>

namespace {

constexpr int32_t kFountainId = 50;
constexpr int32_t kEruptFrames = 35;    // one second
constexpr int32_t kCollapseFrames = 70; // two seconds

// Records what a fountain asks of the game. The order of the tremors is kept, since a fountain may
// ask to be put in front of those already there.
class TremorGame : public FakeGame {
public:
    void AddTremor(int32_t id, bool atFront) override {
        mTremors.insert(atFront ? mTremors.begin() : mTremors.end(), id);
    }
    // Takes out every entry with the id, so a tremor added twice is gone after one call.
    void RemoveTremor(int32_t id) override { std::erase(mTremors, id); }
    void StopDebris(GameThing& debris) override { mStoppedDebris.push_back(debris.s.mId); }
    std::vector<int32_t> mTremors;
    std::vector<int32_t> mStoppedDebris;
};

class FountainTest : public VisibleFixture {
protected:
    FountainTest() {
        // The game is set globally while it is a member of this fixture. The destructor must unset
        // it, because the member is destroyed before the base fixture and the objects it holds.
        SetWorldGame(&mTremorGame);
        mTremorGame.mObjects = &mObjects;
        // A fixed seed gives the random spells and places the same values on each run.
        Random::Seed(7);
    }
    ~FountainTest() override { SetWorldGame(nullptr); }

    Fountain* AddFountain(uint32_t flags, float pool, const Vector3& position = {100, 100, 0},
                          int32_t id = kFountainId) {
        // Frees the id first, so a test can call this in a loop and get a new fountain each time.
        // Pointers from an earlier call with the same id are dead afterwards.
        Drop(id);
        auto* fountain = Add(new Fountain, id, 0, position);
        auto animator = std::make_unique<ScriptedAnimator>();
        // Motion 10 times the eruption and motion 8 the collapse. The pool starts full, with the
        // present amount equal to its size.
        animator->AddMotion(10, kEruptFrames);
        animator->AddMotion(8, kCollapseFrames);
        animator->AddMotion(6, 10);
        fountain->SetAnimator(std::move(animator));
        fountain->mFountainFlags = flags;
        fountain->mPool = fountain->mPoolSize = pool;
        return fountain;
    }
    void Drop(int32_t id) {
        if (GameThing* object = mObjects.Find(id)) {
            // Taken out of the database before the delete, so that no entry is left pointing at
            // freed memory.
            mObjects.RemoveObject(object);
            delete object;
        }
    }
    void AddEffectTemplate(const char* name) {
        auto* effect = new EffectThing;
        effect->mName = name;
        mObjects.AddTemplate(effect);
    }
    // Ticks until the state changes; the seconds it took.
    float RunUntilStateChanges(Fountain& fountain, float step = 0.1f) {
        const uint32_t start = fountain.mState;
        float elapsed = 0.0f;
        for (int i = 0; i < 10000 && fountain.mState == start; ++i) {
            Tick(fountain, step);
            elapsed += step;
        }
        return elapsed;
    }
    // Returns just the bytes written, up to the buffer's offset, not its whole 1024.
    static std::string Written(GameThing& object, int message) {
        Buffer buffer(1024);
        object.HandleMessage(message, reinterpret_cast<intptr_t>(&buffer), 0);
        return std::string(reinterpret_cast<const char*>(buffer.GetData()), buffer.GetOffset());
    }
    // The bytes are taken by value because the buffer works directly on their memory, which must
    // be writable and last until the message is handled.
    static int ReadFrom(GameThing& object, int message, std::string bytes) {
        Buffer buffer(reinterpret_cast<uint8_t*>(bytes.data()), bytes.size());
        return object.HandleMessage(message, reinterpret_cast<intptr_t>(&buffer), 0);
    }

    TremorGame mTremorGame;
    WorldLogCapture mLog;
};

TEST_F(FountainTest, ReadsItsWholeRecordAndStopsAtAShortOne) {
    // The first five words each switch one flag bit by being other than zero: the second, fourth
    // and fifth give 0x2, 0x8 and 0x10, and the 7 counts the same as a 1.
    const std::string part = Bytes()
                                 .U32(0)
                                 .U32(1)
                                 .U32(0)
                                 .U32(1)
                                 .U32(7)
                                 .U32(2)
                                 .U32(99)
                                 .F32(250.0f)
                                 .I32(10)
                                 .I32(4)
                                 .I32(20)
                                 .I32(0)
                                 .Field("erupt")
                                 .str();
    const std::string record =
        ThingRecord(1, 0, 0).str() + VObjectPart().str() + SceneryPart().str() + part;
    ASSERT_EQ(int32_t(record.size()), GetScenarioRecordSize("Fountain"));
    std::unique_ptr<GameThing> object(CreateObjectByName("Fountain"));
    auto* fountain = dynamic_cast<Fountain*>(object.get());
    ASSERT_NE(fountain, nullptr);
    EXPECT_EQ(fountain->mSpawnPointId, -1);
    ASSERT_EQ(Read(*fountain, record), 1);
    EXPECT_EQ(fountain->mFountainFlags, 0x2u | 0x8u | 0x10u);
    EXPECT_EQ(fountain->mSprayColour, 2u);
    EXPECT_EQ(fountain->mFountainValue, 99u);
    EXPECT_EQ(fountain->mPool, 250.0f);
    EXPECT_EQ(fountain->mDormantSpread, 4);
    EXPECT_STREQ(mSound.GetSoundName(fountain->mEruptSound), "erupt");
    // Cut inside the numbers; the last name field is taken as far as it goes.
    for (size_t cut : {size_t(33), size_t(40), part.size() - 1}) {
        std::unique_ptr<GameThing> other(CreateObjectByName("Fountain"));
        EXPECT_EQ(Read(*other, record.substr(0, record.size() - cut)), 0) << cut;
    }
}

TEST_F(FountainTest, DrawersTakeSlotsUpToThree) {
    Fountain* fountain = AddFountain(0, 0.0f);
    for (int32_t id : {1, 2, 3, 4})
        Add(new VObject, id, id == 4 ? 1 : 0);
    // Object 1 draws twice but holds one slot, so 2 and 3 still find room. Object 4 comes fourth
    // and gets nothing, while 2, which has its slot, is served again.
    const struct {
        uint32_t drawer;
        float given;
    } draws[] = {{1, 5.0f}, {1, 5.0f}, {2, 5.0f}, {3, 5.0f}, {4, 0.0f}, {2, 5.0f}};
    for (const auto& d : draws)
        EXPECT_EQ(fountain->DrawAnima(5.0f, d.drawer), d.given) << d.drawer;
    EXPECT_EQ(fountain->CountDrawersOfPlayer(0), 3);
    EXPECT_EQ(fountain->CountDrawersOfPlayer(1), 0);

    // A drawer that is gone or immobile loses its slot at the next tick; the slot serves again.
    static_cast<VObject*>(mObjects.Find(2))->SetImmobileTime(3.0f);
    // The count goes by the owner at the time of asking. After this change object 3 counts for
    // player 1, though it took its slot while it belonged to player 0.
    mObjects.Find(3)->s.mPlayerId = 1;
    Drop(1);
    EXPECT_EQ(fountain->CountDrawersOfPlayer(1), 1);
    // Slots are tidied by the tick, not by the draw. The two freed ones become 0 and object 3
    // stays in the third, as the slots are not moved up.
    Tick(*fountain, 0.01f);
    EXPECT_EQ(fountain->mDrawers[0], 0u);
    EXPECT_EQ(fountain->mDrawers[1], 0u);
    EXPECT_EQ(fountain->mDrawers[2], 3u);
    // The first free slot is used, so object 4, refused before, now gets slot 0.
    EXPECT_EQ(fountain->DrawAnima(5.0f, 4), 5.0f);
    EXPECT_EQ(fountain->mDrawers[0], 4u);

    // Holding a slot is not enough: a dormant fountain gives nothing, even to object 3, which
    // still has one.
    fountain->SetState(Fountain::Dormant);
    EXPECT_EQ(fountain->DrawAnima(5.0f, 3), 0.0f);
}

TEST_F(FountainTest, AFinitePoolEmptiesAndCollapses) {
    // Without kFinitePool the pool isn't counted at all, so a pool of 0 still gives 30. With it,
    // 50 less 40 leaves 10, and a request for 20 gets those 10 and starts the collapse.
    const struct {
        uint32_t flags;
        float pool;
        std::vector<float> draws, given;
        float left;
        uint32_t state;
    } cases[] = {
        {0, 0.0f, {30.0f, 30.0f}, {30.0f, 30.0f}, 0.0f, Fountain::Active},
        {Fountain::kFinitePool, 50.0f, {20.0f, 20.0f}, {20.0f, 20.0f}, 10.0f, Fountain::Active},
        {Fountain::kFinitePool, 50.0f, {40.0f, 20.0f}, {40.0f, 10.0f}, 0.0f, Fountain::Collapsing},
        // The exact rest leaves the fountain standing; the next draw collapses it and gives 0.
        {Fountain::kFinitePool, 50.0f, {50.0f}, {50.0f}, 0.0f, Fountain::Active},
        {Fountain::kFinitePool, 50.0f, {50.0f, 1.0f}, {50.0f, 0.0f}, 0.0f, Fountain::Collapsing},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.draws.size());
        Fountain* fountain = AddFountain(c.flags, c.pool);
        for (size_t i = 0; i < c.draws.size(); ++i)
            EXPECT_EQ(fountain->DrawAnima(c.draws[i], 9), c.given[i]) << i;
        EXPECT_EQ(fountain->mPool, c.left);
        EXPECT_EQ(fountain->mState, c.state);
        const bool collapsed = c.state == Fountain::Collapsing;
        // None of these fountains was made cycling. Running dry sets the flag along with the
        // collapse, so it also shows which way the fountain went.
        EXPECT_EQ((fountain->mFountainFlags & Fountain::kCycling) != 0, collapsed);
        if (collapsed) {
            // The timer takes the length of the collapse motion, 70 frames or two seconds, and the
            // tremor is put at the front of the list.
            EXPECT_FLOAT_EQ(fountain->mTimer, kCollapseFrames * VObject::kFrameSeconds);
            EXPECT_EQ(mTremorGame.mTremors.front(), kFountainId);
        }
    }
}

TEST_F(FountainTest, ACyclingFountainRunsItsSpellsAtTwiceTheSpeed) {
    Fountain* fountain = AddFountain(Fountain::kCycling, 0.0f);
    // No spread is set, so both spells have exactly these lengths and the halves, 3 and 2 seconds,
    // can be checked.
    fountain->mDormantTime = 6;
    fountain->mActiveTime = 4;
    fountain->HandleMessage(MsgInitVisuals, 0, 0);
    ASSERT_EQ(fountain->mState, Fountain::Erupting);
    EXPECT_EQ(mTremorGame.mTremors, std::vector<int32_t>{kFountainId});
    const struct {
        uint32_t next;
        float seconds; // the configured length, halved
    } steps[] = {{Fountain::Active, 0.5f},
                 {Fountain::Collapsing, 2.0f},
                 {Fountain::Dormant, 1.0f},
                 {Fountain::Erupting, 3.0f},
                 {Fountain::Active, 0.5f}};
    // The seconds belong to the state that ends, not to the one named next: the eruption of 35
    // frames lasts 0.5 s, the active spell of 4 lasts 2 s. The tolerance is one step of 0.05 and a
    // little rounding.
    for (const auto& step : steps) {
        EXPECT_NEAR(RunUntilStateChanges(*fountain, 0.05f), step.seconds, 0.051f) << step.next;
        EXPECT_EQ(fountain->mState, step.next);
    }
    EXPECT_TRUE(fountain->vs.mPlacement & VObject::kSelectable);
}

TEST_F(FountainTest, SpellLengthsFollowTheSpread) {
    // The results around 10 with a spread of 4 go in steps of two, from 2 below to 4 above. With
    // 200 draws all four turn up.
    std::set<int32_t> seen;
    for (int i = 0; i < 200; ++i)
        seen.insert(FountainSpell(10, 4));
    EXPECT_EQ(seen, (std::set<int32_t>{8, 10, 12, 14}));
    EXPECT_EQ(FountainSpell(10, 0), 10);
    // Hostile record values stay within the 32-bit range instead of overflowing.
    for (int i = 0; i < 50; ++i) {
        // A sum that wrapped round would change its sign, so checking the sign is enough to notice
        // it at both ends of the range.
        EXPECT_GE(FountainSpell(INT32_MAX, -746258432), 0);
        EXPECT_LE(FountainSpell(INT32_MIN, INT32_MAX), 0);
    }
}

TEST_F(FountainTest, ASpentFiniteFountainIsRemovedAfterItsCollapse) {
    Fountain* fountain = AddFountain(Fountain::kFinitePool, 5.0f);
    // The request for 10 finds 5, which empties the pool and starts the collapse whose end is
    // awaited next.
    fountain->DrawAnima(10.0f, 9);
    RunUntilStateChanges(*fountain);
    EXPECT_EQ(fountain->mState, Fountain::Dormant);
    // The end of the collapse just marks the fountain; the purge takes it away. From then on the
    // pointer must not be used, hence the search by id.
    mObjects.PurgeRemoved(true);
    EXPECT_EQ(mObjects.Find(kFountainId), nullptr);
}

TEST_F(FountainTest, MovingTakesAFreeSpawnPointAndFreesTheOldOne) {
    auto* oldPoint = Add(new SpawnPoint, 60, -1, {100, 100, 0});
    auto* newPoint = Add(new SpawnPoint, 61, -1, {700, 300, 0});
    oldPoint->mName = newPoint->mName = "SpawnPoint";
    // The fountain stands on point 60, so that point is marked as taken and 61 is the free one the
    // move can find.
    oldPoint->mTaken = 1;
    Fountain* fountain = AddFountain(Fountain::kMoves | Fountain::kCycling, 0.0f);
    fountain->mSpawnPointId = 60;
    fountain->SetState(Fountain::Collapsing);
    // The new height must come from the ground, 12, and not from the spawn point, whose z is 0.
    mGround.mHeight = 12.0f;
    RunUntilStateChanges(*fountain);
    EXPECT_EQ(fountain->mState, Fountain::Dormant);
    EXPECT_EQ(fountain->mSpawnPointId, 61);
    EXPECT_EQ(fountain->s.mPosition, Vector3(700, 300, 12));
    EXPECT_EQ(newPoint->mTaken, 1);
    EXPECT_EQ(oldPoint->mTaken, 0);

    // Removed, it frees its place for the next fountain or player.
    fountain->HandleMessage(MsgRemoved, 0, 0);
    EXPECT_EQ(newPoint->mTaken, 0);
    EXPECT_EQ(fountain->mSpawnPointId, -1);
}

TEST_F(FountainTest, WithoutAFreeSpawnPointItMovesAtRandomOrStaysOnAnEmptyWorld) {
    // The order matters because the log is shared by both rounds: the world that has a size goes
    // first, while the message about a missing size must not be there yet.
    const struct {
        int32_t quadrants;
        bool moves;
    } cases[] = {{2, true}, {0, false}};
    for (const auto& c : cases) {
        FlatWorldTerrain terrain(c.quadrants);
        mObjects.SetTerrain(&terrain);
        Fountain* fountain = AddFountain(Fountain::kMoves | Fountain::kCycling, 0.0f);
        fountain->SetState(Fountain::Collapsing);
        RunUntilStateChanges(*fountain);
        EXPECT_EQ(fountain->mSpawnPointId, -1);
        EXPECT_EQ(fountain->s.mPosition != Vector3(100, 100, 0), c.moves) << c.quadrants;
        EXPECT_LT(fountain->s.mPosition.x, 2048.0f);
        EXPECT_EQ(mLog.Contains("no world size"), !c.moves);
        // The terrain lives for one round, so the database has to let go of it before the round
        // ends.
        mObjects.SetTerrain(nullptr);
    }
}

TEST_F(FountainTest, TypeEightDamageDrainsAFinitePoolAndTellsTheShooter) {
    auto* shooter = AddProbe(7);
    const struct {
        uint32_t flags;
        uint32_t state;
        int32_t damage;
        float pool;
        int reports;
    } cases[] = {
        {Fountain::kFinitePool, Fountain::Active, 40, 100.0f - 40 * 0.5f, 1},
        {Fountain::kFinitePool, Fountain::Active, 400, 0.0f, 1},
        {Fountain::kFinitePool, Fountain::Dormant, 40, 100.0f, 0},
        {0, Fountain::Active, 40, 100.0f, 0},
    };
    for (const auto& c : cases) {
        Fountain* fountain = AddFountain(c.flags, 100.0f);
        fountain->vs.mResistance[8] = 128; // about a half
        fountain->mState = c.state;
        shooter->mReceived.clear();
        // The damage type is in the low byte and the amount above it; the second argument is the
        // shooter's id, to which the report goes.
        const intptr_t arg1 = (intptr_t(c.damage) << 8) | 8;
        EXPECT_EQ(fountain->HandleMessage(MsgDamage, arg1, 7), 0);
        EXPECT_NEAR(fountain->mPool, c.pool, 0.5f) << c.damage;
        EXPECT_EQ(shooter->CountOf(MsgDamageDone), c.reports) << c.damage;
    }
}

TEST_F(FountainTest, TheStateMessageIsSentWhenNetworkedAndReadByteForByte) {
    Fountain* fountain = AddFountain(Fountain::kFinitePool, 35.0f, {1, 2, 3});
    fountain->DrawAnima(2.0f, 9);
    // The draw takes the pool from 35 to 33. Neither this nor the next draw leaves the thirties;
    // the message goes out when the tens digit changes, which keeps small draws off the network.
    EXPECT_TRUE(mServer.mMessages.empty()); // not networked
    mServer.mNetworked = true;
    fountain->DrawAnima(2.0f, 9); // 33 -> 31: same tens, nothing sent
    EXPECT_TRUE(mServer.mMessages.empty());
    fountain->DrawAnima(2.0f, 9); // 31 -> 29
    ASSERT_EQ(mServer.mMessages.size(), 1u);
    // The message is 26 bytes long: the letter, the id, the state in one byte, the timer, the
    // position and the pool.
    const std::string expected = Bytes()
                                     .U8('D')
                                     .I32(kFountainId)
                                     .U8(Fountain::Active)
                                     .F32(0.0f)
                                     .Vec({1, 2, 3})
                                     .F32(29.0f)
                                     .str();
    EXPECT_EQ(mServer.mMessages[0], expected);

    // A client takes it; a short or unknown one changes nothing.
    mServer.mNetworked = false;
    // This fountain has another id than the message names and still takes it, so finding the right
    // object is up to whoever passes the message on.
    Fountain* client = AddFountain(0, 0.0f, {0, 0, 0}, kFountainId + 1);
    // The first is one byte short of 26. The second has 9 in byte 5, the state. Both must be
    // refused before a field is stored, so the position is checked as well as the pool.
    const struct {
        std::string bytes;
        bool taken;
    } cases[] = {{expected.substr(0, 25), false},
                 {expected.substr(0, 5) + '\x09' + expected.substr(6), false},
                 {expected, true}};
    for (const auto& c : cases) {
        client->mPool = 0.0f;
        ReadFrom(*client, Fountain::kReadStateMessage, c.bytes);
        EXPECT_EQ(client->mPool, c.taken ? 29.0f : 0.0f);
        EXPECT_EQ(client->s.mPosition == Vector3(1, 2, 3), c.taken);
    }
    EXPECT_TRUE(mLog.Contains("Fountain 'D' message"));
    EXPECT_TRUE(mLog.Contains("unknown state"));
}

TEST_F(FountainTest, StateRecordsRoundTripAndStopAtAShortOne) {
    Fountain* fountain = AddFountain(Fountain::kFinitePool | Fountain::kCycling, 80.0f);
    fountain->mEruptSound = mSound.RegisterSound("erupt");
    fountain->DrawAnima(5.0f, 9);
    fountain->SetState(Fountain::Dormant);
    // Set after SetState, so that the change of state can't replace the timer the record should
    // carry.
    fountain->mTimer = 3.25f;
    fountain->mSpawnPointId = 4;
    // Thirteen fields of four bytes make the 52 bytes that both kinds of record share. The size of
    // the pool stays 80 while the amount in it is 75 after the draw.
    const Bytes block = Bytes()
                            .U32(Fountain::kFinitePool | Fountain::kCycling)
                            .U32(0)
                            .U32(0)
                            .F32(80.0f)
                            .I32(0)
                            .I32(0)
                            .I32(0)
                            .I32(0)
                            .F32(0.0f)
                            .F32(75.0f)
                            .F32(3.25f)
                            .U32(Fountain::Dormant)
                            .I32(4);
    for (int message : {MsgWriteNetworkState, MsgWriteState}) {
        SCOPED_TRACE(message);
        const std::string record = Written(*fountain, message);
        // Behind the shared block the two differ: a save keeps the three drawer slots, while the
        // network record carries the sounds by name, empty for those not set.
        const std::string tail = message == MsgWriteState
                                     ? Bytes().U32(9).U32(0).U32(0).str()
                                     : Bytes().Text("").Text("").Text("erupt").str();
        EXPECT_EQ(record.substr(0, 52 + tail.size()), block.str() + tail);
        Fountain copy;
        copy.s.mId = kFountainId;
        ReadFrom(copy, message + 1, record);
        // Writing the copy again compares the whole record, including what follows the parts
        // spelled out above.
        EXPECT_EQ(Written(copy, message), record);
        EXPECT_EQ(copy.mTimer, 3.25f); // a save made mid-cycle goes on where it was
        Fountain shortCopy;
        // One byte short of the block. The pool's own bytes are there, yet it stays 0, so nothing
        // is stored until the block is known to be complete.
        EXPECT_EQ(ReadFrom(shortCopy, message + 1, record.substr(0, 51)), 0);
        EXPECT_EQ(shortCopy.mPool, 0.0f);
    }
}

TEST_F(FountainTest, TheGamesSetUpMakesANewFountainEruptAndASavedOneGoOn) {
    Fountain* saved = AddFountain(Fountain::kCycling, 0.0f);
    saved->SetState(Fountain::Dormant);
    saved->mTimer = 3.25f;
    // Both records come from the same dormant fountain, so a difference in the results below comes
    // from the messages and not from the data.
    const std::string record = Written(*saved, MsgWriteState);
    const std::string network = Written(*saved, MsgWriteNetworkState);
    struct Case {
        const char* what;
        int read;  // the state record read first; 0: none, as a scenario's instance
        int setUp; // the set-up message
        uint32_t state;
        float timer;
    };
    // MsgInitVisualsAfterLoad alone starts an eruption; after MsgReadState it leaves state and
    // timer as read. The network record doesn't hold the eruption back, but its 3.25 stays in the
    // timer. The others show 0, as a fountain without an animator has no eruption to time.
    for (const Case& c :
         {Case{"a new game's set-up", 0, MsgInitVisualsAfterLoad, Fountain::Erupting, 0.0f},
          Case{"joining a game", 0, MsgInitVisuals, Fountain::Erupting, 0.0f},
          Case{"made from a template", 0, MsgInitVisualsOnCreate, Fountain::Erupting, 0.0f},
          Case{"a loaded game's set-up", MsgReadState, MsgInitVisualsAfterLoad, Fountain::Dormant,
               3.25f},
          Case{"a copy sent to a joining client", MsgReadNetworkState, MsgInitVisuals,
               Fountain::Erupting, 3.25f}}) {
        SCOPED_TRACE(c.what);
        Fountain fountain;
        fountain.s.mId = kFountainId;
        fountain.mFountainFlags = Fountain::kCycling;
        // The record must be read before the set-up message, whose effect depends on whether a
        // saved state was read.
        if (c.read)
            ReadFrom(fountain, c.read, c.read == MsgReadState ? record : network);
        fountain.HandleMessage(c.setUp, 0, 0);
        EXPECT_EQ(fountain.mState, c.state);
        EXPECT_EQ(fountain.mTimer, c.timer);
    }
}

TEST_F(FountainTest, TheDebrisStopsWhenTheEruptionEndsWithOrWithoutAnAnimation) {
    AddEffectTemplate("Debris");
    for (bool animated : {true, false}) {
        SCOPED_TRACE(animated);
        Fountain* fountain = AddFountain(Fountain::kCycling, 0.0f);
        // Without an animator no motion tells when the eruption is over, so the change of state
        // itself has to stop the debris.
        if (!animated)
            fountain->SetAnimator(nullptr);
        mTremorGame.mStoppedDebris.clear();
        fountain->HandleMessage(MsgInitVisuals, 0, 0);
        ASSERT_NE(fountain->mDebrisId, 0u);
        EXPECT_TRUE(mTremorGame.mStoppedDebris.empty()) << "erupting";
        RunUntilStateChanges(*fountain, 0.05f);
        EXPECT_EQ(fountain->mState, Fountain::Active);
        ASSERT_FALSE(mTremorGame.mStoppedDebris.empty());
        EXPECT_EQ(mTremorGame.mStoppedDebris.front(), int32_t(fountain->mDebrisId));
        // The debris of the first round is removed so that the second has to make its own.
        mObjects.MarkForRemoval(mObjects.Find(int32_t(fountain->mDebrisId)));
        mObjects.PurgeRemoved(false);
    }
}

TEST_F(FountainTest, ADormantFountainKeepsItsSprayOffOnHostAndClient) {
    AddEffectTemplate("FountainSpray");
    for (int tick : {MsgTick, MsgClientTick}) {
        Fountain* fountain = AddFountain(0, 0.0f);
        Tick(*fountain, 0.01f, tick);
        ASSERT_NE(fountain->mSprayId, 0u) << tick;
        // The state is written directly, past SetState, so it is the ticks that must notice it and
        // take the spray away.
        fountain->mState = Fountain::Dormant;
        const size_t effects = mTremorGame.mEffects.size();
        for (int i = 0; i < 3; ++i)
            Tick(*fountain, 0.01f, tick);
        EXPECT_EQ(fountain->mSprayId, 0u) << tick;
        // An unchanged count shows that the spray wasn't made anew and dropped again in each of
        // the three ticks.
        EXPECT_EQ(mTremorGame.mEffects.size(), effects) << tick;
        mObjects.PurgeRemoved(true);
    }
}

} // namespace

namespace {

TEST_F(FountainTest, TheNearestFreeFountainIsNotDormantAndHasASlot) {
    struct Spot {
        int32_t id;
        Vector3 position;
        uint32_t state;
        int drawers;
    };
    // The nearer fountain loses when it is dormant or has its three slots filled; two drawers
    // leave room. In the fourth case the distance is 120 in height alone, over the radius of 100.
    const struct {
        std::vector<Spot> fountains;
        int32_t found; // 0: none
    } cases[] = {
        {{{1, {50, 0, 0}, Fountain::Active, 0}, {2, {20, 0, 0}, Fountain::Active, 0}}, 2},
        {{{1, {50, 0, 0}, Fountain::Active, 0}, {2, {20, 0, 0}, Fountain::Dormant, 0}}, 1},
        {{{1, {50, 0, 0}, Fountain::Erupting, 2}, {2, {20, 0, 0}, Fountain::Active, 3}}, 1},
        {{{1, {0, 0, 120}, Fountain::Active, 0}}, 0}, // outside the radius, in 3-D
        {{}, 0},
    };
    for (const auto& c : cases) {
        // A database for each case lets the ids repeat and keeps the fountains of one case out of
        // the next.
        ObjectDatabase objects;
        for (const Spot& spot : c.fountains) {
            auto* fountain = new Fountain;
            fountain->s.mId = spot.id;
            fountain->SetPosition(spot.position);
            fountain->mState = spot.state;
            // No objects have these ids: a slot counts as taken by being other than 0.
            for (int i = 0; i < spot.drawers; ++i)
                fountain->mDrawers[i] = uint32_t(90 + i);
            ASSERT_TRUE(objects.AddObject(fountain));
        }
        const GameThing* found = objects.FindNearestFreeFountain(Vector3::Zero(), 100.0f);
        EXPECT_EQ(found ? found->s.mId : 0, c.found) << c.fountains.size();
    }
}

} // namespace

// The demo's own basin, as the game builds it from the generated files: its motions time the
// eruption and the collapse, the view shakes while they play, and the basin stands open when
// active and shut when dormant.
TEST_F(FountainTest, TheDemoBasinsMotionsTimeItsSpellsAndShakeTheViewWhileTheyPlay) {
    namespace fs = std::filesystem;
    // Made absolute before the scratch folder is set up, since the relative paths that follow are
    // meant for that folder.
    const fs::path game = fs::absolute("game");
    TempDirectory scratch(true);
    ASSERT_TRUE(fs::exists(game / "Models" / "Fountain")) << "run from the build folder";
    // Must come before the copies, which need the target folders to exist.
    fs::create_directories("Models/Fountain");
    fs::copy(game / "Models" / "motions.dat", "Models/motions.dat");
    fs::copy(game / "Models" / "Fountain", "Models/Fountain");
    // Declared outside the loop because the animators made from it use it as long as their
    // fountain lives.
    MotionTable table;
    const std::string levels[] = {"basin", "basin1", "basin2"};

    for (bool cycling : {false, true}) {
        SCOPED_TRACE(cycling ? "cycling" : "erupting once");
        Fountain* fountain = AddFountain(cycling ? Fountain::kCycling : 0, 0.0f);
        fountain->SetAnimator(
            MakeMotionTableAnimator(table, "models\\Fountain", levels, 3, "basin"));
        ASSERT_NE(fountain->GetAnimator(), nullptr);
        fountain->mVisible = 1;
        fountain->mActiveTime = 2;
        fountain->mDormantTime = 5;
        // The lengths come from the motions themselves at 35 frames a second, so redrawn motions
        // of another length still pass if they last over a second.
        const float erupt = float(fountain->GetAnimationLastFrame(10)) / 35.0f;
        const float collapse = float(fountain->GetAnimationLastFrame(8)) / 35.0f;
        ASSERT_GT(erupt, 1.0f);
        ASSERT_GT(collapse, 1.0f);
        EXPECT_GT(fountain->GetAnimationLastFrame(6), 0) << "the quiver when drained";
        const float speed = cycling ? 2.0f : 1.0f; // a cycling fountain's timer runs twice as fast
        // Finds the highest vertex of the level now shown. One copy stands for each vertex, and
        // vertices without copies are passed over.
        auto top = [&] {
            float highest = -1e9f;
            auto* model = static_cast<DynamicModel*>(
                fountain->GetAnimator()->GetLevelModel(fountain->GetAnimator()->GetLevel()));
            for (const auto& copies : model->VertexCopies())
                if (!copies.empty())
                    highest = std::max(highest, copies.front()->z);
            return highest;
        };
        // Ticks through one spell, counting the ticks the view shook.
        auto spell = [&](int& shaking) {
            shaking = 0;
            const uint32_t state = fountain->mState;
            float elapsed = 0.0f;
            for (int i = 0; i < 2000 && fountain->mState == state; ++i) {
                Tick(*fountain, 0.05f);
                elapsed += 0.05f;
                // The tick that ends the spell isn't counted, because the tremor may already be
                // gone by then.
                shaking += fountain->mState == state && !mTremorGame.mTremors.empty();
            }
            return elapsed;
        };

        // A tremor left from the first round would make the check of the list after the set-up
        // fail.
        mTremorGame.mTremors.clear();
        fountain->HandleMessage(MsgInitVisuals, 0, 0);
        ASSERT_EQ(fountain->mState, Fountain::Erupting);
        // The motion's time is its full length even when cycling; what runs at twice the speed is
        // the timer, which the next check covers.
        EXPECT_NEAR(fountain->mAnimTime, erupt, 1e-4f);
        EXPECT_EQ(mTremorGame.mTremors, std::vector<int32_t>{kFountainId});
        int shaking = 0;
        EXPECT_NEAR(spell(shaking), erupt / speed, 0.051f);
        EXPECT_EQ(fountain->mState, Fountain::Active);
        // Allows two ticks fewer than the spell's length gives, for the uncounted last tick and
        // for rounding: a spell of 2 s would need 38 of its 40.
        EXPECT_GE(shaking, int(erupt / speed / 0.05f) - 2) << "the view shakes all through";
        EXPECT_TRUE(mTremorGame.mTremors.empty()) << "and stops with the eruption";
        const float open = top();
        EXPECT_GT(open, 35.0f) << "the petals stand open";
        // A fountain that erupts once stays active, so there is no collapse to wait for.
        if (!cycling)
            continue;

        spell(shaking); // active
        ASSERT_EQ(fountain->mState, Fountain::Collapsing);
        EXPECT_NEAR(fountain->mAnimTime, collapse, 1e-4f);
        EXPECT_NEAR(spell(shaking), collapse / speed, 0.051f);
        EXPECT_EQ(fountain->mState, Fountain::Dormant);
        EXPECT_GE(shaking, int(collapse / speed / 0.05f) - 2);
        EXPECT_TRUE(mTremorGame.mTremors.empty());
        EXPECT_LT(top(), open - 10.0f) << "the petals fold shut over the basin";
    }
    Drop(kFountainId); // its model goes before the table it came from
}
