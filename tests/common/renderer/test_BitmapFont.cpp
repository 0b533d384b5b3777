// Bitmap fonts: glyph measuring, string widths and coloured text on a transparent background.

#include "FontSheetBuilder.h"
#include "SurfaceTestFixture.h"

#include "common/renderer/BitmapFont.h"
#include "common/renderer/BitmapManager.h"

using namespace font_test;
using namespace image_test;
using namespace platform;
using namespace surface_test;

namespace {

constexpr std::uint16_t kBackground = 0x1234;
constexpr std::uint16_t kGreen = 0x07E0;

class BitmapFontTest : public SurfaceTest {
protected:
    void SetUp() override {
        SurfaceTest::SetUp();
        // 'A' inks columns 1-2, 'B' nothing, 'C' (the last character) columns 0-3.
        WriteImage("abc.bmp", MakeFontSheet(6, 4, {{1, 2}, {0, -1}, {0, 3}}));
        // Holds two cells where LoadFont asks for the three from 'A' to 'C'.
        WriteImage("short.bmp", MakeFontSheet(6, 4, {{1, 2}, {0, -1}}));
        Surface& back = *gRenderer.mBackBuffer;
        const Rect all{0, 0, back.Width(), back.Height()};
        back.Fill(&all, kBackground);
    }

    // The font comes back even when loading failed, without spacing set, so a test has to look at
    // IsLoaded itself.
    std::unique_ptr<BitmapFont> LoadFont(const char* name) {
        auto font = std::make_unique<BitmapFont>(*gRenderer.mBitmapManager->Get(name));
        if (font->Load(6, 4, 'A', 'C', 0x8000FF, 0, 0))
            font->SetSpacing(1);
        return font;
    }

    static std::uint16_t Screen(int x, int y) { return Pixel16(*gRenderer.mBackBuffer, x, y); }
};

// A glyph's width runs from its first inked column to its last, plus the spacing of 1. 'D' and '@'
// lie just outside the loaded range and measure 0; the widest glyph is kept without spacing.
TEST_F(BitmapFontTest, GlyphsAreMeasuredByTheirInkIncludingTheLastOne) {
    auto font = LoadFont(".\\abc.bmp");
    ASSERT_TRUE(font->IsLoaded());
    EXPECT_EQ(font->GetCharWidth('A'), 2 + 1);
    EXPECT_EQ(font->GetCharWidth('B'), 6 + 1) << "an empty cell measures its full width";
    EXPECT_EQ(font->GetCharWidth('C'), 4 + 1);
    EXPECT_EQ(font->GetCharWidth('D'), 0);
    EXPECT_EQ(font->GetCharWidth('@'), 0);
    EXPECT_EQ(font->GetHeight(), 4);
    EXPECT_EQ(font->mWidest, 6);
}

// Spacing goes only between known characters, so "AC" is 2 + 1 + 4 = 7. The '~' adds neither a
// width nor a spacing.
TEST_F(BitmapFontTest, StringWidthsLeaveOutTheLastSpacing) {
    auto font = LoadFont(".\\abc.bmp");
    EXPECT_EQ(font->GetStringWidth(""), 0);
    EXPECT_EQ(font->GetStringWidth("A"), 2);
    EXPECT_EQ(font->GetStringWidth("AC"), 2 + 1 + 4);
    EXPECT_EQ(font->GetStringWidth("A~C"), 2 + 1 + 4) << "unknown characters add nothing";
    // Replaces the measured width of the first character, 'A', which was 2.
    font->SetFirstCharWidth(3);
    EXPECT_EQ(font->GetStringWidth("A"), 3);
}

// A refused sheet leaves one line in the log, and the font can still be called: it measures and
// draws nothing.
TEST_F(BitmapFontTest, ABitmapShorterThanItsCellsIsRefused) {
    auto font = LoadFont(".\\short.bmp");
    EXPECT_FALSE(font->IsLoaded());
    EXPECT_EQ(LogLinesStartingWith("Font bitmap [").size(), 1u);
    EXPECT_EQ(font->GetStringWidth("AC"), 0);
    EXPECT_EQ(font->DrawString("AC", 0, 0, 640, 480, *gRenderer.mBackBuffer, kGreen), 0);
}

TEST_F(BitmapFontTest, TextIsDrawnInItsColourOverATransparentBackground) {
    auto font = LoadFont(".\\abc.bmp");
    Surface& back = *gRenderer.mBackBuffer;
    // Each glyph starts at its ink, not at its cell edge. 'A' covers x 10-11, the empty 'B' 13-18
    // and 'C' 20-23, with one column of spacing after each of the first two.
    EXPECT_EQ(font->DrawString("ABC", 10, 20, 640, 480, back, kGreen), 2 + 1 + 6 + 1 + 4);
    for (int y = 20; y < 24; ++y) {
        EXPECT_EQ(Screen(10, y), kGreen);
        EXPECT_EQ(Screen(11, y), kGreen);
        EXPECT_EQ(Screen(12, y), kBackground) << "spacing";
        EXPECT_EQ(Screen(15, y), kBackground) << "the empty glyph";
        for (int x = 20; x < 24; ++x)
            EXPECT_EQ(Screen(x, y), kGreen) << "the last glyph, " << x;
        EXPECT_EQ(Screen(24, y), kBackground);
    }
    EXPECT_EQ(Screen(10, 24), kBackground);
}

TEST_F(BitmapFontTest, BlackTextStaysVisibleAndWidthsAreCut) {
    auto font = LoadFont(".\\abc.bmp");
    Surface& back = *gRenderer.mBackBuffer;
    EXPECT_EQ(font->DrawString("C", 0, 0, 640, 480, back, 0), 4);
    EXPECT_EQ(Screen(0, 0), 0x0001) << "the nearest value to black that is not the key";
    // The limit of 2 cuts the four columns of 'C' in half, and the answer is the width drawn, not
    // the full one.
    EXPECT_EQ(font->DrawString("C", 0, 10, 2, 480, back, kGreen), 2);
    EXPECT_EQ(Screen(1, 10), kGreen);
    EXPECT_EQ(Screen(2, 10), kBackground);
    EXPECT_EQ(font->DrawString("", 0, 0, 640, 480, back, kGreen), 0);
}

} // namespace
