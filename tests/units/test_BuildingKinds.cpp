// The building kinds: anima plants drawing whole units from fountains, storage swelling as it
// fills, hive rune slots, mines that blow once and gun towers that turn and fire.

#include "tests/units/BuildingTestSupport.h"
#include "world/Fountain.h"
#include "world/ScenarioRecordSizes.h"

#include <cmath>
#include <numbers>

namespace {

// Puts single buildings into a test world, drives them by ticks, messages or direct calls, and
// checks the fields, anima and objects that come out. One fixture supplies a ground whose night
// can be switched on and helpers for fountains and plants; a second builds on it for gun towers
// and catches their shots in static fields. What a plant draws is read from player 1's anima, so
// those tests start the game before the first tick. The remaining tests mostly write records and
// read them back, or look at the calls an animator received.
constexpr float kPi = std::numbers::pi_v<float>;

// An animator that remembers how its parts were scaled and turned.
class PartAnimator : public ScriptedAnimator {
public:
    // Accepts every part name and answers true, so a caller sees its part as found.
    bool SetPartScale(const String& part, float scale) override {
        mScales.emplace_back(part.GetText(), scale);
        return true;
    }
    bool SetPartTurn(const String& part, float radians) override {
        mTurns.emplace_back(part.GetText(), radians);
        return true;
    }
    // Calls are appended rather than overwritten, so the size tells how often a part was set and
    // the last entry what it was set to.
    std::vector<std::pair<std::string, float>> mScales, mTurns;
};

// Flat ground with a switch for the night, which is off until a test sets it.
class NightGround : public PlaneGround {
public:
    bool IsNight() const override { return mNight; }
    bool mNight = false;
};

class BuildingKindsTest : public BuildingFixture {
protected:
    // The world works through a pointer to this member, so a test can change mNight in the middle
    // and the buildings see it at their next question.
    BuildingKindsTest() { SetWorldGround(&mNightGround); }

    // The fountain belongs to player 0, not to the plant's player. The default rate is 5 units a
    // second of anima kind 1.
    Fountain* AddFountain(int32_t id, const Vector3& at, uint32_t rate = 5, uint32_t kind = 1) {
        auto* fountain = new Fountain;
        fountain->mSprayColour = kind;
        fountain->mFountainValue = rate;
        return Add(fountain, id, 0, at);
    }
    // The plant belongs to player 1, whose anima Income reads. The tap radius is the distance
    // within which a fountain can be drawn from.
    AnimaPlant* AddPlant(int32_t id, const Vector3& at, float tapRadius = 200.0f) {
        BuildingPartFields f;
        f.intAttribute = 0;
        return Add(ReadBuilding<AnimaPlant>(f, PlantPart(tapRadius)), id, 1, at);
    }
    // Player 1's viewpoint store holds the income; the plant's own capacity adds to it.
    float Income(int kind) { return Anima(kind); }

