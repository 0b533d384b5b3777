// The system font drawn through one small surface a character.

#include "SurfaceTestFixture.h"

#include "common/renderer/Font.h"

using namespace platform;
using namespace surface_test;

namespace {

// Draws yellow-on-magenta text over a plain filled back buffer and counts the pixels to check that
// the strokes reach the surface while the key colour stays out.
TEST_F(SurfaceTest, ASystemFontRasterisesItsCharactersAndDrawsThemKeyed) {
    Font font("Courier");
    ASSERT_TRUE(font.Create(8, MakeColorRef(255, 255, 0), MakeColorRef(255, 0, 255), true, 400));
    EXPECT_TRUE(font.IsCreated());
    const Surface* a = font.GetGlyph('A');
    ASSERT_NE(a, nullptr);
    EXPECT_GT(a->Width(), 0);
    EXPECT_TRUE(a->mHasColorKey);
    EXPECT_EQ(font.GetGlyph(0), nullptr) << "a character without width has no glyph";

    Surface& back = *gRenderer.mBackBuffer;
    const Rect all{0, 0, back.Width(), back.Height()};
    // The fill value is neither yellow (0xFFE0) nor the magenta key (0xF81F) in 5-6-5, so counting
    // it finds just the pixels that drawing left alone.
    back.Fill(&all, 0x1234);
    const int width = font.DrawString("AAA", 4, 4, back);
    EXPECT_EQ(width, 3 * a->Width());
    int yellow = 0, untouched = 0;
    for (int y = 4; y < 4 + a->Height(); ++y)
        for (int x = 4; x < 4 + width; ++x) {
            const std::uint16_t p = Pixel16(back, x, y);
            yellow += p == PackRgb565(255, 255, 0);
            untouched += p == 0x1234;
        }
    EXPECT_GT(yellow, 0);
    EXPECT_GT(untouched, 0) << "the background colour is keyed out";
    // The two counts have to cover the whole text box, which rules out key-coloured and blended
    // edge pixels.
    EXPECT_EQ(untouched + yellow, width * a->Height());
    EXPECT_EQ(font.DrawString(nullptr, 0, 0, back), 0);
}

} // namespace
