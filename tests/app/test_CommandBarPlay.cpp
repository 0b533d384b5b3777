// The command bar and the unit view in the real program on the demo: the engineer's build menu
// opens from the bar and from B, a storage is placed (a refused spot keeps the command, Shift
// keeps placing) and the engineer builds it, the hive queues engineers and the bar counts them with
// their progress, the chat line shows the tooltips, and the unit view shows one unit or a group.

#include "ai/UnitAI.h"
#include "app/Application.h"
#include "platform/Ticks.h"
#include "platform/window/KeyboardState.h"
#include "server/PlayerRecord.h"
#include "server/ServerFront.h"
#include "tests/app/GameRunFixture.h"
#include "ui/CommandBar.h"
#include "ui/GameIntf.h"
#include "ui/GameScreenInput.h"
#include "ui/InterfaceWorld.h"
#include "units/Building.h"
#include "units/Creature.h"
#include "world/ObjectDatabase.h"
#include "world/ObjectTypeBits.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <set>
#include <string>

namespace {

// Game time added by each frame callback; the clock is stepped by hand, so the run does not depend
// on the speed of the machine.
constexpr uint32_t kFrameMilliseconds = 50;
constexpr int kBuildFrames = 1600; // 80 s of game time: the walk, the throw and the rise
// Spots beyond the storage's throwing distance, so the engineer walks before it throws.
constexpr float kSpotDistance = 350.0f;

// The name and owner are tested before skip is lowered, so skip counts matching objects only: 0
// gives the first match, 1 the second. Returns null when there are too few. The object list must
// already exist.
GameThing* FindOwn(const char* className, int skip = 0) {
    for (GameThing* object : gApplication.mObjects->GetAllObjects())
        if (object->s.mPlayerId == GetLocalPlayer() && object->mName == String(className) &&
            skip-- <= 0)
            return object;
    return nullptr;
}

// Leaves height out, so a slope between two points adds nothing to the distance.
float FlatDistance(const Vector3& a, const Vector3& b) {
    return std::hypot(a.x - b.x, a.y - b.y);
}

// Adds up all three kinds of anima, so the caller need not know which one a price is charged in.
// Without a stats record it answers 0.
float AnimaSpent() {
    const PlayerStats* stats = GetPlayerStats(GetLocalPlayer());
    return stats ? stats->mAnimaSpent[0] + stats->mAnimaSpent[1] + stats->mAnimaSpent[2] : 0.0f;
}

// Adds to the game run the helpers that work the command bar as a mouse and keyboard would,
// through the interface's own handlers.
class CommandBarPlay : public GameRunFixture {
protected:
    // Key state and the stepped clock belong to the platform layer and not to this object, so both
    // are put back here, or a held Shift or a frozen clock would reach the next test.
    void TearDown() override {
        platform::ResetKeyboardState();
        platform::SetSteppedTicksForTesting(false);
        GameRunFixture::TearDown();
    }
    // A click on a button of the bar, in screen pixels.
    static void ClickButton(int index, bool right = false) {
        CommandBar& bar = *gGameIntf->GetCommandBar();
        const platform::Rect& r = bar.GetButton(index).rect;
        const int32_t x = bar.GetRect().left + r.left + 4;
        // Button rectangles are relative to the bar, and the bar's top is counted from the bottom
        // edge of the view, so the view height is added. The 4 pixels put the point inside the
        // button rather than on its corner.
        const int32_t y = gApplication.GetViewHeight() + bar.GetRect().top + r.top + 4;
        if (right) {
            gGameIntf->OnRButtonDown(x, y);
            gGameIntf->OnRButtonUp(x, y);
        } else {
            gGameIntf->OnLButtonDown(x, y);
            gGameIntf->OnLButtonUp(x, y);
        }
    }
    // Finds a button by its command code, since positions change with the page. Gives -1 when the
    // current page has no such button.
    static int IndexOf(int32_t code) {
        CommandBar& bar = *gGameIntf->GetCommandBar();
        for (int i = 0; i < CommandBar::kButtonCount; ++i)
            if (bar.GetButton(i).code == code)
                return i;
        return -1;
    }
    // Moves the mouse over the button and reads the chat line at once, with no frame in between.
    static std::string TooltipOver(int index) {
        CommandBar& bar = *gGameIntf->GetCommandBar();
        const platform::Rect& r = bar.GetButton(index).rect;
        gGameIntf->OnMouseMove(bar.GetRect().left + r.left + 4,
                               gApplication.GetViewHeight() + bar.GetRect().top + r.top + 4);
        return gGameIntf->GetChatLine()->GetText();
    }
    // Feeds a key message straight into the keyboard state; each press needs a matching release,
    // or the key stays down for the following steps.
    static void Hold(uint8_t key, bool down) {
        platform::ApplyKeyMessage(
            {nullptr, down ? platform::WM_KEYDOWN : platform::WM_KEYUP, key, 0, 0});
    }
};

} // namespace