    NightGround mNightGround;
};

TEST_F(BuildingKindsTest, PlantIncomeOverTenSecondsIsTheSameAtEveryFrameRate) {
    AddFountain(10, {0, 0, 0}, 5, 1);
    AnimaPlant* plant = AddPlant(20, {50, 0, 0});
    StartGame();
    std::vector<float> incomes;
    for (float fps : {30.0f, 60.0f, 144.0f}) {
        // The store is not emptied between the three runs, so each run is measured as a
        // difference. Together they bring about 150, well under the store's 1000, so the cap
        // cannot hide an error.
        const float before = Income(1);
        const float dt = 1.0f / fps;
        // Rounding gives 300, 600 and 1440 ticks, ten seconds each. Plain truncation could lose a
        // tick when the product falls just below a whole number.
        for (int tick = 0; tick < int(std::lround(10.0f * fps)); ++tick)
            Tick(*plant, dt);
        incomes.push_back(Income(1) - before);
    }
    // 5 units a second for 10 seconds make 50. The tolerance of 1 is needed because a plant draws
    // whole units and may carry a fraction over from one run to the next.
    for (float income : incomes)
        EXPECT_NEAR(income, 50.0f, 1.0f) << "rate x time, never more";
    EXPECT_LE(std::fabs(incomes[0] - incomes[2]), 1.0f);
    EXPECT_EQ(plant->mCollecting, 1);
    EXPECT_EQ(plant->mAnimaKind, 1);
    EXPECT_EQ(plant->mFountainId, 10);
    EXPECT_EQ(Income(0), 0.0f) << "the fountain's own kind only";
}

TEST_F(BuildingKindsTest, AFastFountainIsDrawnInWholeUnitsWithoutRunningAway) {
    AddFountain(10, {0, 0, 0}, 100, 0);
    AnimaPlant* plant = AddPlant(20, {50, 0, 0});
    StartGame();
    for (int tick = 0; tick < 600; ++tick)
        Tick(*plant, 1.0f / 60.0f);
    EXPECT_NEAR(Income(0), 1000.0f, 2.0f) << "capped by the viewpoint's store of 1000 at most";
    // At 100 a second a tick of 1/60 s adds about 1.67, so a tick must take every whole unit that
    // is due and keep only the fraction. Taking one unit a tick would leave 0.67 behind each time,
    // about 400 after the 600 ticks.
    EXPECT_LT(plant->mDrawAccumulator, 1.0f);
}

TEST_F(BuildingKindsTest, APlantWithoutATappableFountainStaysSilent) {
    struct Case {
        const char* what;
        float distance;
        uint32_t state;
        int otherDrawers;
    };
    int32_t id = 100;
    StartGame();
    // Each case breaks one condition and keeps the others: 300 lies outside the radius of 200,
    // while the dormant and the full fountain are both within it at 50.
    for (const Case& c : {Case{"too far", 300.0f, Fountain::Active, 0},
                          Case{"dormant", 50.0f, Fountain::Dormant, 0},
                          Case{"slots taken", 50.0f, Fountain::Active, 3}}) {
        // The id grows by two in each case, so the fountains stand 2000 apart and no plant can
        // reach the fountain of an earlier case.
        const Vector3 at(float(id) * 1000.0f, 0.0f, 0.0f);
        Fountain* fountain = AddFountain(++id, at);
        fountain->mState = c.state;
        // No object here has the ids 900 to 902. The slots count as taken because they are filled,
        // and the plant must not push one of them out.
        for (int i = 0; i < c.otherDrawers; ++i)
            fountain->mDrawers[i] = uint32_t(900 + i);
        AnimaPlant* plant = AddPlant(++id, at + Vector3(c.distance, 0, 0));
        // Six seconds, in which a plant that did draw would have brought 30 units.
        for (int tick = 0; tick < 60; ++tick)
            Tick(*plant, 0.1f);
        EXPECT_EQ(plant->mCollecting, 0) << c.what;
        EXPECT_EQ(plant->mFountainId, -1) << c.what;
        EXPECT_EQ(Income(1), 0.0f) << c.what;
    }
}

TEST_F(BuildingKindsTest, OnlyTheHostDrawsAndClientsFollowThePlantState) {
    AddFountain(10, {0, 0, 0});
    AnimaPlant* plant = AddPlant(20, {50, 0, 0});
    StartGame();
    Tick(*plant, 1.0f, MsgClientTick);
    EXPECT_EQ(plant->mCollecting, 0) << "a client tick draws nothing";
    Tick(*plant, 0.1f);
    // One message after two ticks: the client tick sent nothing, and the host's tick reported the
    // start of collecting.
    EXPECT_EQ(mRecording.CountOf(AnimaPlant::kMsgPlantState), 1);
    EXPECT_EQ(std::get<2>(mRecording.mSent.back()), 2) << "kind 1, collecting";

    AnimaPlant follower;
    follower.mCollectSound = mSound.RegisterSound("suck");
    // The change of role takes all three steps: the running server is shut down, the flag is
    // cleared, and the front is set again with the flag already cleared.
    ShutdownServer();
    mServer.mServer = false; // this machine now follows a host
    SetServerFront(&mServer);
    // The first argument is the kind plus one, negative when the plant is not collecting: 3 means
    // kind 2 at work, -3 the same kind at rest. Without the added one, kind 0 could not carry a
    // sign. The second argument is the burst flag.
    follower.HandleMessage(AnimaPlant::kMsgPlantState, 3, 1);
    EXPECT_EQ(follower.mCollecting, 1);
    EXPECT_EQ(follower.mAnimaKind, 2);
    EXPECT_EQ(follower.mBursting, 1);
    follower.HandleMessage(AnimaPlant::kMsgPlantState, -3, 0);
    EXPECT_EQ(follower.mCollecting, 0);
}

TEST_F(BuildingKindsTest, ThePlantsPartGrowsWithConstruction) {
    AnimaPlant* plant = AddPlant(20, {0, 0, 0});
    auto animator = std::make_unique<PartAnimator>();
    // The plain pointer is taken before the plant becomes the owner, and it is good only while the
    // plant keeps this animator.
    PartAnimator* parts = animator.get();
    plant->SetAnimator(std::move(animator));
    plant->mBuildProgress = 0.1f; // below the animation start of 0.25
    plant->UpdateGrowingPart();
    plant->mBuildProgress = 0.625f;
    plant->UpdateGrowingPart();
    ASSERT_EQ(parts->mScales.size(), 2u);
    EXPECT_EQ(parts->mScales[0], std::make_pair(std::string("Bulb"), 0.5f));
    // Progress 0.625 is 0.375 past the start at 0.25, half of the 0.75 that remain. Half of the
    // growth of 1.0 on top of the starting 0.5 gives a scale of 1.0.
    EXPECT_FLOAT_EQ(parts->mScales[1].second, 0.5f + 0.375f * 1.0f / 0.75f);
    plant->UpdateGrowingPart();
    EXPECT_EQ(parts->mScales.size(), 2u) << "an unchanged scale is not applied again";
}

TEST_F(BuildingKindsTest, StorageSwellsAsItFills) {
    BuildingPartFields f;
    f.capacity[0] = 100.0f, f.capacity[1] = 100.0f, f.capacity[2] = 0.0f;
    // The storage's own part of the record is the scale when full, here 3, and the name of the
    // part that swells.
    auto* storage = Add(ReadBuilding<StorageBldg>(f, Bytes().F32(3.0f).Field("Belly")), 20, 1);
    EXPECT_EQ(storage->FillScale(), 1.0f);
    storage->mStore.mStored[0] = 100.0f;
    // The fill is the sum over all kinds: 100 of 200 is half, and half the way from 1 to 3 is 2.
    // With the second kind full as well it is 200 of 200, which gives 3.
    EXPECT_FLOAT_EQ(storage->FillScale(), 2.0f);
    storage->mStore.mStored[1] = 100.0f;
    EXPECT_FLOAT_EQ(storage->FillScale(), 3.0f);
    // The stored amounts stay at 100 each, so this is the case in which a plain division would be
    // by zero.
    storage->mStore.mCapacity[0] = storage->mStore.mCapacity[1] = 0.0f;
    EXPECT_EQ(storage->FillScale(), 1.0f) << "no capacity: no swelling";
}

// The frame's second pass goes past every building kind: none answers it.
TEST_F(BuildingKindsTest, NoBuildingKindHearsTheSecondPass) {
    const struct {
        const char* kind;
        GameThing* (*make)();
    } kinds[] = {
        {"building", []() -> GameThing* { return new Building; }},
        {"fence", []() -> GameThing* { return new Fence; }},
        {"radar", []() -> GameThing* { return new RadarBuilding; }},
        {"tower", []() -> GameThing* { return new GunTower; }},
        {"hive", []() -> GameThing* { return new HiveBld; }},
        {"plant", []() -> GameThing* { return new AnimaPlant; }},
        {"storage", []() -> GameThing* { return new StorageBldg; }},
        {"mine", []() -> GameThing* { return new Mine; }},
    };
    for (const auto& k : kinds) {
        // The objects are made bare and never join the world, so each must cope with the message
        // without a record, an animator or a running game.
        std::unique_ptr<GameThing> building(k.make());
        building->s.mId = 77;
        building->s.mPosition = Vector3(5.0f, 6.0f, 7.0f);
        EXPECT_FALSE(building->HearsSecondPass()) << k.kind;
        // Both halves are needed: the flag lets the frame skip the building, and the message doing
        // nothing shows that skipping it loses nothing.
        EXPECT_TRUE(AnswersSecondPassWithNothing(*building)) << k.kind;
    }
}

TEST_F(BuildingKindsTest, KindRecordsRoundTrip) {
    // These buildings are not added to the world, so the test owns them and deletes each at the
    // end of its round. The tests below reach them by position, so the order matters.
    std::vector<std::pair<const char*, Building*>> kinds = {
        {"plant", ReadBuilding<AnimaPlant>({}, PlantPart())},
        {"storage", ReadBuilding<StorageBldg>({}, Bytes().F32(2.5f).Field("Belly"))},
        {"hive", ReadBuilding<HiveBld>()},
        {"mine", ReadBuilding<Mine>({}, MinePart(""))},
        {"tower", ReadBuilding<GunTower>({}, TowerPart())},
    };
    // The helper parts must have the sizes the classes declare, or the checks after this would be
    // made with malformed records.
    ASSERT_EQ(PlantPart().size(), size_t(AnimaPlant::kExtraPartSize));
    ASSERT_EQ(MinePart().size(), size_t(Mine::kExtraPartSize));
    ASSERT_EQ(TowerPart().size(), size_t(GunTower::kExtraPartSize));
    // The world's record sizes, by which a scenario is read before the buildings are, agree.
    for (const auto& [name, extra] : {std::pair<const char*, Bytes>{"Building", {}},
                                      {"HiveBld", {}},
                                      {"Fence", {}},
                                      {"AnimaPlant", PlantPart()},
                                      {"StorageBldg", Bytes().F32(2.5f).Field("Belly")},
                                      {"Mine", MinePart()},
                                      {"GunTower", TowerPart()}})
        EXPECT_EQ(int32_t(BuildingRecord({}, extra).size()), GetScenarioRecordSize(name)) << name;
    // The values are moved away from what the record gave, so a field missing from the written
    // state has a chance to show as a difference.
    dynamic_cast<HiveBld*>(kinds[2].second)->mRuneSlots[1] = 77;
    dynamic_cast<GunTower*>(kinds[4].second)->mTurretAngle = 1.25f;
    dynamic_cast<AnimaPlant*>(kinds[0].second)->mFountainId = 9;
    for (auto& [what, building] : kinds) {
        for (int write : {int(MsgWriteNetworkState), int(MsgWriteState)}) {
            const std::string written = WrittenBy(*building, write);
            std::unique_ptr<GameThing> copy(building->Clone());
            // The buffer takes a pointer to bytes it may change, so it gets its own copy, and the
            // written text stays as it was for the comparison.
            std::string bytes = written;
            Buffer buffer(reinterpret_cast<uint8_t*>(bytes.data()), bytes.size());
            // The message that reads a state has the number after the one that writes it, so one
            // loop serves both pairs.
            copy->HandleMessage(write + 1, reinterpret_cast<intptr_t>(&buffer), 0);
            EXPECT_FALSE(buffer.HasFailed()) << what << write;
            // Nothing may be left over: a reader that stops early could otherwise pass unnoticed
            // and leave the rest to whatever reads next.
            EXPECT_EQ(buffer.GetRemaining(), 0u) << what << write;
            EXPECT_EQ(WrittenBy(*copy, write), written) << what << write;
        }
        delete building;
    }
}

TEST_F(BuildingKindsTest, HiveKeepsThreeRunesAndLetsThemGoWhenDestroyed) {
    auto* hive = Add(ReadBuilding<HiveBld>(), 20, 1);
    std::vector<ProbeThing*> runes;
    for (int32_t id = 30; id < 34; ++id)
        runes.push_back(AddProbe(id));
    EXPECT_FALSE(hive->AddRune(nullptr));
    for (int i = 0; i < 3; ++i)
        EXPECT_TRUE(hive->AddRune(runes[i])) << i;
    // A rune already held is accepted without taking another slot, which the count of 3 below
    // confirms.
    EXPECT_TRUE(hive->AddRune(runes[1])) << "already stored";
    EXPECT_FALSE(hive->AddRune(runes[3])) << "a fourth is refused";
    EXPECT_EQ(runes[3]->s.mPlayerId, 0);
    EXPECT_EQ(runes[0]->s.mPlayerId, 1) << "a stored rune takes the hive's player";
    EXPECT_EQ(hive->CountStoredRunes(), 3);

    // Removing the middle rune leaves a gap, 30, 0, 32, and the others do not move up. The next
    // rune added fills that gap.
    hive->RemoveRune(31);
    EXPECT_EQ(hive->mRuneSlots[1], 0u);
    EXPECT_TRUE(hive->AddRune(runes[3]));
    EXPECT_EQ(hive->mRuneSlots[1], 33u) << "the first empty slot";

    std::unique_ptr<Buffer> message = hive->MakeRuneSlotsMessage();
    // The message is a byte 0x60, the hive's id and the three slots in slot order, 17 bytes in
    // all. The offset after writing serves as its length.
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(message->GetData()), message->GetOffset()),
              Bytes().U8(0x60).U32(20).U32(30).U32(33).U32(32).str());

    hive->HandleMessage(MsgRemoved, 0, 0);
    // Rune 31 is left out because it was taken out by hand before. The three still in the slots
    // must lose their player.
    for (ProbeThing* rune : {runes[0], runes[2], runes[3]})
        EXPECT_EQ(rune->s.mPlayerId, 0) << "left in the world, unowned";
    EXPECT_EQ(hive->CountStoredRunes(), 0);
}

