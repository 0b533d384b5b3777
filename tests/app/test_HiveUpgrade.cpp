// A hive's upgrade on the host keeps what the hive held and how it stood: its runes, its heading
// and its scale.

#include "server/RealServer.h"
#include "tests/world/VisibleTestSupport.h"
#include "units/HiveBld.h"
#include "world/ObjectDatabase.h"
#include "world/Rune.h"

#include <gtest/gtest.h>

namespace {

class HiveUpgrade : public VisibleFixture {};

TEST_F(HiveUpgrade, TheNextStageKeepsTheRunesTheHeadingAndTheScale) {
    auto* next = new HiveBld;
    next->mName = "HiveBld2";
    mObjects.AddTemplate(next);
    HiveBld* hive = Add(new HiveBld, 20, 2, Vector3(400, 300, 0));
    hive->mName = "HiveBld1";
    hive->SetHeading(1.25f);
    hive->SetScale(Vector3(1.5f, 1.5f, 1.5f));
    Rune* first = Add(new Rune, 30, 0, Vector3(100, 100, 0));
    Rune* second = Add(new Rune, 31, 0, Vector3(120, 100, 0));
    ASSERT_TRUE(hive->AddRune(first));
    ASSERT_TRUE(hive->AddRune(second));
    const uint32_t slots[3] = {hive->mRuneSlots[0], hive->mRuneSlots[1], hive->mRuneSlots[2]};

    RealServer server(&mObjects, nullptr);
    server.UpgradeHive(hive);

    auto* upgraded = dynamic_cast<HiveBld*>(mObjects.Find(20));
    ASSERT_NE(upgraded, nullptr);
    EXPECT_EQ(upgraded->mName, "HiveBld2");
    for (int slot = 0; slot < 3; ++slot)
        EXPECT_EQ(upgraded->mRuneSlots[slot], slots[slot]) << slot;
    EXPECT_EQ(first->s.mPlayerId, 2) << "the runes stay the hive player's";
    EXPECT_EQ(second->s.mPlayerId, 2);
    EXPECT_FLOAT_EQ(upgraded->vs.mHeading, 1.25f);
    EXPECT_FLOAT_EQ(upgraded->vs.mScale.x, 1.5f);
}

} // namespace
