// Presentation into a real SDL window (the offscreen driver under the test runner).

#include "platform/graphics/DirectDraw.h"
#include "platform/graphics/GraphicsEnvironment.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <cstring>

namespace platform {
namespace {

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
        SDL_LockSurface(s);
        const auto* row = static_cast<const Uint8*>(s->pixels) + y * s->pitch;
        Uint32 p = 0;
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
    Rect all{0, 0, 32, 24};
    ASSERT_EQ(primary->Blt(&all, back, &all, DDBLT_WAIT, nullptr), DD_OK);
    Uint8 r, g, b;
    WindowPixel(5, 3, r, g, b);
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
    ASSERT_EQ(draw->SetDisplayMode(320, 240, 16), DD_OK);
    SurfaceDesc desc;
    desc.flags = DDSD_CAPS | DDSD_BACKBUFFERCOUNT;
    desc.backBufferCount = 1;
    desc.caps.caps = DDSCAPS_PRIMARYSURFACE | DDSCAPS_FLIP | DDSCAPS_COMPLEX | DDSCAPS_3DDEVICE;
    DrawSurface* front = nullptr;
    ASSERT_EQ(draw->CreateSurface(&desc, &front), DD_OK);
    SurfaceCaps caps{DDSCAPS_BACKBUFFER};
    DrawSurface* back = nullptr;
    ASSERT_EQ(front->GetAttachedSurface(&caps, &back), DD_OK);
    BltFx fx;
    fx.fillColor = 0x001F; // blue everywhere
    ASSERT_EQ(back->Blt(nullptr, nullptr, nullptr, DDBLT_COLORFILL, &fx), DD_OK);
    ASSERT_EQ(front->Flip(nullptr, DDFLIP_WAIT), DD_OK);
    SDL_Surface* s = SDL_GetWindowSurface(window);
    ASSERT_NE(s, nullptr);
    Uint8 r, g, b;
    WindowPixel(s->w / 2, s->h / 2, r, g, b);
    EXPECT_GT(b, 240);
    EXPECT_EQ(r, 0);
    back->Release();
    front->Release();
    EXPECT_EQ(draw->RestoreDisplayMode(), DD_OK);
}

} // namespace
} // namespace platform
