// The minimap in the real program on the demo: the fog lifts where an own unit goes, the
// camera's wedge turns with the camera, an own unit under attack raises one alert that W jumps
// to, and a saved game loaded again keeps the explored cells.

#include "platform/Ticks.h"
#include "server/ServerFront.h"
#include "tests/app/CameraHold.h"
#include "tests/app/SteppedClockWalk.h"
#include "ui/GameIntf.h"
#include "ui/MapKnowledge.h"
#include "ui/MapView.h"
#include "ui/Spectre.h"
#include "world/ObjectDatabase.h"
#include "world/ObjectTypeBits.h"
#include "world/VObject.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

using SM = ScreenManager;
using namespace walk;

constexpr int32_t kMapLeft = 502, kMapTop = 342; // the minimap on a 640 x 480 screen
constexpr uint8_t kW = 0x11;
constexpr std::ptrdiff_t kStepsIntoTheGame = 4; // of the walk to a saved game
// The top-right cell of the demo's 4 x 4 grid, far from army 1's start.
const Vector3 kFarCorner(4600.0f, 4600.0f, 0.0f);
constexpr int32_t kFarColumn = 3, kFarRow = 0;

MapKnowledge& Knowledge() {
    return *gApplication.mGameIntf->GetMapKnowledge();
}

MapView& Minimap() {
    return *gApplication.mGameIntf->GetMapView();
}

Spectre& Eye() {
    return *gApplication.mLocalSpectre;
}

// Army 1's first creature.
VObject* OwnUnit() {
    for (GameThing* object : gApplication.mObjects->GetAllObjects())
        if ((object->ObjectTypeBits & type_bits::kCreature) && object->s.mPlayerId == 1)
            return dynamic_cast<VObject*>(object);
    return nullptr;
}

// The screenshot's pixel of a minimap pixel.
Rgb MapPixel(const Screenshot& shot, int32_t px, int32_t py) {
    return shot.At(kMapLeft + px, kMapTop + py);
}

bool IsWhite(const Rgb& c) {
    return c[0] > 240 && c[1] > 240 && c[2] > 240;
}

// Whether a line drawn from the minimap pixel at `angle` on the screen passes `length` pixels
// out: a white pixel there or beside it.
bool ArmReaches(const Screenshot& shot, int32_t px, int32_t py, float angle, float length) {
    const int32_t x = px + int32_t(std::lround(std::cos(angle) * length));
    const int32_t y = py + int32_t(std::lround(std::sin(angle) * length));
    for (int32_t dy = -1; dy <= 1; ++dy)
        for (int32_t dx = -1; dx <= 1; ++dx)
            if (IsWhite(MapPixel(shot, std::clamp(x + dx, 0, 127), std::clamp(y + dy, 0, 127))))
                return true;
    return false;
}

class MapPlay : public SteppedClockWalkFixture {};

