// The display driver and its surfaces: modes, drivers, budgets, blits, keys, locks, losses.

#include "platform/graphics/DirectDraw.h"
#include "platform/graphics/GraphicsEnvironment.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace platform {
namespace {

// Besides the surfaces made through Make, the tests add those they create or fetch themselves.
// TearDown releases them all and expects no graphics object to remain, so each test is also a leak
// check: a reference obtained any other way must be released by the test itself.
class DisplayDriverTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Comes first because tests change the global configuration and set faults without undoing
        // them.
        ResetGraphicsEnvironment();
        ASSERT_EQ(DirectDrawCreate(nullptr, &draw), DD_OK);
        ASSERT_EQ(draw->SetCooperativeLevel(nullptr, DDSCL_NORMAL), DD_OK);
    }
    void TearDown() override {
        for (DrawSurface* s : surfaces)
            s->Release();
        draw->Release();
        EXPECT_EQ(LiveGraphicsObjects(), 0);
    }

    // The pixel format is flagged only when one is passed; otherwise the driver chooses. A caller
    // that expects a failure names the code in expect and gets null back, and nothing is then
    // stored for release.
    DrawSurface* Make(std::uint32_t w, std::uint32_t h, std::uint32_t caps,
                      const PixelFormat* format = nullptr, HResult expect = DD_OK) {
        SurfaceDesc desc;
        desc.flags = DDSD_CAPS | DDSD_WIDTH | DDSD_HEIGHT | (format ? DDSD_PIXELFORMAT : 0u);
        desc.width = w;
        desc.height = h;
        desc.caps.caps = caps;
        if (format)
            desc.pixelFormat = *format;
        DrawSurface* s = nullptr;
        EXPECT_EQ(draw->CreateSurface(&desc, &s), expect);
        if (s)
            surfaces.push_back(s);
        return s;
    }

    DirectDraw* draw = nullptr;
    // One entry for each reference held, not for each object.
    std::vector<DrawSurface*> surfaces;
};

bool CollectMode(const SurfaceDesc* mode, void* context) {
    static_cast<std::vector<std::string>*>(context)->push_back(
        std::to_string(mode->width) + "x" + std::to_string(mode->height) + "x" +
        std::to_string(mode->pixelFormat.rgbBitCount));
    return true;
}

TEST_F(DisplayDriverTest, ModesDesktopAndModeChanges) {
    std::vector<std::string> modes;
    ASSERT_EQ(draw->EnumDisplayModes(0, nullptr, &modes, &CollectMode), DD_OK);
    // Only the presence of these modes is checked, so further ones may be offered.
    for (const char* wanted : {"320x240x16", "640x480x16", "800x600x16", "1024x768x16"})
        EXPECT_NE(std::find(modes.begin(), modes.end(), wanted), modes.end()) << wanted;
    SurfaceDesc desktop;
    ASSERT_EQ(draw->GetDisplayMode(&desktop), DD_OK);
    EXPECT_EQ(desktop.pixelFormat, MakeRgb565Format());
    // A mode can be changed only after exclusive access has been taken; the same driver accepts
    // the change below.
    EXPECT_EQ(draw->SetDisplayMode(640, 480, 16), DDERR_NOEXCLUSIVEMODE);
    ASSERT_EQ(draw->SetCooperativeLevel(nullptr, DDSCL_EXCLUSIVE | DDSCL_FULLSCREEN), DD_OK);
    // A size that is not in the list and a depth of 32 bits are each refused, and only then is a
    // valid mode set.
    EXPECT_EQ(draw->SetDisplayMode(800, 601, 16), DDERR_INVALIDMODE);
    EXPECT_EQ(draw->SetDisplayMode(800, 600, 32), DDERR_INVALIDMODE);
    ASSERT_EQ(draw->SetDisplayMode(800, 600, 16), DD_OK);
    SurfaceDesc mode;
    draw->GetDisplayMode(&mode);
    EXPECT_EQ(mode.width, 800u);
    EXPECT_EQ(draw->RestoreDisplayMode(), DD_OK);
}

