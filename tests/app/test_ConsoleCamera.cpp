// Console commands for the viewpoint, the main camera and the debug camera file.
#include "tests/app/ConsoleFixture.h"

#include "common/renderer/Renderer.h"

#include <cmath>
#include <fstream>
#include <iterator>

namespace {

constexpr float kPi = 3.14159265f;

// Rise and strafe are stored as multiples of the top speed, so a new speed has to rescale both to
// keep the products: 200 * 0.5 = 100 and 200 * 2 = 400. At speed 50 the factors become 2 and 8; a
// request for 900 is capped at 600 first, and the factors follow the capped speed.
TEST_F(ConsoleTest, CameraMoveCapsTheSpeedAndKeepsRiseAndStrafeSpeeds) {
    struct Case {
        const char* line;
        float speed;
    };
    for (const Case& c : {Case{"CameraMove 900", 600.0f}, Case{"CameraMove 600", 600.0f},
                          Case{"CameraMove 50", 50.0f}}) {
        // Set again for each case, because the command before has rescaled all three.
        mViewpoint.mMaxSpeed = 200.0f;
        mViewpoint.mRiseRatio = 0.5f;
        mViewpoint.mStrafeDivisor = 2.0f;
        EXPECT_TRUE(ExecuteConsoleCommand(c.line)) << c.line;
        EXPECT_EQ(mViewpoint.mMaxSpeed, c.speed) << c.line;
        EXPECT_NEAR(mViewpoint.mRiseRatio * c.speed, 100.0f, 1e-3f) << c.line;
        EXPECT_NEAR(mViewpoint.mStrafeDivisor * c.speed, 400.0f, 1e-3f) << c.line;
    }
}

// A speed of zero or less would make the rescaled factors infinite.
TEST_F(ConsoleTest, CameraMoveRefusesSpeedsThatCannotMove) {
    const float rise = mViewpoint.mRiseRatio;
    for (const char* line : {"CameraMove 0", "CameraMove -5", "CameraMove nonsense"})
        EXPECT_FALSE(ExecuteConsoleCommand(line)) << line;
    EXPECT_EQ(mViewpoint.mMaxSpeed, 200.0f);
    EXPECT_EQ(mViewpoint.mRiseRatio, rise);
}

// Strafe and rise speeds are divided by the top speed of 200, so 100 is stored as 0.5 and 50 as
// 0.25. FollowRate is multiplied by 1000 and loses its fraction: 1.2345 becomes 1234. The height
// commands may write only bounds 2 and 5, which is why 0 and 1 get recognisable values.
TEST_F(ConsoleTest, SpeedsHeightsAndRatesReachTheViewpoint) {
    mViewpoint.mBounds[0] = -5;
    mViewpoint.mBounds[1] = -6;
    mViewpoint.mBounds[2] = 15;
    EXPECT_TRUE(ExecuteConsoleCommand("CameraStrafe 100"));
    EXPECT_TRUE(ExecuteConsoleCommand("CameraRise 50"));
    EXPECT_TRUE(ExecuteConsoleCommand("CameraHeightMin 30"));
    EXPECT_TRUE(ExecuteConsoleCommand("CameraHeightMax 900"));
    EXPECT_TRUE(ExecuteConsoleCommand("FollowRate 1.2345"));
    EXPECT_TRUE(ExecuteConsoleCommand("CameraPitch 10"));
    EXPECT_TRUE(ExecuteConsoleCommand("FlipPitch"));
    EXPECT_EQ(mViewpoint.mStrafeDivisor, 0.5f);
    EXPECT_EQ(mViewpoint.mRiseRatio, 0.25f);
    EXPECT_EQ(mViewpoint.mBounds[0], -5.0f);
    EXPECT_EQ(mViewpoint.mBounds[1], -6.0f);
    EXPECT_EQ(mViewpoint.mBounds[2], 30.0f);
    EXPECT_EQ(mViewpoint.mBounds[5], 900.0f);
    EXPECT_EQ(mViewpoint.mAutoInterval, 1234);
    EXPECT_NEAR(mViewpoint.mPitchSpeed, -10 * kPi / 180, 1e-6f);
}

// Follow is a toggle, and it succeeds even with nothing selected, when it just stops. The world
// has to be installed before the unit can be followed.
TEST_F(ConsoleTest, FollowStartsAndStopsOnTheSelectedUnit) {
    EXPECT_TRUE(ExecuteConsoleCommand("Follow")); // nothing selected: stops
    EXPECT_FALSE(mViewpoint.mFollowing);
    // The camera follows only what the world holds.
    FakeGServer::Install(&mObjects);
    AddSelected(42, 0x2);
    EXPECT_TRUE(ExecuteConsoleCommand("Follow"));
    EXPECT_TRUE(mViewpoint.mFollowing);
    EXPECT_EQ(mViewpoint.mFollowedId, 42);
    EXPECT_TRUE(ExecuteConsoleCommand("Follow"));
    EXPECT_FALSE(mViewpoint.mFollowing);
    EXPECT_TRUE(ExecuteConsoleCommand("Follow"));
    EXPECT_TRUE(mViewpoint.mFollowing);
}

// Far distance and field of view are tied together by far = 1024 * cos(fov / 2), so setting one
// recomputes the other. FarClip 724.08 gives a cosine of about 0.7071, hence 45 degrees, doubled
// to 90. FOV 60 gives 1024 * cos 30, about 886.8. FarClip 1024 would need an angle of zero, and no
// angle gives 3000.
TEST_F(ConsoleTest, FarClipAndFovStayWithinTheirRanges) {
    struct Case {
        const char* line;
        bool accepted;
    };
    for (const Case& c :
         {Case{"FarClip 1024", false}, Case{"FarClip 3000", false}, Case{"FarClip 1", false},
          Case{"FOV 0.5", false}, Case{"FOV 200", false}, Case{"FOV 181", false}}) {
        // Starting from 5000 before each refused line makes a partial write visible, as no
        // accepted angle produces that distance.
        mCamera->mAspect = 1.0f;
        mCamera->mFarDistance = 5000.0f;
        EXPECT_EQ(ExecuteConsoleCommand(c.line), c.accepted) << c.line;
        EXPECT_EQ(mCamera->mFarDistance, 5000.0f) << c.line;
    }
    mCamera->mAspect = 1.0f;
    EXPECT_TRUE(ExecuteConsoleCommand("FarClip 724.08"));
    EXPECT_NEAR(mCamera->mFieldOfView, kPi / 2, 1e-3f);
    EXPECT_NEAR(mCamera->mFarDistance, 724.08f, 1e-3f);
    EXPECT_TRUE(ExecuteConsoleCommand("FOV 60"));
    EXPECT_NEAR(mCamera->mFieldOfView, kPi / 3, 1e-5f);
    EXPECT_NEAR(mCamera->mFarDistance, 1024 * std::cos(kPi / 6), 1e-2f);
}

// The old ratio is logged before the new one is checked, so the refused "Aspect 2" still adds a
// line, and that line shows the 1.5 set by the first command.
TEST_F(ConsoleTest, AspectLogsTheOldRatioFirst) {
    mCamera->mAspect = 1.25f;
    mCamera->mFieldOfView = kPi / 2;
    EXPECT_TRUE(ExecuteConsoleCommand("Aspect 1.5"));
    EXPECT_EQ(mCamera->mAspect, 1.5f);
    EXPECT_NEAR(mCamera->mFarDistance, 1024 * std::cos(kPi / 4), 1e-2f);
    mCamera->mFieldOfView = 3.1414f; // far 1024·cos 1.5707 is nearer than 1.1
    EXPECT_FALSE(ExecuteConsoleCommand("Aspect 2"));
    EXPECT_EQ(mCamera->mAspect, 1.5f);
    EXPECT_EQ(LogLines(),
              (std::vector<std::string>{"aspect ratio was 1.25", "aspect ratio was 1.5"}));
}

TEST_F(ConsoleTest, SwitchesFlipAndPostalPostsItsMessage) {
    // The renderer is global, so both switches are remembered here and restored below for later
    // tests.
    const uint8_t postal = gRenderer.mShowPostedMessages, fps = gRenderer.mShowFrameRate;
    gRenderer.mShowPostedMessages = 0;
    EXPECT_TRUE(ExecuteConsoleCommand("Postal"));
    EXPECT_EQ(gRenderer.mShowPostedMessages, 1);
    EXPECT_STREQ(gRenderer.mPostedMessages[0].mText.GetText(), "Message posting is active!");
    EXPECT_TRUE(ExecuteConsoleCommand("FPS"));
    EXPECT_NE(gRenderer.mShowFrameRate, fps);
    gRenderer.mShowPostedMessages = postal;
    gRenderer.mShowFrameRate = fps;
    EXPECT_TRUE(ExecuteConsoleCommand("GI"));
    EXPECT_TRUE(ExecuteConsoleCommand("ThereYaGo"));
    EXPECT_EQ(gApplication.mFlags, Application::kInterfaceDrawn | Application::kMinimapClicks);
    // CameraMode steps through its values and wraps, so 2 goes back to 0.
    mSettings->CameraMode = 2;
    EXPECT_TRUE(ExecuteConsoleCommand("CameraMode"));
    EXPECT_EQ(mSettings->CameraMode, 0);
}

// --- The debug camera file ------------------------------------------------------------------

std::string ReadAll(const std::string& path) {
    // Binary mode keeps the bytes as they are on disk. A file that cannot be opened reads as an
    // empty string.
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

// The position values are exact in binary and short in decimal, so they survive the trip through
// text and can be compared exactly; the orientation is allowed a small rounding error. The
// viewpoint is moved to the origin in between so that LoadCam has something to restore.
TEST_F(ConsoleTest, SaveCamAndLoadCamRoundTripThePlacement) {
    const Quat turned(Normalized(Vector3(0.3f, -0.2f, 0.9f)), 1.1f);
    mViewpoint.SetPlacement(Vector3(12.5f, -3.25f, 140.125f), turned);
    ASSERT_TRUE(ExecuteConsoleCommand("SaveCam"));
    const std::string text = ReadAll(mDirectory.Path() + "/DBGcam.poo");
    EXPECT_EQ(text.rfind("<12.5, -3.25, 140.125><", 0), 0u) << text;

    mViewpoint.SetPlacement(Vector3(0, 0, 0), Quat());
    ASSERT_TRUE(ExecuteConsoleCommand("loadcam"));
    EXPECT_EQ(mViewpoint.s.mPosition, Vector3(12.5f, -3.25f, 140.125f));
    EXPECT_NEAR(mViewpoint.mOrientation.x, turned.x, 1e-6f);
    EXPECT_NEAR(mViewpoint.mOrientation.y, turned.y, 1e-6f);
    EXPECT_NEAR(mViewpoint.mOrientation.z, turned.z, 1e-6f);
    EXPECT_NEAR(mViewpoint.mOrientation.w, turned.w, 1e-6f);
}

// A file that does not exist is refused without a log line, unlike a damaged one.
TEST_F(ConsoleTest, LoadCamWithoutTheFileLeavesTheViewpoint) {
    mViewpoint.SetPlacement(Vector3(1, 2, 3), Quat());
    EXPECT_FALSE(ExecuteConsoleCommand("LoadCam"));
    EXPECT_EQ(mViewpoint.s.mPosition, Vector3(1, 2, 3));
    EXPECT_TRUE(LogLines().empty());
}

// A damaged file is reported and never applied, and only its start is read.
TEST_F(ConsoleTest, LoadCamRefusesDamagedFiles) {
    // In order: no numbers at all, an orientation cut short, an all-zero quaternion that describes
    // no rotation, a position with a missing number and no orientation, and a valid placement
    // behind 4000 blanks, too far in to be read.
    for (const std::string& content : {std::string("garbage"), std::string("<1, 2, 3><0, 0"),
                                       std::string("<1, 2, 3><0, 0, 0, 0>"), std::string("<1, 2>"),
                                       std::string(4000, ' ') + "<1, 2, 3><0, 0, 0, 1>"}) {
        mDirectory.MakeFile("DBGcam.poo", content);
        mViewpoint.SetPlacement(Vector3(7, 8, 9), Quat());
        EXPECT_FALSE(ExecuteConsoleCommand("LoadCam")) << content.substr(0, 30);
        EXPECT_EQ(mViewpoint.s.mPosition, Vector3(7, 8, 9));
    }
    const std::vector<std::string> lines = LogLines();
    // One line for each of the five files. The assertion ends the test before lines[0] is used if
    // the log is empty.
    ASSERT_EQ(lines.size(), 5u);
    EXPECT_EQ(lines[0], "DBGcam.poo holds no placement");
}

TEST_F(ConsoleTest, GetCamReportsElevationOrientationAndPosition) {
    mViewpoint.SetPlacement(Vector3(1, 2, 3), Quat(Vector3(0, 1, 0), -kPi / 6)); // nose 30° up
    EXPECT_TRUE(ExecuteConsoleCommand("GetCam"));
    const std::vector<std::string> lines = LogLines();
    ASSERT_EQ(lines.size(), 3u);
    ASSERT_EQ(lines[0].rfind("camera is ", 0), 0u) << lines[0];
    // The prefix "camera is " is 10 characters long, so the number starts there, and std::stof
    // stops at the blank after it. The sign is dropped, so only the size of the angle is checked.
    EXPECT_NEAR(std::fabs(std::stof(lines[0].substr(10))), 30.0f, 1e-3f) << lines[0];
    EXPECT_NE(lines[0].find(" degrees from the horizon."), std::string::npos) << lines[0];
    EXPECT_EQ(lines[1].rfind("quat = <", 0), 0u) << lines[1];
    // Half of 30 degrees is 15, and sin 15 is 0.258819. The search accepts either sign, and the
    // comma after it means the number cannot be the last component.
    EXPECT_NE(lines[1].find("0.258819, "), std::string::npos) << lines[1];
    EXPECT_EQ(lines[2], "position is <1, 2, 3>");
}

} // namespace
