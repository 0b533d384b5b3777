// Presentation into a real SDL window (the offscreen driver under the test runner).

#include "platform/graphics/Presenter.h"
#include "platform/graphics/DirectDraw.h"
#include "platform/graphics/GraphicsEnvironment.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <vector>

namespace platform {
namespace {

// Pictures in 16-bit 565 are put into SDL windows, and the window surface is read back to see what
// arrived. Two tests go the whole way through DirectDraw, with a windowed blit to the primary and
// a full-screen flip. The other two call Presenter directly and compare each row with the picture
// SDL itself makes by converting or scaling the same pixels. The fixture supplies a small window
// and a DirectDraw object, and skips the test where SDL has no video driver or window to offer.
class PresenterTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0)
            GTEST_SKIP() << "no SDL video driver: " << SDL_GetError();
        window = SDL_CreateWindow("present", 0, 0, 32, 24, 0);
        if (!window)
            GTEST_SKIP() << "no window: " << SDL_GetError();
        ResetGraphicsEnvironment();
        ASSERT_EQ(DirectDrawCreate(nullptr, &draw), DD_OK);
    }
    void TearDown() override {
        // SetUp may have skipped before either pointer was set, and TearDown still runs then,
        // hence the null checks.
        if (draw)
            draw->Release();
        if (window)
            SDL_DestroyWindow(window);
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
    }

    // The window's pixel at (x, y) as 8-bit channels.
    void WindowPixel(int x, int y, Uint8& r, Uint8& g, Uint8& b) {
        SDL_Surface* s = SDL_GetWindowSurface(window);
        ASSERT_NE(s, nullptr);
        // Some SDL surfaces may only have their pixels read while locked.
        SDL_LockSurface(s);
        const auto* row = static_cast<const Uint8*>(s->pixels) + y * s->pitch;
        Uint32 p = 0;
        // Only as many bytes as the format uses are copied into the zeroed value, so the same code
        // reads 16-bit and 32-bit windows.
        std::memcpy(&p, row + x * s->format->BytesPerPixel, s->format->BytesPerPixel);
        SDL_GetRGB(p, s->format, &r, &g, &b);
        SDL_UnlockSurface(s);
    }

    SDL_Window* window = nullptr;
    DirectDraw* draw = nullptr;
};

TEST_F(PresenterTest, WindowedBlitToThePrimaryShowsTheBackBufferConverted) {
    ASSERT_EQ(draw->SetCooperativeLevel(window, DDSCL_NORMAL), DD_OK);
    SurfaceDesc desc;
    // A primary surface takes its size from the display, so only the caps are given. The same
    // description is used again below with width and height switched on.
    desc.flags = DDSD_CAPS;
    desc.caps.caps = DDSCAPS_PRIMARYSURFACE;
    DrawSurface* primary = nullptr;
    ASSERT_EQ(draw->CreateSurface(&desc, &primary), DD_OK);
    desc.flags = DDSD_CAPS | DDSD_WIDTH | DDSD_HEIGHT;
    desc.width = 32;
    desc.height = 24;
    desc.caps.caps = DDSCAPS_OFFSCREENPLAIN | DDSCAPS_SYSTEMMEMORY;
    DrawSurface* back = nullptr;
    ASSERT_EQ(draw->CreateSurface(&desc, &back), DD_OK);
    back->Row16(3)[5] = 0xF800; // red
    back->Row16(4)[6] = 0x07E0; // green
    // Source, destination and window have the same size, so nothing is scaled and each pixel keeps
    // its coordinates.
    Rect all{0, 0, 32, 24};
    ASSERT_EQ(primary->Blt(&all, back, &all, DDBLT_WAIT, nullptr), DD_OK);
    Uint8 r, g, b;
    WindowPixel(5, 3, r, g, b);
    // The limit leaves room for how 5 bits are widened: full red may come out as 248 or as 255
    // depending on the window's format.
    EXPECT_GT(r, 240);
    EXPECT_EQ(g, 0);
    WindowPixel(6, 4, r, g, b);
    EXPECT_GT(g, 240);
    EXPECT_EQ(r, 0);
    back->Release();
    primary->Release();
}

