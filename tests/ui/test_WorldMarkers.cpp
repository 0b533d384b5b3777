// The rings and boxes in the 3D view, as the recording device receives them.

#include "CommandBarTestSupport.h"

#include "common/renderer/LineList.h"
#include "platform/Ticks.h"
#include "ui/WorldMarkers.h"

#include <cmath>
#include <cstring>

namespace {

using namespace commandbar_test;
using platform::DeviceCall;
using platform::DeviceCallKind;

class WorldMarkersTest : public CommandBarTest {
protected:
    void SetUp() override {
        CommandBarTest::SetUp();
        platform::SetSteppedTicksForTesting(true);
        gRenderer.SetCurrentViewport(gRenderer.mDefaultViewport);
        ASSERT_TRUE(gRenderer.BeginScene());
        // Clearing last drops what the setup itself sent to the device, so that the tests count
        // their own draws alone.
        mRecorder.Clear();
    }
    void TearDown() override {
        gRenderer.EndScene();
        // The stepped clock is a switch for the whole process, so it is turned off again for the
        // tests that follow.
        platform::SetSteppedTicksForTesting(false);
        CommandBarTest::TearDown();
    }
    // The line lists drawn, each as its vertices.
    std::vector<std::vector<platform::LVertex>> Lines() const {
        std::vector<std::vector<platform::LVertex>> lists;
        for (const DeviceCall& call : mRecorder.Calls())
            if (call.kind == DeviceCallKind::DrawPrimitive &&
                call.state == platform::D3DPT_LINELIST) {
                std::vector<platform::LVertex> vertices(call.vertexCount);
                // This copies the recorded bytes as they are, so it relies on each line list being
                // drawn with LVertex vertices.
                std::memcpy(vertices.data(), call.vertices.data(), call.vertices.size());
                lists.push_back(vertices);
            }
        return lists;
    }
};

TEST_F(WorldMarkersTest, ARingHugsTheGroundAndTurnsWithTheTicks) {
    mWorld.mGroundHeight = 7.0f;
    // The clock stands still unless a test moves it. Spinning up to the present tick here means
    // that the two rings drawn next add nothing to the angle in start.
    world_markers::AdvanceSpin(platform::GetTickCount());
    const float start = world_markers::GetSpin();
    DrawSelectionRing(Vector3(100, 50, 0), 10.0f, 0);
    DrawSelectionRing(Vector3(300, 50, 0), 10.0f, 1);
    auto lines = Lines();
    ASSERT_EQ(lines.size(), 2u);
    // Eight segments of two vertices each make 16, and vertex 15 has to meet vertex 0.
    ASSERT_EQ(lines[0].size(), 16u);
    const float c = std::cos(start), s = std::sin(start);
    EXPECT_NEAR(lines[0][0].x, 100.0f + 10.0f * c, 1e-3f);
    EXPECT_NEAR(lines[0][0].y, 50.0f + 10.0f * s, 1e-3f);
    // The height comes from the ground, 7 plus a lift of 4, and not from the z of 0 passed in.
    EXPECT_FLOAT_EQ(lines[0][0].z, 11.0f);
    EXPECT_EQ(lines[0][15].x, lines[0][0].x) << "the last segment closes the ring";
    EXPECT_NEAR(lines[1][0].x - 300.0f, lines[0][0].x - 100.0f, 1e-3f) << "one angle a frame";
    EXPECT_EQ(lines[0][0].color, Color(255, 210, 0, 255).GetWord());
    EXPECT_EQ(lines[1][0].color, Color(255, 0, 0, 255).GetWord());

    platform::AdvanceTicksForTesting(10000); // ten seconds with no ring drawn
    mRecorder.Clear();
    DrawSelectionRing(Vector3(0, 0, 0), 10.0f, 0);
    // Ten seconds turn the ring by 1 radian. DrawSelectionRing moves the spin on by itself, and
    // the remainder keeps the comparison right if the angle passed a full turn in between.
    EXPECT_NEAR(std::remainder(world_markers::GetSpin() - start, 6.2831853f), 1.0f, 1e-3f);
    // At that rate 100 seconds are 10 radians, more than a whole turn, and the angle must still
    // come out below one.
    platform::AdvanceTicksForTesting(100000);
    world_markers::AdvanceSpin(platform::GetTickCount());
    EXPECT_LT(world_markers::GetSpin(), 6.2831853f) << "a long pause still wraps once";
}

TEST_F(WorldMarkersTest, AnObjectsBoxIsTwelveCyanEdgesAtItsPlace) {
    VObject object;
    object.mBounds.min = Vector3(-1, -2, 0);
    object.mBounds.max = Vector3(1, 2, 3);
    object.s.mPosition = Vector3(50, 60, 70);
    DrawObjectBox(object);
    auto lines = Lines();
    ASSERT_EQ(lines.size(), 1u);
    ASSERT_EQ(lines[0].size(), 24u);
    float total = 0.0f;
    for (size_t i = 0; i < 24; i += 2) {
        const auto& a = lines[0][i];
        const auto& b = lines[0][i + 1];
        total += std::sqrt((a.x - b.x) * (a.x - b.x) + (a.y - b.y) * (a.y - b.y) +
                           (a.z - b.z) * (a.z - b.z));
        EXPECT_EQ(a.color, Color(0, 255, 255, 255).GetWord());
    }
    // A box has four edges along each axis, so sides of 2, 4 and 3 add up to 36. A missing or
    // doubled edge would change the sum.
    EXPECT_FLOAT_EQ(total, 4.0f * (2.0f + 4.0f + 3.0f));
    // The first edge runs from the minimum corner along x. A quarter turn about z brings its end
    // from (2, 0, 0) to (0, 2, 0), and a turn the wrong way would give -2.
    const auto turned = world_markers::BoxEdges(Vector3(0, 0, 0), Vector3(2, 0, 0),
                                                Quat(Vector3(0, 0, 1), 3.14159265f / 2.0f));
    EXPECT_NEAR(turned[1].y, 2.0f, 1e-5f) << "the box turns with the object";
}

TEST_F(WorldMarkersTest, ThePlacementRingIsGoldOnlyWhereTheBuildingMayStand) {
    Start();
    mWorld.AddTemplate<AnimaPlant>("AnimaPlant").mTapRadius = 250.0f;
    mWorld.AddTemplate<Building>("GreenStorage");
    struct Case {
        int32_t code;
        float x;
        bool fountain;
        int32_t colour;
    };
    // Negative x is ground that refuses the building and gives colour 2, whether or not a fountain
    // is near. Code 5 also needs a fountain and gives 1 without one, while code 6 does without.
    const Case cases[] = {
        {6, -10, false, 2}, {6, 10, false, 0}, {5, 10, false, 1},
        {5, 10, true, 0},   {5, -10, true, 2},
    };
    for (const Case& c : cases) {
        // Each case starts with no placement pending, so the colour belongs to the command just
        // given.
        Bar().CancelPending();
        Bar().ExecuteCommand(c.code);
        mWorld.mFountainNear = c.fountain;
        EXPECT_EQ(mIntf.PlacementRingColour(Vector3(c.x, 0, 0)), c.colour)
            << c.code << " at " << c.x << (c.fountain ? " by a fountain" : "");
    }
    mRecorder.Clear();
    // Nothing is selected, but the last case left its placement pending, so the one line list is
    // that building's ring.
    mIntf.DrawSelectionMarkers();
    ASSERT_EQ(Lines().size(), 1u) << "the ghost under the pointer";
}

TEST_F(WorldMarkersTest, SelectedObjectsAreRingedAndBoxedOnDemand) {
    Start();
    Unit(10, 1).mVisible = 1;
    Unit(11, 2).mVisible = 1;
    Unit(12, 1).mVisible = 0;
    mIntf.mSelection = {10, 11, 12};
    mIntf.DrawSelectionMarkers();
    auto lines = Lines();
    ASSERT_EQ(lines.size(), 2u) << "the unseen unit has no ring";
    EXPECT_EQ(lines[0][0].color, Color(255, 210, 0, 255).GetWord());
    EXPECT_EQ(lines[1][0].color, Color(255, 0, 0, 255).GetWord());
    mRecorder.Clear();
    mIntf.mShowCollisionBoxes = 1;
    mIntf.DrawSelectionMarkers();
    // Two rings and two boxes: the unseen unit 12 gets neither.
    EXPECT_EQ(Lines().size(), 4u);
}

} // namespace
