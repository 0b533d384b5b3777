/*
 * Checks how a list of line vertices takes storage and hands it to the device in one line-list
 * draw. The fixture opens a windowed renderer and a scene before each test, then closes the scene
 * before the base fixture tears down. Tests fill or resize the list, call Draw, and read the
 * result from the recorded call and from the return code, 0 for success and -1 for failure.
 */
#include "RendererTestFixture.h"

#include "common/renderer/LineList.h"

#include <cstring>
#include <vector>

using namespace platform;
using namespace renderer_test;

namespace {

// Draws go to a device in a scene.
class LineListTest : public RendererTest {
protected:
    void SetUp() override {
        RendererTest::SetUp();
        ASSERT_TRUE(StartWindowed());
        gRenderer.SetCurrentViewport(gRenderer.mDefaultViewport);
        ASSERT_TRUE(gRenderer.BeginScene());
        // Cleared last, so that Calls()[0] in a test is its own draw and not part of the start-up.
        mRecorder.Clear();
    }
    void TearDown() override {
        gRenderer.EndScene();
        RendererTest::TearDown();
    }

    LineList mList;
};

TEST_F(LineListTest, SixVerticesDrawAsThreeSegments) {
    ASSERT_EQ(mList.Allocate(6), 0);
    EXPECT_TRUE(mList.mAllocated);
    for (int i = 0; i < 6; ++i) {
        EXPECT_EQ(mList[i].x, 0.0f); // zeroed
        mList[i].SetPosition(float(i), 2.0f * i, 3.0f);
        mList[i].SetColor(Color(255, 128, 0, 0));
    }
    EXPECT_EQ(mList.Draw(), 0);
    ASSERT_EQ(mRecorder.Calls().size(), 1u);
    const DeviceCall& call = mRecorder.Calls()[0];
    EXPECT_EQ(call.kind, DeviceCallKind::DrawPrimitive);
    EXPECT_EQ(call.state, D3DPT_LINELIST);
    EXPECT_EQ(call.value, D3DVT_LVERTEX);
    EXPECT_EQ(call.flags, 0u);
    ASSERT_EQ(call.vertexCount, 6u);
    std::vector<LVertex> drawn(6);
    std::memcpy(drawn.data(), call.vertices.data(), call.vertices.size());
    // Vertex 5 was given y = 2 x 5 = 10.
    EXPECT_EQ(drawn[5].y, 10.0f);
    EXPECT_EQ(drawn[5].color, Color(255, 128, 0, 0).GetWord());
}

TEST_F(LineListTest, AListLargerThanItsStorageCanHoldIsRefused) {
    // 65536 is one more than kMaxVertices, which is accepted below.
    const std::int32_t refused[] = {65536, 70000, -1};
    for (std::int32_t count : refused) {
        EXPECT_EQ(mList.Allocate(count), -1) << count;
        EXPECT_FALSE(mList.mAllocated);
        EXPECT_EQ(mList.GetVertexCount(), 0u);
        // Drawing an empty list counts as success but sends nothing to the device.
        EXPECT_EQ(mList.Draw(), 0);
    }
    EXPECT_TRUE(mRecorder.Calls().empty());
    ASSERT_EQ(mList.Allocate(LineList::kMaxVertices), 0);
    EXPECT_EQ(mList.GetVertexCount(), 65535u);
}

TEST_F(LineListTest, AClearedOrReallocatedListDrawsOnlyWhatItHolds) {
    ASSERT_EQ(mList.Allocate(10), 0);
    ASSERT_EQ(mList.Allocate(4), 0); // the old storage goes
    EXPECT_EQ(mList.Draw(), 0);
    ASSERT_EQ(mRecorder.Calls().size(), 1u);
    EXPECT_EQ(mRecorder.Calls()[0].vertexCount, 4u);
    mList.Clear();
    EXPECT_FALSE(mList.mAllocated);
    mRecorder.Clear();
    EXPECT_EQ(mList.Draw(), 0);
    EXPECT_TRUE(mRecorder.Calls().empty());
}

TEST_F(LineListTest, AFailedDrawAnswersMinusOne) {
    ASSERT_EQ(mList.Allocate(2), 0);
    Graphics().faults.FailEveryCall(GraphicsOp::DrawPrimitive, DDERR_GENERIC);
    EXPECT_EQ(mList.Draw(), -1);
    // The fault lasts until it is cleared; the list itself survives the failed draw and can be
    // drawn again.
    Graphics().faults.Clear();
    EXPECT_EQ(mList.Draw(), 0);
}

} // namespace
