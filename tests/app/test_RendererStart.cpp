#include "app/Application.h"
#include "app/Settings.h"
#include "app/Subsystems.h"
#include "platform/DebugOutput.h"
#include "standins/CursorSpriteStandin.h"
#include "standins/RendererStandin.h"
#include "tests/platform/TempDirectory.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

std::vector<std::string> gLog;
void RecordLog(const char* text) {
    std::string line(text);
    if (!line.empty() && line.back() == '\n')
        line.pop_back();
    gLog.push_back(line);
}

bool Logged(const std::string& line) {
    return std::find(gLog.begin(), gLog.end(), line) != gLog.end();
}

class RendererStart : public testing::Test {
protected:
    void SetUp() override {
        gLog.clear();
        platform::SetDebugOutputSink(RecordLog);
        gStandinRenderer.ReleaseAll();
        gStandinRenderer.mFaults = {};
        gStandinRenderer.mCaps = {};
        gStandinRenderer.mTextureDownSample = 1;
        gStandinRenderer.mNoTextureMemory = 0;
        gStandinRenderer.mSoftwareOnly = 1; // as every command-line parse leaves it
        gApplication.mSettings = new Settings("NoSuchFile.ini");
        gApplication.mFlags = Application::kInterfaceDrawn; // windowed, hardware, 640 x 480
    }
    void TearDown() override {
        gApplication.Shutdown();
        gStandinRenderer.ReleaseAll();
        gStandinRenderer.mFaults = {};
        gStandinRenderer.mCaps = {};
        platform::SetDebugOutputSink(nullptr);
    }
    bool RendererRunning() const {
        return (gApplication.mFlags & Application::kRendererRunning) != 0;
    }
    TempDirectory mDir{true};
};

TEST_F(RendererStart, AHardwareDeviceStartsWithTheGamesDefaults) {
    gApplication.mSettings->UseAlpha = 0;
    InitializeRenderer();
    ASSERT_TRUE(RendererRunning());
    EXPECT_EQ(gStandinRenderer.mSoftwareOnly, 0);
    EXPECT_TRUE(gStandinRenderer.IsHardwareDevice());
    EXPECT_EQ(gStandinRenderer.mRsbCacheDirectory, ".\\RSB640x480\\");
    EXPECT_TRUE(Logged("selected 565 as the default texture format"));
    EXPECT_EQ(gStandinRenderer.GetRenderState(RenderStateId::TextureFilter), 1);
    EXPECT_FALSE(gStandinRenderer.mFrameRateDisplay);
    EXPECT_EQ(gStandinRenderer.mLoadedTextureLists, (std::vector<std::string>{"quortel.cxp"}));
    EXPECT_EQ(gStandinRenderer.mFonts, (std::vector<std::string>{"Default"}));
    EXPECT_NE(gApplication.mCursors[0], nullptr);
    EXPECT_TRUE(gApplication.mCursors[0]->mShown);
    EXPECT_EQ(gApplication.mCursors[0]->GetFrames().size(), 8u);
    EXPECT_TRUE(gApplication.mFlags & Application::kMenuPointer);
}

TEST_F(RendererStart, AFailedHardwareStartFallsBackToSoftwareAndRemembersIt) {
    gStandinRenderer.mFaults.failHardwareStart = true;
    InitializeRenderer();
    ASSERT_TRUE(RendererRunning());
    EXPECT_TRUE(gApplication.mFlags & Application::kSoftwareRendering);
    EXPECT_EQ(gApplication.mSettings->UseHardware, 0);
    EXPECT_EQ(gStandinRenderer.mSoftwareOnly, 1);
    EXPECT_EQ(gStandinRenderer.mNoTextureMemory, 1);
    EXPECT_TRUE(Logged("failed with hardware, setting the preference to software"));
    EXPECT_EQ(gStandinRenderer.GetRenderState(RenderStateId::TextureFilter), 0);
}

TEST_F(RendererStart, AHardwareDeviceThatCannotRunInAWindowFallsBackToSoftware) {
    gStandinRenderer.mFaults.failHardwareDisplay = true;
    InitializeRenderer();
    ASSERT_TRUE(RendererRunning());
    EXPECT_TRUE(Logged("ouch!  couldn't get hardware to initialize properly, try software"));
    EXPECT_TRUE(Logged("you know, many cards don't support hardware in a window..."));
    EXPECT_TRUE(gApplication.mFlags & Application::kSoftwareRendering);
}

TEST_F(RendererStart, WhenNothingStartsTheErrorIsKeptForTheScreens) {
    gStandinRenderer.mFaults.failEveryStart = true;
    InitializeRenderer();
    EXPECT_FALSE(RendererRunning());
    EXPECT_TRUE(Logged("i had zero luck re-initializing the renderer"));
    EXPECT_TRUE(Logged("InitializeRenderer() failed."));
    EXPECT_STREQ(gApplication.mLastError.GetText(), "[\"ERR_RendererFailed\": UNKNOWN]");
    EXPECT_FALSE(StartGameInterface());
}