TEST_F(BuildingKindsTest, MineRecordsRefuseBadTypesWithTheirLines) {
    struct Case {
        int32_t type, damageType;
        // The line expected in the log, or null when the record must be accepted.
        const char* line;
    };
    // The cases sit at the edges: type 3 and damage type 11 pass, 4 and 12 are the first to be
    // refused, and -1 tries the type from below.
    for (const Case& c :
         {Case{4, 3, "Mine::Read() - Got bad type!"}, Case{-1, 3, "Mine::Read() - Got bad type!"},
          Case{1, 12, "Mine::Read() - Got bad damage type!"}, Case{3, 11, nullptr}}) {
        // A new capture for each case, so a line logged by an earlier one cannot satisfy this
        // check.
        WorldLogCapture log;
        Mine mine;
        const int read =
            Read(mine, BuildingRecord({}, MinePart("Boom", 80, 120.0f, c.type, c.damageType)));
        EXPECT_EQ(read, c.line ? 0 : 1) << c.type << ' ' << c.damageType;
        if (c.line) {
            EXPECT_TRUE(log.Contains(c.line)) << c.line;
        }
    }
}

TEST_F(BuildingKindsTest, AMineHitTwiceBlowsOnceAndTakesItselfAway) {
    auto* effect = new EffectThing;
    effect->mName = "Boom";
    mObjects.AddTemplate(effect);
    // 80 points of damage type 3 within a radius of 120: the probe at 100 is inside and the one at
    // 400 is not.
    auto* mine = Add(ReadBuilding<Mine>({}, MinePart("Boom", 80, 120.0f, 1, 3)), 20, 2);
    mine->HandleMessage(MsgVisualsAfterLoad, 1, 0);
    ProbeThing* near = AddProbe(30, {100, 0, 0});
    ProbeThing* far = AddProbe(31, {400, 0, 0});
    StartGame();
    mine->HandleMessage(MsgDamage, 5 << 8, 30);
    // Nothing is purged between the blows, so the mine is still there to hear the second hit and
    // the collision. Its detonated flag has to stop them from setting off another blast.
    mine->HandleMessage(MsgDamage, 5 << 8, 30);
    mine->HandleMessage(MsgCollision, 30, 0);
    EXPECT_EQ(mine->mDetonated, 1);
    EXPECT_EQ(near->CountOf(MsgDamage), 1);
    EXPECT_EQ(far->CountOf(MsgDamage), 0);
    // The type is in the low byte and the amount above it: 3 + 80 × 256 = 20483.
    EXPECT_EQ(mine->GetDamageValue(), 3 | (80 << 8));
    EXPECT_EQ(mine->s.mbActive, 0) << "marked for removal";
    int effects = 0;
    // The template carries the same name but is not among these objects, so the count of 1 is the
    // one effect the blast made.
    for (GameThing* object : mObjects.GetAllObjects())
        effects += object->mName == "Boom";
    EXPECT_EQ(effects, 1);
}

