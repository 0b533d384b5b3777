// Mouse-pointer sprites: frame stepping, timing and clipping at the screen edges.

#include "SurfaceTestFixture.h"

#include "common/renderer/AnimSprite.h"
#include "common/renderer/TimedAnimSprite.h"

using namespace image_test;
using namespace platform;
using namespace surface_test;

namespace {

// The back buffer starts as one flat colour, so a test can tell a drawn frame pixel from an
// untouched one. Frame pixels have no green while the background has a little, so the two can't be
// equal.
class PointerSpriteTest : public SurfaceTest {
protected:
    void SetUp() override {
        SurfaceTest::SetUp();
        // Frame i is a 4 x 2 picture whose column x has red 40 * (x + 1) and blue 60 * i.
        for (int i = 0; i < 3; ++i) {
            // Bgr lists blue first, then green and red. The extra 8 in blue survives the cut to
            // five bits, so frame 0 still has blue in it.
            std::vector<Bgr> pixels;
            for (int y = 0; y < 2; ++y)
                for (int x = 0; x < 4; ++x)
                    pixels.push_back({static_cast<std::uint8_t>(60 * i + 8), 0,
                                      static_cast<std::uint8_t>(40 * (x + 1))});
            WriteImage("frame" + std::to_string(i) + ".bmp", MakeBmp24(4, 2, pixels));
        }
        Surface& back = *gRenderer.mBackBuffer;
        const Rect all{0, 0, back.Width(), back.Height()};
        back.Fill(&all, kBackground);
    }

    // Repeats the formula of the pixels written in SetUp, in red, green, blue order. Change both
    // together, or each drawing check fails.
    static std::uint16_t FramePixel(int frame, int column) {
        return PackRgb565(40 * (column + 1), 0, 60 * frame + 8);
    }
    static std::uint16_t Screen(int x, int y) { return Pixel16(*gRenderer.mBackBuffer, x, y); }

