// The movie player over the movie stand-in: opening, playing, frames stretched over the screen,
// the end of the stream, restarts, failures and clean-up.

#include "app/frontend/MoviePlayer.h"
#include "platform/DebugOutput.h"
#include "platform/graphics/DirectDraw.h"
#include "platform/graphics/GraphicsEnvironment.h"
#include "platform/movie/AviWriter.h"
#include "platform/movie/Com.h"
#include "platform/movie/MovieClock.h"
#include "platform/movie/MovieObject.h"
#include "tests/platform/TempDirectory.h"
#include "tests/platform/movie/PixelChecks.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

namespace {

using namespace platform;
using namespace platform::movie;

// The movie clock in milliseconds. It stands still unless a test adds to it, so each Update
// happens at an exact moment.
std::uint32_t gNow = 0;
std::uint32_t TestTicks() {
    return gNow;
}

// Collects the debug output of one test; SetUp empties it, so a test can also check that nothing
// was logged.
std::vector<std::string> gLog;
void RecordLog(const char* text) {
    gLog.emplace_back(text);
}

// A 320 x 240 back buffer of its own display driver.
class TestScreen : public MovieScreen {
public:
    TestScreen() {
        DirectDrawCreate(nullptr, &draw);
        SurfaceDesc desc;
        // The flags name the fields of the description that are filled in: capabilities, width and
        // height.
        desc.flags = DDSD_CAPS | DDSD_WIDTH | DDSD_HEIGHT;
        desc.width = 320;
        desc.height = 240;
        desc.caps.caps = DDSCAPS_OFFSCREENPLAIN | DDSCAPS_SYSTEMMEMORY;
        draw->CreateSurface(&desc, &backBuffer);
    }
    // The surface goes before the driver that made it. The fixture's TearDown counts the graphics
    // objects still alive.
    ~TestScreen() override {
        backBuffer->Release();
        draw->Release();
    }
    DirectDraw* GetDirectDraw() override { return draw; }
    // With hasBackBuffer off the player is told there is none, while the surface stays alive for
    // later checks.
    DrawSurface* GetBackBuffer() override { return hasBackBuffer ? backBuffer : nullptr; }
    int32_t GetScreenWidth() override { return 320; }
    int32_t GetScreenHeight() override { return 240; }

    Rgba8 Pixel(std::uint32_t x, std::uint32_t y) const {
        return UnpackPixel(backBuffer->Kind(), backBuffer->Row16(y)[x]);
    }

    DirectDraw* draw = nullptr;
    DrawSurface* backBuffer = nullptr;
    bool hasBackBuffer = true;
};

// Frame i of the test movie: a 2 x 2 picture whose top-left pixel is (40 i, 0, 0) and whose
// other three are green, blue and white.
Rgba8 TopLeft(int frame) {
    // Red is 0, 40 and 80 for frames 0 to 2, far enough apart to differ in 16-bit colour. Frame 6
    // (240) is the last before the byte wraps.
    return {std::uint8_t(40 * frame), 0, 0, 255};
}
// Three different colours, so that a picture drawn upside down or mirrored fails the check.
const Rgba8 kTopRight{0, 255, 0, 255}, kBottomLeft{0, 0, 255, 255},
    kBottomRight{255, 255, 255, 255};

class MoviePlayerTest : public ::testing::Test {
protected:
    void SetUp() override {
        ResetGraphicsEnvironment();
        SetMovieTickSource(&TestTicks);
        // Far beyond the 300 ms of the test movie, so a player that measured from tick 0 instead
        // of from Play would find the movie already over.
        gNow = 5000;
        gLog.clear();
        SetDebugOutputSink(&RecordLog);
        screen = std::make_unique<TestScreen>();
        std::filesystem::create_directory("Movies");
        WriteMovie("Movies/Logo.avi", 3);
    }
    // The player holds a reference to the screen and must go first. The counts come last, once
    // everything has been released, and catch objects or a COM initialisation left behind by any
    // test.
    void TearDown() override {
        player.reset();
        screen.reset();
        SetDebugOutputSink(nullptr);
        SetMovieTickSource(nullptr);
        EXPECT_EQ(LiveMovieObjects(), 0);
        EXPECT_EQ(LiveGraphicsObjects(), 0);
        EXPECT_FALSE(IsComInitialized());
    }