TEST_F(BuildingKindsTest, AMineWithAnimationWaitsForItsEndAndNeedsNoEffect) {
    auto* mine = Add(ReadBuilding<Mine>({}, MinePart("")), 20, 2);
    auto animator = std::make_unique<ScriptedAnimator>();
    animator->AddMotion(Mine::kAnimTrigger, 10);
    mine->SetAnimator(std::move(animator));
    mine->mVisible = 1;
    StartGame();
    mine->HandleMessage(MsgCollision, 30, 0);
    EXPECT_EQ(mine->mDetonated, 0) << "the trigger animation plays first";
    mine->HandleMessage(MsgDamage, 5 << 8, 30);
    // At most one second of ticks. The loop ends with the blast, and the bound lets a mine that
    // never blows fail the check instead of hanging the test.
    for (int i = 0; i < 20 && !mine->mDetonated; ++i)
        Tick(*mine, 0.05f);
    EXPECT_EQ(mine->mDetonated, 1);
}

// The shot maker is a plain function pointer shared by all towers, so the shots are recorded in
// static fields. The constructor sets the maker and zeroes the count, and the destructor takes the
// maker away, so nothing carries over to other tests. The last target, factor and name mean
// something only after a shot.
class TowerTest : public BuildingKindsTest {
protected:
    TowerTest() {
        auto* shot = new EffectThing;
        shot->mName = "TowerShot";
        mObjects.AddTemplate(shot);
        GunTower::SetShotMaker(&TowerTest::RecordShot);
        gShots = 0;
    }
    ~TowerTest() override { GunTower::SetShotMaker(nullptr); }
    GunTower* AddTower(float fireRate = 2.0f) {
        return Add(ReadBuilding<GunTower>({}, TowerPart(fireRate)), 20, 2);
    }
    // Answering true tells the tower that the shot was made.
    static bool RecordShot(GameThing&, const GameThing& shot, const Vector3&, GameThing& target,
                           float factor) {
        ++gShots;
        gLastTarget = target.s.mId;
        gLastFactor = factor;
        gLastShot = shot.mName.GetText();
        return true;
    }
    static inline int gShots = 0;
    static inline int32_t gLastTarget = 0;
    static inline float gLastFactor = 0.0f;
    static inline std::string gLastShot;
};

