// Choosing units: clicks with Shift and Control, boxes, next and previous, the select-all keys
// and the numbered groups.

#include "tests/ui/SelectionTestSupport.h"

namespace {

using namespace selection_test;
using platform::VK_CONTROL;
using platform::VK_SHIFT;

// The steps form one chain: each click starts from the selection the step before left. With {11}
// selected, Shift on 10 gives {11, 10}, and Shift on 11 then leaves {10}.
TEST_F(SelectionTest, AClickSelectsShiftTogglesAndControlFollows) {
    Unit(10, 1, 0, 0);
    Unit(11, 1, 20, 0);
    Spectre& camera = *mHost.mSpectre;
    struct Step {
        const char* what;
        int32_t picked;
        uint8_t key; // held during the click, 0 none
        std::vector<int32_t> selection;
        bool following; // the camera follows a unit before the click
    };
    const Step steps[] = {
        {"a click selects", 10, 0, {10}, false},
        {"another click selects only that", 11, 0, {11}, false},
        {"Shift adds", 10, VK_SHIFT, {11, 10}, false},
        {"Shift on a selected unit removes it", 11, VK_SHIFT, {10}, false},
        {"Control while following stops following, nothing else", 10, VK_CONTROL, {10}, true},
    };
    for (const Step& s : steps) {
        if (s.following)
            camera.FollowObject(11);
        // The flag is set outright for each step, so the camera's state before the click is known
        // whatever the earlier clicks did to it.
        camera.mFollowing = s.following ? 1 : 0;
        mWorld.mPicked = mHost.FindObject(s.picked);
        if (s.key)
            Hold(s.key, true);
        Click(0, 0);
        if (s.key)
            Hold(s.key, false);
        EXPECT_EQ(Selected(), s.selection) << s.what;
        // Checked after every step: in the last one the Control click must release the camera, and
        // in the others nothing may start it following.
        EXPECT_FALSE(camera.IsFollowing()) << s.what;
    }
}

// Three ids are refused for three different reasons: 10 has its placement cleared, 12 is the
// player's own viewpoint, and 99 belongs to no object.
TEST_F(SelectionTest, OnlySelectableObjectsJoinAndTheOwnViewpointNever) {
    Unit(10, 1, 0, 0).vs.mPlacement = 0; // not selectable by the interface
    auto viewpoint = std::make_unique<Spectre>();
    viewpoint->s.mId = 12;
    viewpoint->s.mPlayerId = 1;
    mHost.mObjects[12] = std::move(viewpoint);
    Unit(13, 2, 0, 0);
    for (int32_t id : {10, 12, 99})
        mIntf.AddToSelection(id);
    EXPECT_TRUE(Selected().empty());
    // Owner does not matter for looking: an enemy unit can be the selection, although it takes no
    // orders.
    mIntf.SelectOnly(13);
    EXPECT_EQ(Selected(), std::vector<int32_t>{13}) << "another player's unit may be looked at";
}

// Order time 0 makes the destination marker appear as soon as a unit is selected, and kNoOrderTime
// takes it away when the unit leaves the selection.
TEST_F(SelectionTest, SelectingStartsTheDestinationMarkAndLeavingEndsIt) {
    Creature& unit = Unit(10, 1, 0, 0);
    mIntf.SelectOnly(10);
    EXPECT_EQ(unit.mOrderTime, 0.0f);
    mIntf.ClearSelection();
    EXPECT_EQ(unit.mOrderTime, Actor::kNoOrderTime);
}

TEST_F(SelectionTest, ABoxHeldPastTheDragTimeKeepsOnlyCommandableUnits) {
    Unit(10, 1, -10, 0);
    Unit(11, 1, 10, 0);
    Unit(12, 2, 0, 10);               // an enemy inside the box
    Unit(13, 1, 60, 60);              // outside the box
    Unit(14, 1, 0, -10).mVisible = 0; // not seen this frame
    // The corners are ground points turned into screen points, so the box spans x and y from -20
    // to 20 on the ground.
    Box(Over(-20, 20), Over(20, -20));
    std::vector<int32_t> selection = Selected();
    // Sorted because the order in which a box finds its units is not part of the rule.
    std::sort(selection.begin(), selection.end());
    EXPECT_EQ(selection, (std::vector<int32_t>{10, 11}));
    EXPECT_EQ(mHost.mReleases, 1) << "the capture ends with the box";
}

// Enemies are dropped from a box only when it also holds units we command. With none of those, the
// box keeps what it found.
TEST_F(SelectionTest, ABoxOfEnemiesAloneSelectsThem) {
    Unit(12, 2, 0, 10);
    Box(Over(-20, 20), Over(20, -20));
    EXPECT_EQ(Selected(), std::vector<int32_t>{12});
}

// A Shift click toggles, but a Shift box may only add. Unit 10 is met twice in the grid, so a
// toggle would add it and then take it out again. Unit 15 lies outside the box and must stay
// selected.
TEST_F(SelectionTest, AShiftBoxAddsAndNeverTogglesOff) {
    Unit(10, 1, -10, 0);
    Unit(11, 1, 10, 0);
    Unit(15, 1, 60, 60);
    mIntf.SelectOnly(15);
    mWorld.mFiledTwice = {10}; // the grid files an object twice
    Hold(VK_SHIFT, true);
    Box(Over(-20, 20), Over(20, -20));
    Hold(VK_SHIFT, false);
    std::vector<int32_t> selection = Selected();
    std::sort(selection.begin(), selection.end());
    EXPECT_EQ(selection, (std::vector<int32_t>{10, 11, 15}));
}

TEST_F(SelectionTest, ABoxDoesNotSelectUnitsHiddenBehindAHill) {
    Unit(10, 1, -10, 0);
    Unit(11, 1, 10, 0);
    // The test is made on a point of the unit, not on the box: unit 11 at x = 10 is hidden and
    // unit 10 at x = -10 is in sight.
    mWorld.mHidden = [](const Vector3& top) { return top.x > 0.0f; };
    Box(Over(-20, 20), Over(20, -20));
    EXPECT_EQ(Selected(), std::vector<int32_t>{10});
}

// Where the button is released decides. The drag starts in the view, but its end on the panel
// makes it a button click and leaves the selection alone.
TEST_F(SelectionTest, ABoxReleasedOverThePanelIsAClickThere) {
    Unit(10, 1, 0, 0);
    mIntf.SelectOnly(10);
    Box({100, 100}, {480, 450}); // ends on the page buttons
    EXPECT_EQ(Selected(), std::vector<int32_t>{10}) << "no box selection";
    EXPECT_TRUE(mIntf.IsPanelShown()) << "the button under the release took the click";
}

TEST_F(SelectionTest, ARightClickInTheViewGivesNoOrder) {
    Unit(10, 1, 0, 0);
    mIntf.SelectOnly(10);
    const ScreenPoint p = Over(30, 30);
    mIntf.OnRButtonDown(p.x, p.y);
    mIntf.OnRButtonUp(p.x, p.y);
    EXPECT_TRUE(mWorld.mOrders.empty());
}

TEST_F(SelectionTest, WhilePausedClicksDoNothing) {
    Unit(10, 1, 0, 0);
    // The click would select unit 10 if the game were running, so an empty selection shows that
    // the pause stopped it.
    mWorld.mPicked = mHost.FindObject(10);
    mHost.mPaused = true;
    Click(0, 0);
    EXPECT_TRUE(Selected().empty());
}

// The walk starts from the selected object, skips what the filter excludes and wraps at both ends.
// With filter 8, going forward from 12 passes building 11 and reaches 10, then wraps to 12. With
// filter 9 only the building fits, so stepping back from 11 gives 11 again.
TEST_F(SelectionTest, NextAndPreviousWalkTheOwnObjectsThroughTheFilter) {
    Unit(10, 1, 0, 0);
    Building(11, 1, 0, 0);
    Unit(12, 1, 0, 0); // the list is newest first: 12, 11, 10
    struct Step {
        uint32_t filter; // the filter button's command, 0 none
        bool forward;
        int32_t selected;
    };
    const Step steps[] = {{0, true, 12},   {0, true, 11},  {0, true, 10}, {0, true, 12},
                          {8, true, 10},   {8, true, 12},  {9, true, 11}, {9, false, 11},
                          {10, false, 12}, {10, false, 10}};
    for (const Step& s : steps) {
        if (s.filter)
            mIntf.OnInterfaceButton(s.filter);
        // Event 24 selects the next object and 26 the previous one.
        DispatchKeyEvent(s.forward ? 24 : 26);
        EXPECT_EQ(Selected(), std::vector<int32_t>{s.selected}) << s.filter << " " << s.forward;
    }
}

// The filter asks for units and the current selection is not in the player's own list, yet the
// only object he owns is still chosen.
TEST_F(SelectionTest, NextWithOneObjectSelectsItEvenABuildingAndAfterAnEnemy) {
    Building(11, 1, 0, 0);
    Unit(20, 2, 0, 0);
    mIntf.OnInterfaceButton(8); // units only
    mIntf.SelectOnly(20);
    mIntf.SelectNext();
    EXPECT_EQ(Selected(), std::vector<int32_t>{11});
}

// Event 4 takes units of any kind, 5 the engineers and 6 the warriors. Building 12 is never taken.
// Unit 30 is left out because friendship (2) alone gives no command; the bit 8 is needed. Engineer
// 50 answers to event 4 but not to event 5.
TEST_F(SelectionTest, TheSelectAllKeysTakeTheUnitsOfCommandablePlayers) {
    Unit(10, 1, 0, 0);
    Unit(11, 1, 0, 0, true);
    Building(12, 1, 0, 0);
    Unit(20, 2, 0, 0);       // an ally who lets us command
    Unit(30, 3, 0, 0);       // an ally who does not
    Unit(50, 5, 0, 0, true); // lets us command, but beyond the players the warrior keys cover
    mWorld.mAlliances[{1, 2}] = 8 | 2;
    mWorld.mAlliances[{1, 3}] = 2;
    mWorld.mAlliances[{1, 5}] = 8;
    mWorld.mActive = {1, 2, 3, 5};
    struct Case {
        int32_t event;
        std::vector<int32_t> ids;
    };
    for (const Case& c : {Case{4, {10, 11, 20, 50}}, Case{5, {11}}, Case{6, {10, 20}}}) {
        DispatchKeyEvent(c.event);
        std::vector<int32_t> selection = Selected();
        std::sort(selection.begin(), selection.end());
        EXPECT_EQ(selection, c.ids) << c.event;
    }
}

// Forming a group replaces its old members instead of adding to them. Event 23 empties the
// selection before each recall, so what is selected afterwards can only have come from the group.
TEST_F(SelectionTest, AGroupIsFormedRecalledAndLookedAt) {
    Unit(10, 1, 0, 0);
    Unit(11, 1, 300, 300);
    Unit(12, 1, 0, 0);
    mIntf.SelectOnly(12);
    DispatchKeyEvent(50); // Shift+1: group 1 is 12
    mIntf.SelectOnly(10);
    mIntf.AddToSelection(11);
    DispatchKeyEvent(50); // group 1 again: 10 and 11, and 12 leaves it
    DispatchKeyEvent(23);
    EXPECT_TRUE(Selected().empty());
    DispatchKeyEvent(59); // 1
    std::vector<int32_t> selection = Selected();
    std::sort(selection.begin(), selection.end());
    EXPECT_EQ(selection, (std::vector<int32_t>{10, 11}));
    EXPECT_EQ(mIntf.GetLastGroup(), 1);

    DispatchKeyEvent(23);
    Spectre& camera = *mHost.mSpectre;
    // Over 2,600 units from the middle of the group, so ending within 1,000 of it proves that the
    // camera moved. That middle, (150, 150), lies halfway between units 10 and 11.
    camera.SetPosition(Vector3(2000.0f, 2000.0f, 500.0f));
    DispatchKeyEvent(68); // Control+1: the group, and the camera goes to look at it
    EXPECT_EQ(Selected().size(), 2u);
    EXPECT_LT(Distance(camera.s.mPosition, Vector3(150.0f, 150.0f, 0.0f)), 1000.0f);
    // Recalling a group that was never formed does not keep the old selection; it leaves nothing
    // selected.
    DispatchKeyEvent(60); // 2: no such group
    EXPECT_TRUE(Selected().empty());
}

// Forming a group also cleans the selection it is made from: 77 has no object and disappears from
// both.
TEST_F(SelectionTest, AFormedGroupDropsVanishedObjects) {
    Unit(10, 1, 0, 0);
    mIntf.mSelection = {10, 77};
    mIntf.FormGroup(3);
    EXPECT_EQ(Selected(), std::vector<int32_t>{10});
}

// ClearSelection does one thing per call. While a command waits, the call ends the wait, puts the
// cursor back to 0 and keeps the units; only the next call empties the selection.
TEST_F(SelectionTest, TheMiddleButtonEndsAWaitingCommandBeforeItClears) {
    Unit(10, 1, 0, 0);
    mIntf.SelectOnly(10);
    GIControl* bar = mIntf.GetCommandBar();
    // Any control would do as the waiting one. The 3 is the cursor to show while it waits.
    mIntf.SetPointTarget(bar, 3);
    EXPECT_EQ(mHost.mCursor, 3);
    mIntf.ClearSelection();
    EXPECT_EQ(mIntf.GetPointTarget(), nullptr);
    EXPECT_EQ(Selected(), std::vector<int32_t>{10}) << "the first press only ends the wait";
    EXPECT_EQ(mHost.mCursor, 0);
    mIntf.ClearSelection();
    EXPECT_TRUE(Selected().empty());
}

} // namespace
