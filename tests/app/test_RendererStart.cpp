/*
 * Starts the real renderer against the platform layer's graphics environment and checks what a
 * start leaves behind in the globals gRenderer and gApplication. A test first arranges settings,
 * flags, video memory or failing graphics calls, then calls InitializeRenderer or
 * StartGameInterface, and reads the outcome from the running flag, the renderer's fields and the
 * captured debug log. Since those globals outlive a test, the fixture puts them in a known state
 * before and after each one. The last two tests need no renderer and look only at a local
 * Application.
 */
#include "app/Application.h"
#include "app/Subsystems.h"
#include "app/settings/Settings.h"
#include "common/renderer/Camera.h"
#include "common/renderer/MaterialManager.h"
#include "common/renderer/Renderer.h"
#include "common/renderer/Surface.h"
#include "common/renderer/TextureManager.h"
#include "common/renderer/TimedAnimSprite.h"
#include "common/renderer/Viewport.h"
#include "platform/DebugOutput.h"
#include "platform/graphics/DrawSurface.h"
#include "platform/graphics/GraphicsEnvironment.h"
#include "tests/app/GameDirectory.h"
#include "tests/platform/TempDirectory.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

// Global because the debug output sink is a plain function and has no fixture to write to; SetUp
// empties it so one test cannot match another's messages.
std::vector<std::string> gLog;
void RecordLog(const char* text) {
    std::string line(text);
    // One trailing newline is dropped, so tests can give the message without it. An empty text
    // skips the check, since back() needs at least one character.
    if (!line.empty() && line.back() == '\n')
        line.pop_back();
    gLog.push_back(line);
}

// Compares whole lines, not parts of them, so the expected text must match the message to the last
// character.
bool Logged(const std::string& line) {
    return std::find(gLog.begin(), gLog.end(), line) != gLog.end();
}

// Shared ground for the renderer tests: a windowed hardware configuration at 640 x 480, with the
// debug log captured. InitializeRenderer's result is read through RendererRunning, so a test
// asserts that before it follows pointers that exist only after a successful start.
class RendererStart : public testing::Test {
protected:
    void SetUp() override {
        gLog.clear();
        platform::SetDebugOutputSink(RecordLog);
        // The renderer releases its objects before the environment they came from is reset.
        // TearDown keeps the same order.
        gRenderer.ReleaseAll();
        platform::ResetGraphicsEnvironment();
        gRenderer.mNoTextureMemory = 0;
        gRenderer.mSoftwareOnly = 1; // as every command-line parse leaves it
        gApplication.mSettings = new Settings("NoSuchFile.ini");
        // A plain assignment, not an OR: it also clears the running and software flags that an
        // earlier test may have left set.
        gApplication.mFlags = Application::kInterfaceDrawn; // windowed, hardware, 640 x 480
        // The game interface needs the menu fonts.
        if (!CopyStartData(mDir.Path()))
            GTEST_SKIP() << "the runtime folder has no fonts: build the data";
    }
    // GoogleTest calls this even when SetUp skipped the test. The sink is removed last, so
    // messages from the shutdown still go to RecordLog.
    void TearDown() override {
        gApplication.Shutdown();
        gRenderer.ReleaseAll();
        platform::ResetGraphicsEnvironment();
        platform::SetDebugOutputSink(nullptr);
    }
    bool RendererRunning() const {
        return (gApplication.mFlags & Application::kRendererRunning) != 0;
    }
    // Follows the texture manager pointer unchecked, so call it only once the renderer is known to
    // run.
    static int32_t TextureDownSample() { return gRenderer.mTextureManager->mShrink; }
    // Faults are set after SetUp has reset the environment and before the start under test, so
    // that they strike during that start.
    static platform::FaultInjector& Faults() { return platform::Graphics().faults; }
    static bool HasTextureProperties(const char* fileName) {
        MaterialProperties properties;
        return gRenderer.mMaterialManager->GetProperties().FindProperties(fileName, properties);
    }
    // Counts a missing map as zero cameras, which lets tests ask after ReleaseAll as well.
    static int CamerasInTheMap() { return gRenderer.mCameras ? gRenderer.mCameras->GetCount() : 0; }
    TempDirectory mDir{true};
};

