// Placement on the demo map respects the ground: passable points take a building, points on the
// plateau, inside its obstacle polygon, too near its edge for the building's radius or outside
// the walkable region are refused by the placement test (the ring the player sees turns red on
// it), and an engineer ordered to build there refuses the order with its log line.

#include "ai/BuildObject.h"
#include "tests/ai/EconomyWorld.h"
#include "tests/world/WorldTestSupport.h"

#include <gtest/gtest.h>

namespace {

constexpr int32_t kEngineer = 42;
const Vector2 kPlateau(2300.0f, 3900.0f); // its polygon's corners stand 450 out, along x first

TEST(PlacementOnTheDemoMap, PassableGroundTakesABuildingAndImpassableGroundIsRefused) {
    WorldLogCapture log;
    EconomyWorld world;
    ASSERT_TRUE(world.Load()) << log.GetText();
    world.SetPeace(true);
    const int32_t storage = world.GetObjects().FindTemplateIndex(String("GreenStorage"));
    ASSERT_GE(storage, 0);
    const struct {
        const char* name;
        Vector3 at;
        bool fits;
    } cases[] = {
        {"open ground east of the plateau", {kPlateau.x + 530.0f, kPlateau.y, 0}, true},
        {"open ground in the middle", {3000.0f, 3300.0f, 0}, true},
        {"on top of the plateau", {kPlateau.x, kPlateau.y, 0}, false},
        {"on the slope, inside the polygon", {kPlateau.x + 440.0f, kPlateau.y, 0}, false},
        {"beside the polygon, nearer than its radius", {kPlateau.x + 465.0f, kPlateau.y, 0}, false},
        {"outside the walkable region", {700.0f, 3000.0f, 0}, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(world.GetObjects().CanPlaceTemplateAt(storage, c.at), c.fits);
        EXPECT_EQ(BuildObject::IsStandingGround(storage, c.at), c.fits);
        const std::size_t lines = log.GetText().size();
        EconomyWorld::Give(1, kEngineer, order_kind::kBuild, c.at, storage);
        world.Run(0.1f);
        const std::string said = log.GetText().substr(lines);
        auto* ai = dynamic_cast<UnitAI*>(world.Find(kEngineer)->GetAI());
        ASSERT_NE(ai, nullptr);
        const Task* task = ai->GetCurrentTask();
        const bool building = task && task->GetType() == Task::kBuildObject;
        EXPECT_EQ(building, c.fits);
        EXPECT_EQ(said.find("Order for object 42 refused: the ground at the site is impassable") !=
                      std::string::npos,
                  !c.fits);
    }
}

} // namespace