struct Drivers {
    int count = 0;
    // Kept after the callback has returned and later passed to DirectDrawCreate, so it has to
    // point to storage that outlives the enumeration.
    const Guid* secondary = nullptr;
};
bool CollectDriver(const Guid* guid, const char*, const char*, void* context) {
    auto* d = static_cast<Drivers*>(context);
    ++d->count;
    // The primary driver is reported with a null identifier, so only a further card is remembered
    // here.
    if (guid)
        d->secondary = guid;
    return true;
}

TEST_F(DisplayDriverTest, OnlyThePrimaryDriverUnlessASecondCardIsOffered) {
    Drivers plain;
    DirectDrawEnumerate(&CollectDriver, &plain);
    EXPECT_EQ(plain.count, 1);
    EXPECT_EQ(plain.secondary, nullptr);
    Graphics().config.offerSecondaryDriver = true;
    Drivers two;
    DirectDrawEnumerate(&CollectDriver, &two);
    ASSERT_NE(two.secondary, nullptr);
    DirectDraw* card = nullptr;
    // The identifier from the enumeration opens the card itself, while null opens the primary.
    // This driver is not among the fixture's surfaces, so the test releases it.
    ASSERT_EQ(DirectDrawCreate(two.secondary, &card), DD_OK);
    DriverCaps hw, emul;
    ASSERT_EQ(card->GetCaps(&hw, &emul), DD_OK);
    EXPECT_EQ(hw.size, 364u);
    EXPECT_TRUE(hw.caps & DDCAPS_3D);
    EXPECT_TRUE(card->IsSecondary());
    card->Release();
}

TEST_F(DisplayDriverTest, FlipChainSwapsFrontAndBack) {
    // The flipping chain is made in exclusive mode after the mode is set, and since no size is
    // given, its buffers take the 320 x 240 of that mode.
    ASSERT_EQ(draw->SetCooperativeLevel(nullptr, DDSCL_EXCLUSIVE | DDSCL_FULLSCREEN), DD_OK);
    ASSERT_EQ(draw->SetDisplayMode(320, 240, 16), DD_OK);
    SurfaceDesc desc;
    desc.flags = DDSD_CAPS | DDSD_BACKBUFFERCOUNT;
    desc.backBufferCount = 1;
    desc.caps.caps = DDSCAPS_PRIMARYSURFACE | DDSCAPS_FLIP | DDSCAPS_COMPLEX | DDSCAPS_3DDEVICE |
                     DDSCAPS_VIDEOMEMORY;
    DrawSurface* front = nullptr;
    ASSERT_EQ(draw->CreateSurface(&desc, &front), DD_OK);
    surfaces.push_back(front);
    SurfaceCaps backCaps{DDSCAPS_BACKBUFFER};
    DrawSurface* back = nullptr;
    ASSERT_EQ(front->GetAttachedSurface(&backCaps, &back), DD_OK);
    // GetAttachedSurface hands out a reference of its own, so the back buffer is listed for
    // release beside the front one.
    surfaces.push_back(back);
    EXPECT_EQ(back->Width(), 320u);
    EXPECT_TRUE(back->Caps() & DDSCAPS_VIDEOMEMORY);
    back->Row16(5)[7] = 0x1234;
    const std::uint64_t presents = Graphics().presentCount;
    ASSERT_EQ(front->Flip(nullptr, DDFLIP_WAIT), DD_OK);
    // Flipping exchanges the contents behind the two surfaces, not the objects: the same front
    // pointer now shows what was drawn into the back.
    EXPECT_EQ(front->Row16(5)[7], 0x1234);
    EXPECT_EQ(Graphics().presentCount, presents + 1);
    // A lost chain reports it, and restores.
    draw->MarkAllSurfacesLost();
    EXPECT_EQ(front->IsLost(), DDERR_SURFACELOST);
    EXPECT_EQ(front->Flip(nullptr, DDFLIP_WAIT), DDERR_SURFACELOST);
    // Restoring the front brings back the whole chain, as the next check on the back buffer shows.
    ASSERT_EQ(front->Restore(), DD_OK);
    EXPECT_EQ(back->IsLost(), DD_OK);
    EXPECT_EQ(front->Flip(nullptr, DDFLIP_WAIT), DD_OK);
}

