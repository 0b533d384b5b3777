/*
 * Drives the renderer's frame loop on a recording device and checks what one Render() call draws,
 * clears, presents and throws away. The draw callbacks report through two globals, one listing the
 * cameras in drawing order and one counting overlay calls, and the fixture empties both before
 * each test. A typical test starts the renderer, adds cameras or callbacks, clears the recorder so
 * that start-up calls do not count, renders, and then compares the globals and the recorded device
 * calls. Cameras handed to the renderer may be deleted by a later Render(), so after that their
 * pointers serve for comparison only.
 */
#include "RendererTestFixture.h"

#include "platform/graphics/Direct3D.h"
#include "platform/graphics/DirectDraw.h"
#include "platform/graphics/DrawSurface.h"

using namespace platform;
using namespace renderer_test;

namespace {

using RendererFrameTest = RendererTest;

// Filled by RecordScene in drawing order. A null entry stands for a scene drawn without a camera.
std::vector<Camera*> gDrawnCameras;
void RecordScene(Camera* camera) {
    gDrawnCameras.push_back(camera);
}

int gOverlayCalls = 0;
void CountOverlay() {
    ++gOverlayCalls;
}

// Builds a camera that records itself when drawn. Its viewport is created on the current device,
// so the tests start the renderer before calling this. The result is a raw pointer that the tests
// pass on to AddCamera().
Camera* MakeCamera(int32_t x, int32_t y, int32_t width, int32_t height, const char* name) {
    auto* camera = new Camera();
    camera->Set(gRenderer.CreateViewport(x, y, width, height), name);
    camera->mDrawCallback = RecordScene;
    return camera;
}

// Walks the whole map instead of looking the key up, so that a second camera under the same key
// would be counted and not hidden.
int CamerasUnder(const char* key) {
    int count = 0;
    for (auto it = gRenderer.mCameras->Begin(); !it.IsAtEnd(); ++it)
        if (gRenderer.mCameras->GetAt(it)->mKey == key)
            ++count;
    return count;
}

class FrameTest : public RendererFrameTest {
protected:
    // The globals outlive a single test, so without this reset the cameras and overlay calls of an
    // earlier test would spoil the exact comparisons.
    void SetUp() override {
        RendererFrameTest::SetUp();
        gDrawnCameras.clear();
        gOverlayCalls = 0;
    }
};

// Start() alone builds no device buffers; that takes Window() or Fullscreen(). Render() must then
// answer 0 before it reaches either callback or opens a scene.
TEST_F(FrameTest, NothingIsDrawnWhileTheDeviceIsNotReady) {
    ASSERT_TRUE(Start());
    gRenderer.SetDrawCallback(RecordScene);
    gRenderer.SetPostDrawCallback(CountOverlay);
    EXPECT_EQ(gRenderer.Render(), 0);
    EXPECT_TRUE(gDrawnCameras.empty());
    EXPECT_EQ(gOverlayCalls, 0);
    EXPECT_EQ(mRecorder.Count(DeviceCallKind::BeginScene), 0);
}

TEST_F(FrameTest, WithoutCamerasTheDefaultViewportIsClearedAndTheSceneGetsNull) {
    ASSERT_TRUE(StartWindowed());
    gRenderer.SetDrawCallback(RecordScene);
    gRenderer.SetPostDrawCallback(CountOverlay);
    // Sampled before the frame because only the growth matters; the check does not fix how many
    // presents one frame takes.
    const uint64_t presents = Graphics().presentCount;
    mRecorder.Clear();
    EXPECT_EQ(gRenderer.Render(), 1);
    ASSERT_EQ(gDrawnCameras.size(), 1u);
    EXPECT_EQ(gDrawnCameras[0], nullptr);
    EXPECT_EQ(gOverlayCalls, 1);
    EXPECT_EQ(mRecorder.Count(DeviceCallKind::Clear), 1);
    EXPECT_EQ(mRecorder.Count(DeviceCallKind::BeginScene), 1);
    EXPECT_EQ(mRecorder.Count(DeviceCallKind::EndScene), 1);
    EXPECT_GT(Graphics().presentCount, presents);
    EXPECT_EQ(gRenderer.mCurrentViewport, gRenderer.mDefaultViewport);
}

TEST_F(FrameTest, TheZBufferIsClearedOnlyWhileItsStateIsOn) {
    ASSERT_TRUE(StartWindowed());
    // Both settings run on the same renderer, so the second pass also shows that the Z flag is
    // taken from the current state at each clear.
    for (bool on : {true, false}) {
        gRenderer.mRenderStates.SetZBuffer(on ? ZBufferOn : ZBufferOff);
        mRecorder.Clear();
        gRenderer.Render();
        const auto& calls = mRecorder.Calls();
        const auto clear = std::find_if(calls.begin(), calls.end(), [](const DeviceCall& c) {
            return c.kind == DeviceCallKind::Clear;
        });
        // Guards the dereference below: without a Clear call the iterator would be the end of the
        // list.
        ASSERT_NE(clear, calls.end());
        EXPECT_EQ((clear->state & D3DCLEAR_ZBUFFER) != 0, on);
    }
}

TEST_F(FrameTest, ActiveCamerasDrawInOrderAndInactiveOnesGoAtTheNextFrame) {
    ASSERT_TRUE(StartWindowed());
    Camera* first = MakeCamera(0, 0, 320, 480, "Left");
    Camera* second = MakeCamera(320, 0, 320, 480, "Right");
    gRenderer.AddCamera("Left", first);
    gRenderer.AddCamera("Right", second);
    gRenderer.Render();
    EXPECT_EQ(gDrawnCameras, (std::vector<Camera*>{first, second}));

    gDrawnCameras.clear();
    // This only marks the camera. The next Render() removes and deletes it, so first must not be
    // dereferenced after that call.
    first->mActive = 0;
    // Taken after the mark and before the frame, so the difference of one is the viewport released
    // by the frame itself.
    const int64_t liveBefore = LiveGraphicsObjects();
    gRenderer.Render();
    EXPECT_EQ(gDrawnCameras, std::vector<Camera*>{second});
    EXPECT_EQ(gRenderer.mCameras->GetCount(), 1);
    EXPECT_EQ(LiveGraphicsObjects(), liveBefore - 1) << "the camera's viewport went with it";
}

// A camera cleared by a draw callback is judged when the walk reaches it: one already drawn
// this frame goes at the next frame, one not yet reached goes at once.
TEST_F(FrameTest, ACameraClearedDuringTheFrameGoesWhenTheWalkReachesIt) {
    ASSERT_TRUE(StartWindowed());
    // Static because the callback is a lambda without captures and can reach them only this way.
    static Camera* first = nullptr;
    static Camera* third = nullptr;
    first = MakeCamera(0, 0, 200, 480, "First");
    Camera* second = MakeCamera(200, 0, 200, 480, "Second");
    third = MakeCamera(400, 0, 240, 480, "Third");
    second->mDrawCallback = [](Camera* camera) {
        gDrawnCameras.push_back(camera);
        if (first && third) { // first frame only: both are deleted afterwards
            first->mActive = 0;
            third->mActive = 0;
            first = third = nullptr;
        }
    };
    gRenderer.AddCamera("First", first);
    gRenderer.AddCamera("Second", second);
    gRenderer.AddCamera("Third", third);
    // The callback nulls first during the frame, so the address is kept here for the comparison
    // below.
    Camera* const firstCamera = first;
    gRenderer.Render();
    EXPECT_EQ(gDrawnCameras, (std::vector<Camera*>{firstCamera, second}));
    // Third had not been reached and is gone already. First was drawn before it was marked and
    // still counts, which leaves First and Second.
    EXPECT_EQ(gRenderer.mCameras->GetCount(), 2);
    gDrawnCameras.clear();
    gRenderer.Render();
    EXPECT_EQ(gDrawnCameras, std::vector<Camera*>{second});
    EXPECT_EQ(gRenderer.mCameras->GetCount(), 1);
}

// The create callback adds a "Terrain" camera on every build and the destroy callback drops
// nothing: after each rebuild exactly one remains, and it draws through the new device.
TEST_F(FrameTest, EveryRebuildLeavesExactlyOneTerrainCameraOnTheNewDevice) {
    Callbacks().addTerrainCamera = true;
    Callbacks().terrainDraw = RecordScene;
    ASSERT_TRUE(StartWindowed());
    // Renders one frame and checks that the single remaining camera belongs to the current device.
    // A failed ASSERT leaves only this lambda, so the later steps still run, and the trace names
    // the step that failed.
    auto check = [&](const char* step) {
        SCOPED_TRACE(step);
        EXPECT_EQ(CamerasUnder("Terrain"), 1);
        gDrawnCameras.clear();
        mRecorder.Clear();
        gRenderer.Render();
        ASSERT_EQ(gDrawnCameras.size(), 1u);
        Viewport* viewport = gDrawnCameras[0]->mViewport;
        ASSERT_NE(viewport, nullptr);
        ASSERT_NE(viewport->mViewport, nullptr);
        EXPECT_EQ(viewport->mViewport->Device(), gRenderer.mDevice);
    };
    check("first build");
    ASSERT_TRUE(gRenderer.Fullscreen(800, 600, 16));
    check("full screen");
    ASSERT_TRUE(gRenderer.Window(640, 480));
    check("back to a window");
    uint8_t handled = 0;
    LResult result = 0;
    // The order of the two resizes matters: 1000 by 700 is larger than the 640 by 480 window
    // before it, while 900 by 600 is smaller than 1000 by 700 in both directions. Swapping them
    // would change which path each step takes.
    gRenderer.HandleWindowMessage(handled, result, nullptr, WM_SIZE, SIZE_RESTORED,
                                  PackPoint(1000, 700));
    check("resized with a rebuild");
    gRenderer.HandleWindowMessage(handled, result, nullptr, WM_SIZE, SIZE_RESTORED,
                                  PackPoint(900, 600));
    check("resized keeping the buffers");
}

TEST_F(FrameTest, ACameraLeftOnAReleasedDeviceIsNeverDrawn) {
    ASSERT_TRUE(StartWindowed());
    Camera* stale = MakeCamera(0, 0, 640, 480, "Stale");
    gRenderer.AddCamera("Stale", stale);
    ASSERT_TRUE(gRenderer.Window(800, 600)); // the callbacks leave the camera in the map
    // The rebuild took away the device's viewport object but kept the Viewport wrapper, so a null
    // inside the wrapper is the mark of a stale camera.
    EXPECT_EQ(stale->mViewport->mViewport, nullptr);
    gRenderer.Render();
    EXPECT_TRUE(gDrawnCameras.empty());
}

// Slot 3 lands at y = 52, which fits a first line at 4 and a step of 16: 4 + 3 * 16. mPending goes
// from 1 to 0 in the frame that draws the text, so a second frame does not draw it again.
TEST_F(FrameTest, APostedMessageIsDrawnOnceAtItsSlotLine) {
    ASSERT_TRUE(StartWindowed());
    gRenderer.mShowPostedMessages = 1;
    PostedMessage* message = gRenderer.PostMessage("hello", 3);
    ASSERT_NE(message, nullptr);
    EXPECT_EQ(message->mX, 4);
    EXPECT_EQ(message->mY, 52);
    EXPECT_EQ(message->mPending, 1);
    gRenderer.Render();
    EXPECT_EQ(message->mPending, 0);
    EXPECT_EQ(gRenderer.mPostedMessages[0].mX, -1) << "lower slots stay unused";
}

// Usable slots run from 0 to kMaxPostedMessageSlots - 1. The cases are one below, one above and
// the largest 32-bit value, and each refusal writes its own log line. No device is started, so
// posting works without one.
TEST_F(FrameTest, PostedMessageSlotsAreBounded) {
    EXPECT_EQ(gRenderer.PostMessage("x", -1), nullptr);
    EXPECT_EQ(gRenderer.PostMessage("x", kMaxPostedMessageSlots), nullptr);
    EXPECT_EQ(gRenderer.PostMessage("x", 0x7fffffff), nullptr);
    EXPECT_EQ(LogLinesStartingWith("Renderer::PostMessage() refused slot").size(), 3u);
    EXPECT_NE(gRenderer.PostMessage("x", kMaxPostedMessageSlots - 1), nullptr);
}

TEST(FrameRate, IsComputedInFloatingPoint) {
    // The first argument is the elapsed time in milliseconds, the second the number of frames. 40
    // * 1000 / 1500 is 26.67 and is cut to 26; 40 * 1000 / 700 is 57.14 and is cut to 57.
    EXPECT_EQ(ComputeFramesPerSecond(1000, 40), 40);
    EXPECT_EQ(ComputeFramesPerSecond(1500, 40), 26); // integer order of operations gives 0
    EXPECT_EQ(ComputeFramesPerSecond(700, 40), 57);  // and 40 here
    // No elapsed time gives the result for one millisecond, 40 * 1000 / 1, instead of a division
    // by zero.
    EXPECT_EQ(ComputeFramesPerSecond(0, 40), 40000);
}

TEST_F(FrameTest, ALostFrontBufferOnFlipIsRestoredAndCleared) {
    ASSERT_TRUE(Start());
    ASSERT_TRUE(gRenderer.Fullscreen(640, 480, 16));
    DrawSurface* front = gRenderer.mFrontBuffer->mSurface;
    DrawSurface* back = gRenderer.mBackBuffer->mSurface;
    BltFx fx;
    // The back buffer is filled with a non-zero value first, so that the zeros read at the end
    // prove a clear and not just untouched memory.
    fx.fillColor = 0xFFFF;
    Rect all{0, 0, 640, 480};
    ASSERT_EQ(back->Blt(&all, nullptr, nullptr, DDBLT_COLORFILL | DDBLT_WAIT, &fx), DD_OK);
    front->MarkLost();
    back->MarkLost();
    // Flip() meets the lost surfaces, restores both and still reports success, so a caller needs
    // no retry of its own.
    EXPECT_TRUE(gRenderer.Flip());
    EXPECT_EQ(front->IsLost(), DD_OK);
    EXPECT_EQ(back->IsLost(), DD_OK);
    EXPECT_EQ(*back->Row16(100), 0u);
    EXPECT_EQ(*front->Row16(100), 0u);
}

TEST_F(FrameTest, LostBuffersAreRestoredAtTheStartOfTheNextFrame) {
    ASSERT_TRUE(StartWindowed());
    // Marks every surface at once, so the restore has to cover the Z-buffer as well as the back
    // buffer before a frame can be drawn.
    gRenderer.mDirectDraw->MarkAllSurfacesLost();
    EXPECT_TRUE(gRenderer.RestoreSurfaces());
    EXPECT_EQ(gRenderer.mBackBuffer->mSurface->IsLost(), DD_OK);
    EXPECT_EQ(gRenderer.mZBuffer->mSurface->IsLost(), DD_OK);
    EXPECT_EQ(gRenderer.Render(), 1);
}

TEST_F(FrameTest, TheFrameRateTextCountsWhatWasDrawnThisFrame) {
    ASSERT_TRUE(StartWindowed());
    // The vertex contents do not matter here, because only the submitted counts are checked: three
    // indices make one triangle.
    gRenderer.SetDrawCallback([](Camera*) {
        LVertex vertices[3];
        const uint16_t indices[3] = {0, 1, 2};
        gRenderer.DrawIndexedTriangles(vertices, 3, indices, 3, 0);
    });
    gRenderer.Render();
    EXPECT_EQ(gRenderer.mTrianglesDrawn, 1u);
    EXPECT_EQ(gRenderer.mVerticesDrawn, 3u);
    gRenderer.Render();
    EXPECT_EQ(gRenderer.mTrianglesDrawn, 1u) << "the counters restart every frame";
}

} // namespace