TEST_F(TowerTest, TurretTurnsTheShortWayAtItsRate) {
    struct Case {
        float angle;
        Vector3 target;
        float expected; // after 0.25 s at pi a second
    };
    // A step is at most pi/4. The first target lies at pi/2, so the turret gets halfway. The
    // second is exactly behind, and the tie goes to the negative side, kept in the range from 0 to
    // 2 pi. The third is only 0.2 away through zero, so the turret arrives. The fourth is 0.005
    // off, too little to turn for.
    for (const Case& c : {Case{0.0f, {0, 100, 0}, kPi / 4.0f},
                          Case{0.0f, {-100, 0, 0}, 2.0f * kPi - kPi / 4.0f},  // behind: negative
                          Case{0.1f, {100, -10, 0}, 2.0f * kPi - 0.0996687f}, // across north
                          Case{1.0f, {100 * std::cos(1.005f), 100 * std::sin(1.005f), 0}, 1.0f}}) {
        GunTower* tower = AddTower();
        tower->mTurretAngle = c.angle;
        tower->mTurnTarget = c.target;
        tower->mTurning = 1;
        tower->TurnStep(0.25f);
        EXPECT_NEAR(tower->mTurretAngle, c.expected, 1e-4f) << c.angle << ' ' << c.target.x;
        // Every case reuses id 20, so the tower has to leave the list before the next is added.
        // Taking it out does not delete it.
        mObjects.RemoveObject(tower);
        delete tower;
    }
}

