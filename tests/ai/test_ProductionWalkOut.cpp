// A creature that a demo building produces walks out within one tick: its first walk (to where
// it stands) is over at once and the queued walk out starts in the same tick, not at the
// controller's next periodic think.

#include "ai/MoveToPosition.h"
#include "tests/ai/EconomyWorld.h"
#include "tests/world/WorldTestSupport.h"
#include "units/Building.h"

#include <gtest/gtest.h>

#include <set>

namespace {

// Returns the first object with this name and owner. The result is null when there is none, and
// also when that first match is not a Building.
Building* FindBuilding(ObjectDatabase& objects, const char* name, int32_t player) {
    for (GameThing* object : objects.GetAllObjects())
        if (object->mName == name && object->s.mPlayerId == player)
            return dynamic_cast<Building*>(object);
    return nullptr;
}

TEST(ProductionWalkOut, AProducedCreatureIsOnItsWayOutWithinOneTick) {
    const struct {
        const char* building;
        const char* creature;
    } cases[] = {{"GCritBld", "AAA"}, {"HiveBld1", "ABA"}};
    // Each building gets a world of its own, so creatures or orders from the first case cannot be
    // taken for those of the second.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.building);
        WorldLogCapture log;
        EconomyWorld world;
        ASSERT_TRUE(world.Load()) << log.GetText();
        world.SetPeace(true);
        Building* building = FindBuilding(world.GetObjects(), c.building, 1);
        ASSERT_NE(building, nullptr);
        // Remembers who was there at the start; the produced creature is the one missing from this
        // set.
        std::set<Creature*> before;
        for (Creature* creature : world.Creatures())
            before.insert(creature);
        building->SetFreeProduction();
        ASSERT_TRUE(building->StartProduction(
            world.GetObjects().FindTemplateIndex(String(c.creature))));
        Creature* produced = nullptr;
        // The condition keeps the run going while nothing new has appeared, for at most 60
        // seconds. The run ends as the creature appears, so the position read next is where it was
        // put down.
        world.Run(60.0f, [&] {
            for (Creature* creature : world.Creatures())
                if (!before.count(creature))
                    produced = creature;
            return produced == nullptr;
        });
        ASSERT_NE(produced, nullptr) << "nothing was produced";
        const Vector3 placed = produced->s.mPosition;
        world.Frame();
        auto* ai = dynamic_cast<UnitAI*>(produced->GetAI());
        ASSERT_NE(ai, nullptr);
        const Task* walk = ai->GetCurrentTask();
        ASSERT_NE(walk, nullptr) << "it stands at its building";
        ASSERT_EQ(walk->GetType(), Task::kMoveToPosition);
        Vector3 goal;
        ASSERT_TRUE(walk->GetTargetPosition(goal));
        // Tells the two walks apart: the first leads to where the creature stands, a distance of
        // about 0, so a goal at least 45 away must belong to the second.
        EXPECT_GE(DemoWorld::FlatDistance(goal, placed), 45.0f) << "the walk out";
        EXPECT_EQ(ai->GetOrderCount(), 0u);
        world.Frame();
        EXPECT_GT(DemoWorld::FlatDistance(produced->s.mPosition, placed), 0.5f);
    }
}

} // namespace
