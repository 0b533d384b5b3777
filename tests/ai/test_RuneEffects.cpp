// What each rune kind does to its target: the target it needs, the charges it spends, its
// effect, its sound and its dose; refusals, the pane refresh, teleport and fountain spawning.

#include "ai/RuneEffects.h"
#include "foundation/Debugger.h"
#include "server/RealServer.h"
#include "server/ServerFront.h"
#include "tests/ai/ControllerTestSupport.h"
#include "units/Building.h"
#include "world/Fountain.h"
#include "world/KeyPoint.h"
#include "world/Rune.h"
#include "world/RuneStore.h"

#include <functional>
#include <sstream>

namespace {

// Hands ApplyRuneEffect hand-built rune messages and reads the outcome from four places: the
// target creature, the store's record of spent charges, the shell's record of refreshed panes and
// the sound log. The fixture links a rune to a fake store, installs a real server over the same
// objects, and the tests build their messages with Action. The records keep growing and the
// targets share one id, so a test that applies several runes has to clear the records and remove
// the old target between them.
constexpr int32_t kStoreId = 90, kRuneId = 91, kTargetId = 5;

// A hive as far as runes see it: charges that answer as told.
class FakeStore : public VObject, public RuneStore {
public:
    // A bare VObject would not carry these bits; with them the store reads as a hive building
    // wherever ObjectTypeBits is tested.
    FakeStore() { ObjectTypeBits |= type_bits::kBuilding | type_bits::kHiveBld; }
    uint32_t GetRuneSlot(int slot) const override { return slot == 0 ? kRuneId : 0; }
    // The request is recorded before the answer is given, so a refused spend leaves its trace as
    // well. The row for too few charges relies on this.
    bool UseRuneCharges(uint32_t type, int32_t charges) override {
        mUses.push_back({type, charges});
        return mAnswer;
    }
    void RemoveRune(const GameThing&) override {}
    std::vector<std::pair<uint32_t, int32_t>> mUses;
    bool mAnswer = true;
};

// Keeps the id from each OnTaskChanged call, which is how the tests see that a unit's pane was
// refreshed.
class PaneShell : public WorldShell {
public:
    void OnTaskChanged(int32_t id) override { mRefreshed.push_back(id); }
    std::vector<int32_t> mRefreshed;
};

const Vector3 kRunePlace(300.0f, 40.0f, 0.0f);

class RuneEffectTest : public ControllerTest {
protected:
    // The store and the rune belong to player 1, the player that Action names. The rune must be
    // linked to its store, since charges are spent through it.
    RuneEffectTest() {
        InstallServer(std::make_unique<RealServer>(&mObjects, nullptr));
        SetWorldShell(&mShell);
        mStore = Add(new FakeStore, kStoreId, 1, Vector3(0, 300, 0));
        mRune = Add(new Rune, kRuneId, 1, Vector3(0, 320, 0));
        mRune->SetStore(mStore);
    }
    // mShell is a member of this class and is destroyed before the base destructor runs, so the
    // global pointer to it is cleared here. The front goes back to the base fixture's mServer once
    // the real server is shut down.
    ~RuneEffectTest() override {
        SetWorldShell(nullptr);
        ShutdownServer();
        SetServerFront(&mServer);
    }
    // The target belongs to player 2, so the runes of player 1 act on another player's unit. The
    // round base values are written before ChangeLevel, so the level change works on them and not
    // the other way round.
    Creature* AddTarget(int32_t level = 3) {
        Creature* target = AddCreature(kTargetId, 2, Vector3(0, 0, 0));
        target->vs.mTotalHitPoints = target->vs.mCurHitPoints = 1000;
        target->vs.mResistance.fill(200);
        target->p.mMeleeMinDamage[0] = target->p.mMeleeMaxDamage[0] = 100;
        target->ChangeLevel(level);
        return target;
    }
    gamemsg::RuneAction Action(uint32_t kind, int32_t target = kTargetId) const {
        gamemsg::RuneAction action;
        action.kind = kind;
        action.position = kRunePlace;
        action.target = uint32_t(target);
        action.rune = kRuneId;
        action.player = 1;
        return action;
    }
    bool Played(const std::string& name) const {
        return std::find(mSound.mPlayed.begin(), mSound.mPlayed.end(), name) !=
               mSound.mPlayed.end();
    }

public:
    // Returns the type of the current task after one step, or -1 when there is none. It is public
    // because the table's lambdas call it through a RuneEffectTest reference, and a derived test
    // class may not reach a protected member that way.
    int32_t FrontOrder(Creature& unit) {
        Step(); // the order is taken at the next think
        const Task* task = ControllerOf(unit).GetCurrentTask();
        return task ? task->GetType() : -1;
    }

protected:
    PaneShell mShell;
    FakeStore* mStore = nullptr;
    Rune* mRune = nullptr;
};

TEST_F(RuneEffectTest, EachKindChecksItsTargetSpendsItsChargesActsSoundsAndDoses) {
    using Check = std::function<bool(RuneEffectTest&, Creature&)>;
    // One row for each kind from 0 to 14. A check names its first parameter only if it has to step
    // the world; the others read the state the call left behind.
    const struct {
        uint32_t kind;
        const char* sound;
        bool dose;
        Check effect;
    } cases[] = {
        {0, "runebattle1.wav", true, [](auto&, Creature& c) { return c.mAttackRate[0] > 1.2f; }},
        {1, "runebattle2.wav", true,
         [](auto&, Creature& c) {
             // 200 * 0.95 * 0.95 * 0.95 is 171.475, and three quarters of that is 128.6, which the
             // cast cuts to 128.
             return c.vs.mResistance[0] == uint8_t(200 * 0.95f * 0.95f * 0.95f * 0.75f);
         }},
        {2, "runebattle3.wav", true,
         [](auto&, Creature& c) { return c.vs.mScale.x > 1.0f && c.p.mMeleeMaxDamage[0] > 115; }},
        {3, "runetransform1.wav", false, [](auto&, Creature& c) { return c.p.mLevel == 1; }},
        {4, "runetransform2.wav", true,
         [](auto&, Creature& c) { return c.p.mLevel >= 4 && c.p.mLevel <= 6; }},
        {5, "runetransform3.wav", true, [](auto&, Creature& c) { return c.p.mLevel == 9; }},
        {6, "runewill1.wav", false,
         [](auto& t, Creature& c) { return t.FrontOrder(c) == Task::kDistracted; }},
        {7, "runewill2.wav", false,
         [](auto& t, Creature& c) {
             // The timer is read before FrontOrder steps the world, as && works from left to
             // right.
             return c.mImmobileTime > 19.0f && t.FrontOrder(c) == Task::kFrozen;
         }},
        {8, "runewill3.wav", false,
         [](auto& t, Creature& c) { return t.FrontOrder(c) == Task::kTraitor; }},
        {9, "runetransport1.wav", true, [](auto&, Creature& c) { return c.ms.mMaxSpeed > 109.0f; }},
        {10, "runetransport2.wav", false, [](auto&, Creature& c) { return c.mCloakTime > 59.0f; }},
        {11, "runetransport3.wav", false,
         [](auto&, Creature& c) { return c.s.mPosition.x == kRunePlace.x; }},
        {12, "runemayhem1.wav", false,
         [](auto&, Creature& c) { return c.GetTerrifyTimer() == 30.0f; }},
        {13, "runemayhem2.wav", false,
         [](auto&, Creature& c) { return c.GetSelfDestructTimer() == 3.0f; }},
        {14, "runemayhem3.wav", false,
         [](auto&, Creature& c) { return c.GetPulseTimer() == 10.0f; }},
    };
    for (const auto& c : cases) {
        Creature* target = AddTarget();
        mStore->mUses.clear();
        mSound.mPlayed.clear();
        mShell.mRefreshed.clear();
        // The rune in the store is given the same kind as the message, so the two agree in every
        // row.
        mRune->mType = c.kind;
        gamemsg::RuneAction action = Action(c.kind);
        ApplyRuneEffect(&action);
        // The cost runs 1, 2, 3 within each group of three kinds: kind 6 spends 1, kind 7 spends 2
        // and kind 14 spends 3. Comparing the whole list also shows that the charges are asked for
        // just once.
        EXPECT_EQ(mStore->mUses,
                  (std::vector<std::pair<uint32_t, int32_t>>{{c.kind, int32_t(c.kind % 3) + 1}}))
            << c.kind;
        EXPECT_TRUE(c.effect(*this, *target)) << c.kind;
        EXPECT_TRUE(Played(c.sound)) << c.kind;
        EXPECT_EQ(target->sv.mRuneDoses, c.dose ? 1 : 0) << c.kind;
        EXPECT_EQ(mShell.mRefreshed, std::vector<int32_t>{kTargetId}) << c.kind;
        mObjects.MarkForRemoval(target);
        // The update carries out the removal with no time passing, which frees id 5 for the next
        // row's target.
        mObjects.Update(0.0f);
    }
}

TEST_F(RuneEffectTest, RefusalsChangeNothingButTooFewChargesStillRefreshThePane) {
    Creature* target = AddTarget();
    // It exists but is no creature, so the second row fails on the kind of its target and not on a
    // missing one.
    Add(new VObject, 6, 2, Vector3(50, 0, 0));
    struct Case {
        const char* what;
        uint32_t kind;
        int32_t target;
        bool charges;
        // Here spent means that charges were asked for, even if the store said no.
        bool spent, refreshed;
    } cases[] = {
        {"no target", 0, 0, true, false, false},
        {"a target of the wrong kind", 0, 6, true, false, false},
        {"too few charges", 5, kTargetId, false, true, true},
        {"a kind beyond the table", 40, kTargetId, true, false, true},
    };
    for (const Case& c : cases) {
        mStore->mUses.clear();
        mShell.mRefreshed.clear();
        mStore->mAnswer = c.charges;
        gamemsg::RuneAction action = Action(c.kind, c.target);
        ApplyRuneEffect(&action);
        EXPECT_EQ(!mStore->mUses.empty(), c.spent) << c.what;
        EXPECT_EQ(!mShell.mRefreshed.empty(), c.refreshed) << c.what;
        // Kind 5 takes a level 3 target to level 9 when it works, so an unchanged level shows that
        // the refused rune did not act.
        EXPECT_EQ(target->p.mLevel, 3) << c.what;
    }
    WorldLogCapture log;
    gamemsg::RuneAction action = Action(0);
    action.rune = 4444;
    ApplyRuneEffect(&action);
    ApplyRuneEffect(nullptr);
    EXPECT_TRUE(log.Contains("Rune not found. This is valid, but unusual. Be warned!!!! "));
}

TEST_F(RuneEffectTest, ATeleportMovesTheTargetAndItsHomeWithBlastsAtBothEnds) {
    Creature* target = AddTarget();
    // The creature thinks once at the origin first, so the home check below is made on a
    // controller that has already run at the old place.
    Step();
    gamemsg::RuneAction action = Action(11);
    ApplyRuneEffect(&action);
    EXPECT_EQ(target->s.mPosition.x, kRunePlace.x);
    EXPECT_EQ(target->s.mPosition.y, kRunePlace.y);
    EXPECT_TRUE(Played("teleport.wav"));
    EXPECT_TRUE(Played("runetransport3.wav"));
    EXPECT_EQ(ControllerOf(*target).GetHome().x, kRunePlace.x) << "it stays where it landed";
}

TEST_F(RuneEffectTest, TheLevelChangeTheHostDrawsIsTheOneEveryClientMakes) {
    // The level is drawn at random, so a single match could be luck; ten trials make that
    // unlikely.
    for (int trial = 0; trial < 10; ++trial) {
        Creature* onHost = AddTarget(1);
        gamemsg::RuneAction action = Action(4);
        ApplyRuneEffect(&action);
        const int32_t hostLevel = onHost->p.mLevel;
        mObjects.MarkForRemoval(onHost);
        mObjects.Update(0.0f);

        StandaloneServerFront client(&mObjects);
        // From here the installed front answers as a client, so the effect has to follow the
        // message instead of making its own draw.
        client.mServer = false;
        SetServerFront(&client);
        Creature* onClient = AddTarget(1);
        // Copied after the host's call, so the client gets the message with whatever the host
        // wrote into it.
        gamemsg::RuneAction sent = action;
        ApplyRuneEffect(&sent);
        EXPECT_EQ(onClient->p.mLevel, hostLevel) << trial;
        mObjects.MarkForRemoval(onClient);
        mObjects.Update(0.0f);
        // The client front is local to the loop body, so the server is put back before the global
        // pointer would outlive it.
        SetServerFront(GetServer());
    }
}

TEST_F(RuneEffectTest, ProsperityPlantsAFreeAnimaPlantAndSpringsFountainsOnFreeSpawnPoints) {
    auto* plant = new Building;
    plant->mName = "AnimaPlant";
    mObjects.AddTemplate(plant);
    auto* green = new Fountain;
    green->mName = "GreenFountain";
    mObjects.AddTemplate(green);
    auto* point = Add(new SpawnPoint, 70, 1, Vector3(500, 500, 0));
    point->mName = "SpawnPoint";

    // Target 0 makes kind 0 refuse, but this kind acts without a target.
    gamemsg::RuneAction action = Action(15, 0);
    ApplyRuneEffect(&action);
    GameThing* planted = nullptr;
    for (GameThing* object : mObjects.GetAllObjects())
        if (object->mName == String("AnimaPlant"))
            planted = object;
    ASSERT_NE(planted, nullptr);
    EXPECT_EQ(planted->s.mPlayerId, 1);
    EXPECT_EQ(static_cast<Building*>(planted)->mFreeProduction, 1);
    EXPECT_TRUE(Played("runeprosper1.wav"));

    action = Action(16, 0);
    ApplyRuneEffect(&action);
    EXPECT_EQ(point->mTaken, 1);
    Fountain* sprung = nullptr;
    for (GameThing* object : mObjects.GetAllObjects())
        if (object->mName == String("GreenFountain"))
            sprung = dynamic_cast<Fountain*>(object);
    ASSERT_NE(sprung, nullptr);
    // The link is kept on both sides: the point is marked as taken and the fountain remembers the
    // point's id.
    EXPECT_EQ(sprung->mSpawnPointId, 70);
    // Unlike the plant, the fountain does not go to the player who used the rune.
    EXPECT_EQ(sprung->s.mPlayerId, 0);
    EXPECT_TRUE(Played("runeprosper2.wav"));
}

} // namespace