    static constexpr std::uint16_t kBackground = 0x0841;
    // The second name has no file. Loading all four therefore gives three frames, with names 0, 2
    // and 3 becoming frames 0, 1 and 2.
    const char* const kNames[4] = {".\\frame0.bmp", ".\\missing.bmp", ".\\frame1.bmp",
                                   ".\\frame2.bmp"};
};

TEST_F(PointerSpriteTest, MissingBitmapsAreSkipped) {
    AnimSprite sprite;
    sprite.SetFrames(4, kNames);
    EXPECT_EQ(sprite.GetFrameCount(), 3);
}

// The index may equal the frame count. With three frames it goes 1, 2, 3; the step to 3 answers
// false, and later steps leave it there. Draw has to turn that index back into the last frame, 2.
TEST_F(PointerSpriteTest, ANonLoopingSpriteStopsPastItsLastFrameAndKeepsShowingIt) {
    AnimSprite sprite;
    sprite.SetFrames(4, kNames);
    EXPECT_TRUE(sprite.NextFrame());
    EXPECT_TRUE(sprite.NextFrame());
    EXPECT_FALSE(sprite.NextFrame());
    EXPECT_EQ(sprite.mCurrentFrame, 3u);
    EXPECT_FALSE(sprite.NextFrame());
    EXPECT_EQ(sprite.mCurrentFrame, 3u);
    sprite.Draw(nullptr, 5, 5);
    EXPECT_EQ(Screen(5, 5), FramePixel(2, 0));
}

// With looping on, the step that wraps from the last frame to 0 also answers true, so the result
// can't be used to spot the end of a cycle.
TEST_F(PointerSpriteTest, ALoopingSpriteWrapsAround) {
    AnimSprite sprite;
    const char* two[] = {".\\frame0.bmp", ".\\frame1.bmp"};
    sprite.SetFrames(2, two);
    sprite.mLoop = true;
    std::vector<std::uint32_t> seen;
    for (int i = 0; i < 4; ++i) {
        EXPECT_TRUE(sprite.NextFrame());
        seen.push_back(sprite.mCurrentFrame);
    }
    EXPECT_EQ(seen, (std::vector<std::uint32_t>{1, 0, 1, 0}));
}

// Covers both ways of having no frames: a list whose only file is missing, and a timed sprite that
// was never given a list.
TEST_F(PointerSpriteTest, ASpriteWithoutFramesDrawsNothing) {
    AnimSprite sprite;
    const char* none[] = {".\\missing.bmp"};
    sprite.SetFrames(1, none);
    EXPECT_FALSE(sprite.NextFrame());
    sprite.Draw(nullptr, 0, 0);
    TimedAnimSprite timed;
    timed.Draw(nullptr, 0, 0);
    EXPECT_EQ(Screen(0, 0), kBackground);
}

// The expected column is screenX - x. A sprite at x = -2 shows column 0 - (-2) = 2 at the left
// edge.
struct ClipCase {
    int x, y;
    int screenX, screenY; // a screen pixel that shows frame column `column`
    int column;
};

TEST_F(PointerSpriteTest, DrawingIsClippedAtEveryScreenEdge) {
    AnimSprite sprite;
    sprite.SetFrames(1, kNames);
    const int w = gRenderer.mBackBuffer->Width(), h = gRenderer.mBackBuffer->Height();
    const ClipCase cases[] = {
        {-2, 10, 0, 10, 2},        // two columns cut on the left
        {10, -1, 10, 0, 0},        // the top row cut
        {w - 1, 20, w - 1, 20, 0}, // only the first column fits on the right
        {30, h - 1, 33, h - 1, 3}, // only the top row fits at the bottom
    };
    // The back buffer isn't cleared between cases, so the positions are kept apart and no case can
    // read pixels left by another.
    for (const ClipCase& c : cases) {
        sprite.Draw(nullptr, c.x, c.y);
        EXPECT_EQ(Screen(c.screenX, c.screenY), FramePixel(0, c.column)) << c.x << "," << c.y;
    }
    EXPECT_EQ(Screen(0, 12), kBackground) << "nothing below the two rows";
    sprite.Draw(nullptr, -10, -10); // wholly off the screen
    sprite.Draw(nullptr, w + 5, 0);
}

// The next due time counts from the update that stepped, not from the old due time. The step at 30
// ms sets 130, so 120 is too early and 150 steps; that sets 250, so 270 steps next.
TEST_F(PointerSpriteTest, ATimedSpriteStepsAtMostOnceADrawWhenItsIntervalHasPassed) {
    TimedAnimSprite sprite;
    const char* names[] = {".\\frame0.bmp", ".\\frame1.bmp", ".\\frame2.bmp"};
    sprite.SetFrames(3, names);
    sprite.mLoop = true;
    sprite.mFrameInterval = 100;

    int steps = 0;
    std::vector<int> stepDraws;
    for (int draw = 1; draw <= 12; ++draw) {
        const std::uint32_t before = sprite.mCurrentFrame;
        sprite.Update(static_cast<std::uint32_t>(draw * 30));
        if (sprite.mCurrentFrame != before) {
            ++steps;
            stepDraws.push_back(draw);
        }
    }
    EXPECT_EQ(stepDraws, (std::vector<int>{1, 5, 9})) << "every fourth draw at 30 ms";

    TimedAnimSprite slow;
    slow.SetFrames(3, names);
    slow.mLoop = true;
    slow.mFrameInterval = 100;
    // Each draw comes two and a half intervals after the last, yet moves one frame only: 1, 2,
    // then back to 0.
    for (int draw = 1; draw <= 3; ++draw) {
        slow.Update(static_cast<std::uint32_t>(draw * 250));
        EXPECT_EQ(slow.mCurrentFrame, static_cast<std::uint32_t>(draw % 3)) << "one step a draw";
    }
    // A stopped sprite ignores the clock, even when its due time is long past.
    slow.mRunning = false;
    slow.Update(100000);
    EXPECT_EQ(slow.mCurrentFrame, 0u);
}

// Due times must be judged by the signed difference from now, not by comparing the raw values.
// 0x80000010 is 32 ticks after 0x7FFFFFF0, though as a signed number it is far below it.
TEST_F(PointerSpriteTest, TimingCarriesOnWhenTheTickCountPassesHalfItsRange) {
    TimedAnimSprite sprite;
    const char* names[] = {".\\frame0.bmp", ".\\frame1.bmp"};
    sprite.SetFrames(2, names);
    sprite.mLoop = true;
    sprite.mFrameInterval = 100;
    sprite.mNextFrameTime = 0x7FFFFFF0; // due just before the count turns negative
    sprite.Update(0x7FFFFF00u);
    EXPECT_EQ(sprite.mCurrentFrame, 0u) << "not due yet";
    sprite.Update(0x80000010u);
    EXPECT_EQ(sprite.mCurrentFrame, 1u);
    // The last step set the due time to 0x80000010 + 100 = 0x80000074, and this is 44 ticks later.
    sprite.Update(0x800000A0u);
    EXPECT_EQ(sprite.mCurrentFrame, 0u);
    // As an unsigned count this is 0xFFFFFFC0, so the update at 0x10 comes 80 ticks after it.
    sprite.mNextFrameTime = -0x40; // and across the wrap to zero
    sprite.Update(0x00000010u);
    EXPECT_EQ(sprite.mCurrentFrame, 1u);
}

} // namespace
