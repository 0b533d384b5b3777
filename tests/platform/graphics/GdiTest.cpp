// The 2D drawing interface: text in the embedded font, shapes, regions and DIB read-back.

#include "platform/graphics/Gdi.h"
#include "platform/graphics/DirectDraw.h"
#include "platform/graphics/GraphicsEnvironment.h"

#include <gtest/gtest.h>

#include <cstring>

namespace platform {
namespace {

// The tests borrow a device context from a small 16-bit off-screen surface, select pens, brushes,
// fonts and regions into it, draw, and then read the surface's own pixels to see what was inked.
// The expected values are 565 pixels, so white is 0xFFFF, red 0xF800, blue 0x001F and magenta
// 0xF81F. Each test gets a new surface whose untouched pixels are expected to read 0, which is why
// counting non-zero pixels works as a measure of ink. Text sizes, memory bitmaps, palettes and
// clipping are checked the same way, through return values and read-back. A context goes back to
// its surface before the fixture releases the surface.
class GdiTest : public ::testing::Test {
protected:
    void SetUp() override {
        ResetGraphicsEnvironment();
        ASSERT_EQ(DirectDrawCreate(nullptr, &draw), DD_OK);
        draw->SetCooperativeLevel(nullptr, DDSCL_NORMAL);
        SurfaceDesc desc;
        // The flags say which fields of the description count. No pixel format is given, so the
        // 565 values the tests expect rest on the surface's default format.
        desc.flags = DDSD_CAPS | DDSD_WIDTH | DDSD_HEIGHT;
        desc.width = 64;
        desc.height = 32;
        desc.caps.caps = DDSCAPS_OFFSCREENPLAIN | DDSCAPS_SYSTEMMEMORY;
        ASSERT_EQ(draw->CreateSurface(&desc, &surface), DD_OK);
    }
    void TearDown() override {
        // Released in the reverse order of creation, the surface before the object that made it.
        surface->Release();
        draw->Release();
    }
    DirectDraw* draw = nullptr;
    DrawSurface* surface = nullptr;
};

LogFont Courier(int points, int weight = FW_MEDIUM) {
    LogFont lf;
    // A negative height asks for a character height instead of a cell height. At 96 pixels and 72
    // points to the inch, 8 points become 8 * 96 / 72 = 10.67, rounded to 11, so the field holds
    // -11.
    lf.height = -MulDiv(points, 96, 72);
    lf.weight = weight;
    std::strcpy(lf.faceName, "Courier");
    return lf;
}

TEST_F(GdiTest, CourierEightPointMeasuresOneCellPerCharacter) {
    // MulDiv rounds to the nearest integer; plain integer division would give 10 and so ask for
    // another font size.
    EXPECT_EQ(MulDiv(8, 96, 72), 11);
    DeviceContext* dc = nullptr;
    ASSERT_EQ(surface->GetDC(&dc), DD_OK);
    EXPECT_EQ(dc->GetDeviceCaps(LOGPIXELSY), 96);
    const LogFont lf = Courier(8);
    GdiObject* font = CreateFontIndirect(&lf);
    GdiObject* old = dc->SelectObject(font);
    Rect r{0, 0, 0, 0};
    // DT_CALCRECT only measures: it writes the size into r, and the return value is the text
    // height. One cell is 7 wide and 12 high.
    EXPECT_EQ(dc->DrawText("A", 1, &r, DT_CALCRECT | DT_NOPREFIX), 12);
    EXPECT_EQ(r.right, 7);
    EXPECT_EQ(r.bottom, 12);
    r = {};
    // A length of -1 means the text runs to its terminator: 7 characters of 7 pixels make 49.
    dc->DrawText("FPS: 60", -1, &r, DT_CALCRECT | DT_NOPREFIX);
    EXPECT_EQ(r.right, 49);
    // The array has no terminator, so the length of 1 has to be passed with it.
    const char control[1] = {'\x01'};
    r = {};
    dc->DrawText(control, 1, &r, DT_CALCRECT | DT_NOPREFIX);
    EXPECT_EQ(r.right, 0) << "control characters have no glyph";
    r = {};
    // Without DT_NOPREFIX the two ampersands fold into one, leaving three cells: 3 * 7 = 21.
    dc->DrawText("a&&b", -1, &r, DT_CALCRECT);
    EXPECT_EQ(r.right, 21) << "'&&' is one ampersand unless DT_NOPREFIX";
    // The earlier font goes back in first, so the context is not left holding a deleted one.
    dc->SelectObject(old);
    DeleteObject(font);
    surface->ReleaseDC(dc);
}

TEST_F(GdiTest, TextDrawsTheGlyphInkInTheTextColour) {
    DeviceContext* dc = nullptr;
    ASSERT_EQ(surface->GetDC(&dc), DD_OK);
    DeviceContext* second = nullptr;
    // A surface lends out one context at a time, so a second request is refused while the first is
    // still out.
    EXPECT_EQ(surface->GetDC(&second), DDERR_SURFACEBUSY);
    const LogFont lf = Courier(8);
    GdiObject* font = CreateFontIndirect(&lf);
    dc->SelectObject(font);
    dc->SetTextColor(MakeColorRef(255, 255, 255));
    // Full red and blue without green pack to 0xF81F, which tells painted background apart from
    // untouched pixels at 0.
    dc->SetBkColor(MakeColorRef(255, 0, 255));
    // The rectangle is far larger than the single 7 by 12 cell. The background should cover only
    // the cell, rows 0 to 11, which is why row 12 is checked below.
    Rect r{0, 0, 64, 32};
    dc->DrawText("I", 1, &r, DT_NOPREFIX);
    // 'I' has a full top bar on glyph row 0 (cell row 2), columns 1..3 (cell columns 2..4).
    EXPECT_EQ(surface->Row16(2)[2], 0xFFFF);
    EXPECT_EQ(surface->Row16(2)[4], 0xFFFF);
    EXPECT_EQ(surface->Row16(2)[1], 0xF81F) << "opaque background";
    EXPECT_EQ(surface->Row16(0)[0], 0xF81F);
    EXPECT_EQ(surface->Row16(12)[0], 0) << "below the cell";
    DeleteObject(font);
    surface->ReleaseDC(dc);
}

TEST_F(GdiTest, MemoryContextsReadBackTopDownThroughDibs) {
    DeviceContext* screen = nullptr;
    ASSERT_EQ(surface->GetDC(&screen), DD_OK);
    DeviceContext* memory = CreateCompatibleDC(screen);
    // The screen context serves only as the model for the memory context, which goes on working
    // after this release.
    surface->ReleaseDC(screen);
    // The bitmap is one pixel wider than the 7-pixel cell, which makes its 24-bit rows come out at
    // a whole number of 4-byte units.
    GdiObject* bitmap = CreateCompatibleBitmap(memory, 8, 12);
    GdiObject* previous = memory->SelectObject(bitmap);
    memory->SetBkColor(MakeColorRef(255, 0, 255));
    memory->SetTextColor(MakeColorRef(255, 255, 255));
    const LogFont lf = Courier(8);
    GdiObject* font = CreateFontIndirect(&lf);
    memory->SelectObject(font);
    Rect r{0, 0, 8, 12};
    memory->DrawText("_", 1, &r, DT_NOPREFIX);
    BitmapInfo info;
    info.header.width = 8;
    // A negative height asks for top-down rows, so row 0 of the buffer is the top of the picture.
    // The bit depth is left at its default, and the three bytes per pixel used below rest on that
    // being 24.
    info.header.height = -12;
    // DIB rows are padded to multiples of 4 bytes. 8 * 3 = 24 already is one, so the buffer needs
    // no padding: 24 * 12 = 288 bytes.
    std::vector<std::uint8_t> bits(8 * 3 * 12);
    ASSERT_EQ(memory->GetDIBits(bitmap, 0, 12, bits.data(), &info, DIB_RGB_COLORS), 12);
    // Pixel (2, 9), for example, starts at byte 9 * 24 + 2 * 3 = 222.
    auto at = [&](int x, int y) { return &bits[static_cast<std::size_t>(y * 24 + x * 3)]; };
    // '_' inks glyph row 7, cell row 9; B, G, R order.
    EXPECT_EQ(at(2, 9)[0], 255);
    EXPECT_EQ(at(2, 9)[1], 255);
    EXPECT_EQ(at(0, 0)[1], 0) << "background magenta has no green";
    EXPECT_EQ(at(0, 0)[2], 255);
    // The starting bitmap goes back in so that the new one is no longer selected when it is
    // deleted.
    memory->SelectObject(previous);
    DeleteObject(font);
    DeleteObject(bitmap);
    DeleteDC(memory);
}

TEST_F(GdiTest, TheScreenReportsAnEmptySystemPalette) {
    DeviceContext* screen = GetScreenDC();
    PaletteEntry entries[256];
    // A non-zero value is planted first, so the zero found afterwards must have been written by
    // the call.
    entries[5].red = 9;
    EXPECT_EQ(GetSystemPaletteEntries(screen, 0, 256, entries), 256u);
    EXPECT_EQ(entries[5].red, 0);
    // Only entries 250 to 255 exist from that start, so the request for 10 is cut to 6.
    EXPECT_EQ(GetSystemPaletteEntries(screen, 250, 10, entries), 6u);
    EXPECT_EQ(ReleaseScreenDC(screen), 1);
}

TEST_F(GdiTest, ShapesAndRegionsForTheMaps) {
    DeviceContext* dc = nullptr;
    ASSERT_EQ(surface->GetDC(&dc), DD_OK);
    GdiObject* pen = CreatePen(PS_SOLID, 1, MakeColorRef(255, 0, 0));
    GdiObject* brush = CreateSolidBrush(MakeColorRef(0, 0, 255));
    dc->SelectObject(pen);
    dc->SelectObject(brush);
    dc->Rectangle(2, 2, 10, 8);
    EXPECT_EQ(surface->Row16(2)[2], 0xF800); // outline
    EXPECT_EQ(surface->Row16(7)[9], 0xF800); // last row and column are inside the call's rect
    EXPECT_EQ(surface->Row16(4)[5], 0x001F); // fill
    EXPECT_EQ(surface->Row16(8)[5], 0);      // outside
    dc->MoveToEx(20, 1, nullptr);
    dc->LineTo(30, 1);
    EXPECT_EQ(surface->Row16(1)[20], 0xF800);
    EXPECT_EQ(surface->Row16(1)[29], 0xF800);
    EXPECT_EQ(surface->Row16(1)[30], 0) << "the end point is left out";

    // The centre is (50, 10) and the radius 10. Point (41, 1) lies in the bounding box but 9 off
    // on both axes, and 81 + 81 = 162 is more than 100, so it is outside.
    GdiObject* ellipse = CreateEllipticRgn(40, 0, 60, 20);
    EXPECT_TRUE(PtInRegion(ellipse, 50, 10));
    EXPECT_FALSE(PtInRegion(ellipse, 41, 1));
    GdiObject* hole = CreateRectRgn(45, 5, 55, 15);
    // CombineRgn overwrites an existing region, so an empty one is made to receive the result.
    GdiObject* ring = CreateRectRgn(0, 0, 0, 0);
    EXPECT_EQ(CombineRgn(ring, ellipse, hole, RGN_DIFF), COMPLEXREGION);
    EXPECT_FALSE(PtInRegion(ring, 50, 10));
    // This point is above the hole, which starts at y 5, but still within the ellipse. The hole
    // touches no outer edge, so the box below keeps the ellipse's full width.
    EXPECT_TRUE(PtInRegion(ring, 50, 2));
    Rect box;
    GetRgnBox(ring, &box);
    EXPECT_EQ(box.left, 40);
    EXPECT_EQ(box.right, 60);
    ASSERT_TRUE(dc->FillRgn(ring, brush));
    EXPECT_EQ(surface->Row16(2)[50], 0x001F);
    EXPECT_EQ(surface->Row16(10)[50], 0);
    // The sides slope one pixel per row from the apex. At y 28 the triangle spans about x 3 to 29,
    // while at y 16 it is only a pixel or so either side of 16.
    const Point triangle[3] = {{0, 31}, {16, 15}, {32, 31}};
    GdiObject* poly = CreatePolygonRgn(triangle, 3, ALTERNATE);
    EXPECT_TRUE(PtInRegion(poly, 16, 28));
    EXPECT_FALSE(PtInRegion(poly, 2, 16));
    // The region itself is moved, so the point tested before at x 16 is now found at 116.
    OffsetRgn(poly, 100, 0);
    EXPECT_TRUE(PtInRegion(poly, 116, 28));
    // The pen and brush are still selected in dc here, and deleting them is expected to succeed
    // all the same.
    for (GdiObject* o : {pen, brush, ellipse, hole, ring, poly})
        EXPECT_TRUE(DeleteObject(o));
    EXPECT_FALSE(DeleteObject(GetStockObject(BLACK_BRUSH))) << "stock objects stay";
    surface->ReleaseDC(dc);
}

// Pixels of the surface that are not 0, inside the rectangle.
int LitPixels(DrawSurface& surface, const Rect& r) {
    // Right and bottom are exclusive, so {0, 25, 64, 26} scans row 25 alone and an empty rectangle
    // gives 0. Ink in black cannot be told from an untouched pixel, so callers draw in other
    // colours.
    int lit = 0;
    for (int y = r.top; y < r.bottom; ++y)
        for (int x = r.left; x < r.right; ++x)
            lit += surface.Row16(std::uint32_t(y))[x] != 0;
    return lit;
}

TEST_F(GdiTest, DrawingStaysInsideTheClipRegion) {
    DeviceContext* dc = nullptr;
    ASSERT_EQ(surface->GetDC(&dc), DD_OK);
    GdiObject* brush = CreateSolidBrush(MakeColorRef(0, 0, 255));
    GdiObject* pen = CreatePen(PS_SOLID, 1, MakeColorRef(255, 0, 0));
    dc->SelectObject(pen);
    Rect box;
    EXPECT_EQ(dc->GetClipBox(&box), SIMPLEREGION);
    EXPECT_EQ(box.right, 64) << "without a clip region, the whole surface";
    EXPECT_EQ(dc->IntersectClipRect(10, 4, 30, 20), SIMPLEREGION);
    // The two rectangles overlap from the larger left and top to the smaller right and bottom: x
    // 10 to 20 and y 8 to 20.
    EXPECT_EQ(dc->IntersectClipRect(0, 8, 20, 32), SIMPLEREGION) << "narrows the clip further";
    dc->GetClipBox(&box);
    EXPECT_EQ(box.left, 10);
    EXPECT_EQ(box.top, 8);
    EXPECT_EQ(box.right, 20);
    EXPECT_EQ(box.bottom, 20);

    const Rect whole{0, 0, 64, 32};
    dc->FillRect(&whole, brush);
    EXPECT_EQ(LitPixels(*surface, whole), 10 * 12) << "only the clip box is filled";
    EXPECT_EQ(surface->Row16(8)[10], 0x001F);
    EXPECT_EQ(surface->Row16(7)[10], 0);
    EXPECT_EQ(surface->Row16(8)[20], 0);
    dc->SetPixel(40, 25, MakeColorRef(255, 0, 0));
    EXPECT_EQ(surface->Row16(25)[40], 0) << "a pixel outside is left out";
    dc->MoveToEx(0, 25, nullptr);
    dc->LineTo(63, 25);
    EXPECT_EQ(LitPixels(*surface, {0, 25, 64, 26}), 0);

    // An elliptic clip: the corners of its box stay untouched.
    GdiObject* round = CreateEllipticRgn(40, 0, 60, 20);
    // Selecting a region replaces the clip instead of narrowing it. The old box ended at x 20, so
    // an intersection would have been empty and (50, 10) would stay unlit.
    EXPECT_EQ(dc->SelectClipRgn(round), COMPLEXREGION);
    dc->FillRect(&whole, brush);
    EXPECT_EQ(surface->Row16(10)[50], 0x001F);
    EXPECT_EQ(surface->Row16(0)[40], 0);
    EXPECT_EQ(dc->SelectClipRgn(brush), REGION_ERROR) << "only a region clips";
    EXPECT_EQ(dc->SelectClipRgn(nullptr), SIMPLEREGION);
    dc->SetPixel(63, 31, MakeColorRef(255, 0, 0));
    EXPECT_EQ(surface->Row16(31)[63], 0xF800) << "the clip is gone";
    // Left equals right, so nothing is left to draw in. Pixel (0, 0) lay outside the earlier clips
    // that were filled, so it is still a fair witness below.
    EXPECT_EQ(dc->IntersectClipRect(5, 5, 5, 9), NULLREGION);
    dc->FillRect(&whole, brush);
    EXPECT_EQ(surface->Row16(0)[0], 0) << "an empty clip draws nothing";
    for (GdiObject* o : {brush, pen, round})
        DeleteObject(o);
    surface->ReleaseDC(dc);
}

TEST_F(GdiTest, FramedRectanglesAndHollowBrushes) {
    DeviceContext* dc = nullptr;
    ASSERT_EQ(surface->GetDC(&dc), DD_OK);
    GdiObject* grey = CreateSolidBrush(MakeColorRef(128, 128, 128));
    const Rect r{4, 4, 12, 10};
    EXPECT_EQ(dc->FrameRect(&r, grey), 1);
    // The frame is 8 by 6: two full rows of 8, and two columns of 6 less the corners already
    // counted, 24 pixels in all.
    EXPECT_EQ(LitPixels(*surface, {0, 0, 64, 32}), 2 * 8 + 2 * 4);
    EXPECT_NE(surface->Row16(4)[4], 0);
    EXPECT_NE(surface->Row16(9)[11], 0);
    EXPECT_EQ(surface->Row16(5)[5], 0) << "the inside stays";
    EXPECT_EQ(surface->Row16(10)[4], 0) << "bottom and right are outside the call's rect";
    const Rect empty{20, 20, 20, 25};
    // An empty rectangle counts as success, unlike the missing brush in the next call.
    EXPECT_EQ(dc->FrameRect(&empty, grey), 1);
    EXPECT_EQ(dc->FrameRect(&r, nullptr), 0);
    GdiObject* hollow = GetStockObject(NULL_BRUSH);
    const Rect other{30, 2, 40, 8};
    EXPECT_EQ(dc->FrameRect(&other, hollow), 1);
    EXPECT_EQ(dc->FillRect(&other, hollow), 1);
    dc->SelectObject(hollow);
    // The outline has to be non-zero to be counted, so the pen is white.
    dc->SelectObject(GetStockObject(WHITE_PEN));
    dc->Rectangle(30, 2, 40, 8);
    EXPECT_EQ(LitPixels(*surface, {30, 2, 40, 8}), 2 * 10 + 2 * 4) << "the pen's outline only";
    // The whole surface holds only the two frames, 24 + 28 = 52, so the empty rectangle at (20,
    // 20) left no ink.
    EXPECT_EQ(LitPixels(*surface, {0, 0, 64, 32}), 2 * 8 + 2 * 4 + 2 * 10 + 2 * 4);
    DeleteObject(grey);
    surface->ReleaseDC(dc);
}

TEST_F(GdiTest, ADottedPenDrawsEveryOtherPixelOfLinesAndEllipses) {
    DeviceContext* dc = nullptr;
    ASSERT_EQ(surface->GetDC(&dc), DD_OK);
    GdiObject* dotted = CreatePen(PS_DOT, 1, MakeColorRef(255, 255, 255));
    dc->SelectObject(dotted);
    dc->MoveToEx(0, 1, nullptr);
    dc->LineTo(20, 1);
    for (int x = 0; x < 20; ++x)
        EXPECT_EQ(surface->Row16(1)[x] != 0, x % 2 == 0) << x;
    const Point diagonal[3] = {{0, 4}, {8, 12}, {0, 20}};
    // Each leg has 8 pixels without its end point, 16 together, and every other one is lit. As 8
    // is even, the count is 8 whether the dots restart at the corner or run on.
    dc->Polyline(diagonal, 3);
    EXPECT_EQ(LitPixels(*surface, {0, 4, 10, 21}), 8);

    // A sight circle: a hollow ellipse with the dotted pen, against the same with a solid one.
    dc->SelectObject(GetStockObject(NULL_BRUSH));
    const Rect circle{24, 2, 54, 30};
    dc->Ellipse(circle.left, circle.top, circle.right, circle.bottom);
    const int dots = LitPixels(*surface, circle);
    GdiObject* solid = CreatePen(PS_SOLID, 1, MakeColorRef(255, 255, 255));
    dc->SelectObject(solid);
    // The solid outline is drawn over the dotted one, so the count after it is the full ring.
    dc->Ellipse(circle.left, circle.top, circle.right, circle.bottom);
    const int ring = LitPixels(*surface, circle);
    // About half the ring should be lit, with some slack for how the dots fall: for a ring of 80
    // pixels, more than 32 and fewer than 48.
    EXPECT_GT(dots, ring * 2 / 5);
    EXPECT_LT(dots, ring * 3 / 5);
    EXPECT_EQ(surface->Row16(16)[39], 0) << "hollow inside";
    // A stock pen takes the place of the solid one, so neither pen is selected when it is deleted.
    dc->SelectObject(GetStockObject(BLACK_PEN));
    DeleteObject(dotted);
    DeleteObject(solid);
    surface->ReleaseDC(dc);
}

} // namespace
} // namespace platform