TEST_F(TowerTest, FiringWaitsForRateReloadAndFacing) {
    ProbeThing* target = AddProbe(30, {100, 0, 0});
    // A rate of zero or below means a tower that does not fire. The reload time is one over the
    // rate, so the refusal must come before it is worked out.
    for (float rate : {0.0f, -1.0f}) {
        GunTower* idle = AddTower(rate);
        EXPECT_FALSE(idle->FireAt(*target)) << rate;
        mObjects.RemoveObject(idle);
        delete idle;
    }
    GunTower* tower = AddTower(2.0f);
    tower->mTurretAngle = kPi / 2.0f;
    // True means that the tower has taken the order, not that a shot has left. It is also the
    // answer while turning and while reloading, which is why the shots are counted separately.
    EXPECT_TRUE(tower->FireAt(*target));
    EXPECT_EQ(tower->mTurning, 1) << "not facing: it turns first";
    EXPECT_EQ(gShots, 0);
    tower->mTurretAngle = 0.05f; // within pi/36 + 0.01
    EXPECT_TRUE(tower->FireAt(*target));
    EXPECT_EQ(gShots, 1) << "no firing animation: the shot leaves at once";
    EXPECT_EQ(gLastTarget, 30);
    EXPECT_EQ(gLastFactor, 1.5f);
    EXPECT_EQ(gLastShot, "TowerShot");
    // Two shots a second leave 0.5 seconds between them, and the tick of 0.5 below uses up exactly
    // that.
    EXPECT_FLOAT_EQ(tower->mReloadTimer, 0.5f);
    EXPECT_TRUE(tower->FireAt(*target));
    EXPECT_EQ(gShots, 1) << "reloading";
    Tick(*tower, 0.5f);
    EXPECT_TRUE(tower->FireAt(*target));
    EXPECT_EQ(gShots, 2);

    GunTower noShot;
    noShot.mFireRate = 1.0f;
    noShot.mProjectileName = "Nothing";
    EXPECT_FALSE(noShot.FireAt(*target));
    EXPECT_STREQ(noShot.mProjectileName.GetText(), "") << "a missing template clears the name";
}

