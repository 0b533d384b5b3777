// The player's hand on the demo: in the real program, with the game's own world, server and
// units, clicks select, boxes keep the own units, ground clicks move one unit and then a group in
// formation, groups are formed and recalled, and Tab steps through the own objects.

#include "ai/UnitAI.h"
#include "app/Application.h"
#include "app/MainLoop.h"
#include "common/math/Quat.h"
#include "platform/Ticks.h"
#include "platform/window/KeyboardState.h"
#include "server/ServerFront.h"
#include "tests/app/CameraHold.h"
#include "tests/app/GameRunFixture.h"
#include "tests/app/ScreenPoints.h"
#include "ui/GameIntf.h"
#include "ui/GameScreenInput.h"
#include "ui/InterfaceWorld.h"
#include "ui/Spectre.h"
#include "units/Creature.h"
#include "world/ObjectDatabase.h"
#include "world/ObjectTypeBits.h"
#include "world/VObject.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <limits>
#include <map>

namespace {

// Stepped time that each frame callback adds, so waits counted in frames convert directly: 400
// frames are 20 seconds and 200 are 10.
constexpr uint32_t kFrameMilliseconds = 50;

// Keeps the order of GetAllObjects, so front() is the first selectable creature of the local
// player in that order. The pointers are borrowed and fetched anew each frame; what must last
// between frames is kept as an id.
std::vector<VObject*> OwnUnits() {
    std::vector<VObject*> units;
    for (GameThing* object : gApplication.mObjects->GetAllObjects())
        if ((object->ObjectTypeBits & type_bits::kCreature) &&
            object->s.mPlayerId == GetLocalPlayer())
            if (auto* unit = dynamic_cast<VObject*>(object);
                unit && (unit->vs.mPlacement & VObject::kSelectable))
                units.push_back(unit);
    return units;
}

// A point of the view near `around` whose ray meets the ground before any object, with that
// ground point; x is -1 when there is none. (The demo's creatures are big: a sphere of some 35
// units round each.)
ScreenPoint OpenGroundNear(const ScreenPoint& around, Vector3& ground, int skip = 0) {
    // Candidates are tried in this order. Because && stops at the first failed test, skip goes
    // down only for points that are already suitable: skip 1 returns the second suitable point,
    // whatever number of blocked ones lie between. Skipped points go through PickGround as well,
    // so ground has a meaning only together with a returned point.
    for (const ScreenPoint offset :
         {ScreenPoint{200, -40}, ScreenPoint{-200, -40}, ScreenPoint{200, 60},
          ScreenPoint{-200, 60}, ScreenPoint{0, -120}, ScreenPoint{250, 0}}) {
        const ScreenPoint candidate{around.x + offset.x, around.y + offset.y};
        Vector3 eye, direction;
        if (GetInterfaceWorld().GetPickRay(candidate.x, candidate.y, eye, direction) &&
            !GetInterfaceWorld().PickObject(eye, direction) &&
            GetInterfaceWorld().PickGround(eye, direction, ground) && skip-- <= 0)
            return candidate;
    }
    return {};
}

// Height is left out, so the gap between a unit's position and the picked ground under it does not
// count: offsets of 3 and 4 give 5 at any z.
float GroundDistance(const Vector3& a, const Vector3& b) {
    return std::hypot(a.x - b.x, a.y - b.y);
}

// Its own suite: the games it runs load the string table, which earlier suites expect unloaded.
class SelectionPlay : public GameRunFixture {
protected:
    // Key state and the stepped clock outlive a single game, so both are put back here, which also
    // happens when an ASSERT leaves the test early.
    void TearDown() override {
        platform::ResetKeyboardState();
        platform::SetSteppedTicksForTesting(false);
        GameRunFixture::TearDown();
    }
    // No ticks are added between press and release, so on the stepped clock this is a press of no
    // length and stays a click; the Box step adds time to make a drag. Needs gGameIntf, which the
    // frame callback checks first.
    void Click(const ScreenPoint& p) {
        gGameIntf->OnLButtonDown(p.x, p.y);
        gGameIntf->OnLButtonUp(p.x, p.y);
    }
    // Changes the key state only and clicks nothing. Each press needs its release, or later clicks
    // would count as made with the key down.
    void Hold(uint8_t key, bool down) {
        platform::ApplyKeyMessage(
            {nullptr, down ? platform::WM_KEYDOWN : platform::WM_KEYUP, key, 0, 0});
    }
};

} // namespace

