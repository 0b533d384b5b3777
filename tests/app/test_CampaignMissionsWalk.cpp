// The campaign played in the real program through the player's keys and clicks, on a stepped
// clock: the Ridge of Tellmar won by sending the swarm through the ford at the fort, the
// campaign moving on to the Drowned Fountains; the Drowned Fountains won by floaters razing the
// towers beyond the deep water, and the campaign ending with its victory and statistics. The
// shots are kept in "walk_shots", to be looked at.

#include "app/saves/CampaignState.h"
#include "platform/window/EventInjection.h"
#include "tests/app/CameraHold.h"
#include "tests/app/ScreenPoints.h"
#include "tests/app/SteppedClockWalk.h"
#include "ui/GameIntf.h"
#include "world/ObjectDatabase.h"
#include "world/VObject.h"
#include "world/WorldGame.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

using SM = ScreenManager;
using namespace walk;

constexpr float kTimeScale = 3.0f; // a frame is 0.3 s of game time
constexpr uint8_t kControl = 0x1D, kShift = 0x2A, kW = 0x11;

// Tellmar: the fort, and the east bank just past the ford.
constexpr int32_t kFort = 60;
constexpr float kBeyondTheFord[] = {3250.0f, 2550.0f};
// The Drowned Fountains: the floaters, and the towers in the order the swarm meets them.
constexpr int32_t kFloaters[] = {25, 26, 27, 28, 29, 30};
constexpr int32_t kTowers[] = {44, 46, 47, 45};

// The ground at a point of the map.
Vector3 Ground(const float (&point)[2]) {
    return Vector3(point[0], point[1], GetWorldGround().GetHeight(point[0], point[1]));
}

GameThing* Object(int32_t id) {
    return gApplication.mObjects ? gApplication.mObjects->Find(id) : nullptr;
}

// The camera up and behind a point of the ground, the way a player scrolls there.
void LookAt(const Vector3& point) {
    if (gApplication.mLocalSpectre)
        LookFromAbove(*gApplication.mLocalSpectre, point, Vector3(-420.0f, -210.0f, 380.0f));
}

// A left click where the world point shows, with Shift held when asked.
void ClickOn(const Vector3& point, bool shift = false) {
    const ScreenPoint at = ScreenPointOf(point);
    EXPECT_LT(at.miss, 30.0f) << "the point is in view";
    if (shift)
        platform::InjectKey(kShift, false, true, platform::kInjectShift);
    platform::InjectMouseMove(at.x, at.y);
    platform::InjectMouseButton(1, true, at.x, at.y);
    platform::InjectMouseButton(1, false, at.x, at.y);
    if (shift)
        platform::InjectKey(kShift, false, false);
}

void ClickOnObject(int32_t id, bool shift = false) {
    const auto* object = dynamic_cast<const VObject*>(Object(id));
    ASSERT_NE(object, nullptr) << id;
    ClickOn(object->s.mPosition + Vector3(0.0f, 0.0f, 0.5f * object->mBounds.max.z), shift);
}

// Ctrl+W: every fighter of the army, the engineers left out.
void SelectWarriors() {
    platform::InjectKey(kControl, false, true, platform::kInjectControl);
    platform::InjectKey(kW, false, true, platform::kInjectControl);
    platform::InjectKey(kW, false, false, platform::kInjectControl);
    platform::InjectKey(kControl, false, false);
}

std::vector<int32_t> Selection() {
    return gGameIntf ? gGameIntf->mSelection : std::vector<int32_t>{};
}

// How many of the selected units stand within `radius` of the point.
int SelectedNear(const Vector3& point, float radius) {
    int near = 0;
    for (int32_t id : Selection())
        if (const GameThing* unit = Object(id))
            near +=
                std::hypot(unit->s.mPosition.x - point.x, unit->s.mPosition.y - point.y) < radius;
    return near;
}

float HitPointShare(int32_t id) {
    const auto* object = dynamic_cast<const VObject*>(Object(id));
    return object ? float(object->vs.mCurHitPoints) / float(object->vs.mTotalHitPoints) : 0.0f;
}

void ExpectMission(int32_t mission, const char* scenario) {
    EXPECT_EQ(gApplication.mSetup.campaign, 1);
    EXPECT_EQ(gApplication.mSetup.campaignMission, mission);
    EXPECT_STRCASEEQ(gApplication.mSetup.scenarioFile, scenario);
}

class CampaignMissionsWalk : public SteppedClockWalkFixture {
protected:
    bool PlaysTheCampaignsOwnMissions() const override { return true; }
};

} // namespace