TEST_F(RendererStart, AHardwareDeviceStartsWithTheGamesDefaults) {
    gApplication.mSettings->UseAlpha = 0;
    InitializeRenderer();
    ASSERT_TRUE(RendererRunning());
    // SetUp left 1 here, so a 0 shows that the start itself changed it.
    EXPECT_EQ(gRenderer.mSoftwareOnly, 0);
    EXPECT_TRUE(gRenderer.IsHardwareDevice());
    EXPECT_TRUE(gRenderer.IsDeviceReady());
    EXPECT_EQ(gRenderer.mRsbCacheDirectory, ".\\RSB640x480\\");
    EXPECT_TRUE(Logged("selected 565 as the default texture format"));
    EXPECT_EQ(gRenderer.mRenderStates.mTextureFilter, FilterLinear);
    EXPECT_EQ(gRenderer.mRenderStates.mCull, CullClockwise);
    // 45 degrees in radians, about 0.7854. EXPECT_EQ on floats allows no rounding difference, so
    // the renderer must arrive at exactly this value.
    EXPECT_EQ(gRenderer.mFieldOfView, 3.14159265358979f / 4);
    EXPECT_EQ(gRenderer.mShowFrameRate, 0);
    Font* font = nullptr;
    EXPECT_TRUE(gRenderer.mFonts->Find("Default", font));
    EXPECT_NE(gApplication.mCursors[0], nullptr);
    EXPECT_TRUE(gApplication.mCursors[0]->mShown);
    EXPECT_EQ(gApplication.mCursors[0]->mFrameInterval, 100u);
    EXPECT_TRUE(gApplication.mCursors[0]->mLoop);
    EXPECT_TRUE(gApplication.mFlags & Application::kMenuPointer);
}

TEST_F(RendererStart, AFailedHardwareStartFallsBackToSoftwareAndRemembersIt) {
    // Only the first enumeration fails, which is the hardware attempt; the software attempt that
    // follows can succeed.
    Faults().FailNthCall(platform::GraphicsOp::EnumDevices, 1, platform::DDERR_GENERIC);
    InitializeRenderer();
    ASSERT_TRUE(RendererRunning());
    EXPECT_TRUE(gApplication.mFlags & Application::kSoftwareRendering);
    // The fallback is recorded in two places, the flag for this run and the setting, and both must
    // agree.
    EXPECT_EQ(gApplication.mSettings->UseHardware, 0);
    EXPECT_EQ(gRenderer.mSoftwareOnly, 1);
    // SetUp set this to 0, so the 1 comes from the fallback.
    EXPECT_EQ(gRenderer.mNoTextureMemory, 1);
    EXPECT_FALSE(gRenderer.IsHardwareDevice());
    EXPECT_TRUE(Logged("failed with hardware, setting the preference to software"));
    EXPECT_EQ(gRenderer.mRenderStates.mTextureFilter, FilterNearest);
}

TEST_F(RendererStart, AHardwareDeviceThatCannotRunInAWindowFallsBackToSoftware) {
    // The hardware device cannot be made; the software one, asked for next, can.
    Faults().FailNthCall(platform::GraphicsOp::CreateDevice, 1, platform::DDERR_GENERIC);
    InitializeRenderer();
    ASSERT_TRUE(RendererRunning());
    // The failure comes later than in the enumeration test, when the device is created, and so
    // takes another path with its own messages.
    EXPECT_TRUE(Logged("ouch!  couldn't get hardware to initialize properly, try software"));
    EXPECT_TRUE(Logged("you know, many cards don't support hardware in a window..."));
    EXPECT_TRUE(gApplication.mFlags & Application::kSoftwareRendering);
    EXPECT_FALSE(gRenderer.IsHardwareDevice());
}

TEST_F(RendererStart, WhenNothingStartsTheErrorIsKeptForTheScreens) {
    // Failing every call, not just the first, makes the software attempt fail as well, so no
    // fallback is left.
    Faults().FailEveryCall(platform::GraphicsOp::CreateDirectDraw, platform::DDERR_GENERIC);
    InitializeRenderer();
    EXPECT_FALSE(RendererRunning());
    EXPECT_TRUE(Logged("i had zero luck re-initializing the renderer"));
    EXPECT_TRUE(Logged("InitializeRenderer() failed."));
    EXPECT_STREQ(gApplication.mLastError.GetText(), "[\"ERR_RendererFailed\": UNKNOWN]");
    // Starting the interface must report failure too when no renderer can be had.
    EXPECT_FALSE(StartGameInterface());
}