// The frame callback is a state machine that plays one step, or a part of one, each frame. It
// stores what it saw in the locals below, which are checked mostly after the run has ended.
TEST_F(SelectionPlay, OwnUnitsAreSelectedAndMovedAloneAndInFormation) {
    namespace fs = std::filesystem;
    const auto options = fs::copy_options::recursive | fs::copy_options::overwrite_existing;
    fs::copy(FindGameDirectory() + "/Models", mDir.Path() + "/Models", options);
    // Without an overwrite option copy_file throws if first.kav already exists, so the run's
    // folder must not hold one yet.
    fs::copy_file(mDir.Path() + "/Scenarios/Vorlanx.kav", mDir.Path() + "/Scenarios/first.kav");
    // Switched on before Run, so the game starts up on the stepped clock too.
    platform::SetSteppedTicksForTesting(true);

    enum class Step { Settle, Select, Move, Queue, Box, Group, Done };
    Step step = Step::Settle;
    // Shared by the steps: a frame count in Settle, Move and Group, a phase number in Box. A step
    // that reads it relies on an earlier one having set it to zero.
    int waited = 0;
    // An id and not a pointer, because the unit is looked up again in each step that uses it.
    int32_t first = 0;
    Vector3 start = Vector3::Zero(), destination = Vector3::Zero(), anchor = Vector3::Zero();
    std::map<int32_t, Vector3> starts;
    std::vector<int32_t> boxed, recalled;
    bool boxedOwnOnly = false;
    std::vector<int32_t> selectedByClick;
    bool arrived = false, groupMoved = false, tabbed = false;
    size_t queued = 0;
    float nearest = 1e9f;
    size_t groupOrders = 0;

    // At worst the steps take 3 + 1 + 401 + 1 + 3 + 200 = 609 callbacks, besides the frames before
    // the game is ready. Longer waits must still fit the limit of 1000 given to Run.
    const int exitCode = Run(
        "window kav=first.kav",
        [&](uint32_t) {
            // Comes before the readiness check, so time also passes in frames where the camera or
            // the interface does not exist yet.
            platform::AdvanceTicksForTesting(kFrameMilliseconds);
            Application& app = gApplication;
            Spectre* eye = app.mLocalSpectre;
            if (!eye || !gGameIntf || !app.mObjects)
                return;
            const std::vector<VObject*> units = OwnUnits();
            // Checked every frame, so losing units later ends the run as well. Returning only
            // leaves this callback; RequestQuit is what ends the game.
            if (units.size() < 2) {
                ADD_FAILURE() << "the demo gives the player fewer than two units";
                RequestQuit();
                return;
            }
            VObject& unit = *units.front();
            switch (step) {
            case Step::Settle: // the view takes its place over the first unit
                // The place is taken once, so the view stays still over these frames even if the
                // unit does not.
                if (waited == 0) {
                    first = unit.s.mId;
                    anchor = unit.s.mPosition;
                }
                LookFromAbove(*eye, anchor);
                if (++waited >= 3)
                    step = Step::Select;
                break;
            case Step::Select: {
                LookFromAbove(*eye, anchor);
                VObject* target = dynamic_cast<VObject*>(app.mObjects->Find(first));
                // Aims at half the height of the unit's bounds, so the ray meets its body: with a
                // top at 20 the point lies 10 above its position.
                const ScreenPoint over = ScreenPointOf(target->s.mPosition +
                                                       Vector3(0, 0, 0.5f * target->mBounds.max.z));
                Click(over);
                // Copied before the ground click, so the check sees the result of the first click
                // alone.
                selectedByClick = gGameIntf->mSelection;
                // A ground click a little away from the unit, where no object stands, sends it
                // there.
                const ScreenPoint ground = OpenGroundNear(over, destination);
                if (ground.x < 0) {
                    ADD_FAILURE() << "no open ground near the unit";
                    RequestQuit();
                    return;
                }
                start = target->s.mPosition;
                Click(ground);
                waited = 0;
                step = Step::Move;
                break;
            }
            case Step::Move: {
                const GameThing* target = app.mObjects->Find(first);
                if (target)
                    nearest = std::min(nearest, GroundDistance(target->s.mPosition, destination));
                // The unit need not stand on the exact point: with a collision radius of 35,
                // anything under 40 along the ground is an arrival.
                if (target && GroundDistance(target->s.mPosition, destination) <
                                  target->GetCollisionRadius() + 5.0f) {
                    arrived = true;
                    waited = 0;
                    step = Step::Queue;
                } else if (++waited > 400) {
                    // On a timeout the play goes on with arrived still false, so the later steps
                    // are tried too and the failure is reported after the run.
                    step = Step::Queue;
                }
                break;
            }
            case Step::Queue: { // Shift queues two moves behind each other
                const ScreenPoint middle{app.GetScreenWidth() / 2, app.GetViewHeight() / 2};
                Vector3 unused;
                Hold(platform::VK_SHIFT, true);
                Click(OpenGroundNear(middle, unused));
                // Skipping one suitable point gives the second move a different target from the
                // first.
                Click(OpenGroundNear(middle, unused, 1));
                Hold(platform::VK_SHIFT, false);
                auto* creature = dynamic_cast<Creature*>(app.mObjects->Find(first));
                // Orders and tasks are added up, so the count does not depend on how the two moves
                // are split between them. Without a creature or a UnitAI it stays 0 and the check
                // fails.
                if (auto* ai = creature ? dynamic_cast<UnitAI*>(creature->GetAI()) : nullptr)
                    queued = ai->GetOrderCount() + ai->GetTasks().size();
                waited = 0;
                step = Step::Box;
                break;
            }
            case Step::Box: {
                // Three frames: the view moves to where the unit is now, the press, then the
                // release.
                if (waited == 0) {
                    anchor = app.mObjects->Find(first)->s.mPosition;
                    LookFromAbove(*eye, anchor);
                    ++waited;
                    break;
                }
                LookFromAbove(*eye, anchor);
                if (waited == 1) { // a press held past the drag time, the frame sees it
                    gGameIntf->OnLButtonDown(10, 10);
                    // The release waits for the next callback, which adds its own 50, so the
                    // button is held for at least 551 ms with a frame in between.
                    platform::AdvanceTicksForTesting(501);
                    ++waited;
                    break;
                }
                gGameIntf->OnLButtonUp(app.GetScreenWidth() - 10, app.GetViewHeight() - 10);
                boxed = gGameIntf->mSelection;
                // all_of is true for an empty list, which is why the checks after the run first
                // assert that the box caught something. An id that is no longer found counts as
                // not own.
                boxedOwnOnly = std::all_of(boxed.begin(), boxed.end(), [&](int32_t id) {
                    const GameThing* object = app.mObjects->Find(id);
                    return object && object->s.mPlayerId == GetLocalPlayer();
                });
                // The whole army in a block, to a point ahead.
                DispatchKeyEvent(4);  // Control+A
                DispatchKeyEvent(47); // F2
                // Taken before the move is ordered, and for every object of the player, so the
                // Group step finds a start for each selected one.
                for (GameThing* object : app.mObjects->GetAllObjects())
                    if (object->s.mPlayerId == GetLocalPlayer())
                        starts[object->s.mId] = object->s.mPosition;
                // The number of units selected to receive the order, not a count of orders given.
                groupOrders = gGameIntf->mSelection.size();
                Vector3 target;
                Click(
                    OpenGroundNear({app.GetScreenWidth() / 2, app.GetViewHeight() / 2}, target, 2));
                waited = 0;
                step = Step::Group;
                break;
            }
            case Step::Group: {
                if (++waited < 200)
                    break;
                // Counts units now more than 10 from their start along the ground. Two are needed,
                // so one unit moving alone does not pass for the group.
                int moved = 0;
                for (int32_t id : gGameIntf->mSelection)
                    if (const GameThing* object = app.mObjects->Find(id))
                        moved += GroundDistance(object->s.mPosition, starts[id]) > 10.0f ? 1 : 0;
                groupMoved = moved >= 2;
                DispatchKeyEvent(50); // Shift+1
                const std::vector<int32_t> group = gGameIntf->mSelection;
                // Comes between forming and recalling the group, because a selection left standing
                // would match the group even if the 1 key did nothing.
                DispatchKeyEvent(23); // Space
                DispatchKeyEvent(59); // 1
                recalled = gGameIntf->mSelection;
                // Both lists are sorted, so only the members matter and not the order in which the
                // recall lists them.
                std::sort(recalled.begin(), recalled.end());
                std::vector<int32_t> sortedGroup = group;
                std::sort(sortedGroup.begin(), sortedGroup.end());
                EXPECT_EQ(recalled, sortedGroup);
                DispatchKeyEvent(24); // Tab
                tabbed = gGameIntf->mSelection.size() == 1;
                // Any callback that still comes after the quit request then does nothing.
                step = Step::Done;
                RequestQuit();
                break;
            }
            case Step::Done:
                break;
            }
        },
        1000);
    EXPECT_EQ(exitCode, kExitNormal);
    EXPECT_EQ(selectedByClick, std::vector<int32_t>{first}) << "a click selects the unit";
    EXPECT_TRUE(arrived) << "the unit reaches the clicked point " << destination << " from "
                         << start << ", nearest " << nearest;
    ASSERT_FALSE(boxed.empty()) << "the box caught the unit it was drawn round";
    EXPECT_TRUE(boxedOwnOnly) << "a box keeps only the own units";
    EXPECT_GE(queued, 2u) << "Shift queues the second move behind the first";
    EXPECT_GE(groupOrders, 2u);
    EXPECT_TRUE(groupMoved) << "the army moves to the second click in its block";
    EXPECT_FALSE(recalled.empty()) << "group 1 comes back with 1";
    EXPECT_TRUE(tabbed) << "Tab selects one own object";
}