TEST_F(DisplayDriverTest, VideoMemoryBudgetPlacesTexturesInSystemMemoryAndFailsTargets) {
    // Two bytes a pixel make 64 * 64 * 2 = 8192 bytes a surface and 16384 for the pair.
    draw->SetVideoMemoryBudget(64 * 64 * 2 * 2); // room for two 64 x 64 surfaces
    std::uint32_t total = 0, free = 0;
    SurfaceCaps caps{DDSCAPS_TEXTURE};
    draw->GetAvailableVidMem(&caps, &total, &free);
    EXPECT_EQ(free, total);
    const PixelFormat f565 = MakeRgb565Format();
    DrawSurface* a =
        Make(64, 64, DDSCAPS_TEXTURE | DDSCAPS_VIDEOMEMORY | DDSCAPS_ALLOCONLOAD, &f565);
    DrawSurface* b = Make(64, 64, DDSCAPS_TEXTURE | DDSCAPS_VIDEOMEMORY, &f565);
    // A texture that asks for video memory but does not fit is still created, only in system
    // memory. The caller gets DD_OK and has to read the caps to learn where it went.
    DrawSurface* c = Make(64, 64, DDSCAPS_TEXTURE | DDSCAPS_VIDEOMEMORY, &f565);
    EXPECT_TRUE(a->Caps() & DDSCAPS_VIDEOMEMORY);
    EXPECT_TRUE(b->Caps() & DDSCAPS_VIDEOMEMORY);
    EXPECT_FALSE(c->Caps() & DDSCAPS_VIDEOMEMORY) << "the texture that does not fit";
    EXPECT_TRUE(c->Caps() & DDSCAPS_SYSTEMMEMORY);
    draw->GetAvailableVidMem(&caps, &total, &free);
    EXPECT_EQ(free, 0u);
    // A render target has no such fallback: it must be in the memory asked for, so its creation
    // fails.
    Make(64, 64, DDSCAPS_OFFSCREENPLAIN | DDSCAPS_3DDEVICE | DDSCAPS_VIDEOMEMORY, nullptr,
         DDERR_OUTOFVIDEOMEMORY);
    // Releasing gives the memory back.
    surfaces.erase(std::find(surfaces.begin(), surfaces.end(), a));
    a->Release();
    draw->GetAvailableVidMem(&caps, &total, &free);
    EXPECT_EQ(free, 64u * 64 * 2);
}

TEST_F(DisplayDriverTest, MipChainsAndFormats) {
    const PixelFormat formats[] = {MakeRgb565Format(), MakeRgb555Format(), MakeArgb4444Format(),
                                   MakeArgb1555Format()};
    for (const PixelFormat& f : formats) {
        DrawSurface* s = Make(16, 8, DDSCAPS_TEXTURE | DDSCAPS_SYSTEMMEMORY, &f);
        SurfaceDesc desc;
        ASSERT_EQ(s->GetSurfaceDesc(&desc), DD_OK);
        EXPECT_EQ(desc.size, 108u);
        EXPECT_EQ(desc.pixelFormat, f);
        // Sixteen pixels of two bytes need 32 bytes a row; the driver may pad beyond that.
        EXPECT_GE(desc.pitch, 32);
    }
    SurfaceDesc desc;
    desc.flags = DDSD_CAPS | DDSD_WIDTH | DDSD_HEIGHT | DDSD_MIPMAPCOUNT;
    desc.width = 32;
    desc.height = 16;
    // Three levels: 32 x 16, 16 x 8 and 8 x 4.
    desc.mipMapCount = 3;
    desc.caps.caps = DDSCAPS_TEXTURE | DDSCAPS_MIPMAP | DDSCAPS_COMPLEX | DDSCAPS_SYSTEMMEMORY;
    DrawSurface* top = nullptr;
    ASSERT_EQ(draw->CreateSurface(&desc, &top), DD_OK);
    surfaces.push_back(top);
    EXPECT_EQ(top->Kind(), PixelKind::Rgb565) << "no format given: the primary's";
    SurfaceCaps mip{DDSCAPS_TEXTURE | DDSCAPS_MIPMAP};
    DrawSurface* level1 = nullptr;
    ASSERT_EQ(top->GetAttachedSurface(&mip, &level1), DD_OK);
    EXPECT_EQ(level1->Width(), 16u);
    EXPECT_EQ(level1->Height(), 8u);
    DrawSurface* level2 = nullptr;
    // The chain is walked one link at a time, each level giving the next, and the smallest answers
    // DDERR_NOTFOUND, which is how a loop over the levels ends.
    ASSERT_EQ(level1->GetAttachedSurface(&mip, &level2), DD_OK);
    DrawSurface* none = nullptr;
    EXPECT_EQ(level2->GetAttachedSurface(&mip, &none), DDERR_NOTFOUND);
    // The two lower levels were fetched with references of their own; the list holds only the top
    // one.
    level2->Release();
    level1->Release();
}