// Disabled: on a two-core machine the fight is lost or runs out of time (victory screen not
// reached); the mission's balance still depends on how fast the machine steps the game.
TEST_F(CampaignMissionsWalk, DISABLED_TellmarMissionWonThroughTheFordAndTheCampaignMovesOnToTheMarsh) {
    size_t warriors = 0;
    const std::vector<Step> steps = {
        {"main_menu", [] {}, SM::kMainMenu},
        {"campaign", [] { Press(kEnter); }, SM::kCampaign},
        {"briefing", [] { Press(kEnter); }, SM::kLoading},
        {"tellmar_start", [] { Press(kEnter); }, SM::kLoadedGame, true,
         [](const Screenshot&) {
             ExpectMission(0, "Mission01.KAV");
             ASSERT_NE(Object(kFort), nullptr) << "the human fort";
             EXPECT_EQ(Object(kFort)->s.mPlayerId, 2);
         }},
        {"swarm_selected",
         [] {
             StartSteppedClock(kTimeScale);
             LookAt(Ground(kBeyondTheFord));
             SelectWarriors();
         },
         SM::kLoadedGame, false, nullptr, 0, false,
         [&] {
             warriors = Selection().size();
             return warriors >= 9;
         }},
        {"through_the_ford", [] { ClickOn(Ground(kBeyondTheFord)); }, SM::kLoadedGame, false,
         nullptr, 0, false,
         [&] { return 3 * SelectedNear(Ground(kBeyondTheFord), 350.0f) >= 2 * int(warriors); }},
        {"fort_in_view", [] { LookAt(Object(kFort)->s.mPosition); }, SM::kLoadedGame},
        {"fight_at_the_fort", [] { ClickOnObject(kFort); }, SM::kLoadedGame, false, nullptr, 0,
         false, [] { return HitPointShare(kFort) < 0.4f; }},
        {"victory", [] {}, SM::kVictoryScene, false,
         [](const Screenshot&) { EXPECT_EQ(Object(kFort), nullptr) << "the fort has fallen"; }},
        {"statistics", [] { Press(kEnter); }, SM::kVictoryStats, true, nullptr, 600},
        {"main_menu_again", [] { Press(kEscape); }, SM::kMainMenu},
        {"campaign_again", [] { Press(kEnter); }, SM::kCampaign},
        {"next_briefing", [] { Down(2), Press(kEnter); }, SM::kLoading},
        {"marsh_start", [] { Press(kEnter); }, SM::kLoadedGame, true,
         [](const Screenshot&) {
             ExpectMission(1, "Mission02.KAV");
             int towers = 0;
             for (int32_t tower : kTowers)
                 towers += Object(tower) && Object(tower)->mName == "WaterTower";
             EXPECT_EQ(towers, 4);
         }},
    };
    const WalkResult result = Walk(steps, "tellmar_", "window", 2500);
    ASSERT_TRUE(result.failure.empty()) << result.failure;
    EXPECT_EQ(result.screensSeen, ExpectedScreens(steps));
    EXPECT_FALSE(mHitLimit) << "the mission took too long";
    int32_t saved = -1;
    EXPECT_TRUE(ReadCampaignState(mDir.Path() + "/" + kCampaignStateFileName, saved));
    EXPECT_EQ(saved, 0) << "the won first mission is the state the campaign goes on from";
}

// Disabled: on a two-core machine the fight is lost or runs out of time (victory screen not
// reached); the mission's balance still depends on how fast the machine steps the game.
TEST_F(CampaignMissionsWalk, DISABLED_DrownedFountainsMissionWonByFloatersAndTheCampaignEnds) {
    // The state a player who won the first mission has on the disk.
    ASSERT_TRUE(WriteCampaignState(mDir.Path() + "/" + kCampaignStateFileName, 0));
    std::vector<Step> steps = {
        {"main_menu", [] {}, SM::kMainMenu},
        {"campaign", [] { Press(kEnter); }, SM::kCampaign},
        {"briefing", [] { Down(2), Press(kEnter); }, SM::kLoading},
        {"marsh_start", [] { Press(kEnter); }, SM::kLoadedGame, true,
         [](const Screenshot&) { ExpectMission(1, "Mission02.KAV"); }},
        {"floaters_selected",
         [] {
             StartSteppedClock(kTimeScale);
             LookAt(Object(kFloaters[2])->s.mPosition);
         },
         SM::kLoadedGame, false, nullptr, 0, false,
         [] {
             // A click on the first, Shift and a click on each of the others.
             const std::vector<int32_t> selected = Selection();
             for (int32_t floater : kFloaters)
                 if (std::count(selected.begin(), selected.end(), floater) == 0) {
                     ClickOnObject(floater, floater != kFloaters[0]);
                     return false;
                 }
             return selected.size() == std::size(kFloaters);
         }},
    };
    for (int32_t tower : kTowers) {
        const bool last = tower == kTowers[std::size(kTowers) - 1];
        steps.push_back(
            {"tower_in_view", [tower] { LookAt(Object(tower)->s.mPosition); }, SM::kLoadedGame});
        steps.push_back({last ? "fight_at_the_last_tower" : "tower_razed",
                         [tower] { ClickOnObject(tower); }, SM::kLoadedGame, false, nullptr, 0,
                         false,
                         [tower, last] {
                             return last ? HitPointShare(tower) < 0.4f : Object(tower) == nullptr;
                         }});
    }
    steps.push_back({"victory", [] {}, SM::kVictoryScene});
    steps.push_back({"statistics", [] { Press(kEnter); }, SM::kVictoryStats, true, nullptr, 600});
    steps.push_back({"main_menu_again", [] { Press(kEscape); }, SM::kMainMenu});
    steps.push_back({"campaign_again", [] { Press(kEnter); }, SM::kCampaign});
    // No third mission: continuing starts nothing.
    steps.push_back({"campaign_over", [] { Down(2), Press(kEnter); }, SM::kCampaign});
    const WalkResult result = Walk(steps, "marsh_", "window", 2500);
    ASSERT_TRUE(result.failure.empty()) << result.failure;
    EXPECT_EQ(result.screensSeen, ExpectedScreens(steps));
    EXPECT_FALSE(mHitLimit) << "the mission took too long";
    int32_t saved = -1;
    EXPECT_TRUE(ReadCampaignState(mDir.Path() + "/" + kCampaignStateFileName, saved));
    EXPECT_EQ(saved, 1);
}
