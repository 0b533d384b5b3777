// The markers over a selected unit's running tasks and pending orders, shown while Shift is
// held: which marker each order kind and task shows, where it stands, and that only loaded
// sprites are drawn, for the first selected unit the player may command.

#include "ai/Task.h"
#include "ai/UnitAI.h"
#include "tests/ui/SelectionTestSupport.h"
#include "ui/TaskMarkers.h"

#include <string>

using namespace selection_test;

namespace {

// A task of any kind that leads to a point, or to none.
class PointTask : public Task {
public:
    PointTask(uint16_t type, const Vector3* point, std::vector<Vector3> route = {})
        : Task(type, 0), mHasPoint(point != nullptr), mPoint(point ? *point : Vector3::Zero()),
          mRoute(std::move(route)) {}
    int Update() override { return kRunning; }
    const char* GetName() const override { return "PointTask"; }
    bool GetTargetPosition(Vector3& position) const override {
        position = mPoint;
        return mHasPoint;
    }
    std::vector<Vector3> GetRoutePoints() const override { return mRoute; }

private:
    bool mHasPoint;
    Vector3 mPoint;
    std::vector<Vector3> mRoute;
};

// Takes every order and never thinks, so what it is given stays pending.
class PendingController : public UnitAI {
public:
    using UnitAI::UnitAI;
    void Think() override {}
    bool AcceptsOrder(const Order&) const override { return true; }
};

std::unique_ptr<Order> MakeOrder(int32_t kind, const Vector3& point) {
    auto order = std::make_unique<Order>();
    order->mKind = kind;
    order->mPoint = point;
    return order;
}

std::string Describe(const std::vector<TaskMarker>& markers) {
    std::string text;
    for (const TaskMarker& m : markers)
        text += std::to_string(m.number) + "@" + std::to_string(int(m.point.x)) + " ";
    return text;
}

TEST(TaskMarkerTable, EachOrderKindShowsItsMarker) {
    // Kinds 0..19: 1 attack, 2 rune, 3 build, 4 collect, 6 guard a point, 7 guard an object,
    // 8 heal, 9 move, 10 patrol, 11 scatter, 18 hold; the rest show nothing.
    const int expected[] = {-1, 4,  3,  10, 14, -1, 15, 11, 2,  17,
                            18, 17, -1, -1, -1, -1, -1, -1, 24, -1};
    for (int32_t kind = 0; kind < 20; ++kind)
        EXPECT_EQ(MarkerForOrderKind(kind), expected[kind]) << "kind " << kind;
    EXPECT_EQ(MarkerForOrderKind(-1), -1);
}

TEST(TaskMarkerTable, MarkerNumbersShareSprites) {
    const struct {
        int number;
        const char* sprite;
    } cases[] = {{0, "kMoveTo8.bmp"},  {1, "kMoveTo8.bmp"},           {2, "kHeal8.bmp"},
                 {4, "kAttack8.bmp"},  {7, "kSuicide8.bmp"},          {10, "kMoveTo8.bmp"},
                 {13, "kAttack8.bmp"}, {15, "kGuard8.bmp"},           {17, "kMoveTo8.bmp"},
                 {18, "kPatrol8.bmp"}, {19, "kRuneDistraction8.bmp"}, {23, "kRuneTerrify8.bmp"},
                 {24, "kStop8.bmp"}};
    for (const auto& c : cases)
        EXPECT_STREQ(TaskMarkerSpriteName(c.number), c.sprite) << c.number;
    EXPECT_EQ(TaskMarkerSpriteName(-1), nullptr);
    EXPECT_EQ(TaskMarkerSpriteName(kTaskMarkerCount), nullptr);
}

TEST(TaskMarkerTable, AMarkerStandsBeyondThePointSeenFromTheEyeOverTheGround) {
    const Vector3 eye(0.0f, 0.0f, 0.0f), point(30.0f, 40.0f, 0.0f);
    EXPECT_EQ(TaskMarkerGroundPoint(eye, point), Vector3(33.0f, 44.0f, 0.0f));
    EXPECT_EQ(TaskMarkerPlace(eye, point, 12.0f), Vector3(33.0f, 44.0f, 17.0f));
    // The eye over the point: the line goes straight down, and the marker stays over the point.
    const Vector3 above(30.0f, 40.0f, 200.0f);
    const Vector3 place = TaskMarkerPlace(above, point, -3.0f);
    EXPECT_FLOAT_EQ(place.x, 30.0f);
    EXPECT_FLOAT_EQ(place.y, 40.0f);
    EXPECT_FLOAT_EQ(place.z, 2.0f);
    EXPECT_EQ(TaskMarkerPlace(point, point, 0.0f), Vector3(30.0f, 40.0f, 5.0f)) << "no line";
}

TEST(TaskMarkerTable, TasksWithAPlaceThenPendingOrdersAreMarked) {
    PendingController controller(0);
    const Vector3 walk(100, 0, 0), prey(200, 0, 0);
    controller.QueueTask(std::make_unique<PointTask>(Task::kMoveToPosition, &walk));
    controller.QueueTask(std::make_unique<PointTask>(Task::kHoldPosition, nullptr));
    controller.QueueTask(std::make_unique<PointTask>(Task::kAttackObject, &prey));
    controller.QueueTask(std::make_unique<PointTask>(
        Task::kPatrol, &prey, std::vector<Vector3>{{300, 0, 0}, {400, 0, 0}}));
    controller.QueueOrder(MakeOrder(order_kind::kMove, {500, 0, 0}));
    controller.QueueOrder(MakeOrder(order_kind::kNoTask, {600, 0, 0}));
    controller.QueueOrder(MakeOrder(order_kind::kHoldPosition, {700, 0, 0}));
    EXPECT_EQ(Describe(CollectTaskMarkers(controller)),
              "17@100 4@200 18@300 18@400 17@500 24@700 ");
}

class TaskMarkerDrawing : public SelectionTest {
protected:
    void SetUp() override {
        // Two of the sprites exist, the walk's and the attack's, before the interface starts.
        surface_test::SurfaceTest::SetUp();
        const std::vector<image_test::Bgr> pixels(8 * 8, image_test::Bgr{0, 200, 0});
        WriteImage("kMoveTo8.bmp", image_test::MakeBmp24(8, 8, pixels));
        WriteImage("kAttack8.bmp", image_test::MakeBmp24(8, 8, pixels));
        ASSERT_TRUE(mIntf.Init());
        mIntf.CreateMapPanes();
        SetGameScreenHost(&mHost);
        platform::ResetKeyboardState();
        // kMoveTo8 serves markers 0, 1, 10, 16 and 17; kAttack8 4, 9, 12 and 13.
        EXPECT_EQ(mIntf.LoadCommandBitmaps(), 9);
        mHost.mSpectre->SetPlacement(Vector3(0, -300, 200), Quat());
        Creature& unit = Unit(10, 1, 0, 0);
        auto controller = std::make_unique<PendingController>(10);
        mController = controller.get();
        unit.mAI = std::move(controller);
        Unit(11, 1, 50, 0);
        Unit(20, 2, 80, 0);
    }

