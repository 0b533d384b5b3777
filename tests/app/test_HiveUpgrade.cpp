// A hive's upgrade on the host keeps what the hive held and how it stood: its runes, its heading
// and its scale; an upgrade its owner cannot pay for leaves the hive as it was.

#include "server/RealServer.h"
#include "tests/world/VisibleTestSupport.h"
#include "units/HiveBld.h"
#include "world/ObjectDatabase.h"
#include "world/Rune.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>

namespace {

// Both tests register the next stage as a template named HiveBld2, place a HiveBld1 of player 2
// under id 20, and run the upgrade on a RealServer over the same object database.
class HiveUpgrade : public VisibleFixture {};

TEST_F(HiveUpgrade, TheNextStageStandsAtOnceKeepingTheRunesTheHeadingTheScaleAndTheHurt) {
    auto* next = new HiveBld;
    next->mName = "HiveBld2";
    next->vs.mTotalHitPoints = next->vs.mCurHitPoints = 4500;
    mObjects.AddTemplate(next);
    HiveBld* hive = Add(new HiveBld, 20, 2, Vector3(400, 300, 0));
    hive->mName = "HiveBld1";
    hive->vs.mTotalHitPoints = 3000;
    hive->vs.mCurHitPoints = 1500;
    hive->SetHeading(1.25f);
    hive->SetScale(Vector3(1.5f, 1.5f, 1.5f));
    // The runes start with player 0, so finding player 2 on them later shows that they went over
    // to the hive's owner.
    Rune* first = Add(new Rune, 30, 0, Vector3(100, 100, 0));
    Rune* second = Add(new Rune, 31, 0, Vector3(120, 100, 0));
    ASSERT_TRUE(hive->AddRune(first));
    ASSERT_TRUE(hive->AddRune(second));
    // Copied before the upgrade, since the old hive must not be relied on afterwards. The third
    // slot holds no rune and has to stay as it was too.
    const uint32_t slots[3] = {hive->mRuneSlots[0], hive->mRuneSlots[1], hive->mRuneSlots[2]};

    RealServer server(&mObjects, nullptr);
    server.UpgradeHive(hive);

    // Looked up again by id: the new stage takes over id 20, and the old pointer is not used past
    // this point.
    auto* upgraded = dynamic_cast<HiveBld*>(mObjects.Find(20));
    ASSERT_NE(upgraded, nullptr);
    EXPECT_EQ(upgraded->mName, "HiveBld2");
    for (int slot = 0; slot < 3; ++slot)
        EXPECT_EQ(upgraded->mRuneSlots[slot], slots[slot]) << slot;
    EXPECT_EQ(first->s.mPlayerId, 2) << "the runes stay the hive player's";
    EXPECT_EQ(second->s.mPlayerId, 2);
    EXPECT_FLOAT_EQ(upgraded->vs.mHeading, 1.25f);
    EXPECT_FLOAT_EQ(upgraded->vs.mScale.x, 1.5f);
    EXPECT_TRUE(upgraded->IsComplete()) << "it stands at once, not at its growing size";
    // The share of hit points carries over, not the number: 1500 of 3000 is half, and half of 4500
    // is 2250.
    EXPECT_EQ(upgraded->vs.mCurHitPoints, 2250) << "as hurt as the old hive was";
}

TEST_F(HiveUpgrade, AnUpgradeItsOwnerCannotPayForLeavesTheHiveWithItsRunes) {
    auto* next = new HiveBld;
    next->mName = "HiveBld2";
    // Every cost entry is set, and the test gives the owner nothing to pay with.
    std::fill(std::begin(next->mCost), std::end(next->mCost), 600.0f);
    mObjects.AddTemplate(next);
    HiveBld* hive = Add(new HiveBld, 20, 2, Vector3(400, 300, 0));
    hive->mName = "HiveBld1";
    hive->vs.mTotalHitPoints = 3000;
    hive->vs.mCurHitPoints = 2100;
    Rune* rune = Add(new Rune, 30, 0, Vector3(100, 100, 0));
    ASSERT_TRUE(hive->AddRune(rune));
    const uint32_t slot = hive->mRuneSlots[0];

    RealServer server(&mObjects, nullptr);
    // Stops the test if the upgrade goes through, because the checks below still read through the
    // old pointer.
    ASSERT_FALSE(server.UpgradeHive(hive));

    EXPECT_EQ(mObjects.Find(20), hive) << "the same hive stands";
    EXPECT_EQ(hive->mName, "HiveBld1");
    EXPECT_EQ(hive->mRuneSlots[0], slot) << "its rune stays stored";
    EXPECT_EQ(rune->s.mPlayerId, 2);
    EXPECT_EQ(hive->vs.mCurHitPoints, 2100);
    EXPECT_TRUE(hive->IsComplete());
}

} // namespace
