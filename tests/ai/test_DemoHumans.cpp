// The demo's humans on its map, hosted headless: they keep together round their lord while no
// army comes near, army 1's mind lord walked to them brings their lord to meet it while the
// others run from it, and a human that comes within sight of the shelter leaves the map by it.

#include "ai/HumanAI.h"
#include "foundation/Random.h"
#include "tests/ai/DemoWorld.h"
#include "tests/world/WorldTestSupport.h"

#include <gtest/gtest.h>

namespace {

constexpr int32_t kHumans[] = {240, 241, 242, 243};
constexpr int32_t kHumanLord = 245;
constexpr int32_t kShelter = 246;
constexpr int32_t kMindLord = 250;

class DemoHumansTest : public ::testing::Test {
protected:
    void SetUp() override {
        Random::Seed(5);
        ASSERT_TRUE(mWorld.Load()) << mLog.GetText();
        mWorld.SetPeace(true); // the mind lord comes to meet, not to fight
        mLord = mWorld.Find(kHumanLord);
        ASSERT_NE(mLord, nullptr);
        mHome = mLord->s.mPosition;
    }

    float NearestOtherHuman(const Creature& human) {
        float nearest = 1e9f;
        for (int32_t id : kHumans)
            if (const Creature* other = mWorld.Find(id); other && other != &human)
                nearest = std::min(nearest,
                                   DemoWorld::FlatDistance(other->s.mPosition, human.s.mPosition));
        return nearest;
    }

    WorldLogCapture mLog;
    DemoWorld mWorld;
    Creature* mLord = nullptr;
    Vector3 mHome;
};

TEST_F(DemoHumansTest, WithNoArmyNearTheyKeepTogetherRoundTheirLordsHome) {
    for (int look = 0; look < 6; ++look) {
        mWorld.Run(5.0f);
        SCOPED_TRACE(look);
        EXPECT_LT(DemoWorld::FlatDistance(mLord->s.mPosition, mHome), 50.0f) << "the lord stays";
        for (int32_t id : kHumans) {
            const Creature* human = mWorld.Find(id);
            ASSERT_NE(human, nullptr) << id << " left";
            EXPECT_LT(DemoWorld::FlatDistance(human->s.mPosition, mHome), HumanAI::kScanRadius);
            EXPECT_LT(NearestOtherHuman(*human), 100.0f) << id;
        }
    }
}

// A human gathering to another stops where the two touch: walking on into it, the two shove
// each other and the pack drifts across the map.
TEST_F(DemoHumansTest, GatheredHumansSettleAndThePackKeepsItsPlace) {
    auto packCentre = [&] {
        Vector3 sum = Vector3::Zero();
        for (int32_t id : kHumans) {
            const Creature* human = mWorld.Find(id);
            EXPECT_NE(human, nullptr) << id << " left";
            if (human)
                sum = sum + human->s.mPosition;
        }
        return sum * (1.0f / float(std::size(kHumans)));
    };
    mWorld.Run(20.0f); // they come together
    const Vector3 gathered = packCentre();
    float fastest = 0.0f;
    mWorld.Run(30.0f, [&] {
        for (int32_t id : kHumans)
            if (const Creature* human = mWorld.Find(id); human && human->GetVelocity())
                fastest =
                    std::max(fastest, std::hypot(human->GetVelocity()->x, human->GetVelocity()->y));
        return true;
    });
    EXPECT_LT(DemoWorld::FlatDistance(packCentre(), gathered), 30.0f) << "the pack drifted";
    for (int32_t id : kHumans) {
        if (const Creature* human = mWorld.Find(id)) {
            EXPECT_LT(DemoWorld::FlatDistance(human->s.mPosition, gathered), 100.0f) << id;
        }
    }
    EXPECT_LT(fastest, 5.0f) << "they stand where they met";
}

// The lord runs from the mind lord as from any army until it comes within reach, and then goes
// to meet it; the mind lord, the faster, is walked after it.
TEST_F(DemoHumansTest, ArmyOnesMindLordBringsTheirLordToMeetItAndTheOthersRun) {
    Creature* mindLord = mWorld.Find(kMindLord);
    ASSERT_NE(mindLord, nullptr);
    auto* lordAI = dynamic_cast<HumanAI*>(mLord->mAI.get());
    ASSERT_NE(lordAI, nullptr);
    ASSERT_TRUE(lordAI->IsLord());
    float sinceOrder = 1.0f;
    const float took = mWorld.Run(120.0f, [&] {
        if ((sinceOrder += DemoWorld::kFrameSeconds) >= 1.0f) {
            sinceOrder = 0.0f;
            DemoWorld::OrderMove(1, {uint32_t(kMindLord)}, mLord->s.mPosition);
        }
        return !lordAI->IsMindLordNear();
    });
    ASSERT_LT(took, 120.0f) << "the mind lord never came within the lord's reach";
    // The pack gathers beside the lord, at times on the mind lord's side of it: the lord needs
    // two seconds, not one, to come nearer the mind lord than the pack running from it.
    mWorld.Run(2.0f);
    const Vector3* velocity = mLord->GetVelocity();
    ASSERT_NE(velocity, nullptr);
    const Vector3 towards = mindLord->s.mPosition - mLord->s.mPosition;
    EXPECT_GT(velocity->x * towards.x + velocity->y * towards.y, 0.0f) << "the lord goes to it";
    for (int32_t id : kHumans) {
        const Creature* human = mWorld.Find(id);
        if (!human)
            continue;
        EXPECT_GT(DemoWorld::FlatDistance(human->s.mPosition, mindLord->s.mPosition),
                  DemoWorld::FlatDistance(mLord->s.mPosition, mindLord->s.mPosition))
            << id << " keeps farther away than its lord";
        const Vector3 away = human->s.mPosition - mindLord->s.mPosition;
        EXPECT_GT(human->GetVelocity()->x * away.x + human->GetVelocity()->y * away.y, 0.0f)
            << id << " runs from it";
    }
}

TEST_F(DemoHumansTest, AHumanThatComesWithinSightOfTheShelterLeavesByIt) {
    const GameThing* shelter = mWorld.GetObjects().Find(kShelter);
    ASSERT_NE(shelter, nullptr);
    Creature* human = mWorld.Find(kHumans[0]);
    ASSERT_NE(human, nullptr);
    human->SetPosition(shelter->s.mPosition - Vector3(350.0f, 250.0f, 0.0f));
    const float took =
        mWorld.Run(30.0f, [&] { return mWorld.GetObjects().Find(kHumans[0]) != nullptr; });
    EXPECT_LT(took, 30.0f) << "it did not leave";
    EXPECT_GT(took, 2.0f) << "it walked there first";
    for (int32_t id : {kHumans[1], kHumans[2], kHumans[3]})
        EXPECT_NE(mWorld.Find(id), nullptr) << "the others stay with their lord";
}

} // namespace