TEST_F(TowerTest, ATowerUnderConstructionNeitherTurnsNorDrawsButReloads) {
    GunTower* tower = AddTower();
    auto animator = std::make_unique<PartAnimator>();
    PartAnimator* parts = animator.get();
    tower->SetAnimator(std::move(animator));
    tower->mBuildProgress = 0.5f;
    // A turn is pending on purpose, so the angle staying at 0 shows that construction holds it
    // back.
    tower->mTurning = 1;
    tower->mTurnTarget = {0, 100, 0};
    tower->mReloadTimer = 1.0f;
    Tick(*tower, 0.25f);
    EXPECT_EQ(tower->mTurretAngle, 0.0f);
    EXPECT_FLOAT_EQ(tower->mReloadTimer, 0.75f);
    EXPECT_TRUE(parts->mTurns.empty());
    tower->mBuildProgress = 1.0f;
    tower->vs.mHeading = 0.5f;
    Tick(*tower, 0.25f);
    ASSERT_FALSE(parts->mTurns.empty());
    EXPECT_EQ(parts->mTurns.back().first, "Turret");
    // The part is turned relative to the body, so the heading is taken off the turret's angle:
    // 0.785 - 0.5 = 0.285.
    EXPECT_FLOAT_EQ(parts->mTurns.back().second, kPi / 4.0f - 0.5f);
}

TEST_F(TowerTest, SightShrinksAtNight) {
    GunTower* tower = AddTower();
    EXPECT_EQ(tower->GetSightRadius(), 400.0f);
    EXPECT_EQ(tower->GetSightFactor(), 1.0f);
    // The factor follows the ground at the next call, with no tick in between.
    mNightGround.mNight = true;
    EXPECT_EQ(tower->GetSightFactor(), 0.5f);
}

} // namespace