    void WriteMovie(const std::string& path, int frames) {
        // 2 x 2 pixels, 24 bits, 10 frames a second: each frame lasts 100 ms.
        const AviVideoFormat format{2, 2, 24, 10, 1};
        AviWriter writer;
        ASSERT_TRUE(writer.Create(path, format));
        for (int i = 0; i < frames; ++i)
            ASSERT_TRUE(writer.WriteFrame(
                PackAviFrame({TopLeft(i), kTopRight, kBottomLeft, kBottomRight}, format)));
        ASSERT_TRUE(writer.Finish());
    }

    void StartLogo() {
        ASSERT_TRUE(Player().Open(".\\Movies\\Logo.avi"));
        ASSERT_TRUE(Player().Play());
    }

    // Made on first use, then the same player until TearDown.
    MoviePlayer& Player() {
        if (!player)
            player = std::make_unique<MoviePlayer>(*screen);
        return *player;
    }

    // Each quarter of the screen shows one pixel of the picture.
    void ExpectScreenShows(int frame) {
        // Steps of 7 and 5 keep the check quick and still meet the borders between quarters
        // closely: rows 119 and 126, columns 155 and 160.
        for (std::uint32_t y = 0; y < 240; y += 7) {
            for (std::uint32_t x = 0; x < 320; x += 5) {
                const Rgba8 expected = y < 120 ? (x < 160 ? TopLeft(frame) : kTopRight)
                                               : (x < 160 ? kBottomLeft : kBottomRight);
                // The back buffer has 16-bit pixels, so the expected colour is put through the
                // same loss of precision before comparing.
                ASSERT_EQ(screen->Pixel(x, y), Through565(expected)) << x << ", " << y;
            }
        }
        // The steps above end at row 238 and column 315, so the last corner is checked by itself.
        ASSERT_EQ(screen->Pixel(319, 239), Through565(kBottomRight));
    }

    bool Logged(const std::string& text) const {
        for (const std::string& line : gLog)
            if (line.find(text) != std::string::npos)
                return true;
        return false;
    }

