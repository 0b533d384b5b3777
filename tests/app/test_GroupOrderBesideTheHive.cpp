// A group order from the default start of the demo, through the player's keys and clicks: Ctrl+W
// selects the warriors and a click on the grass beside the hive sends them there. The hive, the
// storage and the crystals south of it close the clicked point and the block's places round it;
// every unit must still get a place on the clicked side and stand there, not one on the far
// side of the buildings, a long walk round and apart from the group.

#include "ai/MoveToPosition.h"
#include "ai/UnitAI.h"
#include "tests/app/GameRunFixture.h"
#include "ui/GameIntf.h"
#include "ui/InterfaceWorld.h"

#include <cmath>
#include <filesystem>
#include <fstream>
#include <map>

namespace {

constexpr int32_t kClickX = 200, kClickY = 310; // the grass left of the hive, in the 640x480 view

// A block of five spans some 200 round its point; a place moved off closed ground stays near.
constexpr float kGroupReach = 300.0f;

struct UnitSeen {
    Vector3 spot, at;
    bool spotSeen = false, walking = false;
};

const MoveToPosition* PathWalk(GameThing& unit) {
    const UnitAI* ai = UnitAI::ControllerOf(unit);
    const Task* task = ai ? ai->GetCurrentTask() : nullptr;
    const auto* walk = task && task->GetType() == Task::kMoveToPosition
                           ? static_cast<const MoveToPosition*>(task)
                           : nullptr;
    return walk && walk->UsesPath() ? walk : nullptr;
}

float GroundDistance(const Vector3& a, const Vector3& b) {
    return std::hypot(a.x - b.x, a.y - b.y);
}

class GroupOrderBesideTheHive : public GameRunFixture {};

TEST_F(GroupOrderBesideTheHive, EveryWarriorGetsAPlaceOnTheClickedSideAndStandsThere) {
    namespace fs = std::filesystem;
    fs::copy(FindGameDirectory() + "/Models", mDir.Path() + "/Models",
             fs::copy_options::recursive | fs::copy_options::overwrite_existing);
    fs::copy_file(mDir.Path() + "/Scenarios/Vorlanx.kav", mDir.Path() + "/Scenarios/first.kav");
    std::ofstream(mDir.Path() + "/events.txt")
        << "0 seed 4711\n0 clock 100\n0 await time 2\n0 key ctrl+w\n0 click " << kClickX << ' '
        << kClickY << "\n0 await time 50\n0 quit\n";
    Vector3 clicked;
    bool clickedSeen = false;
    std::map<int32_t, UnitSeen> units;
    const int exitCode = Run(
        "window kav=first.kav netscript=events.txt",
        [&](uint32_t) {
            GameIntf* intf = gApplication.mGameIntf;
            if (!intf || !gApplication.mObjects || gApplication.mGameTime < 2000)
                return;
            Vector3 eye, direction;
            if (!clickedSeen && GetInterfaceWorld().GetPickRay(kClickX, kClickY, eye, direction))
                clickedSeen = GetInterfaceWorld().PickGround(eye, direction, clicked);
            for (int32_t id : intf->mSelection)
                units.try_emplace(id);
            for (auto& [id, seen] : units) {
                GameThing* unit = FindGameObject(id);
                if (!unit)
                    continue;
                const MoveToPosition* walk = PathWalk(*unit);
                // The order's walks are all under way a second after the click.
                if (!seen.spotSeen && walk && gApplication.mGameTime >= 4000)
                    seen.spotSeen = walk->GetTargetPosition(seen.spot);
                seen.at = unit->s.mPosition;
                seen.walking = walk != nullptr;
            }
        },
        2000);
    EXPECT_EQ(exitCode, 0);
    EXPECT_FALSE(mHitLimit) << "the script quits by itself";
    ASSERT_TRUE(clickedSeen);
    ASSERT_EQ(units.size(), 5u) << "Ctrl+W selects the four warriors and the mind lord";
    for (const auto& [id, seen] : units) {
        ASSERT_TRUE(seen.spotSeen) << "unit " << id << " was not sent";
        EXPECT_LT(GroundDistance(seen.spot, clicked), kGroupReach)
            << "unit " << id << " sent to (" << seen.spot.x << ", " << seen.spot.y << ")";
        EXPECT_FALSE(seen.walking) << "unit " << id << " still walks";
        EXPECT_LT(GroundDistance(seen.at, clicked), kGroupReach)
            << "unit " << id << " stands at (" << seen.at.x << ", " << seen.at.y << ")";
    }
}

} // namespace
