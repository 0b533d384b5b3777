// Orders from the player's pointing: the object-click ladder, both roads of an order, ground
// clicks alone and in formation, waiting commands with their cursors, and the destination
// markers.

#include "ai/OrderRecord.h"
#include "common/renderer/Renderer.h"
#include "tests/ui/SelectionTestSupport.h"
#include "ui/Formation.h"
#include "ui/Pyramid.h"

#include <cmath>

namespace {

using namespace selection_test;
using platform::VK_CONTROL;
using platform::VK_SHIFT;

// A control that waits for a target and records what it is offered.
class WaitingControl : public GIControl {
public:
    void Draw(Surface*, int32_t, int32_t) override {}
    // The answer decides whether the wait ends: true makes the interface forget this control,
    // false keeps it waiting for another click.
    bool OnTargetPoint(const Vector3* point) override {
        mPoints.push_back(*point);
        return mDone;
    }
    bool OnTargetObject(GameThing* object) override {
        // Only the id is kept, so the record stays valid even if the object goes away.
        mObjects.push_back(object->s.mId);
        return mDone;
    }
    bool mDone = true;
    std::vector<Vector3> mPoints;
    std::vector<int32_t> mObjects;
};

// Player 1 is the one at the screen. The objects cover each relation the click rules tell apart:
// own, hostile, friendly, and friendly with command. The runes and the crystal take high ids, so a
// row of a table shows at once what was clicked.
class OrdersTest : public SelectionTest {
protected:
    void SetUp() override {
        SelectionTest::SetUp();
        Unit(10, 1, 0, 0);        // own warrior
        Unit(11, 1, 10, 0, true); // own engineer
        Unit(20, 2, 40, 0);       // enemy
        Unit(30, 3, 50, 0);       // ally without command
        Unit(40, 4, 60, 0);       // ally who lets us command
        Place<VObject>(50, 0, 0, 30, type_bits::kRune);
        Place<VObject>(51, 0, 0, 40, type_bits::kAnimaCrystal);
        Place<VObject>(52, 2, 0, 50, type_bits::kRune); // a hostile rune that can be attacked
        // The value is a set of bits seen from player 1: 1 is hostile, 2 is friendly and 8 lets us
        // command. Player 4 has 2 | 8, so unit 40 takes our orders, while unit 30 of player 3 does
        // not.
        mWorld.mAlliances[{1, 2}] = 1;
        mWorld.mAlliances[{1, 3}] = 2;
        mWorld.mAlliances[{1, 4}] = 2 | 8;
    }
    void ClickOn(int32_t id) {
        // The world reports this object as the one under the cursor, whatever the click's
        // coordinates are. It is reset afterwards so that a later plain Click meets bare ground.
        mWorld.mPicked = mHost.FindObject(id);
        Click(0, 0);
        mWorld.mPicked = nullptr;
    }
    // Each unit's order, from the server front's record.
    std::map<uint32_t, Order> OrdersByUnit() const {
        // A unit that was ordered more than once keeps its last order, so the record should be
        // cleared before the click under test.
        std::map<uint32_t, Order> out;
        for (const auto& sent : mWorld.mOrders)
            for (uint32_t id : sent.ids)
                out[id] = sent.order;
        return out;
    }
};

// The rungs are tried against the whole selection, not only the clicked object. The same rune 50
// gives an order when engineer 11 is selected and becomes the selection itself when only warrior
// 10 is. An order leaves the selection as it was; a click that sends none changes it.
TEST_F(OrdersTest, AClickOnAnObjectClimbsTheLadder) {
    struct Case {
        const char* what;
        std::vector<int32_t> selection;
        int32_t clicked;
        uint8_t key;
        int32_t kind; // the order sent, -1 none
        std::vector<uint32_t> orderedUnits;
        std::vector<int32_t> selectionAfter;
    };
    const Case cases[] = {
        {"a rune goes to the first engineer", {10, 11}, 50, 0, 2, {11}, {10, 11}},
        {"a crystal goes to the first engineer", {11}, 51, 0, 4, {11}, {11}},
        {"a rune without an engineer is selected", {10}, 50, 0, -1, {}, {50}},
        {"a hostile rune without an engineer is attacked", {10}, 52, 0, 1, {10}, {10}},
        {"an own unit is selected", {11}, 10, 0, -1, {}, {10}},
        {"Shift adds it", {11}, 10, VK_SHIFT, -1, {}, {11, 10}},
        {"a friendly unit is selected", {10}, 30, 0, -1, {}, {30}},
        {"a hostile unit is attacked", {10, 11}, 20, 0, 1, {10, 11}, {10, 11}},
        {"allies who let us command attack too", {40}, 20, 0, 1, {40}, {40}},
        {"only uncommandable units selected: the enemy is selected", {30}, 20, 0, -1, {}, {20}},
    };
    for (const Case& c : cases) {
        // Selection and orders are set anew for each row, so the rows do not depend on their
        // order.
        mIntf.mSelection = c.selection;
        mWorld.mOrders.clear();
        if (c.key)
            Hold(c.key, true);
        // The key is down only around the click. Left down, it would turn the clicks of the rows
        // after it into Shift clicks.
        ClickOn(c.clicked);
        if (c.key)
            Hold(c.key, false);
        if (c.kind < 0) {
            EXPECT_TRUE(mWorld.mOrders.empty()) << c.what;
        } else {
            // An assertion that stops the test, because the lines below read the first order and
            // there must be one.
            ASSERT_EQ(mWorld.mOrders.size(), 1u) << c.what;
            EXPECT_EQ(mWorld.mOrders[0].order.mKind, c.kind) << c.what;
            EXPECT_EQ(mWorld.mOrders[0].order.mTargetId, c.clicked) << c.what;
            EXPECT_EQ(mWorld.mOrders[0].ids, c.orderedUnits) << c.what;
        }
        EXPECT_EQ(Selected(), c.selectionAfter) << c.what;
    }
}

// An order travels two roads at once: one record to the server front with the ids of all its
// units, and one message to each unit on this machine. Shift must switch both together, or the
// server and the local units would disagree about the waiting orders.
TEST_F(OrdersTest, ShiftQueuesWithMessage35ElseReplacesWith36AndEachUnitOnce) {
    struct Case {
        bool shift;
        OrderRoad road;
        int message;
    };
    for (const Case c : {Case{false, OrderRoad::Set, 36}, Case{true, OrderRoad::Queue, 35}}) {
        mWorld.mOrders.clear();
        mWorld.mMessages.clear();
        mIntf.mSelection = {10, 20, 10, 40, 77}; // twice, an enemy, an ally, a vanished id
        Order order;
        order.mKind = order_kind::kScatter;
        if (c.shift)
            Hold(VK_SHIFT, true);
        mIntf.OrderSelected(order);
        Hold(VK_SHIFT, false);
        ASSERT_EQ(mWorld.mOrders.size(), 1u);
        EXPECT_EQ(mWorld.mOrders[0].road, c.road);
        EXPECT_EQ(mWorld.mOrders[0].player, 1);
        EXPECT_EQ(mWorld.mOrders[0].ids, (std::vector<uint32_t>{10, 40}));
        // Two messages for the two units left, 10 and 40. The second 10 in the selection must not
        // bring a third.
        ASSERT_EQ(mWorld.mMessages.size(), 2u);
        for (const auto& m : mWorld.mMessages)
            EXPECT_EQ(m.message, c.message);
    }
}

// Unit 20 is hostile and is filtered out, which leaves an order with no ids. It is still sent
// once, but no unit gets a message.
TEST_F(OrdersTest, AnOrderToNothingCommandableStillReachesTheServer) {
    mIntf.mSelection = {20};
    mIntf.OrderSelected(Order{});
    ASSERT_EQ(mWorld.mOrders.size(), 1u);
    EXPECT_TRUE(mWorld.mOrders[0].ids.empty());
    EXPECT_TRUE(mWorld.mMessages.empty());
}

// A single unit goes to the clicked point itself. With several units the formation gives each its
// own place, so the click is split into one order per unit.
TEST_F(OrdersTest, AGroundClickMovesOneUnitToThePointAndSeveralInFormation) {
    mIntf.SelectOnly(10);
    Click(30, 30);
    ASSERT_EQ(mWorld.mOrders.size(), 1u);
    EXPECT_EQ(mWorld.mOrders[0].order.mKind, order_kind::kMove);
    // The click goes from the ground to the screen and back, so the point returns only
    // approximately.
    EXPECT_NEAR(mWorld.mOrders[0].order.mPoint.x, 30.0f, 0.2f);
    EXPECT_NEAR(mWorld.mOrders[0].order.mPoint.y, 30.0f, 0.2f);
    EXPECT_EQ(mWorld.mMessages.size(), 1u);

    // Without this, the single-unit order from the first half would mix with the formation's
    // orders.
    mWorld.mOrders.clear();
    mIntf.mSelection = {10, 11, 40};
    mIntf.SetFormation(kFormationLine);
    Click(30, 30);
    const auto orders = OrdersByUnit();
    ASSERT_EQ(orders.size(), 3u) << "each unit its own order";
    EXPECT_NE(orders.at(10).mPoint, orders.at(11).mPoint);
    EXPECT_NE(orders.at(11).mPoint, orders.at(40).mPoint);
}

TEST_F(OrdersTest, ShiftQueuesGroupOrdersToo) {
    mIntf.mSelection = {10, 11};
    Hold(VK_SHIFT, true);
    Click(30, 30);
    Hold(VK_SHIFT, false);
    // Two units mean two separate orders, and both have to be queued; one replacing order would
    // wipe what that unit was still to do.
    ASSERT_EQ(mWorld.mOrders.size(), 2u);
    for (const auto& sent : mWorld.mOrders)
        EXPECT_EQ(sent.road, OrderRoad::Queue);
}

TEST_F(OrdersTest, AWaitingCommandTakesTheClickInsteadOfAnOrder) {
    WaitingControl control;
    mIntf.mSelection = {10};
    mIntf.SetPointTarget(&control, 3);
    // While the control answers false, the interface keeps it and offers it the next click as
    // well.
    control.mDone = false;
    Click(5, 5);
    ClickOn(20); // over an object while a point is awaited: the ground under it
    EXPECT_EQ(control.mPoints.size(), 2u);
    EXPECT_TRUE(control.mObjects.empty());
    EXPECT_EQ(mIntf.GetPointTarget(), &control) << "still waiting";
    control.mDone = true;
    // This click is accepted, which ends the wait. None of the three clicks may also have moved
    // unit 10.
    Click(5, 5);
    EXPECT_EQ(mIntf.GetPointTarget(), nullptr);
    EXPECT_TRUE(mWorld.mOrders.empty());

    // The last two numbers are the mode, which says what objects are wanted, and the cursor shown
    // while waiting.
    mIntf.SetObjectTarget(&control, 5, 2);
    ClickOn(20);
    EXPECT_EQ(control.mObjects, std::vector<int32_t>{20});
    EXPECT_EQ(mIntf.GetObjectTarget(), nullptr);
    EXPECT_TRUE(mWorld.mOrders.empty());
}

// Cursor 9 is the waiting cursor given with the command, and it stays when the object does not
// suit the mode; 4 and 5 mean it would be taken. Mode 1, for example, takes rune 50 but not
// crystal 51, and mode 2 takes the crystal. Modes 0 and 8 take nothing.
TEST_F(OrdersTest, TheCursorShowsWhetherTheWaitingCommandTakesTheObject) {
    WaitingControl control;
    // Unit 30 belongs to a friend, and the traitor mark is what makes mode 5 accept it. Unit 10,
    // without the mark, is refused by the same mode.
    dynamic_cast<Creature&>(*mHost.FindObject(30)).sv.mIsTraitor = 1;
    struct Case {
        int32_t mode;
        int32_t picked; // 0 none
        int32_t cursor;
    };
    const Case cases[] = {
        {5, 0, 9},  {5, 20, 4}, {5, 10, 9}, {5, 30, 4}, {1, 50, 5}, {1, 51, 9},
        {2, 51, 5}, {3, 10, 5}, {4, 20, 9}, {4, 10, 5}, {6, 20, 5}, {6, 50, 9},
        {7, 20, 4}, {7, 52, 9}, {0, 20, 9}, {8, 20, 9},
    };
    for (const Case& c : cases) {
        mIntf.SetObjectTarget(&control, c.mode, 9);
        // Reset for each row, so that a cursor set by the row before cannot pass for this row's
        // answer.
        mHost.mCursor = 9;
        mWorld.mPicked = c.picked ? mHost.FindObject(c.picked) : nullptr;
        mIntf.UpdateCursor(100, 100);
        EXPECT_EQ(mHost.mCursor, c.cursor) << "mode " << c.mode << " over " << c.picked;
    }
}

// A marker needs all of these: the unit is driving, its goal is not close by, and its order is
// fresh. The last three rows each break one condition. The unit stands at the origin, so the goal
// at (5, 5) is about 7 units away and counts as reached.
TEST_F(OrdersTest, MovingSelectedUnitsGetADestinationPyramid) {
    Creature& unit = dynamic_cast<Creature&>(*mHost.FindObject(10));
    mIntf.SelectOnly(10);
    struct Case {
        const char* what;
        Vector3 destination;
        bool driving;
        float orderTime;
        bool drawn;
    };
    const Case cases[] = {
        {"on its way", {50, 0, 0}, true, 0.0f, true},
        {"nearly there", {5, 5, 0}, true, 0.0f, false},
        {"not driving", {50, 0, 0}, false, 0.0f, false},
        {"an old order", {50, 0, 0}, true, 1.0f, false},
    };
    for (const Case& c : cases) {
        unit.mDriveToPosition = c.destination;
        unit.mDriveToActive = c.driving ? 1 : 0;
        unit.mOrderTime = c.orderTime;
        // The renderer's count only grows, so the test looks at the difference: four triangles are
        // one pyramid, its three sides and its base.
        const uint32_t before = gRenderer.mTrianglesDrawn;
        mIntf.DrawOrderMarkers();
        EXPECT_EQ(gRenderer.mTrianglesDrawn - before, c.drawn ? 4u : 0u) << c.what;
    }
}

// Vertex 0 is the tip at height 0, and vertices 1 to 3 form the base 10 above it, with sides of
// 6.67. The vertices are held by reference, so a colour set later shows in them at once.
TEST(PyramidMarker, StandsOnItsTipUnderAnEquilateralBaseAndTakesItsColour) {
    Pyramid pyramid;
    const auto& v = pyramid.GetVertices();
    EXPECT_EQ(v[0].x, 0.0f);
    EXPECT_EQ(v[0].z, 0.0f);
    const auto side = [&](int a, int b) { return std::hypot(v[a].x - v[b].x, v[a].y - v[b].y); };
    for (int i = 1; i <= 3; ++i)
        EXPECT_FLOAT_EQ(v[size_t(i)].z, 10.0f);
    EXPECT_NEAR(side(1, 2), 6.6666667, 1e-4);
    EXPECT_NEAR(side(2, 3), 6.6666667, 1e-3);
    EXPECT_NEAR(side(3, 1), 6.6666667, 1e-3);
    EXPECT_EQ(pyramid.GetColorIndex(), 9);
    pyramid.SetColor(Pyramid::kMarkerColour);
    EXPECT_EQ(v[2].GetColor(), Color(255, 210, 0, 255));
    // An index without a colour is ignored and the marker colour set before stays in force.
    pyramid.SetColor(12);
    EXPECT_EQ(pyramid.GetColorIndex(), Pyramid::kMarkerColour) << "no such colour";
}

} // namespace
