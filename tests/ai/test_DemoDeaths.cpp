// Deaths on the demo's map, hosted headless: a creature of each kind that falls leaves its body
// behind, which takes over the creature's place and size, shrinks away and leaves a crystal worth
// the creature. Headless there are no models, so no death animation holds the crystal back.

#include "tests/ai/DemoWorld.h"
#include "tests/world/WorldTestSupport.h"
#include "world/DyingThing.h"
#include "world/Scenery.h"

#include <gtest/gtest.h>

namespace {

class DemoDeathsTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(mWorld.Load()) << mLog.GetText();
        mWorld.SetPeace(true); // nobody else joins the fight
    }

    template <typename T>
    std::vector<T*> Near(const Vector3& at, float radius) {
        std::vector<T*> found;
        for (GameThing* object : mWorld.GetObjects().GetAllObjects())
            if (auto* thing = dynamic_cast<T*>(object);
                thing && object->s.mbActive &&
                DemoWorld::FlatDistance(object->s.mPosition, at) < radius)
                found.push_back(thing);
        return found;
    }

    WorldLogCapture mLog;
    DemoWorld mWorld;
};

TEST_F(DemoDeathsTest, AFallenCreaturesBodyTakesItsPlaceShrinksAndLeavesACrystalWorthIt) {
    struct Case {
        const char* kind;
        const char* remains;
    };
    const Vector3 field(2600.0f, 1500.0f, 0.0f); // open ground between the two bases
    for (const Case& c : {Case{"AAA", "CrawlerRemains"}, Case{"ABA", "StriderRemains"},
                          Case{"BAA", "FloaterRemains"}, Case{"CAA", "CrawlerRemains"},
                          Case{"Raider", "StriderRemains"}}) {
        SCOPED_TRACE(c.kind);
        Creature* creature = mWorld.Spawn(c.kind, 2, field);
        ASSERT_NE(creature, nullptr);
        const int32_t id = creature->s.mId;
        const int16_t worth = int16_t(creature->GetExperienceValue());
        ASSERT_GT(worth, 0);
        const Vector3 fell = creature->s.mPosition;
        const float scale = creature->vs.mScale.x;
        creature->HandleMessage(MsgDamage, intptr_t(uint32_t(100000) << 8), 0);
        mWorld.Run(0.1f);
        EXPECT_EQ(mWorld.GetObjects().Find(id), nullptr) << "the creature itself is gone";

        const std::vector<DyingThing*> bodies = Near<DyingThing>(fell, 1.0f);
        ASSERT_EQ(bodies.size(), 1u);
        DyingThing& body = *bodies[0];
        EXPECT_STREQ(body.mName.GetText(), c.remains);
        EXPECT_EQ(body.mDeadId, uint32_t(id));
        // The body spreads as it flattens, from the creature's own width.
        EXPECT_GE(body.vs.mScale.x, scale);
        EXPECT_LT(body.vs.mScale.x, scale * 1.1f);
        EXPECT_LT(body.vs.mScale.z, scale);
        EXPECT_EQ(body.mLeftoverAnima, worth);
        EXPECT_EQ(body.mShrink, 1);
        EXPECT_EQ(body.mExplode, 0);
        ASSERT_EQ(Near<AnimaCrystal>(fell, 1.0f).size(), 1u);

        mWorld.Run(8.0f);
        EXPECT_TRUE(Near<DyingThing>(fell, 1.0f).empty()) << "shrunk away";
        const std::vector<AnimaCrystal*> crystals = Near<AnimaCrystal>(fell, 1.0f);
        ASSERT_EQ(crystals.size(), 1u);
        EXPECT_EQ(crystals[0]->mAnimaAmount, worth);
        mWorld.GetObjects().MarkForRemoval(crystals[0]);
        mWorld.Run(0.1f);
    }
}

} // namespace
