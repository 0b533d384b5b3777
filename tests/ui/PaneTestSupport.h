#pragma once
// A running renderer for the information pages' drawing tests: a font whose printable glyphs
// each ink three columns, a window surface for the page and pixel counts by colour.

#include "tests/common/renderer/FontSheetBuilder.h"
#include "tests/common/renderer/SurfaceTestFixture.h"

#include "common/renderer/BitmapFont.h"
#include "common/renderer/BitmapManager.h"
#include "ui/InfoPane.h"

#include <memory>

class PaneDrawingTest : public surface_test::SurfaceTest {
protected:
    static constexpr int kFirstGlyph = ' ', kLastGlyph = 'z';

    void SetUp() override {
        SurfaceTest::SetUp();
        std::vector<font_test::GlyphInk> glyphs(kLastGlyph - kFirstGlyph + 1, {0, 2});
        glyphs[0] = {0, -1}; // the space inks nothing
        WriteImage("panefont.bmp", font_test::MakeFontSheet(4, 6, glyphs));
        mFont = std::make_unique<BitmapFont>(*gRenderer.mBitmapManager->Get(".\\panefont.bmp"));
        ASSERT_TRUE(mFont->Load(4, 6, kFirstGlyph, kLastGlyph, 0x8000FF, 0, 0));
        mFont->SetSpacing(1);
        ASSERT_TRUE(mWindowSurface->CreateOffscreen(mFrame.WindowSize(), mFrame.WindowSize()));
        mFrame.surface = mWindowSurface.get();
        ASSERT_TRUE(mScreenSurface->CreateOffscreen(640, 480));
    }
    void TearDown() override {
        mFont.reset();
        mFrame.surface = nullptr;
        mWindowSurface.reset(); // before the renderer goes
        mScreenSurface.reset();
        SurfaceTest::TearDown();
    }

    // Pixels of one value in [left, right) x [top, bottom) of a surface.
    static int Count(Surface& surface, int left, int top, int right, int bottom, uint16_t value) {
        int count = 0;
        for (int y = top; y < bottom; ++y)
            for (int x = left; x < right; ++x)
                count += Pixel16(surface, x, y) == value;
        return count;
    }

    std::unique_ptr<BitmapFont> mFont;
    InfoFrame mFrame;
    std::unique_ptr<Surface> mWindowSurface = std::make_unique<Surface>();
    std::unique_ptr<Surface> mScreenSurface = std::make_unique<Surface>();
    Surface& mWindow = *mWindowSurface;
    Surface& mScreen = *mScreenSurface;
};
