// The main menu stands on the demo scenario: its objects are read, stand on the terrain and are
// listed by the console; a damaged scenario ends the program with the fatal box.

#include "ai/MoveToObject.h"
#include "app/Application.h"
#include "app/ErrorBoxes.h"
#include "app/MainLoop.h"
#include "app/console/Console.h"
#include "app/console/ConsoleCommands.h"
#include "common/renderer/Camera.h"
#include "common/renderer/Renderer.h"
#include "terrain/TerrainEngine.h"
#include "tests/app/GameRunFixture.h"
#include "tests/app/test_MenuPageFixtures.h"
#include "ui/Spectre.h"
#include "world/ObjectDatabase.h"
#include "world/ObjectTypeBits.h"
#include "world/VObject.h"
#include "world/WorldGame.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

namespace {

bool HasLine(const std::vector<std::string>& lines, const std::string& wanted) {
    return std::find(lines.begin(), lines.end(), wanted) != lines.end();
}

struct GroundCheck {
    int grounded = 0;  // objects that follow the terrain
    int misplaced = 0; // of those, the ones not at the ground's height
    int aboveZero = 0; // of those, the ones the terrain lifts off the zero plane
    std::string which; // the misplaced ones: id, height, expected height
};

GroundCheck CheckGround(const ObjectDatabase& objects) {
    GroundCheck check;
    const WorldGround& ground = GetWorldGround();
    for (const GameThing* object : objects.GetAllObjects()) {
        if (!(object->ObjectTypeBits & type_bits::kVObject))
            continue;
        const auto& visible = static_cast<const VObject&>(*object);
        if (!(visible.vs.mPlacement & VObject::kFollowTerrain) ||
            (visible.vs.mPlacement & VObject::kFloatOnWater))
            continue;
        const Vector3& p = object->s.mPosition;
        const float expected = ground.GetFileHeight(p.x, p.y) + visible.vs.mHeightOffset;
        // Once drawn, an object stands on the mesh at the level of detail it is drawn with.
        const float drawn = ground.GetHeight(p.x, p.y) + visible.vs.mHeightOffset;
        ++check.grounded;
        // A free object still settling (a rune just rolled for) may sit a few hundredths off.
        constexpr float kTolerance = 0.05f;
        if (std::fabs(p.z - expected) > kTolerance && std::fabs(p.z - drawn) > kTolerance) {
            ++check.misplaced;
            check.which += " " + std::to_string(object->s.mId) + " z " + std::to_string(p.z) +
                           " ground " + std::to_string(expected) + ";";
        }
        check.aboveZero += std::fabs(expected) > 1.0f ? 1 : 0;
    }
    return check;
}

// The box goes to the error stream, where the parent sees it.
void PrintBox(const char* text, const char* title) {
    std::fprintf(stderr, "%s: %s\n", title, text);
}

// Its own suite: the games it runs load the string table, which earlier suites expect unloaded.
class StartScenario : public GameRunFixture {};

} // namespace

TEST_F(StartScenario, TheMainMenuStandsOnTheDemoScenario) {
    GroundCheck check;
    int32_t objectCount = 0;
    int32_t framesChecked = 0;
    const int exitCode = Run("window", [&](uint32_t) {
        Application& app = gApplication;
        if (framesChecked < 0 || !app.mObjects || !app.mLocalSpectre)
            return;
        // A creature that sets off in a long first frame may stand where its last step left it
        // for a frame; nothing may stay off the ground.
        if (framesChecked++ == 0)
            objectCount = app.mObjects->GetAllObjects().GetCount();
        check = CheckGround(*app.mObjects);
        if (check.misplaced == 0 || framesChecked == 5) {
            framesChecked = -1;
            console::DumpObjects();
            RequestQuit();
        }
    });
    EXPECT_EQ(exitCode, kExitNormal);
    EXPECT_GT(objectCount, 20);
    EXPECT_GT(check.grounded, 10);
    EXPECT_EQ(check.misplaced, 0) << check.which;
    EXPECT_GT(check.aboveZero, 0) << "the terrain should lift some scenery";
    const std::vector<std::string> log = LogLines();
    EXPECT_TRUE(HasLine(log, "Reading KAV file Vorlanx.kav"));
    EXPECT_TRUE(HasLine(log, "Reading KAV layers..."));
    EXPECT_TRUE(HasLine(log, "********** Object : Rock  *************"));
    EXPECT_TRUE(HasLine(log, "********** Object : Tree  *************"));
    EXPECT_TRUE(Boxes().empty());
}