TEST_F(RendererStart, AlreadyInSoftwareThereIsNoFurtherFallback) {
    // Added to the flags before the start, so the very first attempt is already the software one.
    gApplication.mFlags |= Application::kSoftwareRendering;
    Faults().FailEveryCall(platform::GraphicsOp::CreateDirectDraw, platform::DDERR_GENERIC);
    InitializeRenderer();
    EXPECT_FALSE(RendererRunning());
    EXPECT_TRUE(Logged("i'm already in software, no point in living"));
}

// One row of the down-sampling table. A subSample of 0 picks the factor automatically, 1 and 2 are
// used as they stand, and the other value tried, 3, gives 4.
struct SubSampleCase {
    const char* name;
    int32_t subSample;
    bool software;
    uint32_t videoMemory; // a hardware window takes about 2.8 MB of it for its surfaces
    int32_t expectedFactor;
};

class TextureDownSampling : public RendererStart,
                            public testing::WithParamInterface<SubSampleCase> {};

TEST_P(TextureDownSampling, FollowsTheSettingOrTheFreeMemory) {
    const SubSampleCase& c = GetParam();
    // The setting, the software flag and the memory size must all be in place before
    // InitializeRenderer, which chooses the factor during the start.
    gApplication.mSettings->SubSample = c.subSample;
    if (c.software)
        gApplication.mFlags |= Application::kSoftwareRendering;
    platform::Graphics().config.videoMemoryBytes = c.videoMemory;
    InitializeRenderer();
    ASSERT_TRUE(RendererRunning());
    EXPECT_EQ(TextureDownSample(), c.expectedFactor);
}

