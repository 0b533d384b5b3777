// Creatures on the demo's map, hosted headless: twenty units ordered across the map walk round
// the plateau and the lake and arrive; an idle creature moved away walks home.

#include "tests/ai/DemoWorld.h"
#include "tests/world/WorldTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>

namespace {

// The holes the map's path search walks round: centres and the radii of the ground no unit may
// cross (the plateau's cliff and the lake's water).
struct Hole {
    const char* name;
    Vector2 centre;
    float radius;
};
constexpr Hole kHoles[] = {{"plateau", {2300.0f, 3900.0f}, 380.0f},
                           {"lake", {3400.0f, 2500.0f}, 420.0f}};

// Whether the straight line from a to b passes through the hole.
bool LineCrosses(const Vector3& a, const Vector3& b, const Hole& hole) {
    const float dx = b.x - a.x, dy = b.y - a.y;
    float t = ((hole.centre.x - a.x) * dx + (hole.centre.y - a.y) * dy) / (dx * dx + dy * dy);
    t = std::clamp(t, 0.0f, 1.0f);
    const float x = a.x + t * dx - hole.centre.x, y = a.y + t * dy - hole.centre.y;
    return x * x + y * y < hole.radius * hole.radius;
}

// The creatures the demo places for the armies and the wild ones, in their block of ids.
bool IsArmyOrWildCreature(const Creature& creature) {
    return creature.s.mId >= 42 && creature.s.mId <= 99;
}

class DemoWalkTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(mWorld.Load()) << mLog.GetText();
        mWorld.SetPeace(true); // they walk; the fights are the combat tests'
    }
    WorldLogCapture mLog;
    DemoWorld mWorld;
};

TEST_F(DemoWalkTest, TwentyUnitsOrderedAcrossTheMapArriveRoundThePlateauAndTheLake) {
    // Five raiders come in at the east gate to make up twenty.
    std::vector<Creature*> spawned;
    for (int i = 0; i < 5; ++i) {
        spawned.push_back(
            mWorld.Spawn("Raider", 2, Vector3(4550.0f, 2950.0f + 60.0f * float(i), 0)));
        ASSERT_NE(spawned.back(), nullptr);
    }
    mWorld.Run(0.5f);
    // Each group's straight road crosses the plateau or the lake; its units spread round the
    // group's goal, 90 units apart.
    struct Group {
        int32_t player;
        Vector3 goal;
        std::vector<Creature*> units;
    };
    std::map<int32_t, Group> groups = {{1, {1, {2900.0f, 4700.0f, 0}, {}}},
                                       {2, {2, {1500.0f, 3400.0f, 0}, {}}},
                                       {0, {0, {2900.0f, 1900.0f, 0}, {}}}};
    Group raiders{2, {1600.0f, 2750.0f, 0}, {}};
    for (Creature* creature : mWorld.Creatures()) {
        const bool raider = std::find(spawned.begin(), spawned.end(), creature) != spawned.end();
        if (!raider && !IsArmyOrWildCreature(*creature))
            continue; // the humans and army 1's mind lord keep to their own corners
        Group& group = raider ? raiders : groups.at(creature->s.mPlayerId);
        group.units.push_back(creature);
    }
    std::vector<Group*> all = {&groups.at(1), &groups.at(2), &groups.at(0), &raiders};
    std::map<Creature*, Vector3> goals;
    std::size_t total = 0;
    for (Group* group : all) {
        ASSERT_FALSE(group->units.empty());
        bool crosses = false;
        for (std::size_t k = 0; k < group->units.size(); ++k) {
            Creature* unit = group->units[k];
            const Vector3 goal =
                group->goal + Vector3(float(int(k % 3) - 1) * 90.0f, float(k / 3) * 90.0f, 0.0f);
            goals[unit] = goal;
            for (const Hole& hole : kHoles)
                crosses = crosses || LineCrosses(unit->s.mPosition, goal, hole);
            const uint32_t id = uint32_t(unit->s.mId);
            DemoWorld::OrderMove(group->player, {id}, goal);
        }
        EXPECT_TRUE(crosses) << "the road of the group going to " << group->goal.x << ", "
                             << group->goal.y << " should meet an obstacle";
        total += group->units.size();
    }
    ASSERT_EQ(total, 20u);

    std::map<Creature*, float> closest; // to any hole's centre, as a share of its radius
    auto walking = [&] {
        for (auto& [unit, goal] : goals) {
            float& nearest = closest.try_emplace(unit, 10.0f).first->second;
            for (const Hole& hole : kHoles) {
                const Vector3 centre(hole.centre.x, hole.centre.y, 0.0f);
                nearest = std::min(nearest, DemoWorld::FlatDistance(unit->s.mPosition, centre) /
                                                hole.radius);
            }
        }
        for (auto& [unit, goal] : goals)
            if (DemoWorld::FlatDistance(unit->s.mPosition, goal) >
                2.0f * unit->GetCollisionRadius())
                return true;
        return false; // everyone is there: stop
    };
    const float took = mWorld.Run(150.0f, walking);
    EXPECT_LT(took, 150.0f) << "not every unit arrived";
    EXPECT_GT(took, 15.0f) << "the shortest road is over 2000 units, the fastest unit 160 a second";
    for (auto& [unit, goal] : goals) {
        SCOPED_TRACE(unit->mName.GetText() + std::string(" ") + std::to_string(unit->s.mId));
        EXPECT_LT(DemoWorld::FlatDistance(unit->s.mPosition, goal),
                  2.0f * unit->GetCollisionRadius());
        EXPECT_GT(closest[unit], 1.0f) << "walked into a hole";
        EXPECT_NEAR(unit->s.mPosition.z,
                    mWorld.GetTerrain().GetHeight(unit->s.mPosition.x, unit->s.mPosition.y), 1.0f);
    }
}

TEST_F(DemoWalkTest, AnIdleCreatureMovedAwayWalksHome) {
    Creature* fighter = mWorld.Find(44); // army 1's first striding fighter
    ASSERT_NE(fighter, nullptr);
    mWorld.Run(3.0f); // its controller has thought and taken its place as home
    const Vector3 home = fighter->s.mPosition;
    fighter->SetPosition(home + Vector3(250.0f, -150.0f, 0.0f));
    mWorld.Run(1.0f);
    EXPECT_GT(DemoWorld::FlatDistance(fighter->s.mPosition, home), 200.0f);
    mWorld.Run(12.0f);
    EXPECT_LT(DemoWorld::FlatDistance(fighter->s.mPosition, home),
              SlaveCreatureAI::kHomeSlack + fighter->GetCollisionRadius());
}

} // namespace