TEST_F(DisplayDriverTest, BltCopiesKeysStretchesFillsAndClips) {
    DrawSurface* dst = Make(16, 16, DDSCAPS_OFFSCREENPLAIN | DDSCAPS_SYSTEMMEMORY);
    DrawSurface* src = Make(4, 4, DDSCAPS_OFFSCREENPLAIN | DDSCAPS_SYSTEMMEMORY);
    // The pixels are numbered 1 to 16 row by row, so any value found in the destination tells
    // where it came from.
    for (std::uint32_t y = 0; y < 4; ++y)
        for (std::uint32_t x = 0; x < 4; ++x)
            src->Row16(y)[x] = static_cast<std::uint16_t>(y * 4 + x + 1);
    // Pixel 1,1 gets the key colour in place of its number 6.
    src->Row16(1)[1] = 0xF81F;
    BltFx fx;
    fx.fillColor = 0x7777;
    // Null rectangles mean the whole surface, and a fill takes its colour from the effects and
    // needs no source.
    ASSERT_EQ(dst->Blt(nullptr, nullptr, nullptr, DDBLT_COLORFILL | DDBLT_WAIT, &fx), DD_OK);
    EXPECT_EQ(dst->Row16(15)[15], 0x7777);

    // Keyed copy: the key pixel leaves the fill showing.
    EXPECT_EQ(dst->BltFast(2, 2, src, nullptr, DDBLTFAST_WAIT | DDBLTFAST_SRCCOLORKEY), DD_OK);
    // Copied to 2,2, the source pixel 1,1 lands at 3,3. Asking for a keyed copy has no effect
    // until the source has a key.
    EXPECT_EQ(dst->Row16(3)[3], 0xF81F) << "no key set yet: copied";
    ColorKey key{0xF81F, 0xF81F};
    ASSERT_EQ(src->SetColorKey(DDCKEY_SRCBLT, &key), DD_OK);
    // Filled again, so the pixel from the first copy cannot be mistaken for the result of the
    // second.
    dst->Blt(nullptr, nullptr, nullptr, DDBLT_COLORFILL, &fx);
    // Right and bottom are exclusive: 2 to 6 spans four pixels, matching the source, so nothing is
    // stretched and 5,5 receives source pixel 3,3, number 16.
    Rect to{2, 2, 6, 6};
    ASSERT_EQ(dst->Blt(&to, src, nullptr, DDBLT_WAIT | DDBLT_KEYSRC, nullptr), DD_OK);
    EXPECT_EQ(dst->Row16(2)[2], 1);
    EXPECT_EQ(dst->Row16(3)[3], 0x7777);
    EXPECT_EQ(dst->Row16(5)[5], 16);

    // Stretch 4 x 4 to 8 x 8: each source pixel becomes a 2 x 2 block.
    Rect big{8, 8, 16, 16};
    ASSERT_EQ(dst->Blt(&big, src, nullptr, DDBLT_WAIT, nullptr), DD_OK);
    EXPECT_EQ(dst->Row16(8)[8], 1);
    EXPECT_EQ(dst->Row16(9)[9], 1);
    // Row (15 - 8) / 2 = 3 and column (14 - 8) / 2 = 3, rounded down, is the last source pixel.
    EXPECT_EQ(dst->Row16(15)[14], 16);

    // Destinations hanging off the surface are clipped, not refused.
    Rect off{-2, 14, 2, 18};
    ASSERT_EQ(dst->Blt(&off, src, nullptr, DDBLT_WAIT, nullptr), DD_OK);
    // Clipping also moves the start in the source: two columns are cut on the left, so column 0
    // shows source column 2, number 3. Row 15, column 1 shows source row 1, column 3, number 8.
    EXPECT_EQ(dst->Row16(14)[0], 3);
    EXPECT_EQ(dst->Row16(15)[1], 8);
    // Only the upper left 2 x 2 pixels of the source fit here, which puts its pixel 1,1 in the
    // corner.
    ASSERT_EQ(dst->BltFast(14, 14, src, nullptr, DDBLTFAST_WAIT), DD_OK);
    EXPECT_EQ(dst->Row16(15)[15], 0xF81F) << "unkeyed copy keeps the key colour";

    // Copying a surface onto itself with overlap.
    ASSERT_EQ(dst->BltFast(1, 0, dst, &big, DDBLTFAST_WAIT), DD_OK);
    EXPECT_EQ(dst->Row16(0)[1], 1);
}

