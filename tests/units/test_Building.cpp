// Buildings: their records, construction paid over time with pauses, production that costs the
// full price at any frame rate, and the production state the owner's machine follows.

#include "tests/units/BuildingTestSupport.h"
#include "units/Creature.h"

#include <cmath>

namespace {

// Drives buildings through records, messages and hand-made ticks, then checks their fields, the
// owner's anima and what they send. A building is parsed from record bytes and added to the
// database under an id, and game time passes for it by exactly the steps a test ticks.
// Construction and production both draw on the anima handed out with Give, in proportion to the
// time passed, and wait when it runs out. The record and message tests pin byte offsets and feed
// the bytes to a second building, so a layout change has to be made on the writing and reading
// sides together.
class BuildingTest : public BuildingFixture {
protected:
    // A scenario building of player 1 under its own id; the rate level stays 0.
    Building* AddBuilding(BuildingPartFields f = {}, int32_t id = 20) {
        f.intAttribute = 0;
        return Add(ReadBuilding(f), id, 1);
    }
    // A creature template that costs `cost` and takes `seconds` to produce.
    int32_t AddCreatureTemplate(const float (&cost)[3], float seconds) {
        // The database takes over the template through AddTemplate, so the tests don't delete it.
        // The index is looked up by name, so a second template called "Fighter" in one test would
        // make the result ambiguous.
        auto* creature = new Creature;
        creature->mName = "Fighter";
        for (int i = 0; i < 3; ++i)
            creature->p.mRequiredAnima[i] = cost[i];
        creature->p.mFloatAttribute = seconds;
        creature->s.mCollisionRadius = 10.0f;
        mObjects.AddTemplate(creature);
        return mObjects.FindTemplateIndex(String("Fighter"));
    }
    // Templates don't count here, because GetAllObjects lists the objects in the world; a test
    // that has registered a fighter template still expects exactly one creature after one
    // production.
    int CountCreatures() {
        int count = 0;
        for (GameThing* object : mObjects.GetAllObjects())
            count += (object->ObjectTypeBits & type_bits::kCreature) != 0;
        return count;
    }
};

TEST_F(BuildingTest, ScenarioRecordFillsTheFieldsAndBadOnesFail) {
    // An assertion, not an expectation: if the test's own record builder has the wrong size, the
    // field checks below would fail for reasons that have nothing to do with the reader.
    ASSERT_EQ(BuildingPart().size(), size_t(Building::kScenarioPartSize));
    VObjectPartFields big;
    big.scale = {2.0f, 2.0f, 2.0f};
    Building* building = ReadBuilding({}, {}, big);
    EXPECT_EQ(building->GetRequiredAnima(0), 30.0f);
    EXPECT_EQ(building->mStore.mCapacity[1], 50.0f);
    EXPECT_EQ(building->mStore.mStored[0], 0.0f) << "stored anima starts empty";
    EXPECT_STREQ(building->mNameKey.GetText(), "BldName");
    EXPECT_EQ(building->mFullScaleProgress, 0.5f);
    EXPECT_EQ(building->mBuildTime, 10.0f);
    EXPECT_EQ(building->GetRateContribution(), 2);
    EXPECT_EQ(building->mZotsKind, 3u);
    EXPECT_EQ(building->mRecordValue2, 0.5f);
    EXPECT_EQ(building->mFullScale, Vector3(2.0f, 2.0f, 2.0f));
    EXPECT_EQ(building->mBuildProgress, 1.0f) << "a scenario building stands complete";
    EXPECT_STREQ(mSound.GetSoundName(building->mSounds[Building::kProductionDoneSound]), "made");
    // This building was read but not added to the database, so the test still owns it and must
    // delete it.
    delete building;

    BuildingPartFields late;
    // A start of 1.0 would leave no progress for the construction motion to play over, so the
    // reader caps the value at 0.99.
    late.animStart = 1.0f;
    building = ReadBuilding(late);
    EXPECT_EQ(building->mAnimStartProgress, 0.99f);
    delete building;

    // The scale grows by progress divided by this value, so zero and values close to it on either
    // side are refused. NaN is in the list because it compares false with everything and can slip
    // through a plain range check.
    for (float progress : {0.005f, -0.005f, 0.0f, std::nanf("")}) {
        BuildingPartFields tiny;
        tiny.fullScaleProgress = progress;
        Building refused;
        EXPECT_EQ(Read(refused, BuildingRecord(tiny)), 0) << progress;
    }
    const std::string whole = BuildingRecord();
    // Cutting from the end covers a record that lacks just its last byte as well as ones that lose
    // whole fields; each must be reported as a failure with 0.
    for (size_t cut : {size_t(1), size_t(100), size_t(327)}) {
        Building cutShort;
        EXPECT_EQ(Read(cutShort, whole.substr(0, whole.size() - cut)), 0) << cut;
    }
}

TEST_F(BuildingTest, ConstructionPaysPausesAndResumesWithHitPointsAndScale) {
    Building* building = AddBuilding();
    StartGame();
    // The scenario building was read as complete; this message takes it back to a fresh site with
    // no progress, 1 hit point and a fifth of its full scale.
    building->HandleMessage(MsgInitVisualsOnCreate, 0, 0);
    ASSERT_EQ(building->mBuildProgress, 0.0f);
    EXPECT_EQ(building->vs.mCurHitPoints, 1);
    EXPECT_FLOAT_EQ(building->vs.mScale.x, 0.2f);

    // At a build time of 10 seconds, a one-second tick costs 3 of the first kind and 1 of the
    // third, so this supply lasts for exactly five ticks.
    Give(15.0f, 0.0f, 5.0f); // half the price of 30 + 10
    Tick(*building, 1.0f);
    Tick(*building, 1.0f);
    EXPECT_FLOAT_EQ(building->mBuildProgress, 0.2f);
    // Hit points grow with the progress from the starting 1: two ticks add 10 each of the total of
    // 100, which gives 21.
    EXPECT_EQ(building->vs.mCurHitPoints, 21);
    // The scale runs from 0.2 to 1 while the progress goes from 0 to 0.5, the record's full-scale
    // progress. At 0.2 that makes 0.2 + 0.8 * 0.4 = 0.52.
    EXPECT_FLOAT_EQ(building->vs.mScale.x, 0.2f + 0.8f * 0.2f / 0.5f);
    EXPECT_EQ(building->mConstructing, 1);
    // Two paying ticks have passed but one message went out: it is sent when the flag changes, not
    // on each tick.
    EXPECT_EQ(mRecording.CountOf(Building::kMsgConstructing), 1);
    for (int i = 0; i < 3; ++i)
        Tick(*building, 1.0f);
    EXPECT_FLOAT_EQ(building->mBuildProgress, 0.5f);
    EXPECT_FLOAT_EQ(building->vs.mScale.x, 1.0f);

    // Out of anima: nothing changes but the flag, and the clients hear of the pause.
    const int32_t hitPoints = building->vs.mCurHitPoints;
    // The sixth tick finds the store empty, since five ticks took 15 and 5.
    Tick(*building, 1.0f);
    EXPECT_FLOAT_EQ(building->mBuildProgress, 0.5f);
    EXPECT_EQ(building->vs.mCurHitPoints, hitPoints);
    EXPECT_EQ(building->mConstructing, 0);
    EXPECT_EQ(mRecording.CountOf(Building::kMsgConstructionPaused), 1);

    Give(100.0f, 0.0f, 100.0f);
    // Five more ticks cover the remaining half of the price, so 15 and 5 are taken from the new
    // 100 of each kind, leaving 85 and 95.
    for (int i = 0; i < 5; ++i)
        Tick(*building, 1.0f);
    EXPECT_EQ(building->mBuildProgress, Building::kConstructedProgress);
    EXPECT_EQ(building->vs.mCurHitPoints, 100);
    // The paid amounts are cleared on completion; production uses the same array and has to start
    // from zero.
    EXPECT_EQ(building->mPaid[0], 0.0f);
    // One message for the first start and one for the resumption after the pause.
    EXPECT_EQ(mRecording.CountOf(Building::kMsgConstructing), 2);
    EXPECT_EQ(mRecording.CountOf(Building::kMsgConstructionPaused), 2)
        << "the flag clears when the building stands";
    EXPECT_FLOAT_EQ(Anima(0), 85.0f);
    EXPECT_FLOAT_EQ(Anima(2), 95.0f);
    EXPECT_FLOAT_EQ(building->vs.mScale.x, 1.0f);
    Tick(*building, 1.0f);
    EXPECT_FLOAT_EQ(Anima(0), 85.0f) << "a standing building pays nothing more";
}

TEST_F(BuildingTest, FreeZeroCostAndTimelessBuildingsComplete) {
    // Expected results of a single one-second tick. A building without a price finishes at 1.0,
    // one with no or a negative build time pays its 30 at once and reaches 1.1, and a free one
    // still needs its time, so it gets to 0.1 and spends nothing.
    struct Case {
        float cost[3];
        float buildTime;
        bool free;
        float progress; // after one tick
        float spent;
    };
    StartGame();
    int32_t id = 30;
    for (const Case& c :
         {Case{{0, 0, 0}, 10.0f, false, 1.0f, 0.0f}, Case{{30, 0, 0}, 0.0f, false, 1.1f, 30.0f},
          Case{{30, 0, 0}, -5.0f, false, 1.1f, 30.0f}, Case{{30, 0, 0}, 10.0f, true, 0.1f, 0.0f}}) {
        BuildingPartFields f;
        std::copy(std::begin(c.cost), std::end(c.cost), std::begin(f.cost));
        f.buildTime = c.buildTime;
        // Earlier buildings stay in the database, so each case needs an id of its own.
        Building* building = Add(ReadBuilding(f), ++id, 1);
        building->mFreeProduction = c.free ? 1 : 0;
        building->HandleMessage(MsgInitVisualsOnCreate, 0, 0);
        Give(30.0f, 0.0f, 0.0f);
        // Measured after Give, because cases that spend nothing leave their anima to the next one;
        // the difference is what this building paid.
        const float before = Anima(0);
        Tick(*building, 1.0f);
        EXPECT_FLOAT_EQ(building->mBuildProgress, c.progress) << c.buildTime << c.free;
        EXPECT_FLOAT_EQ(before - Anima(0), c.spent) << c.buildTime << c.free;
        if (c.progress >= 1.0f) {
            EXPECT_EQ(building->vs.mCurHitPoints, 100) << c.buildTime;
        }
    }
}

TEST_F(BuildingTest, ProductionCostsTheFullPriceOverItsTimeAtAnyFrameRate) {
    const float cost[3] = {5.0f, 2.0f, 0.0f};
    const int32_t fighter = AddCreatureTemplate(cost, 20.0f);
    StartGame();
    int made = 0;
    int32_t id = 40;
    // At 30 frames a second the price of 5 is split over 600 ticks, about 0.0083 each; at 1000 it
    // is 20000 ticks of 0.00025. Rounding or a minimum payment per tick would show up as a
    // different total or time.
    for (float fps : {30.0f, 60.0f, 144.0f, 1000.0f}) {
        Building* building = AddBuilding({}, ++id);
        Give(10.0f, 10.0f, 0.0f);
        const float before[2] = {Anima(0), Anima(1)};
        ASSERT_TRUE(building->StartProduction(fighter));
        const float dt = 1.0f / fps;
        // Each step pays far below 0.01, yet nothing comes before the price is paid.
        int ticks = 0;
        // The limit of 25 seconds lies above the expected 20, so a production that stalls ends in
        // a failed check instead of an endless loop.
        while (building->IsProducing() && ticks < int(25.0f * fps)) {
            Tick(*building, dt);
            ++ticks;
        }
        EXPECT_NEAR(float(ticks) * dt, 20.0f, 0.1f) << fps;
        EXPECT_NEAR(before[0] - Anima(0), 5.0f, 0.05f) << fps;
        EXPECT_NEAR(before[1] - Anima(1), 2.0f, 0.05f) << fps << " every kind in the same time";
        // Creatures from earlier rounds remain in the world, so the count goes up by one per frame
        // rate.
        EXPECT_EQ(CountCreatures(), ++made) << fps;
        EXPECT_EQ(building->mProductionIndex, -1);
    }
}

TEST_F(BuildingTest, FreeProductionSpendsNothingAndAnUnpaidOneWaits) {
    const float cost[3] = {10.0f, 0.0f, 0.0f};
    Building* building = AddBuilding();
    const int32_t fighter = AddCreatureTemplate(cost, 2.0f);
    StartGame();
    ASSERT_TRUE(building->StartProduction(fighter));
    // Ten seconds, five times the production time, so the wait can't be mistaken for slow
    // progress.
    for (int i = 0; i < 100; ++i)
        Tick(*building, 0.1f);
    EXPECT_TRUE(building->IsProducing()) << "no anima, no creature";
    EXPECT_EQ(building->GetProductionProgress(), 0.0f);
    // Switched on while the production is already waiting: the same order carries on without being
    // started again, and 2.5 seconds are enough for its 2.
    building->SetFreeProduction();
    for (int i = 0; i < 25; ++i)
        Tick(*building, 0.1f);
    EXPECT_FALSE(building->IsProducing());
    EXPECT_EQ(CountCreatures(), 1);
    EXPECT_EQ(Anima(0), 0.0f);
}

TEST_F(BuildingTest, AProducedCreatureIsPlacedBesideTheBuildingAndSentOut) {
    const float cost[3] = {1.0f, 0.0f, 0.0f};
    Building* building = AddBuilding();
    // With the creature's radius of 10 this puts the nearest allowed spot 50 from the building's
    // centre and the furthest at 150.
    building->s.mCollisionRadius = 40.0f;
    const int32_t fighter = AddCreatureTemplate(cost, 0.0f);
    StartGame();
    Give(10.0f, 0.0f, 0.0f);
    ASSERT_TRUE(building->StartProduction(fighter));
    Tick(*building, 0.1f); // pays at once: no production time
    Tick(*building, 0.1f);
    ASSERT_EQ(CountCreatures(), 1);
    Creature* made = nullptr;
    for (GameThing* object : mObjects.GetAllObjects())
        if (auto* creature = dynamic_cast<Creature*>(object))
            made = creature;
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(made->s.mPlayerId, 1);
    // The building's side axis (+y unturned), beyond both radii, at most 100 further.
    EXPECT_NEAR(made->s.mPosition.x, 0.0f, 1e-3f);
    EXPECT_GE(made->s.mPosition.y, 50.0f - 1e-3f);
    EXPECT_LE(made->s.mPosition.y, 150.0f + 1e-3f);
    // A quarter turn: the creature faces along +y, away from the building, and its velocity below
    // points the same way at full speed.
    EXPECT_NEAR(made->vs.mHeading, 1.5707964f, 1e-4f);
    EXPECT_GT(made->mSpookyTime, 4.9f);
    EXPECT_EQ(made->GetVelocity()->y, made->GetMaxSpeed());
}

TEST_F(BuildingTest, StateRecordRoundTripsAndKeepsConstructionProgress) {
    Building* building = AddBuilding();
    const float cost[3] = {1.0f, 0.0f, 0.0f};
    const int32_t fighter = AddCreatureTemplate(cost, 5.0f);
    StartGame();
    building->mStore.mStored[0] = 12.0f;
    // Construction progress and a production are set together so that one record carries both. The
    // progress is written straight into the field, with no payment behind it.
    building->mBuildProgress = 0.25f;
    building->mBuildCostFactor = 1.0f;
    building->mFreeProduction = 1;
    ASSERT_TRUE(building->StartProduction(fighter));
    // Both record kinds share one layout here, and the message that reads a record is numbered one
    // above the message that writes it.
    for (int write : {int(MsgWriteNetworkState), int(MsgWriteState)}) {
        const std::string written = WrittenBy(*building, write);
        // The block's three padding bytes are zeros, and the name key follows it.
        EXPECT_EQ(written.substr(89, 3), std::string(3, '\0')) << write;
        EXPECT_EQ(written.substr(92, 8), std::string("BldName\0", 8)) << write;
        // A byte of 1 marks a running production and the template follows by name, not by index;
        // the reader looks the name up, which is why the copy ends with the same index.
        EXPECT_EQ(written.substr(100, 9), std::string("\1Fighter\0", 9)) << write;
        Building copy;
        copy.s.mId = 20;
        // The record is const and Buffer wants a mutable pointer, so it reads from a copy.
        std::string bytes = written;
        Buffer buffer(reinterpret_cast<uint8_t*>(bytes.data()), bytes.size());
        copy.HandleMessage(write + 1, reinterpret_cast<intptr_t>(&buffer), 0);
        EXPECT_FALSE(buffer.HasFailed()) << write;
        EXPECT_EQ(buffer.GetRemaining(), 0u) << write;
        // Writing the copy again and comparing the bytes also covers fields that have no check of
        // their own.
        EXPECT_EQ(WrittenBy(copy, write), written) << write;
        EXPECT_EQ(copy.mStore.mStored[0], 12.0f);
        EXPECT_EQ(copy.mProductionIndex, fighter);
        EXPECT_EQ(copy.mFreeProduction, 1);
        // The price of 30 at a quarter of the progress counts as 7.5 already paid.
        EXPECT_FLOAT_EQ(copy.mPaid[0], 30.0f * 0.25f) << "progress is not paid twice";
    }
}

TEST_F(BuildingTest, CutOrBadStateRecordsChangeNothing) {
    Building* building = AddBuilding();
    StartGame();
    const std::string written = WrittenBy(*building, MsgWriteState);
    // 10 and 91 end inside the 92-byte block, 95 inside the name key, 100 directly after it where
    // the production part should begin, and 104 beyond that.
    for (size_t keep : {size_t(10), size_t(91), size_t(95), size_t(100), size_t(104)}) {
        WorldLogCapture log;
        Building copy;
        // A marker value: if the reader stored fields before it knew the record was whole, 77
        // would be overwritten.
        copy.mCost[0] = 77.0f;
        std::string bytes = written.substr(0, keep);
        Buffer buffer(reinterpret_cast<uint8_t*>(bytes.data()), bytes.size());
        EXPECT_EQ(copy.HandleMessage(MsgReadState, reinterpret_cast<intptr_t>(&buffer), 0), 0)
            << keep;
        EXPECT_EQ(copy.mCost[0], 77.0f) << keep;
        EXPECT_TRUE(log.Contains("Building state of object 0 is cut short")) << keep;
    }
}

TEST_F(BuildingTest, ProductionStateMessageNamesTemplateZeroAndIdleApart) {
    Building* building = AddBuilding();
    const float cost[3] = {4.0f, 0.0f, 0.0f};
    ASSERT_EQ(AddCreatureTemplate(cost, 5.0f), 1); // after the viewpoint's template
    mObjects.AddTemplate(new Creature);            // nothing else is template 0 here
    StartGame();
    // Index 0 is a real template, so a receiver must not take it for idle; -1 alone means that.
    // The fields are set directly to give the message known contents.
    building->mProductionIndex = 0;
    building->mPaid[0] = 1.5f;
    building->mProductionCostFactor = 1.25f;
    std::unique_ptr<Buffer> message = building->MakeProductionStateMessage();
    // The offset is the number of bytes written so far, which is the message's length.
    const std::string bytes(reinterpret_cast<const char*>(message->GetData()),
                            message->GetOffset());
    // The layout is a type byte, the building's id, a two-byte index, three paid amounts and the
    // cost factor: 23 bytes.
    EXPECT_EQ(bytes, Bytes()
                         .U8('i')
                         .U32(20)
                         .Raw(std::string("\0\0", 2))
                         .F32(1.5f)
                         .F32(0.0f)
                         .F32(0.0f)
                         .F32(1.25f)
                         .str());
    building->mProductionIndex = -1;
    message = building->MakeProductionStateMessage();
    // The index follows the type byte and the four-byte id, so -1 fills bytes 5 and 6 with 0xFF.
    EXPECT_EQ(message->GetData()[5], 0xFF);
    EXPECT_EQ(message->GetData()[6], 0xFF);

    // The receiver: template 0 starts the production sound, -1 stops it.
    Building receiver;
    receiver.s.mId = 21;
    receiver.mSounds[Building::kProductionSound] = mSound.RegisterSound("work");
    // The order matters: the sound has to be started by 0 before -1 can stop it. This input starts
    // at the index, without the type byte and id.
    for (int16_t index : {int16_t(0), int16_t(-1)}) {
        std::string in = Bytes()
                             .Raw(std::string(reinterpret_cast<const char*>(&index), 2))
                             .F32(2.0f)
                             .F32(0.0f)
                             .F32(0.0f)
                             .F32(1.0f)
                             .str();
        Buffer buffer(reinterpret_cast<uint8_t*>(in.data()), in.size());
        ASSERT_TRUE(receiver.SetProductionState(buffer));
        EXPECT_EQ(receiver.mProductionIndex, index);
        EXPECT_EQ(receiver.IsProducing(), index == 0);
    }
    EXPECT_EQ(mSound.mLooping, std::vector<std::string>{"work"});
    EXPECT_EQ(mSound.mStopped, std::vector<std::string>{"work"});

    std::string shortMessage = "i\x14\0\0\0\1"; // cut after one byte of the index
    Buffer cut(reinterpret_cast<uint8_t*>(shortMessage.data()), shortMessage.size());
    EXPECT_FALSE(ApplyProductionStateMessage(cut));
}

TEST_F(BuildingTest, WastingHurtsEveryPeriodAndSparesTheImmune) {
    for (float percent : {50.0f, 0.0f}) {
        VObjectPartFields visible;
        visible.total = visible.current = 1000;
        Building* building = Add(ReadBuilding({}, {}, visible), 40, 1);
        building->vs.mResistance[Building::kWastingDamageType] = ResistanceFromPercent(percent);
        building->HandleMessage(Building::kMsgWasting, 1, 0);
        // The first one-second tick leaves 0.5 on the timer and does no harm; the second one
        // passes zero and brings the damage.
        EXPECT_EQ(building->mWastingTimer, 1.5f);
        const int32_t before = building->vs.mCurHitPoints;
        Tick(*building, 1.0f);
        EXPECT_EQ(building->vs.mCurHitPoints, before);
        Tick(*building, 1.0f);
        // The check follows the stored value, not the percentage: 0 lets no damage through.
        const int32_t pass = building->vs.mResistance[Building::kWastingDamageType];
        if (pass == 0) {
            EXPECT_EQ(building->vs.mCurHitPoints, before) << "an immune building stays whole";
        } else {
            EXPECT_LT(building->vs.mCurHitPoints, before) << percent;
        }
        building->HandleMessage(Building::kMsgWasting, 0, 0);
        EXPECT_EQ(building->mWastingTimer, -1.0f);
        // The next round uses id 40 again, so this building has to leave the database first;
        // RemoveObject doesn't delete it.
        mObjects.RemoveObject(building);
        delete building;
    }
}

TEST_F(BuildingTest, ExperienceValueIsHalfTheLargestCostTimesProgress) {
    Building* building = AddBuilding();
    building->mBuildProgress = 0.5f;
    // The costs are 30, 0 and 10, so the largest counts: 30 * 0.5 * 0.5 = 7.5.
    EXPECT_FLOAT_EQ(building->GetExperienceValue(), 30.0f * 0.5f * 0.5f);
}

TEST_F(BuildingTest, AFenceHasHalfItsRadiusAsSecondRadius) {
    Fence fence;
    fence.s.mCollisionRadius = 30.0f;
    EXPECT_EQ(fence.GetSecondRadius(), 15.0f);
    EXPECT_TRUE(fence.ObjectTypeBits & type_bits::kBuilding);
    // The clone must still be a fence and not a plain building; the caller owns it.
    std::unique_ptr<GameThing> copy(fence.Clone());
    EXPECT_TRUE(copy->ObjectTypeBits & type_bits::kFence);
}

} // namespace