    int Sprites() const {
        int count = 0;
        for (const auto& call : mRecorder.Calls())
            count += call.kind == platform::DeviceCallKind::DrawPrimitive ||
                     call.kind == platform::DeviceCallKind::DrawIndexedPrimitive;
        return count;
    }
    int DrawnNow() {
        mRecorder.Clear();
        mIntf.DrawWorldOverlays();
        return Sprites();
    }

    // The overlay pass's draws that are markers: the pass also rings the selected objects.
    int MarkersDrawnNow() {
        mIntf.FreeCommandBitmaps();
        const int others = DrawnNow();
        mIntf.LoadCommandBitmaps();
        return DrawnNow() - others;
    }

    PendingController* mController = nullptr;
};

TEST_F(TaskMarkerDrawing, OnlyLoadedSpritesAreDrawnAndEachMarkerOnce) {
    const Vector3 walk(100, 0, 0), prey(80, 0, 0);
    mController->QueueTask(std::make_unique<PointTask>(Task::kMoveToPosition, &walk));
    mController->QueueTask(std::make_unique<PointTask>(Task::kAttackObject, &prey));
    mController->QueueOrder(MakeOrder(order_kind::kMove, {150, 0, 0}));
    mController->QueueOrder(MakeOrder(order_kind::kHeal, {150, 0, 0})); // no sprite for it
    GameThing& unit = *mHost.FindObject(10);
    mRecorder.Clear();
    EXPECT_EQ(mIntf.DrawTaskMarkers(unit), 3);
    EXPECT_EQ(Sprites(), 3);
    mIntf.FreeCommandBitmaps();
    EXPECT_EQ(mIntf.DrawTaskMarkers(unit), 0);
}

TEST_F(TaskMarkerDrawing, ShiftShowsTheFirstSelectedCommandableUnitsMarkers) {
    const Vector3 walk(100, 0, 0);
    mController->QueueTask(std::make_unique<PointTask>(Task::kMoveToPosition, &walk));
    const struct {
        const char* what;
        std::vector<int32_t> selection;
        bool shift;
        int sprites;
    } cases[] = {
        {"Shift, own unit first", {10, 11}, true, 1},
        {"no Shift", {10, 11}, false, 0},
        {"another unit first", {11, 10}, true, 0},
        {"an enemy first", {20, 10}, true, 0},
        {"nothing selected", {}, true, 0},
    };
    for (const auto& c : cases) {
        mIntf.mSelection = c.selection;
        Hold(platform::VK_SHIFT, c.shift);
        EXPECT_EQ(MarkersDrawnNow(), c.sprites) << c.what;
    }
}

} // namespace