TEST_F(DisplayDriverTest, LocksGivePitchAndMemoryAndLostSurfacesRefuse) {
    DrawSurface* s = Make(10, 3, DDSCAPS_OFFSCREENPLAIN | DDSCAPS_VIDEOMEMORY);
    SurfaceDesc desc;
    ASSERT_EQ(s->Lock(nullptr, &desc, DDLOCK_WAIT), DD_OK);
    EXPECT_GE(desc.pitch, 20);
    ASSERT_NE(desc.surface, nullptr);
    // The pitch is in bytes and the pointer steps in 16-bit pixels: pitch / 2 is one row, twice
    // that is row 2, and 9 is the last of the ten columns.
    static_cast<std::uint16_t*>(desc.surface)[desc.pitch / 2 * 2 + 9] = 0xABCD;
    // A surface takes one lock at a time; the second attempt is refused although waiting was asked
    // for.
    EXPECT_EQ(s->Lock(nullptr, &desc, DDLOCK_WAIT), DDERR_SURFACEBUSY);
    ASSERT_EQ(s->Unlock(nullptr), DD_OK);
    EXPECT_EQ(s->Row16(2)[9], 0xABCD);
    EXPECT_EQ(s->Unlock(nullptr), DDERR_NOTLOCKED);
    // Losing the surface blocks locks and blits until it is restored, and the old pixels do not
    // return, so the caller must draw them again.
    s->MarkLost();
    EXPECT_EQ(s->Lock(nullptr, &desc, DDLOCK_WAIT), DDERR_SURFACELOST);
    BltFx fx;
    EXPECT_EQ(s->Blt(nullptr, nullptr, nullptr, DDBLT_COLORFILL, &fx), DDERR_SURFACELOST);
    ASSERT_EQ(s->Restore(), DD_OK);
    EXPECT_EQ(s->Row16(2)[9], 0) << "restored memory starts empty";
}

TEST_F(DisplayDriverTest, InjectedFaultsFailTheChosenCallWithTheChosenCode) {
    Graphics().faults.FailNthCall(GraphicsOp::CreateSurface, 2, DDERR_OUTOFVIDEOMEMORY);
    Make(8, 8, DDSCAPS_OFFSCREENPLAIN);
    Make(8, 8, DDSCAPS_OFFSCREENPLAIN, nullptr, DDERR_OUTOFVIDEOMEMORY);
    Make(8, 8, DDSCAPS_OFFSCREENPLAIN);
    // The failed creation counts as a call too. The fault struck the second one only, so the third
    // succeeded.
    EXPECT_EQ(Graphics().faults.CallCount(GraphicsOp::CreateSurface), 3);
    Graphics().faults.FailEveryCall(GraphicsOp::SetDisplayMode, DDERR_GENERIC);
    // Exclusive access is taken first, so the injected code is the only reason left for the mode
    // change to fail.
    draw->SetCooperativeLevel(nullptr, DDSCL_EXCLUSIVE | DDSCL_FULLSCREEN);
    EXPECT_EQ(draw->SetDisplayMode(640, 480, 16), DDERR_GENERIC);
    EXPECT_STREQ(ResultName(DDERR_SURFACELOST), "DDERR_SURFACELOST");
    // The codes keep DirectDraw's own numeric values, so a result logged or compared as a number
    // still means the same.
    EXPECT_EQ(DDERR_SURFACELOST, 0x887601C2u);
    EXPECT_EQ(DDERR_OUTOFVIDEOMEMORY, 0x8876017Cu);
    EXPECT_EQ(DDERR_NOBLTHW, 0x8876023Fu);
}

