/*
 * Sends window messages straight to gRenderer.HandleWindowMessage and checks what comes back and
 * what state the renderer is left in. Send resets the two out-values, makes the call and leaves
 * them in the fixture's members; Resize wraps it for a restored window. Tests that need a device
 * call StartWindowed first, then compare buffer sizes, callback counts or present counts across a
 * message.
 */
#include "RendererTestFixture.h"

#include "platform/graphics/DirectDraw.h"
#include "platform/graphics/DrawSurface.h"

using namespace platform;
using namespace renderer_test;

namespace {

class WindowMessagesTest : public RendererTest {
protected:
    // The reset to 0xFF and -1 shows whether the handler wrote its out-values: a later check for 0
    // or 1 cannot pass on a leftover.
    uint8_t Send(uint32_t message, WParam wParam, LParam lParam) {
        mHandled = 0xFF;
        mResult = -1;
        return gRenderer.HandleWindowMessage(mHandled, mResult, nullptr, message, wParam, lParam);
    }
    uint8_t Resize(int width, int height) {
        return Send(WM_SIZE, SIZE_RESTORED, PackPoint(width, height));
    }

    uint8_t mHandled = 0;
    LResult mResult = 0;
};

TEST_F(WindowMessagesTest, AResizeKeepsTheBuffersWhenTheyFitAndAreNotTooLarge) {
    struct Case {
        int width, height;
        bool kept;
        int bufferWidth, bufferHeight;
    };
    // Buffers of 640x480 survive 400x300 and 320x240, the latter exactly half each way. 300x200
    // falls below half and 800x600 does not fit, so both get new buffers of their own size.
    const Case cases[] = {{400, 300, true, 640, 480},
                          {300, 200, false, 300, 200},
                          {800, 600, false, 800, 600},
                          {320, 240, true, 640, 480}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height));
        ASSERT_TRUE(StartWindowed(640, 480));
        DrawSurface* backBefore = gRenderer.mBackBuffer->mSurface;
        backBefore->AddRef(); // keep the old surface alive to compare identities
        const int createsBefore = Callbacks().creates;
        EXPECT_EQ(Resize(c.width, c.height), 1);
        EXPECT_EQ(mHandled, 1);
        EXPECT_EQ(gRenderer.mBackBuffer->mSurface == backBefore, c.kept);
        EXPECT_EQ(gRenderer.mBufferWidth, c.bufferWidth);
        EXPECT_EQ(gRenderer.mBufferHeight, c.bufferHeight);
        EXPECT_EQ(gRenderer.mWidth, c.width);
        // The create callback runs once per resize, even when the buffers are kept.
        EXPECT_EQ(Callbacks().creates, createsBefore + 1);
        EXPECT_EQ(Callbacks().lastWidth, c.width);
        EXPECT_TRUE(gRenderer.IsDeviceReady());
        EXPECT_EQ(gRenderer.Render(), 1);
        backBefore->Release();
        // Each case starts windowed again at 640x480, so the renderer is torn down here.
        gRenderer.ReleaseAll();
    }
}

TEST_F(WindowMessagesTest, ATinyClientAreaCountsAsFiftyByFifty) {
    ASSERT_TRUE(StartWindowed(640, 480));
    EXPECT_EQ(Resize(10, 10), 1);
    EXPECT_EQ(gRenderer.mWidth, 50);
    EXPECT_EQ(gRenderer.mHeight, 50);
    EXPECT_EQ(gRenderer.mBufferWidth, 50);
    EXPECT_EQ(Callbacks().lastWidth, 50);
}