TEST_F(PresenterTest, FullScreenFlipScalesTheModeIntoTheWindow) {
    ASSERT_EQ(draw->SetCooperativeLevel(window, DDSCL_EXCLUSIVE | DDSCL_FULLSCREEN), DD_OK);
    // The mode and the fixture's window are both 4:3, so at that size the picture fills the window
    // without bars.
    ASSERT_EQ(draw->SetDisplayMode(320, 240, 16), DD_OK);
    SurfaceDesc desc;
    desc.flags = DDSD_CAPS | DDSD_BACKBUFFERCOUNT;
    desc.backBufferCount = 1;
    desc.caps.caps = DDSCAPS_PRIMARYSURFACE | DDSCAPS_FLIP | DDSCAPS_COMPLEX | DDSCAPS_3DDEVICE;
    DrawSurface* front = nullptr;
    ASSERT_EQ(draw->CreateSurface(&desc, &front), DD_OK);
    SurfaceCaps caps{DDSCAPS_BACKBUFFER};
    DrawSurface* back = nullptr;
    // The back buffer comes from the flip chain with a reference of its own, released below before
    // the front.
    ASSERT_EQ(front->GetAttachedSurface(&caps, &back), DD_OK);
    BltFx fx;
    fx.fillColor = 0x001F; // blue everywhere
    // Null rectangles mean the whole surface, and a colour fill needs no source.
    ASSERT_EQ(back->Blt(nullptr, nullptr, nullptr, DDBLT_COLORFILL, &fx), DD_OK);
    ASSERT_EQ(front->Flip(nullptr, DDFLIP_WAIT), DD_OK);
    SDL_Surface* s = SDL_GetWindowSurface(window);
    ASSERT_NE(s, nullptr);
    Uint8 r, g, b;
    // The middle is worked out from the surface's actual size, so the check does not depend on the
    // window still being 32 by 24.
    WindowPixel(s->w / 2, s->h / 2, r, g, b);
    EXPECT_GT(b, 240);
    EXPECT_EQ(r, 0);
    back->Release();
    front->Release();
    EXPECT_EQ(draw->RestoreDisplayMode(), DD_OK);
}

// Every 16-bit colour shown windowed comes out as SDL's own conversion of it would, pixel for
// pixel in the window's format.
TEST_F(PresenterTest, WindowedPictureMatchesSdlsConversionForEveryColour) {
    SDL_Window* big = SDL_CreateWindow("colours", 0, 0, 256, 256, 0);
    ASSERT_NE(big, nullptr);
    // Rows are 258 pixels apart but only 256 are shown. Code that took the width for the pitch
    // would slant the picture, and the comparison would catch it.
    std::vector<std::uint16_t> pixels(256 * 258, 0);
    // Colour i sits at row i / 256 and column i % 256, so 0xF800 (63488) is at row 248, column 0.
    for (int i = 0; i < 65536; ++i)
        pixels[size_t(i / 256) * 258 + size_t(i % 256)] = std::uint16_t(i); // a wider pitch
    Presenter presenter;
    presenter.Present(big, pixels.data(), 256, 256, 258 * 2, false);
    SDL_Surface* shown = SDL_GetWindowSurface(big);
    ASSERT_NE(shown, nullptr);
    // This surface wraps the vector's memory without copying it, so pixels must outlive it.
    SDL_Surface* image = SDL_CreateRGBSurfaceWithFormatFrom(pixels.data(), 256, 256, 16, 258 * 2,
                                                            SDL_PIXELFORMAT_RGB565);
    SDL_Surface* expected = SDL_ConvertSurface(image, shown->format, 0);
    ASSERT_NE(expected, nullptr);
    SDL_LockSurface(shown);
    // Counts rows, not pixels. Each picture is stepped by its own pitch, and only the visible
    // bytes are compared, so padding at the row ends cannot cause a difference.
    int wrong = 0;
    for (int y = 0; y < 256; ++y)
        wrong += std::memcmp(static_cast<const Uint8*>(shown->pixels) + y * shown->pitch,
                             static_cast<const Uint8*>(expected->pixels) + y * expected->pitch,
                             size_t(256 * shown->format->BytesPerPixel)) != 0;
    SDL_UnlockSurface(shown);
    EXPECT_EQ(wrong, 0) << "rows differing from SDL's conversion";
    SDL_FreeSurface(expected);
    SDL_FreeSurface(image);
    SDL_DestroyWindow(big);
}

