// The scenery family: records, sounds, the effects made at set-up and removal, crystals under
// water and the mother ship's departure.

#include "tests/world/VisibleTestSupport.h"
#include "world/ObjectFactory.h"
#include "world/ScenarioRecordSizes.h"
#include "world/Scenery.h"

namespace {

// Drives the scenery classes with byte records and messages, then checks the objects themselves
// and what the fixture's fakes recorded. A typical test builds a record, reads it into a new
// object, adds that object to mObjects, sends set-up messages or ticks, and compares sound names,
// effect strings or the object list. MarkForRemoval is followed by mObjects.Update, which carries
// the removal out, so its results are read after that call. Tests that swap in a local world game
// or server front put the fixture's own back before they end.
class SceneryTest : public VisibleFixture {
protected:
    void AddEffectTemplate(const char* name) {
        auto* effect = new EffectThing;
        effect->mName = name;
        mObjects.AddTemplate(effect);
    }
    // Joins the thing part, the VObject part and extra into one record, reads it and hands the
    // same pointer back, so the call can sit inside Add. An object that is not added must be
    // deleted by the test. The check is an EXPECT because a fatal ASSERT cannot be used in a
    // function that returns a value.
    template <typename T>
    T* ReadInto(T* object, const std::string& extra) {
        EXPECT_EQ(Read(*object, ThingRecord(1, 10, 20).str() + VObjectPart().str() + extra), 1);
        return object;
    }
    int CountNamed(const char* name) const {
        int count = 0;
        for (const GameThing* object : mObjects.GetAllObjects())
            count += object->mName == name;
        return count;
    }
};

TEST_F(SceneryTest, TheFactoryBuildsTheRealClasses) {
    const struct {
        const char* name;
        uint32_t bits, bits2;
    } cases[] = {{"Scenery", type_bits::kScenery, 0},
                 {"Foliage", type_bits::kFoliage, 0},
                 {"MarkerRelic", type_bits::kMarkerRelic, 0},
                 {"AnimaCrystal", type_bits::kAnimaCrystal, 0},
                 {"MotherShip", type_bits::kScenery, type_bits::kMotherShip}};
    for (const auto& c : cases) {
        std::unique_ptr<GameThing> object(CreateObjectByName(c.name));
        ASSERT_NE(object, nullptr) << c.name;
        // Masking with the wanted bits lets a class carry further bits, while its own bit and
        // kVObject must both be set.
        EXPECT_EQ(object->ObjectTypeBits & (c.bits | type_bits::kVObject),
                  c.bits | type_bits::kVObject)
            << c.name;
        // With a bits2 of 0 this holds whatever the second word contains. It matters for the
        // MotherShip, which has the same first-word bit as Scenery and is told apart here.
        EXPECT_EQ(object->mTypeBits2 & c.bits2, c.bits2) << c.name;
        std::unique_ptr<GameThing> copy(object->Clone());
        // typeid of the dereferenced pointers gives the run-time classes, so a class that merely
        // inherited its parent's Clone would fail.
        EXPECT_EQ(typeid(*copy), typeid(*object)) << c.name;
    }
}

TEST_F(SceneryTest, EachClassReadsItsWholeRecord) {
    const struct {
        const char* name;
        std::string extra;
    } cases[] = {
        {"Scenery", SceneryPart().str()},
        {"Foliage", SceneryPart().str()},
        {"MarkerRelic", SceneryPart().Field("chime").str()},
        {"AnimaCrystal", SceneryPart().I32(50).I32(2).str()},
        {"MotherShip", SceneryPart().Field("a").Field("b").Field("c").F32(0.5f).F32(9.0f).str()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string record = ThingRecord(1, 0, 0).str() + VObjectPart().str() + c.extra;
        EXPECT_EQ(int32_t(record.size()), GetScenarioRecordSize(c.name));
        std::unique_ptr<GameThing> object(CreateObjectByName(c.name));
        // The four letters behind the record show that the read takes exactly its own bytes: one
        // too few or too many and next would not hold NEXT.
        std::istringstream in(record + "NEXT");
        EXPECT_EQ(object->HandleMessage(MsgRead, reinterpret_cast<intptr_t>(&in), 0), 1);
        char next[5] = {};
        in.read(next, 4);
        EXPECT_STREQ(next, "NEXT");
        // Cut inside the scenery part's words.
        std::istringstream shortIn(record.substr(0, 92 + 296 + 6));
        // The short stream ends 394 bytes in, six past the 388 that precede the scenery part, so
        // the read must return 0. A fresh object keeps the values of the full read out of it.
        std::unique_ptr<GameThing> other(CreateObjectByName(c.name));
        EXPECT_EQ(other->HandleMessage(MsgRead, reinterpret_cast<intptr_t>(&shortIn), 0), 0);
    }
    auto* relic = ReadInto(new MarkerRelic, SceneryPart().Field("chime").str());
    EXPECT_STREQ(relic->mRelicSound.GetText(), "chime.wav");
    auto* crystal = ReadInto(new AnimaCrystal, SceneryPart().I32(50).I32(2).str());
    EXPECT_EQ(crystal->mAnimaAmount, 50);
    EXPECT_EQ(crystal->mAnimaKind, 2);
    delete relic;
    delete crystal;
}

TEST_F(SceneryTest, SoundsComeFromTheRecordAndPlayOnTheirMessages) {
    auto* rock = Add(ReadInto(new Scenery, SceneryPart(0, 0, "wind", "mine", "crack").str()), 1, 0);
    // Reading registers the names in record order, and they get ids 1 to 3, the indexes used on
    // mRefs below.
    EXPECT_EQ(mSound.mNames, (std::vector<std::string>{"wind", "mine", "crack"}));
    rock->HandleMessage(MsgInitVisuals, 0, 0);
    EXPECT_EQ(mSound.mLooping, std::vector<std::string>{"wind"});
    // The three references held after set-up must all be given back on deletion, which the last
    // line of the test checks.
    EXPECT_EQ(mSound.mRefs[1] + mSound.mRefs[2] + mSound.mRefs[3], 3);
    rock->HandleMessage(138, 0, 0); // the local player's object
    rock->HandleMessage(MsgSpawnRemains, 0, 0);
    rock->s.mPlayerId = 4;
    EXPECT_EQ(rock->HandleMessage(138, 0, 0), 0); // another's: on to the base, silent
    EXPECT_EQ(mSound.mPlayed, (std::vector<std::string>{"mine", "crack"}));
    mObjects.DeleteAllObjects();
    EXPECT_EQ(mSound.mStopped, std::vector<std::string>{"wind"});
    EXPECT_EQ(mSound.mRefs[1] + mSound.mRefs[2] + mSound.mRefs[3], 0);
}

TEST_F(SceneryTest, TheReadFacesTheHeading) {
    VObjectPartFields f;
    f.heading = 1.0f;
    Scenery rock;
    ASSERT_EQ(Read(rock, ThingRecord(1, 0, 0).str() + VObjectPart(f).str() + SceneryPart().str()),
              1);
    Vector3 forward;
    // A heading of 1 radian turns the x axis to about (0.540, 0.841). No set-up message is sent,
    // so the read alone must have set the orientation.
    rock.vs.mOrientation.Rotate(Vector3(1.0f, 0.0f, 0.0f), forward);
    EXPECT_NEAR(forward.x, std::cos(1.0f), 1e-5f);
    EXPECT_NEAR(forward.y, std::sin(1.0f), 1e-5f);
}

TEST_F(SceneryTest, WithoutEffectValuesOrTemplatesNothingIsMade) {
    const struct {
        uint32_t spray, gibs;
        bool templates;
    } cases[] = {{0, 0, true}, {7, 3, false}};
    for (const auto& c : cases) {
        // The second row relies on the first row's templates being gone by now, since its values 7
        // and 3 would otherwise make effects.
        mObjects.DeleteAllObjects();
        if (c.templates) {
            AddEffectTemplate("Gibs");
            AddEffectTemplate("FountainSpray");
        }
        auto* rock = Add(ReadInto(new Scenery, SceneryPart(c.spray, c.gibs).str()), 1, 0);
        rock->HandleMessage(MsgInitVisuals, 0, 0);
        mObjects.MarkForRemoval(rock);
        mObjects.Update(0.0f);
        EXPECT_EQ(mObjects.GetAllObjects().GetCount(), 0) << c.spray;
        EXPECT_TRUE(mGame.mEffects.empty());
    }
}

TEST_F(SceneryTest, TheSprayStandsWithTheObjectAndTheGibsFollowItsRemoval) {
    AddEffectTemplate("Gibs");
    AddEffectTemplate("FountainSpray");
    auto* rock = Add(ReadInto(new Scenery, SceneryPart(7, 3).str()), 1, 0);
    rock->HandleMessage(MsgInitVisuals, 0, 0);
    rock->HandleMessage(MsgInitVisualsAfterLoad, 0, 0); // a second set-up makes no second spray
    EXPECT_EQ(CountNamed("FountainSpray"), 1);
    // A nonzero id shows that the rock remembers its spray; the removal below must take both away
    // in the same Update.
    ASSERT_NE(rock->mAttachedId, 0u);
    EXPECT_EQ(mGame.mEffects, std::vector<std::string>{"spray 7"});
    mObjects.MarkForRemoval(rock);
    mObjects.Update(0.0f);
    EXPECT_EQ(CountNamed("FountainSpray"), 0);
    EXPECT_EQ(CountNamed("Gibs"), 1);
    ASSERT_EQ(mGame.mEffects.size(), 2u);
    // Just the first nine characters are compared, so whatever follows the second number is left
    // open.
    EXPECT_EQ(mGame.mEffects[1].substr(0, 9), "gibs 2 5 ");
}

TEST_F(SceneryTest, NoRemovalIsAskedForASprayThatIsGone) {
    AddEffectTemplate("FountainSpray");
    auto* rock = Add(ReadInto(new Scenery, SceneryPart(7, 0).str()), 1, 0);
    rock->HandleMessage(MsgInitVisuals, 0, 0);
    // The spray goes first, while the rock still stands and may hold an id that no longer leads to
    // an object.
    mObjects.MarkForRemoval(mObjects.Find(int32_t(rock->mAttachedId)));
    mObjects.Update(0.0f);
    class CountingFront : public StandaloneServerFront {
    public:
        using StandaloneServerFront::StandaloneServerFront;
        void RemoveObject(int32_t player, int32_t id) override {
            mIds.push_back(id);
            StandaloneServerFront::RemoveObject(player, id);
        }
        std::vector<int32_t> mIds;
    } front(&mObjects);
    // Installed after the spray's own removal, so the list records just the requests made while
    // the rock goes. The override still passes each call on to the base class.
    SetServerFront(&front);
    mObjects.MarkForRemoval(rock);
    mObjects.Update(0.0f);
    // The front is a local object, so the fixture's server must be back in place before it goes
    // out of scope.
    SetServerFront(&mServer);
    EXPECT_TRUE(front.mIds.empty());
}

TEST_F(SceneryTest, ARemovedPlantPuffsTwice) {
    AddEffectTemplate("Explosion1");
    auto* tree = Add(ReadInto(new Foliage, SceneryPart(0, 0).str()), 1, 0);
    // Both effect values in the record are 0, so the two puffs come from the Foliage class and not
    // from its data.
    mObjects.MarkForRemoval(tree);
    mObjects.Update(0.0f);
    EXPECT_EQ(CountNamed("Explosion1"), 2);
    EXPECT_EQ(mGame.mEffects, (std::vector<std::string>{"smoke", "smoke"}));
}

TEST_F(SceneryTest, CrystalsDissolveUnderWaterUnlessTheyFloat) {
    mGround.mWater = 30.0f;
    const struct {
        float z;
        uint32_t placement;
        bool stays;
    } cases[] = {{0.0f, 0, false},
                 {25.0f, 0, false},
                 {25.1f, 0, true},
                 {0.0f, VObject::kFloatOnWater, true}};
    for (const auto& c : cases) {
        mObjects.DeleteAllObjects();
        auto* crystal = Add(new AnimaCrystal, 1, 0, Vector3(0.0f, 0.0f, c.z));
        // The top of the bounds is 5 above the position and the water stands at 30. At 25.0 the
        // top is level with the water and the crystal dissolves; at 25.1 it reaches 30.1 and the
        // crystal stays.
        crystal->mBounds = Boundbox(Vector3(-2, -2, 0), Vector3(2, 2, 5));
        crystal->vs.mPlacement = c.placement;
        Tick(*crystal, 0.1f);
        mObjects.Update(0.0f);
        EXPECT_EQ(mObjects.Find(1) != nullptr, c.stays) << c.z << " " << c.placement;
    }
}

TEST_F(SceneryTest, RemainsOfACreatureBecomeACrystalOfItsValue) {
    class ValuedGame : public FakeGame {
        bool GetRemainsValue(const VObject&, float& value) const override {
            // The made crystal must hold 42: cutting off the fraction would give 41, and ignoring
            // the game's value would leave the template's 5.
            value = 41.6f;
            return true;
        }
    } game;
    game.mObjects = &mObjects;
    SetWorldGame(&game);
    auto* crystal = new AnimaCrystal;
    crystal->mName = "Crystal";
    crystal->mAnimaAmount = 5;
    mObjects.AddTemplate(crystal);
    auto* beast = Add(new VObject, 1, 2);
    beast->mRemainsName = "Crystal";
    beast->HandleMessage(MsgSpawnRemains, 0, 0);
    // Restored ahead of the ASSERT below, which can leave the function early and would otherwise
    // leave the world pointing at a destroyed local game.
    SetWorldGame(&mGame);
    const AnimaCrystal* made = nullptr;
    for (const GameThing* object : mObjects.GetAllObjects())
        if (object->ObjectTypeBits & type_bits::kAnimaCrystal)
            made = static_cast<const AnimaCrystal*>(object);
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(made->mAnimaAmount, 42);
}

class MotherShipTest : public SceneryTest {
protected:
    // Makes a ship with 10 of 100 hit points, a share of 0.1. That is already below a leave ratio
    // of 0.5 but above a ratio of 0, so the ratio argument decides whether the countdown can
    // start.
    MotherShip* Ship(float ratio, float delay) {
        auto* ship = Add(new MotherShip, 1, 0);
        ship->mLeaveRatio = ratio;
        ship->mLeaveDelay = delay;
        ship->vs.mTotalHitPoints = 100;
        ship->vs.mCurHitPoints = 10;
        auto animator = std::make_unique<ScriptedAnimator>();
        animator->AddMotion(8, 4);
        ship->SetAnimator(std::move(animator));
        return ship;
    }
};

TEST_F(MotherShipTest, ARatioOfZeroNeverStartsTheCountdown) {
    MotherShip* ship = Ship(0.0f, 1.0f);
    ship->vs.mCurHitPoints = 1;
    for (int i = 0; i < 5; ++i)
        Tick(*ship, 0.5f);
    // A negative timer means no countdown is running. The five ticks cover 2.5 seconds, well past
    // the delay of 1.0, and even 1 hit point of 100 is still above a ratio of 0.
    EXPECT_LT(ship->mLeaveTimer, 0.0f);
    EXPECT_EQ(ship->mLeaving, 0);
}

TEST_F(MotherShipTest, ACountdownLandingOnZeroLeavesAndTheEndLosesTheGame) {
    MotherShip* ship = Ship(0.5f, 1.0f);
    Tick(*ship, 0.5f); // hurt below half: the countdown starts at 1.0
    EXPECT_EQ(ship->mLeaveTimer, 1.0f);
    // The starting tick takes nothing off the countdown: it reads 1.0 after the first tick, 0.5
    // after this one and 0 after the third. These values are exact in binary, so the test really
    // lands on zero and shows that 0 counts as run out.
    Tick(*ship, 0.5f);
    EXPECT_EQ(ship->mLeaving, 0);
    Tick(*ship, 0.5f); // exactly 0
    EXPECT_EQ(ship->mLeaving, 1);
    EXPECT_GT(ship->mInvulnerableTime, 1000.0f);
    for (int i = 0; i < 10; ++i)
        Tick(*ship, VObject::kFrameSeconds);
    // The list must hold player 0 exactly once, although the ship is ticked ten times.
    EXPECT_EQ(mGame.mEliminated, std::vector<int32_t>{0});
    mObjects.Update(0.0f);
    EXPECT_EQ(mObjects.Find(1), nullptr);
}

TEST_F(MotherShipTest, DestroyingTheShipWinsTheCampaign) {
    MotherShip* ship = Ship(0.0f, 1.0f);
    ship->vs.mResistance.fill(255);
    // The damage amount sits above the low byte of the first parameter, hence the shift by 8. 500
    // is far more than the 10 hit points left, and the ratio of 0 keeps the countdown out of the
    // result.
    ship->HandleMessage(MsgDamage, int32_t(uint32_t(500) << 8), 0);
    EXPECT_EQ(mGame.mScreens, std::vector<int32_t>{MotherShip::kWonCampaignScreen});
}

} // namespace