TEST_F(WindowMessagesTest, ResizesLeakNoMaterialNorViewport) {
    ASSERT_TRUE(StartWindowed(640, 480));
    ASSERT_EQ(Resize(600, 400), 1);
    // Counted after one resize, and the last resize returns to the same 600x400, so both counts
    // describe the same window size.
    const int64_t live = LiveGraphicsObjects();
    for (int i = 0; i < 5; ++i) {
        ASSERT_EQ(Resize(500 + i, 400), 1);
        // The height grows by one each pass, so 1000x701 no longer fits the 1000x700 buffers of
        // the pass before.
        ASSERT_EQ(Resize(1000, 700 + i), 1); // rebuilds
        ASSERT_EQ(Resize(900, 600), 1);
    }
    EXPECT_EQ(Resize(600, 400), 1);
    EXPECT_EQ(LiveGraphicsObjects(), live);
}

TEST_F(WindowMessagesTest, AFailingDestroyCallbackTearsTheRendererDown) {
    ASSERT_TRUE(StartWindowed(640, 480));
    Callbacks().destroyAnswer = 0;
    EXPECT_EQ(Resize(500, 400), 0);
    EXPECT_EQ(mHandled, 0);
    EXPECT_GE(FindLogLine("CallDeviceDestroyCallback() failed."), 0);
    EXPECT_EQ(gRenderer.mDirectDraw, nullptr);
    EXPECT_EQ(gRenderer.Render(), 0) << "no frame reaches the released device";
}

TEST_F(WindowMessagesTest, MessagesWaitForTheDevice) {
    ASSERT_TRUE(Start());
    EXPECT_EQ(Resize(500, 400), 1);
    EXPECT_EQ(mHandled, 0);
    EXPECT_EQ(Callbacks().creates, 0);
}

TEST_F(WindowMessagesTest, APaintPresentsInAWindowOnly) {
    ASSERT_TRUE(StartWindowed(640, 480));
    uint64_t presents = Graphics().presentCount;
    Send(WM_PAINT, 0, 0);
    EXPECT_GT(Graphics().presentCount, presents);
    EXPECT_EQ(mResult, 1);
    EXPECT_EQ(mHandled, 0);
    ASSERT_TRUE(gRenderer.Fullscreen(640, 480, 16));
    // Read again because the mode switch may itself have presented.
    presents = Graphics().presentCount;
    Send(WM_PAINT, 0, 0);
    EXPECT_EQ(Graphics().presentCount, presents);
}

TEST_F(WindowMessagesTest, MinimisingAndRestoringKeepsTheDevice) {
    ASSERT_TRUE(StartWindowed(640, 480));
    EXPECT_EQ(Send(WM_SIZE, SIZE_MINIMIZED, 0), 1);
    EXPECT_EQ(gRenderer.mMinimized, 1);
    gRenderer.mDirectDraw->MarkAllSurfacesLost();
    EXPECT_EQ(Resize(640, 480), 1);
    EXPECT_EQ(gRenderer.mMinimized, 0);
    EXPECT_EQ(gRenderer.mBackBuffer->mSurface->IsLost(), DD_OK);
    // The one create is StartWindowed's own; restoring to an unchanged size adds none.
    EXPECT_EQ(Callbacks().creates, 1) << "no rebuild";
}

TEST_F(WindowMessagesTest, SizeLimitsFollowTheMode) {
    // Laid out like the Win32 MINMAXINFO, five points in this order; the handler writes through
    // lParam, so the layout must match.
    struct MinMaxInfo {
        Point reserved, maxSize, maxPosition, minTrackSize, maxTrackSize;
    } info;
    ASSERT_TRUE(StartWindowed(640, 480));
    Send(WM_GETMINMAXINFO, 0, reinterpret_cast<LParam>(&info));
    EXPECT_EQ(mHandled, 1);
    EXPECT_EQ(mResult, 0);
    EXPECT_EQ(info.maxTrackSize.x, 1024); // the desktop
    EXPECT_EQ(info.maxTrackSize.y, 768);
    ASSERT_TRUE(gRenderer.Fullscreen(800, 600, 16));
    Send(WM_GETMINMAXINFO, 0, reinterpret_cast<LParam>(&info));
    EXPECT_EQ(info.minTrackSize.x, 800);
    EXPECT_EQ(info.maxTrackSize.y, 600);
}

} // namespace
