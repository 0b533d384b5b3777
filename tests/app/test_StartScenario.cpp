// The main menu stands on the demo scenario: its objects are read, stand on the terrain and are
// listed by the console; a damaged scenario ends the program with the fatal box.

#include "app/Application.h"
#include "app/ErrorBoxes.h"
#include "app/MainLoop.h"
#include "app/console/ConsoleCommands.h"
#include "common/renderer/Renderer.h"
#include "standins/ObjectDatabaseStandin.h"
#include "tests/app/GameRunFixture.h"
#include "tests/app/test_MenuPageFixtures.h"
#include "ui/Spectre.h"
#include "world/ObjectTypeBits.h"
#include "world/VObject.h"
#include "world/WorldGame.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>

namespace {

bool HasLine(const std::vector<std::string>& lines, const std::string& wanted) {
    return std::find(lines.begin(), lines.end(), wanted) != lines.end();
}

struct GroundCheck {
    int grounded = 0;  // objects that follow the terrain
    int misplaced = 0; // of those, the ones not at the ground's height
    int aboveZero = 0; // of those, the ones the terrain lifts off the zero plane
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
        check.misplaced +=
            std::fabs(p.z - expected) > 0.01f && std::fabs(p.z - drawn) > 0.01f ? 1 : 0;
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
    const int exitCode = Run("window", [&](uint32_t) {
        Application& app = gApplication;
        if (objectCount || !app.mObjects || !app.mLocalSpectre)
            return;
        objectCount = app.mObjects->GetAllObjects().GetCount();
        check = CheckGround(*app.mObjects);
        console::DumpObjects();
        RequestQuit();
    });
    EXPECT_EQ(exitCode, kExitNormal);
    EXPECT_GT(objectCount, 20);
    EXPECT_GT(check.grounded, 10);
    EXPECT_EQ(check.misplaced, 0);
    EXPECT_GT(check.aboveZero, 0) << "the terrain should lift some scenery";
    const std::vector<std::string> log = LogLines();
    EXPECT_TRUE(HasLine(log, "Reading KAV file Vorlanx.kav"));
    EXPECT_TRUE(HasLine(log, "Reading KAV layers..."));
    EXPECT_TRUE(HasLine(log, "********** Object : Rock  *************"));
    EXPECT_TRUE(HasLine(log, "********** Object : Tree  *************"));
    EXPECT_TRUE(Boxes().empty());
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