    // Declared first and therefore destroyed last, after the screen and the player.
    TempDirectory dir{true};
    std::unique_ptr<TestScreen> screen;
    std::unique_ptr<MoviePlayer> player;
};

TEST_F(MoviePlayerTest, PlayBeforeOpenAnswersTrueAndChangesNothing) {
    EXPECT_TRUE(Player().Play());
    EXPECT_FALSE(Player().IsOpened());
    EXPECT_FALSE(Player().IsRunning());
    EXPECT_TRUE(Player().Update());
    EXPECT_TRUE(Player().Stop());
    EXPECT_TRUE(Player().Close());
    // Still black: none of the calls above drew anything.
    EXPECT_EQ(screen->Pixel(0, 0), (Rgba8{0, 0, 0, 255}));
}

TEST_F(MoviePlayerTest, OpenedMovieWaitsForPlayThenStretchesEachFrameOverTheScreen) {
    ASSERT_TRUE(Player().Open(".\\Movies\\Logo.avi"));
    EXPECT_TRUE(Player().IsOpened());
    EXPECT_FALSE(Player().IsPlaying());
    // Longer than the whole movie. Frame 0 must still come first, because time counts from Play
    // and not from Open.
    gNow += 1000;
    ASSERT_TRUE(Player().Play());
    EXPECT_TRUE(Player().IsPlaying());
    for (int frame : {0, 1, 2}) {
        SCOPED_TRACE(frame);
        ASSERT_TRUE(Player().Update());
        ExpectScreenShows(frame);
        gNow += 100;
    }
}

TEST_F(MoviePlayerTest, TheUpdateAfterTheEndStopsTheMovie) {
    StartLogo();
    ASSERT_TRUE(Player().Update());
    // The third frame lasts from 200 to 300 ms, so at 299 the movie is still playing and one more
    // millisecond ends it.
    gNow += 299;
    ASSERT_TRUE(Player().Update());
    EXPECT_TRUE(Player().IsPlaying()) << "the last frame still has its time";
    gNow += 1;
    EXPECT_TRUE(Player().Update());
    EXPECT_FALSE(Player().IsRunning());
    EXPECT_FALSE(Player().IsPlaying());
    EXPECT_TRUE(Player().IsOpened());
    // The last picture stays on the screen after the stop.
    ExpectScreenShows(2);
    EXPECT_TRUE(Player().Update()) << "nothing to do once stopped";
    // Reaching the end is normal and is not logged.
    EXPECT_TRUE(gLog.empty());
}

TEST_F(MoviePlayerTest, PlayOnARunningMovieStartsItAgainFromTheBeginning) {
    StartLogo();
    // 250 ms lies in frame 2. Play then sets the start to now, so frame 0 shows at once and frame
    // 1 after another 100 ms.
    gNow += 250;
    ASSERT_TRUE(Player().Update());
    ExpectScreenShows(2);
    ASSERT_TRUE(Player().Play());
    ASSERT_TRUE(Player().Update());
    ExpectScreenShows(0);
    gNow += 100;
    ASSERT_TRUE(Player().Update());
    ExpectScreenShows(1);
}

TEST_F(MoviePlayerTest, StoppedMovieHoldsItsPlaceUntilPlayedAgain) {
    StartLogo();
    // Stopped at 150 ms, inside frame 1. The ten seconds that follow do not count, so Play goes on
    // from 150 ms; on a running movie it would start over.
    gNow += 150;
    ASSERT_TRUE(Player().Stop());
    EXPECT_FALSE(Player().IsPlaying());
    gNow += 10000;
    ASSERT_TRUE(Player().Play());
    ASSERT_TRUE(Player().Update());
    ExpectScreenShows(1);
}

TEST_F(MoviePlayerTest, AMissingMovieDoesNotOpenAndLeavesTheLogToTheCaller) {
    EXPECT_FALSE(Player().Open(".\\Movies\\Intro.avi"));
    EXPECT_FALSE(Player().IsOpened());
    // Play answers true even with nothing open, so a caller learns of the failure from Open alone.
    EXPECT_TRUE(Player().Play());
    EXPECT_TRUE(gLog.empty());
    EXPECT_EQ(LiveMovieObjects(), 0);
}

TEST_F(MoviePlayerTest, AnUnreadableMovieDoesNotOpenAndTheLogSaysWhy) {
    WriteMovie("Movies/Bad.avi", 3);
    std::filesystem::resize_file("Movies/Bad.avi", 200);
    EXPECT_FALSE(Player().Open(".\\Movies\\Bad.avi"));
    ASSERT_EQ(gLog.size(), 1u);
    // rfind with position 0 matches only at the start of the line, so the message must begin with
    // the path just as it was given to Open.
    EXPECT_EQ(gLog[0].rfind("Movie .\\Movies\\Bad.avi cannot be played: it is truncated", 0), 0u)
        << gLog[0];
    EXPECT_EQ(LiveMovieObjects(), 0);
}

TEST_F(MoviePlayerTest, AFrameSurfaceThatCannotBeMadeLeavesNothingOpen) {
    // The screen's own surface was made in SetUp, so the next one created is the player's. The
    // fault strikes once, which lets the second Open succeed.
    Graphics().faults.FailNthCall(GraphicsOp::CreateSurface, 1, DDERR_OUTOFVIDEOMEMORY);
    EXPECT_FALSE(Player().Open(".\\Movies\\Logo.avi"));
    EXPECT_FALSE(Player().IsOpened());
    EXPECT_EQ(LiveMovieObjects(), 0) << "the stream and its file are let go at once";
    EXPECT_TRUE(Player().Open(".\\Movies\\Logo.avi")) << "the next attempt starts afresh";
}

TEST_F(MoviePlayerTest, AFrameThatCannotReachTheBackBufferAnswersFalseAndPlayGoesOn) {
    StartLogo();
    // A failed copy to the screen costs one frame and not the movie: Update answers false, but the
    // player keeps running. The clock has not moved, so the later success still shows frame 0.
    Graphics().faults.FailNthCall(GraphicsOp::Blt, 1, DDERR_SURFACELOST);
    EXPECT_FALSE(Player().Update());
    EXPECT_TRUE(Player().IsPlaying());
    screen->hasBackBuffer = false;
    EXPECT_FALSE(Player().Update());
    screen->hasBackBuffer = true;
    EXPECT_TRUE(Player().Update());
    ExpectScreenShows(0);
}

TEST_F(MoviePlayerTest, AFrameThatCanNoLongerBeReadStopsTheMovieWithALogLine) {
    const AviVideoFormat format{64, 64, 24, 10, 1}; // frames past any read-ahead of the file
    AviWriter writer;
    ASSERT_TRUE(writer.Create("Movies/Big.avi", format));
    for (int i = 0; i < 3; ++i)
        ASSERT_TRUE(writer.WriteFrame(std::vector<std::uint8_t>(64 * 64 * 3, std::uint8_t(i))));
    ASSERT_TRUE(writer.Finish());
    ASSERT_TRUE(Player().Open(".\\Movies\\Big.avi"));
    ASSERT_TRUE(Player().Play());
    ASSERT_TRUE(Player().Update());
    // A single frame takes 64 * 64 * 3 = 12288 bytes. With the headers in front, the shortened
    // file does not hold even the first one whole, and at 200 ms the third is wanted.
    std::filesystem::resize_file("Movies/Big.avi", 64 * 64 * 3);
    gNow += 200;
    // The player has dealt with the failure by stopping, so Update answers true; the log line is
    // what tells of it.
    EXPECT_TRUE(Player().Update());
    EXPECT_FALSE(Player().IsPlaying());
    EXPECT_TRUE(
        Logged("Movie stopped: its next frame could not be decoded (VFW_E_FILE_TOO_SHORT)"));
}

TEST_F(MoviePlayerTest, CloseLetsEverythingGoAndOpeningAgainReplacesTheMovie) {
    StartLogo();
    ASSERT_TRUE(Player().Close());
    EXPECT_FALSE(Player().IsOpened());
    EXPECT_FALSE(Player().IsRunning());
    EXPECT_EQ(LiveMovieObjects(), 0);
    // A second Close, and an Update with nothing open, answer true.
    EXPECT_TRUE(Player().Close());
    EXPECT_TRUE(Player().Update());

    WriteMovie("Movies/Intro.avi", 1);
    StartLogo();
    // Opening over a running movie replaces it, and the new one waits for its own Play.
    ASSERT_TRUE(Player().Open(".\\Movies\\Intro.avi"));
    EXPECT_FALSE(Player().IsRunning());
    ASSERT_TRUE(Player().Play());
    // Exactly the length of the single frame, so the next Update finds the end.
    gNow += 100;
    EXPECT_TRUE(Player().Update());
    EXPECT_FALSE(Player().IsPlaying()) << "the one-frame movie has ended";
}

TEST_F(MoviePlayerTest, APlayerForTheRendererOpensBeforeTheRendererHasABackBuffer) {
    // Made without the test screen. As a local it is destroyed before TearDown counts the live
    // objects.
    MoviePlayer rendererPlayer;
    ASSERT_TRUE(rendererPlayer.Open(".\\Movies\\Logo.avi"));
    ASSERT_TRUE(rendererPlayer.Play());
    EXPECT_FALSE(rendererPlayer.Update()) << "no back buffer to show the frame on";
    EXPECT_TRUE(rendererPlayer.IsPlaying());
}

} // namespace