// Full screen, a picture scaled into a window of another size comes out as SDL's own scaled
// blit of the converted picture would draw it, black bars included.
TEST_F(PresenterTest, ScaledPictureMatchesSdlsScaledBlit) {
    // The first window has the picture's proportions and is filled completely. In the second the
    // scale is the smaller of 2.34 and 1.25, giving 80 by 60 with 35 black columns on each side.
    // The third leaves bars above and below.
    for (const auto& [w, h, windowW, windowH] :
         {std::array{64, 48, 100, 75}, std::array{64, 48, 150, 60}, std::array{40, 30, 41, 97}}) {
        SDL_Window* big = SDL_CreateWindow("scaled", 0, 0, windowW, windowH, 0);
        ASSERT_NE(big, nullptr);
        std::vector<std::uint16_t> pixels(size_t(w) * size_t(h));
        // The multiplication gives neighbouring pixels unlike values, so sampling one pixel off
        // changes the result.
        for (size_t i = 0; i < pixels.size(); ++i)
            pixels[i] = std::uint16_t(i * 2654435761u >> 7);
        Presenter presenter;
        presenter.Present(big, pixels.data(), w, h, w * 2, true);
        SDL_Surface* shown = SDL_GetWindowSurface(big);
        ASSERT_NE(shown, nullptr);
        const double scale = std::min(double(shown->w) / w, double(shown->h) / h);
        // Sizes are cut down to whole pixels: 30 rows at scale 1.025 are 30.75 and become 30. In a
        // window 97 high that leaves 67 rows, 33 above the picture and 34 below.
        SDL_Rect dst{0, 0, int(w * scale), int(h * scale)};
        dst.x = (shown->w - dst.w) / 2;
        dst.y = (shown->h - dst.h) / 2;
        SDL_Surface* image = SDL_CreateRGBSurfaceWithFormatFrom(pixels.data(), w, h, 16, w * 2,
                                                                SDL_PIXELFORMAT_RGB565);
        SDL_Surface* expected = SDL_CreateRGBSurfaceWithFormat(
            0, shown->w, shown->h, shown->format->BitsPerPixel, shown->format->format);
        ASSERT_NE(expected, nullptr);
        // The bars are black in the expected picture too, so the row comparison covers them as
        // well.
        SDL_FillRect(expected, nullptr, 0);
        // The picture is converted before it is scaled, so the scaled blit works entirely in the
        // window's format.
        SDL_Surface* converted = SDL_ConvertSurface(image, shown->format, 0);
        SDL_BlitScaled(converted, nullptr, expected, &dst);
        SDL_FreeSurface(converted);
        SDL_LockSurface(shown);
        int wrong = 0;
        for (int y = 0; y < shown->h; ++y)
            wrong += std::memcmp(static_cast<const Uint8*>(shown->pixels) + y * shown->pitch,
                                 static_cast<const Uint8*>(expected->pixels) + y * expected->pitch,
                                 size_t(shown->w * shown->format->BytesPerPixel)) != 0;
        SDL_UnlockSurface(shown);
        EXPECT_EQ(wrong, 0) << "rows differing at " << w << "x" << h << " into " << windowW << "x"
                            << windowH;
        SDL_FreeSurface(expected);
        SDL_FreeSurface(image);
        SDL_DestroyWindow(big);
    }
}

} // namespace
} // namespace platform