TEST_F(MapPlay, FogLiftsTheWedgeTurnsAlertsAreAnsweredAndASaveKeepsTheExploredCells) {
    int32_t unitId = 0;
    std::vector<uint8_t> savedCells;
    Vector3 hitAt;
    // Holds the camera over the middle of the map, looking along `back` reversed.
    const auto holdCamera = [](const Vector3& back) {
        LookFromAbove(Eye(), Vector3(3072.0f, 3072.0f, 0.0f), back);
    };
    // The arms open 22.5 degrees either side of where the camera looks, and nowhere else.
    const auto checkWedge = [](const Screenshot& shot, float screenAngle) {
        int32_t px = 0, py = 0;
        Minimap().WorldToPixel(Eye().s.mPosition.x, Eye().s.mPosition.y, px, py);
        for (float side : {-0.3927f, 0.3927f})
            EXPECT_TRUE(ArmReaches(shot, px, py, screenAngle + side, 20.0f)) << side;
        for (float away : {1.5708f, 3.1416f, -1.5708f})
            EXPECT_FALSE(ArmReaches(shot, px, py, screenAngle + away, 20.0f)) << away;
    };
    std::vector<Step> steps = {
        {"main_menu", [] {}, SM::kMainMenu},
        {"campaign", [] { Press(kEnter); }, SM::kCampaign},
        {"loading", [] { Press(kEnter); }, SM::kLoading},
        {"game", [] { Press(kEnter); }, SM::kLoadedGame, true,
         [](const Screenshot&) {
             ASSERT_NE(gApplication.mGameIntf->GetMapKnowledge(), nullptr);
             EXPECT_TRUE(Minimap().IsShowing());
         }},
        {"fog_before",
         [&] {
             StartSteppedClock(1.0f);
             holdCamera(Vector3(-120.0f, 0.0f, 110.0f));
         },
         SM::kLoadedGame, false,
         [&](const Screenshot& shot) {
             EXPECT_GT(std::count(Knowledge().GetCells().begin(), Knowledge().GetCells().end(), 1),
                       0)
                 << "army 1's start is explored";
             EXPECT_FALSE(Knowledge().IsExplored(kFarColumn, kFarRow));
             const Rgb far = MapPixel(shot, 100, 5);
             EXPECT_LT(far[0] + far[1] + far[2], 10) << "the far corner is black";
         }},
        {"fog_after",
         [&] {
             VObject* unit = OwnUnit();
             ASSERT_NE(unit, nullptr);
             unitId = unit->s.mId;
             unit->SetPosition(kFarCorner);
         },
         SM::kLoadedGame, false,
         [&](const Screenshot& shot) {
             const Rgb far = MapPixel(shot, 100, 5);
             EXPECT_GT(far[0] + far[1] + far[2], 10) << "the far corner is explored grey";
             EXPECT_LT(far[0], 40);
         },
         0, false, [] { return Knowledge().IsExplored(kFarColumn, kFarRow); }},
        // Looking east, then north: the wedge opens right, then up.
        {"wedge_east", [&] { holdCamera(Vector3(-120.0f, 0.0f, 110.0f)); }, SM::kLoadedGame, false,
         [&](const Screenshot& shot) { checkWedge(shot, 0.0f); }},
        {"wedge_north", [&] { holdCamera(Vector3(0.0f, -120.0f, 110.0f)); }, SM::kLoadedGame, false,
         [&](const Screenshot& shot) { checkWedge(shot, -1.5708f); }},
        {"alert",
         [&] {
             auto* unit = dynamic_cast<VObject*>(gApplication.mObjects->Find(unitId));
             ASSERT_NE(unit, nullptr);
             hitAt = unit->s.mPosition;
             unit->TakeDamage(1 << 8, 0);
             unit->TakeDamage(1 << 8, 0);
         },
         SM::kLoadedGame, false,
         [&](const Screenshot& shot) {
             EXPECT_EQ(Minimap().GetAlerts().size(), 1u);
             int32_t px = 0, py = 0;
             Minimap().WorldToPixel(hitAt.x, hitAt.y, px, py);
             int red = 0;
             for (int32_t y = std::max(py - 12, 0); y < std::min(py + 12, 128); ++y)
                 for (int32_t x = std::max(px - 12, 0); x < std::min(px + 12, 128); ++x) {
                     const Rgb c = MapPixel(shot, x, y);
                     red += c[0] > 100 && c[1] < 40 && c[2] < 40;
                 }
             EXPECT_GT(red, 8) << "a red square grows round the unit";
         }},
        {"jump_to_alert", [] { Press(kW); }, SM::kLoadedGame, false,
         [&](const Screenshot&) {
             const Vector3 eye = Eye().s.mPosition;
             EXPECT_LT(std::hypot(eye.x - hitAt.x, eye.y - hitAt.y), 400.0f);
         }},
        {"cells_to_keep", [&] { savedCells = Knowledge().GetCells(); }, SM::kLoadedGame},
    };
    // Saved from the in-game menu, as every walk saves, then loaded again.
    const std::vector<Step> save = StepsToASavedGame();
    steps.insert(steps.end(), save.begin() + kStepsIntoTheGame, save.end());
    const std::vector<Step> load = {
        {"in_game_menu_again", [] { Press(kEscape); }, SM::kInGameMenu},
        {"load_page", [] { Down(3), Press(kEnter); }, SM::kLoadGame},
        {"loading_save", [] { Down(1), Press(kEnter); }, SM::kLoading},
        {"loaded_game", [] { Press(kEnter); }, SM::kLoadedGame, true,
         [&](const Screenshot& shot) {
             const std::vector<uint8_t>& cells = Knowledge().GetCells();
             ASSERT_EQ(cells.size(), savedCells.size());
             for (size_t i = 0; i < cells.size(); ++i)
                 EXPECT_GE(cells[i], savedCells[i]) << "cell " << i << " stays explored";
             EXPECT_TRUE(Knowledge().IsExplored(kFarColumn, kFarRow));
             const Rgb far = MapPixel(shot, 100, 5);
             EXPECT_GT(far[0] + far[1] + far[2], 10);
         }},
    };
    steps.insert(steps.end(), load.begin(), load.end());
    const WalkResult result = Walk(steps, "map_", "window", 3000);
    ASSERT_TRUE(result.failure.empty()) << result.failure;
    EXPECT_EQ(result.screensSeen, ExpectedScreens(steps));
    EXPECT_FALSE(mHitLimit);
}

} // namespace
