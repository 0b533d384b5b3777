// The four bitmap fonts: which the interface gets at each screen size, and the shared bitmaps.

#include "FontSheetBuilder.h"
#include "SurfaceTestFixture.h"

#include "common/renderer/BitmapFont.h"
#include "common/renderer/BitmapManager.h"
#include "common/renderer/FontManager.h"

#include <filesystem>

using namespace font_test;
using namespace image_test;
using namespace surface_test;

namespace {

// Writes generated font sheets to disk, then checks how a FontManager picks fonts by screen width
// and shares their bitmaps. The constructor sets three global font pointers and the destructor
// clears them, so the manager has to outlive any use of those globals. The bitmap count comes from
// the renderer's own manager and shows whether a sheet is really held or freed.
class FontManagerTest : public SurfaceTest {
protected:
    void SetUp() override {
        SurfaceTest::SetUp();
        std::filesystem::create_directories(PathOf("Fonts"));
        for (const BitmapFontSpec& layout : kBitmapFonts) {
            // 95 glyphs cover the printable characters from space (32) to tilde (126).
            std::vector<GlyphInk> glyphs(95, GlyphInk{0, 1});
            WriteFile(PathOf(std::string("Fonts/") + layout.fileName),
                      MakeFontSheet(layout.cellWidth, layout.cellHeight, glyphs));
        }
    }
    int Bitmaps() const { return gRenderer.mBitmapManager->GetCount(); }
};

TEST_F(FontManagerTest, TheScreenWidthChoosesTheFonts) {
    {
        FontManager fonts(640);
        ASSERT_TRUE(gSmallFont && gMediumFont && gLargeFont);
        EXPECT_EQ(gSmallFont->GetHeight(), 13);
        EXPECT_EQ(gMediumFont->GetHeight(), 30);
        EXPECT_EQ(gLargeFont->GetHeight(), 55);
        EXPECT_TRUE(gSmallFont->IsLoaded());
        EXPECT_EQ(gSmallFont->GetCharWidth(' '), 4 + 2) << "the space's width plus the spacing";
        EXPECT_EQ(gSmallFont->GetCharWidth('~'), 2 + 2);
    }
    EXPECT_EQ(gSmallFont, nullptr);
    EXPECT_EQ(Bitmaps(), 0) << "the destructor gives every bitmap back";
    // Both managers write the same globals, so the first has to be destroyed before this one sets
    // them.
    FontManager low(320);
    EXPECT_EQ(gSmallFont->GetHeight(), 6);
    EXPECT_EQ(gLargeFont->GetHeight(), 30);
}

TEST_F(FontManagerTest, FontsShareTheirBitmapUntilTheLastRelease) {
    FontManager fonts(320); // slots 0, 1 and 2 in use
    const int before = Bitmaps();
    std::unique_ptr<BitmapFont> a(fonts.Get(3)), b(fonts.Get(3));
    ASSERT_TRUE(a && b);
    EXPECT_EQ(Bitmaps(), before + 1);
    EXPECT_EQ(fonts.GetReferenceCount(3), 2);
    // Release lowers the slot's count and frees the bitmap when it falls from 1 to 0, though both
    // BitmapFont objects still exist.
    fonts.Release(3);
    EXPECT_EQ(Bitmaps(), before + 1);
    fonts.Release(3);
    EXPECT_EQ(Bitmaps(), before);
    fonts.Release(3); // one too many changes nothing
    EXPECT_EQ(fonts.GetReferenceCount(3), 0);
    EXPECT_EQ(fonts.Get(4), nullptr);
    EXPECT_EQ(fonts.Get(-1), nullptr);
}

} // namespace