TEST_F(StartScenario, TheTerrainsObstacleHeightReachesTheChasingUnits) {
    // The value before obstacle set A, after the header (124 bytes) and the quadrant records
    // (60604 bytes each).
    const std::string terrain = mDir.Path() + "/Terrain/demo.ter";
    std::fstream file(terrain, std::ios::binary | std::ios::in | std::ios::out);
    int32_t size[2] = {};
    ASSERT_TRUE(file.read(reinterpret_cast<char*>(size), sizeof size));
    const float value = 150.0f;
    file.seekp(124 + std::streamoff(size[0]) * size[1] * 60604);
    ASSERT_TRUE(file.write(reinterpret_cast<const char*>(&value), sizeof value));
    file.close();
    MoveToObject::SetObstacleHeightValue(0.0f);
    float lowGround = -1.0f;
    const int exitCode = Run("window", [&](uint32_t) {
        if (!gApplication.mObjects || !gApplication.mLocalSpectre)
            return;
        lowGround = MoveToObject::GetLowGroundHeight();
        RequestQuit();
    });
    EXPECT_EQ(exitCode, kExitNormal);
    EXPECT_EQ(lowGround, 75.0f) << "ground below half the value counts as low";
    MoveToObject::SetObstacleHeightValue(0.0f);
}

TEST_F(StartScenario, ADamagedMenuScenarioEndsInTheFatalBox) {
    // The right length and a wrong signature: the reader refuses it at the first bytes.
    const std::string kav = mDir.Path() + "/Scenarios/Vorlanx.kav";
    const auto size = std::filesystem::file_size(kav);
    std::ofstream(kav, std::ios::binary | std::ios::trunc) << std::string(size, 'x');
    EXPECT_EXIT(
        {
            platform::SetMessageBoxSink(PrintBox);
            Run("window", [](uint32_t) {});
        },
        testing::ExitedWithCode(kFatalErrorExitCode), "Fatal Error: Unable to initialize game");
    const std::vector<std::string> log = LogLines();
    EXPECT_TRUE(HasLine(log, "Reading KAV file Vorlanx.kav"));
    EXPECT_TRUE(HasLine(log, ".KAV file signature is incorrect!"));
}

TEST_F(StartScenario, AGameStartsAtThePlayersObserverPointAndTheConsoleMovesTheView) {
    // The demo under another name, started from the command line as a game on this machine.
    std::filesystem::copy_file(mDir.Path() + "/Scenarios/Vorlanx.kav",
                               mDir.Path() + "/Scenarios/first.kav");
    Vector3 start = Vector3::Zero(), forward = Vector3::Zero(), moved = Vector3::Zero();
    float ground = -1.0f;
    int frames = 0;
    const int exitCode = Run("window kav=first.kav", [&](uint32_t) {
        const Spectre* viewpoint = gApplication.mLocalSpectre;
        if (!viewpoint)
            return;
        if (++frames == 1) {
            start = viewpoint->s.mPosition;
            ground = gApplication.mTerrain->GetHeight(start.x, start.y);
            viewpoint->mOrientation.Rotate(viewpoint->mForwardAxis, forward);
            EXPECT_TRUE(ExecuteConsoleCommand("Teleport 3000 2000"));
        } else {
            moved = viewpoint->s.mPosition;
            RequestQuit();
        }
    });
    EXPECT_EQ(exitCode, kExitNormal);
    ASSERT_EQ(frames, 2);
    // The observer point of army 1 in the demo, (1150, 1060) looking along heading 0.75; read
    // at height 0, it gives the view from 200 above the ground.
    EXPECT_NEAR(start.x, 1150.0f, 0.01f);
    EXPECT_NEAR(start.y, 1060.0f, 0.01f);
    EXPECT_NEAR(start.z, ground + 200.0f, 0.01f);
    EXPECT_NEAR(std::atan2(forward.y, forward.x), 0.75f, 1e-3f);
    // The host's viewpoint went to look at the point it was sent to.
    EXPECT_LT(std::hypot(moved.x - 3000.0f, moved.y - 2000.0f), 600.0f) << moved;
}