TEST_F(RendererStart, AlreadyInSoftwareThereIsNoFurtherFallback) {
    gApplication.mFlags |= Application::kSoftwareRendering;
    gStandinRenderer.mFaults.failEveryStart = true;
    InitializeRenderer();
    EXPECT_FALSE(RendererRunning());
    EXPECT_TRUE(Logged("i'm already in software, no point in living"));
}

struct SubSampleCase {
    const char* name;
    int32_t subSample;
    bool software;
    uint32_t freeMemory;
    int32_t expectedFactor;
};

class TextureDownSampling : public RendererStart,
                            public testing::WithParamInterface<SubSampleCase> {};

TEST_P(TextureDownSampling, FollowsTheSettingOrTheFreeMemory) {
    const SubSampleCase& c = GetParam();
    gApplication.mSettings->SubSample = c.subSample;
    if (c.software)
        gApplication.mFlags |= Application::kSoftwareRendering;
    gStandinRenderer.mCaps.freeTextureMemory = c.freeMemory;
    InitializeRenderer();
    ASSERT_TRUE(RendererRunning());
    EXPECT_EQ(gStandinRenderer.mTextureDownSample, c.expectedFactor);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, TextureDownSampling,
    testing::Values(SubSampleCase{"FullSize", 1, false, 1000, 1},
                    SubSampleCase{"Half", 2, false, 100000000, 2},
                    SubSampleCase{"OtherValuesQuarterInHardware", 3, false, 100000000, 4},
                    SubSampleCase{"OtherValuesQuarterInSoftware", 3, true, 100000000, 4},
                    SubSampleCase{"AutomaticPlentyOfMemory", 0, false, 100000000, 1},
                    SubSampleCase{"AutomaticLittleMemory", 0, false, 2000000, 2},
                    SubSampleCase{"AutomaticVeryLittleMemory", 0, false, 500000, 4},
                    SubSampleCase{"AutomaticNothingInSoftware", 0, true, 500000, 1}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(RendererStart, EveryDeviceBuildHasExactlyOneMainCamera) {
    InitializeRenderer();
    ASSERT_TRUE(RendererRunning());
    ASSERT_NE(gApplication.mMainCamera, nullptr);
    EXPECT_EQ(gStandinRenderer.GetCameraCount(), 1u);
    // A rebuild (a resize, a mode change) drops the old camera with its device.
    ASSERT_TRUE(gStandinRenderer.Window(640, 480));
    ASSERT_TRUE(gStandinRenderer.Window(640, 480));
    EXPECT_EQ(gStandinRenderer.GetCameraCount(), 1u);
    const StandinCamera& camera = *gApplication.mMainCamera;
    EXPECT_EQ(camera.mName, "Main Camera");
    EXPECT_EQ(camera.mViewport->mX, 66);
    EXPECT_EQ(camera.mViewport->mWidth, 640 - 66);
    EXPECT_EQ(camera.mViewport->mHeight, 480);
    EXPECT_TRUE(camera.mViewport->mHasBackground);
    // Shutdown and the renderer's release must not both free the camera.
    gApplication.Shutdown();
    gStandinRenderer.ReleaseAll();
    EXPECT_EQ(gStandinRenderer.GetCameraCount(), 0u);
    EXPECT_EQ(gApplication.mMainCamera, nullptr);
}

TEST_F(RendererStart, AlphaTexturesLoadOnlyWhenWantedAndPossible) {
    gApplication.mSettings->UseAlpha = 1;
    InitializeRenderer();
    EXPECT_EQ(gStandinRenderer.mLoadedTextureLists,
              (std::vector<std::string>{"quortel.cxp", "quoralpha.cxp"}));
}

TEST_F(RendererStart, ACardWithoutAlphaTurnsTheAlphaSettingOff) {
    gApplication.mSettings->UseAlpha = 1;
    gStandinRenderer.mCaps.blendsAlpha = false;
    InitializeRenderer();
    EXPECT_TRUE(Logged("hey!  this card doesn't do alpha! why bother?"));
    EXPECT_EQ(gApplication.mSettings->UseAlpha, 0);
}

TEST_F(RendererStart, CursorSlotsOutsideTheSixChangeNothing) {
    InitializeRenderer();
    gApplication.SetCursor(2);
    gApplication.SetCursor(6);
    gApplication.SetCursor(-1);
    EXPECT_EQ(gApplication.mCurrentCursor, 2);
    EXPECT_TRUE(gApplication.mCursors[2]->mShown);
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
    EXPECT_EQ(app.mFlags, 0x426u);
    EXPECT_EQ(app.mViewScale, 1.0f);
    EXPECT_EQ(app.mTimeScale, 1.0f);
    EXPECT_EQ(app.mPaused, 0);
}

} // namespace