// Run calls the lambda once a frame, and a step machine in it does one stage of play at a time.
// What it sees goes into the locals below, and nearly all expectations are checked after the run
// has ended. A stage that waits for the game just breaks and is entered again on the next frame.
TEST_F(CommandBarPlay, TheEngineerPlacesAStorageAndTheHiveQueuesEngineers) {
    namespace fs = std::filesystem;
    const auto options = fs::copy_options::recursive | fs::copy_options::overwrite_existing;
    for (const char* folder : {"/Models", "/bitmaps"})
        fs::copy(FindGameDirectory() + folder, mDir.Path() + folder, options);
    // The run below opens its map under the name first.kav, so the scenario is copied to that name
    // beforehand.
    fs::copy_file(mDir.Path() + "/Scenarios/Vorlanx.kav", mDir.Path() + "/Scenarios/first.kav");
    // Must come before Run, so that the game's clock moves only by the steps the callback adds.
    platform::SetSteppedTicksForTesting(true);

    enum class Step { Settle, Engineer, Place, Build, Group, Produce, Done };
    Step step = Step::Settle;
    int waited = 0;
    int32_t engineer = 0;
    std::vector<int32_t> engineerMenu, buildMenuFromBar, buildMenuFromKey, hiveMenu;
    int32_t pendingAfterRefusal = 0, pendingAfterShift = 0, pendingAfterPlacing = 0;
    size_t ordersAfterPlacing = 0;
    std::string storageTooltip, stopTooltip;
    int32_t singleSlot = -1, groupSlots = 0;
    int queued = 0;
    float progress = -1.0f;
    // Ids of the storages that stood before the order; a storage with another id must be the new
    // one.
    std::set<int32_t> storagesBefore;
    bool shiftSeen = false;
    // The storage the engineer throws, and how it rises.
    int32_t storage = 0;
    Vector3 engineerStart;
    // The negative starting values mean not measured yet, which keeps them apart from a real
    // reading of 0.
    float startDistance = 0.0f, throwDistance = -1.0f, walked = 0.0f, firstProgress = -1.0f;
    float lastProgress = -1.0f, spentAtThrow = 0.0f, spentAtEnd = 0.0f;
    bool rising = true, completed = false;

    const int exitCode = Run(
        "window kav=first.kav",
        [&](uint32_t) {
            // Comes before the early return below, so time also passes while the world is still
            // loading.
            platform::AdvanceTicksForTesting(kFrameMilliseconds);
            Application& app = gApplication;
            // Frames before the player, interface and objects exist are not counted in waited.
            if (!app.mLocalSpectre || !gGameIntf || !app.mObjects)
                return;
            CommandBar& bar = *gGameIntf->GetCommandBar();
            switch (step) {
            case Step::Settle:
                if (++waited >= 3)
                    step = Step::Engineer;
                break;
            case Step::Engineer: {
                GameThing* tender = FindOwn("AAA");
                if (!tender) {
                    ADD_FAILURE() << "the demo gives the player no engineer";
                    RequestQuit();
                    return;
                }
                // The id is kept and not the pointer; later frames look the object up again and
                // notice if it is gone.
                engineer = tender->s.mId;
                // Settle leaves waited at 3, so the first frame here selects the engineer and
                // makes it 4. The second raises it to 5, passes the check below and reads the menu
                // that the draw in between has chosen.
                if (waited++ == 3) {
                    gGameIntf->SelectOnly(engineer);
                    break; // the frame's draw chooses the menu
                }
                if (waited < 5)
                    break;
                engineerMenu = bar.GetCodes();
                singleSlot = gGameIntf->GetUnitView()->GetSlot(0).id;
                stopTooltip = TooltipOver(IndexOf(command_code::kStop));
                // Button 13 does two jobs: it opens the build page from the engineer's page and
                // leads back from the build page.
                ClickButton(13); // the build menu of the engineer's grade
                buildMenuFromBar = bar.GetCodes();
                ClickButton(13);      // back
                DispatchKeyEvent(86); // B
                buildMenuFromKey = bar.GetCodes();
                storageTooltip = TooltipOver(IndexOf(6));
                // Taken before the storage command is chosen, while none of the player's new ones
                // can exist.
                for (GameThing* object : app.mObjects->GetAllObjects())
                    if (object->mName == String("GreenStorage"))
                        storagesBefore.insert(object->s.mId);
                ClickButton(IndexOf(6));
                step = Step::Place;
                // From here waited counts the frames of the Build step, so it starts from zero.
                waited = 0;
                break;
            }
            case Step::Place: {
                // The lake refuses the storage; dry ground by the engineer takes it.
                gGameIntf->OnTargetGround(Vector3(3400.0f, 2500.0f, 0.0f));
                // Read right after the refused click, before a later spot can change the pending
                // command.
                pendingAfterRefusal = bar.GetPendingCode();
                const Vector3 at = app.mObjects->Find(engineer)->s.mPosition;
                auto* creature = dynamic_cast<Creature*>(app.mObjects->Find(engineer));
                auto* ai = creature ? dynamic_cast<UnitAI*>(creature->GetAI()) : nullptr;
                // Counts waiting orders and current tasks together, so an accepted placement shows
                // whichever of the two it lands in.
                auto orders = [ai] { return ai ? ai->GetOrderCount() + ai->GetTasks().size() : 0; };
                // Spots round the engineer until one takes the storage (rocks, slopes and water
                // refuse).
                Hold(platform::VK_SHIFT, true);
                shiftSeen = gGameIntf->ShiftHeld();
                const size_t before = orders();
                // Stops at the first spot that raises the count. Each try turns 0.4 radians and
                // goes 10 units further out: spot 0 is at angle -1.2 and distance 350, spot 3 at
                // angle 0 and 380, spot 15 at 4.8 and 500, nearly a full circle.
                for (int spot = 0; spot < 16 && orders() == before; ++spot) {
                    const float angle = -1.2f + 0.4f * float(spot);
                    gGameIntf->OnTargetGround(at + Vector3(std::cos(angle), std::sin(angle), 0.0f) *
                                                       (kSpotDistance + 10.0f * float(spot)));
                }
                // -1 says that no spot took the storage, which cannot be mistaken for a command
                // code that was kept or cleared.
                pendingAfterShift = orders() > before ? bar.GetPendingCode() : -1;
                // Shift has to be up before the next placement, because an accepted spot clears
                // the command only without it.
                Hold(platform::VK_SHIFT, false);
                // Turns the other way from -1.9, so it tries other places than the first sweep.
                // Here the end sign is the pending code falling to 0.
                for (int spot = 0; spot < 16 && bar.GetPendingCode() != 0; ++spot) {
                    const float angle = -1.9f - 0.4f * float(spot);
                    gGameIntf->OnTargetGround(at + Vector3(std::cos(angle), std::sin(angle), 0.0f) *
                                                       (kSpotDistance + 10.0f * float(spot)));
                }
                pendingAfterPlacing = bar.GetPendingCode();
                ordersAfterPlacing = orders();
                engineerStart = at;
                step = Step::Build;
                break;
            }
            case Step::Build: {
                // The engineer goes to the spot and throws the storage, which rises as its
                // player pays until it stands complete.
                GameThing* unit = app.mObjects->Find(engineer);
                // Searched each frame until found. The distances and the anima spent are then
                // taken once, on the frame the storage first appears, which stands for the moment
                // of the throw.
                if (!storage) {
                    for (GameThing* object : app.mObjects->GetAllObjects())
                        if (object->mName == String("GreenStorage") &&
                            !storagesBefore.count(object->s.mId))
                            storage = object->s.mId;
                    if (storage && unit) {
                        const Vector3 site = app.mObjects->Find(storage)->s.mPosition;
                        startDistance = FlatDistance(engineerStart, site);
                        throwDistance = FlatDistance(unit->s.mPosition, site);
                        walked = FlatDistance(engineerStart, unit->s.mPosition);
                        spentAtThrow = AnimaSpent();
                    }
                }
                // Looked up anew each frame; if the object is gone the cast gives null and the
                // readings are left as they were.
                auto* building =
                    storage ? dynamic_cast<Building*>(app.mObjects->Find(storage)) : nullptr;
                if (building) {
                    const float progress = building->GetBuildProgress();
                    if (firstProgress < 0.0f)
                        firstProgress = progress;
                    // One fall in progress makes this false for good. The first comparison passes
                    // because lastProgress starts at -1.
                    rising = rising && progress >= lastProgress;
                    lastProgress = progress;
                    completed = building->IsComplete();
                }
                // Leaves when the building is complete or after 1600 frames. Running out of time
                // still moves on, so the run ends normally and the expectations report what was
                // missing.
                if (++waited < kBuildFrames && !completed)
                    break;
                // Taken before the hive gets its orders, so the price of the engineers is not
                // mixed with that of the storage.
                spentAtEnd = AnimaSpent();
                gGameIntf->SelectAll(); // a group shows its portraits at the next draw
                step = Step::Group;
                break;
            }
            case Step::Group: {
                // Adds 1 for each slot holding a unit, since an empty slot has id 0.
                for (int32_t slot = 0; slot < UnitView::kSlotCount; ++slot)
                    groupSlots += gGameIntf->GetUnitView()->GetSlot(slot).id != 0;
                GameThing* hive = GetPlayerHive(GetLocalPlayer());
                if (!hive) {
                    ADD_FAILURE() << "the player has no hive";
                    RequestQuit();
                    return;
                }
                gGameIntf->SelectOnly(hive->s.mId);
                waited = 0;
                step = Step::Produce;
                break;
            }
            case Step::Produce: {
                // The first frame only lets a draw pass after the hive was selected; the second
                // pays in the anima, reads the menu and orders three engineers.
                if (++waited == 2) {
                    IncreasePlayerAnima(GetLocalPlayer(), 200.0f, 0); // enough to pay
                    hiveMenu = bar.GetCodes();
                    for (int i = 0; i < 3; ++i)
                        ClickButton(IndexOf(command_code::kFirstCreature));
                }
                const int index = IndexOf(command_code::kFirstCreature);
                // Keeps the highest count seen, because the number on the button may drop once an
                // engineer is finished.
                if (waited >= 3 && index >= 0) // the orders are taken at once
                    queued = std::max(queued, bar.GetButton(index).count);
                if (index >= 0)
                    progress = std::max(progress, bar.GetButton(index).progress);
                // Waits for the first sign of progress, at most 300 frames or 15 seconds of game
                // time.
                if (waited < 300 && progress <= 0.0f)
                    break;
                step = Step::Done;
                // The program may still draw frames after this request; the Done step lets them
                // pass without acting.
                RequestQuit();
                break;
            }
            case Step::Done:
                break;
            }
        },
        kBuildFrames + 1000);
    EXPECT_EQ(exitCode, kExitNormal);
    EXPECT_EQ(engineerMenu,
              (std::vector<int32_t>{1, 77, 83, 78, 79, 84, 80, 81, 82, 86, 85, 87, 88, 2}));
    EXPECT_EQ(singleSlot, engineer) << "the unit view shows the engineer";
    // Searching backwards from position 0 can only match at the start, so this tests for a prefix.
    EXPECT_EQ(stopTooltip.rfind("Hold position", 0), 0u) << stopTooltip;
    // An assertion, because calling back() on an empty list is not allowed.
    ASSERT_FALSE(buildMenuFromBar.empty());
    EXPECT_EQ(buildMenuFromBar.back(), command_code::kCancel);
    EXPECT_EQ(buildMenuFromKey, buildMenuFromBar) << "B opens the same menu";
    EXPECT_NE(storageTooltip.find("Anima store"), std::string::npos) << storageTooltip;
    EXPECT_NE(storageTooltip.find("blue"), std::string::npos) << storageTooltip;
    EXPECT_EQ(pendingAfterRefusal, 6) << "a refused spot keeps the command";
    EXPECT_TRUE(shiftSeen);
    EXPECT_EQ(pendingAfterShift, 6) << "Shift keeps placing";
    EXPECT_EQ(pendingAfterPlacing, 0);
    EXPECT_GE(ordersAfterPlacing, 1u) << "the engineer has the build order";
    ASSERT_NE(storage, 0) << "the engineer threw no storage";
    EXPECT_GT(walked, 10.0f) << "it went towards the spot";
    EXPECT_LT(throwDistance, startDistance) << "before throwing";
    EXPECT_LT(firstProgress, 0.1f) << "a thrown building starts from nothing";
    EXPECT_TRUE(rising);
    EXPECT_TRUE(completed) << "the storage stands complete, at " << lastProgress;
    // The price is 30; half a unit may be missing, which allows for rounding and for a part paid
    // before the first reading.
    EXPECT_GE(spentAtEnd - spentAtThrow, 29.5f) << "its player paid the 30 blue as it rose";
    EXPECT_GE(groupSlots, 2) << "a group shows its portraits";
    EXPECT_EQ(hiveMenu.front(), command_code::kFirstCreature);
    EXPECT_EQ(queued, 3) << "the bar counts the engineers queued";
    EXPECT_GT(progress, 0.0f) << "and shows the progress of the one being made";
}