TEST_F(DisplayDriverTest, WindowedPrimaryTakesBlitsAsPresents) {
    SurfaceDesc desc;
    desc.flags = DDSD_CAPS;
    desc.caps.caps = DDSCAPS_PRIMARYSURFACE;
    DrawSurface* primary = nullptr;
    ASSERT_EQ(draw->CreateSurface(&desc, &primary), DD_OK);
    surfaces.push_back(primary);
    // The failed call is given the same variable, so from here on the primary is reached through
    // the list entry.
    EXPECT_EQ(draw->CreateSurface(&desc, &primary), DDERR_INVALIDCAPS) << "one primary";
    DrawClipper* clipper = nullptr;
    ASSERT_EQ(draw->CreateClipper(0, &clipper), DD_OK);
    ASSERT_EQ(clipper->SetHWnd(0, nullptr), DD_OK);
    ASSERT_EQ(surfaces[0]->SetClipper(clipper), DD_OK);
    // The surface keeps its own reference to the clipper, so the test can drop its one straight
    // away.
    clipper->Release();
    DrawSurface* back =
        Make(64, 48, DDSCAPS_OFFSCREENPLAIN | DDSCAPS_3DDEVICE | DDSCAPS_SYSTEMMEMORY);
    back->Row16(0)[0] = 0xFFFF;
    const std::uint64_t presents = Graphics().presentCount;
    Rect src{0, 0, 64, 48};
    // In windowed mode nothing is flipped: copying the back buffer onto the primary is what shows
    // a frame, and it counts as one present.
    ASSERT_EQ(surfaces[0]->Blt(&src, back, &src, DDBLT_WAIT, nullptr), DD_OK);
    EXPECT_EQ(Graphics().presentCount, presents + 1);
    EXPECT_EQ(surfaces[0]->Row16(0)[0], 0xFFFF);
}

TEST_F(DisplayDriverTest, PalettesKeepTheirEntries) {
    PaletteEntry entries[256];
    // The red value equals the index, so a returned entry shows which slot it was read from.
    for (int i = 0; i < 256; ++i)
        entries[i] = {static_cast<std::uint8_t>(i), 0, 0, D3DPAL_READONLY};
    DrawPalette* palette = nullptr;
    ASSERT_EQ(draw->CreatePalette(DDPCAPS_8BIT | DDPCAPS_ALLOW256 | DDPCAPS_INITIALIZE, entries,
                                  &palette),
              DD_OK);
    PaletteEntry out[2];
    ASSERT_EQ(palette->GetEntries(0, 254, 2, out), DD_OK);
    EXPECT_EQ(out[1].red, 255);
    // Two entries from 255 would reach slot 256, one past the end. The whole request is refused,
    // not shortened.
    EXPECT_EQ(palette->GetEntries(0, 255, 2, out), DDERR_INVALIDPARAMS);
    DrawSurface* s = Make(4, 4, DDSCAPS_OFFSCREENPLAIN);
    ASSERT_EQ(s->SetPalette(palette), DD_OK);
    // The surface holds the palette by now, so it survives this release. GetPalette adds another
    // reference, which the test gives back at the end.
    palette->Release();
    DrawPalette* back = nullptr;
    ASSERT_EQ(s->GetPalette(&back), DD_OK);
    EXPECT_EQ(back->Entry(7).red, 7);
    back->Release();
}

} // namespace
} // namespace platform