// The automatic rows depend on what the window's surfaces leave over. Of 4000000 bytes roughly 1
// MB remains and the factor is 2; of 3000000 very little remains and it is 4. The same 3000000 in
// software gives 1, as video memory does not count there.
INSTANTIATE_TEST_SUITE_P(
    Cases, TextureDownSampling,
    testing::Values(SubSampleCase{"FullSize", 1, false, 1000, 1},
                    SubSampleCase{"Half", 2, false, 100000000, 2},
                    SubSampleCase{"OtherValuesQuarterInHardware", 3, false, 100000000, 4},
                    SubSampleCase{"OtherValuesQuarterInSoftware", 3, true, 100000000, 4},
                    SubSampleCase{"AutomaticPlentyOfMemory", 0, false, 100000000, 1},
                    SubSampleCase{"AutomaticLittleMemory", 0, false, 4000000, 2},
                    SubSampleCase{"AutomaticVeryLittleMemory", 0, false, 3000000, 4},
                    SubSampleCase{"AutomaticNothingInSoftware", 0, true, 3000000, 1}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(RendererStart, EveryDeviceBuildHasExactlyOneMainCamera) {
    InitializeRenderer();
    ASSERT_TRUE(RendererRunning());
    ASSERT_NE(gApplication.mMainCamera, nullptr);
    EXPECT_EQ(CamerasInTheMap(), 1);
    // A rebuild (a resize, a mode change) drops the old camera with its device.
    ASSERT_TRUE(gRenderer.Window(640, 480));
    // Together with the line before, this makes two rebuilds in a row, so a camera surviving
    // either one would raise the count above 1.
    ASSERT_TRUE(gRenderer.Fullscreen(640, 480, 16));
    EXPECT_EQ(CamerasInTheMap(), 1);
    const Camera& camera = *gApplication.mMainCamera;
    EXPECT_EQ(camera.mName, "Main Camera");
    // The map and the application must point at the same object, not at two cameras with equal
    // names.
    EXPECT_EQ(gRenderer.mCameras->GetHead()->mValue, &camera);
    EXPECT_EQ(camera.mViewport->X(), 66);
    // The view starts right of the 66-pixel panel and takes the rest of the width, 574 pixels.
    EXPECT_EQ(camera.mViewport->Width(), 640 - 66);
    EXPECT_EQ(camera.mViewport->Height(), 480);
    EXPECT_NE(camera.mViewport->mViewport, nullptr);
    EXPECT_EQ(gRenderer.Render(), 1);
    // Shutdown and the renderer's release must not both free the camera.
    gApplication.Shutdown();
    gRenderer.ReleaseAll();
    // Both owners have let go: the map holds no camera and the application's pointer is null, so
    // neither can reach the freed one.
    EXPECT_EQ(CamerasInTheMap(), 0);
    EXPECT_EQ(gApplication.mMainCamera, nullptr);
}

// A viewport that cannot be made while the hardware device is built, by the renderer itself
// (call 1) or by the shell's camera callback (call 2), ends that build cleanly; the fallback
// builds the software device with one main camera.
class ViewportFailure : public RendererStart, public testing::WithParamInterface<int> {};

// The parameter is the number of the CreateViewport call that fails. Only that call fails, so the
// software build gets its viewports.
TEST_P(ViewportFailure, DuringTheBuildFallsBackToSoftwareCleanly) {
    Faults().FailNthCall(platform::GraphicsOp::CreateViewport, GetParam(),
                         platform::DDERR_OUTOFMEMORY);
    InitializeRenderer();
    ASSERT_TRUE(RendererRunning());
    EXPECT_TRUE(Logged("ouch!  couldn't get hardware to initialize properly, try software"));
    EXPECT_FALSE(gRenderer.IsHardwareDevice());
    EXPECT_TRUE(gRenderer.IsDeviceReady());
    // A camera left over from the abandoned hardware build would make this 2.
    EXPECT_EQ(CamerasInTheMap(), 1);
    ASSERT_NE(gApplication.mMainCamera, nullptr);
    EXPECT_NE(gApplication.mMainCamera->mViewport->mViewport, nullptr);
    EXPECT_EQ(gRenderer.Render(), 1);
}

INSTANTIATE_TEST_SUITE_P(Calls, ViewportFailure, testing::Values(1, 2));

TEST_F(RendererStart, AlphaTexturesLoadOnlyWhenWanted) {
    // The unnamed stream closes at the end of the statement, so the file is complete before the
    // renderer starts and reads it.
    std::ofstream("quortel.cxp") << "material wall.bmp\ncolorkey 0 0 0\nend\n";
    std::ofstream("quoralpha.cxp") << "material glow.tga\ntransparent 50\nend\n";
    for (int32_t useAlpha : {0, 1}) {
        SCOPED_TRACE(useAlpha);
        gApplication.mSettings->UseAlpha = useAlpha;
        InitializeRenderer();
        ASSERT_TRUE(RendererRunning());
        EXPECT_TRUE(HasTextureProperties("wall.bmp"));
        EXPECT_EQ(HasTextureProperties("glow.tga"), useAlpha == 1);
        // The flag is cleared by hand and the renderer released, so the second pass starts from
        // nothing and loads the materials again under the other setting.
        gApplication.mFlags &= ~Application::kRendererRunning;
        gRenderer.ReleaseAll();
    }
}

// Frames drawn through the started renderer show the frame-rate text when its display is on
// (the console's "FPS"), and the screenshot ("DumpScreen") is a 24-bit BMP of exactly the back
// buffer.
TEST_F(RendererStart, FramesShowTheFrameRateAndTheScreenshotHoldsTheBackBuffer) {
    // Brings the renderer up by itself; no InitializeRenderer call is needed first.
    ASSERT_TRUE(StartGameInterface());
    gRenderer.mShowFrameRate = 1;
    for (int frame = 0; frame < 3; ++frame)
        ASSERT_EQ(gRenderer.Render(), 1);
    ASSERT_TRUE(gRenderer.SaveScreenshot("shot.bmp"));
    std::ifstream in("shot.bmp", std::ios::binary);
    const std::vector<uint8_t> bmp{std::istreambuf_iterator<char>(in), {}};
    // 54 bytes of headers plus 921600 of pixels, 921654 in all. A row is 1920 bytes, a multiple of
    // 4, so the BMP format adds no padding.
    ASSERT_EQ(bmp.size(), 54u + 640 * 480 * 3);
    EXPECT_EQ(bmp[0], 'B');
    // The low byte of the bits-per-pixel field in the BMP header.
    EXPECT_EQ(bmp[28], 24);
    platform::DrawSurface* back = gRenderer.mBackBuffer->mSurface;
    int textPixels = 0;
    for (uint32_t y = 0; y < 480; ++y)
        for (uint32_t x = 0; x < 640; ++x) {
            const uint16_t pixel = back->Row16(y)[x];
            // BMP rows run from bottom to top, so screen row 0 is the last in the file: for y = 0
            // and x = 0 this gives 54 + 479 * 1920 = 919734.
            const size_t at = 54 + (size_t(479 - y) * 640 + x) * 3;
            // Bytes come in the order blue, green, red. The 565 parts are scaled by shifting only,
            // so full blue is 31 * 8 = 248 and full green 63 * 4 = 252, never 255.
            ASSERT_EQ(bmp[at], (pixel & 0x1F) * 8);
            ASSERT_EQ(bmp[at + 1], ((pixel >> 5) & 0x3F) * 4);
            ASSERT_EQ(bmp[at + 2], (pixel >> 11) * 8);
            if (y < 16 && x < 120 && pixel != 0)
                ++textPixels;
        }
    // Counts the non-black pixels in the top left 120 x 16 corner; a threshold rather than an
    // exact count keeps the test independent of the digits shown.
    EXPECT_GT(textPixels, 40) << "the frame-rate text";
    // Setting this variable to a path keeps a copy of the picture for looking at; an older copy
    // there is replaced.
    if (const char* keep = std::getenv("QV_KEEP_SCREENSHOT"))
        std::filesystem::copy_file("shot.bmp", keep,
                                   std::filesystem::copy_options::overwrite_existing);
}

TEST_F(RendererStart, CursorSlotsOutsideTheSixChangeNothing) {
    InitializeRenderer();
    gApplication.SetCursor(2);
    // The valid slots are 0 to 5, so 6 and -1 are the nearest values outside on either side. Slot
    // 2 is chosen first so that a wrong reset to 0 would show.
    gApplication.SetCursor(6);
    gApplication.SetCursor(-1);
    EXPECT_EQ(gApplication.mCurrentCursor, 2);
    EXPECT_TRUE(gApplication.mCursors[2]->mShown);
    // The start shows cursor 0; choosing another must hide it.
    EXPECT_FALSE(gApplication.mCursors[0]->mShown);
}

TEST_F(RendererStart, TheGameInterfaceStartsOnARunningRenderer) {
    EXPECT_TRUE(StartGameInterface());
    EXPECT_TRUE(RendererRunning());
    EXPECT_NE(gApplication.mObjects, nullptr);
    EXPECT_NE(gApplication.mGameIntf, nullptr);
    EXPECT_NE(gApplication.mSound, nullptr);
    EXPECT_TRUE(StartGameInterface()); // a second start replaces the game's objects
}

TEST(ScreenMetrics, FollowTheResolution) {
    Application app;
    // A new Application starts with flags set, so they are cleared to measure the full 640 x 480
    // layout. Low resolution then halves each value: 332 becomes 166 and 66 becomes 33.
    app.mFlags = 0;
    EXPECT_EQ(app.GetScreenWidth(), 640);
    EXPECT_EQ(app.GetViewHeight(), 332);
    EXPECT_EQ(app.GetPanelInset(), 66);
    app.mFlags = Application::kLowResolution;
    EXPECT_EQ(app.GetScreenHeight(), 240);
    EXPECT_EQ(app.GetViewHeight(), 166);
    EXPECT_EQ(app.GetPanelInset(), 33);
}

TEST(ApplicationFlags, StartAsFullScreenSoftwareWithTheInterfaceAndMenuPointer) {
    const Application app;
    // 0x426 is the four bits 0x400, 0x20, 0x4 and 0x2. Comparing the whole word also catches an
    // extra flag set by default.
    EXPECT_EQ(app.mFlags, 0x426u);
    EXPECT_EQ(app.mViewScale, 1.0f);
    EXPECT_EQ(app.mTimeScale, 1.0f);
    EXPECT_EQ(app.mPaused, 0);
}

} // namespace