namespace {

// Pixels that differ clearly between two shots of the same size; slow changes of light and
// water move colours only a little.
int ClearlyDifferentPixels(const Screenshot& a, const Screenshot& b, int width, int height) {
    int count = 0;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            const Rgb p = a.At(x, y), q = b.At(x, y);
            count += std::abs(p[0] - q[0]) + std::abs(p[1] - q[1]) + std::abs(p[2] - q[2]) > 60;
        }
    return count;
}

} // namespace

TEST_F(StartScenario, TheSceneryIsDrawnOverTheTerrain) {
    // The game with its models, held still in front of a rock: one frame with the objects and
    // one without. The rock fills a good part of the view.
    namespace fs = std::filesystem;
    const auto options = fs::copy_options::recursive | fs::copy_options::overwrite_existing;
    fs::copy(FindGameDirectory() + "/Models", mDir.Path() + "/Models", options);
    const std::string with = mDir.Path() + "/with.bmp", without = mDir.Path() + "/without.bmp";
    constexpr int32_t kRock = 8;
    constexpr int kSettleFrames = 3; // objects learn they are in view from the frame before
    int frame = 0;
    bool saved = true;
    Run("window", [&](uint32_t) {
        Application& app = gApplication;
        Spectre* eye = app.mLocalSpectre;
        const GameThing* rock = app.mObjects ? app.mObjects->Find(kRock) : nullptr;
        if (!eye || !rock)
            return;
        if (frame < kSettleFrames) {
            const Vector3 back(-150.0f, 0.0f, 60.0f);
            eye->DelayAutoStep(100000);
            eye->StopFollowing();
            eye->StopForward();
            eye->StopStrafe();
            eye->StopVertical();
            eye->StopSwing();
            eye->SetPlacement(rock->s.mPosition + back,
                              RotationBetween(Vector3(1.0f, 0.0f, 0.0f), Normalized(back * -1.0f)));
        } else if (frame == kSettleFrames) {
            saved &= gRenderer.SaveScreenshot(String(with.c_str()));
            app.mFlags |= Application::kObjectsHidden;
        } else {
            saved &= gRenderer.SaveScreenshot(String(without.c_str()));
            app.mFlags &= ~Application::kObjectsHidden;
            RequestQuit();
        }
        ++frame;
    });
    ASSERT_TRUE(saved);
    Screenshot shown, hidden;
    ASSERT_TRUE(shown.Load(with));
    ASSERT_TRUE(hidden.Load(without));
    EXPECT_GT(ClearlyDifferentPixels(shown, hidden, 640, 480), 5000) << "no rock drawn";
}

TEST_F(StartScenario, TheTerrainIsFoggedCompletelyWhereTheViewEnds) {
    // Terrain cut off by the far plane before the fog hides it ends in a hard edge against the
    // sky; fog much nearer than the far plane hides the map. A game started from the command
    // line reads its scenario before the camera sets its far plane.
    for (const char* commandLine : {"window", "window kav=Vorlanx.kav"}) {
        SCOPED_TRACE(commandLine);
        float fogNear = 0.0f, fogFar = 0.0f, farPlane = 0.0f;
        Run(commandLine, [&](uint32_t) {
            const Application& app = gApplication;
            if (!app.mTerrain || !app.mMainCamera)
                return;
            fogNear = app.mTerrain->mFogNear;
            fogFar = app.mTerrain->mFogFar;
            farPlane = app.mMainCamera->mFarDistance;
            RequestQuit();
        });
        ASSERT_GT(farPlane, 0.0f);
        EXPECT_LE(fogFar, farPlane);
        EXPECT_GT(fogFar, 0.8f * farPlane) << "the fog should not hide what the camera could show";
        EXPECT_LT(fogNear, fogFar);
    }
}
