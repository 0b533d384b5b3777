#pragma once
// The small part of a 2D drawing interface that the renderer and the maps use: device contexts
// on surfaces and in memory, fonts (our embedded bitmap font for every face name), text, pens,
// brushes, lines, rectangles, ellipses, polygons, regions and 24-bit DIB read-back.

#include "platform/graphics/DrawTypes.h"

#include <cstdint>
#include <string>
#include <vector>

namespace platform {

class DrawSurface;

using ColorRef = std::uint32_t; // 0x00BBGGRR
constexpr ColorRef MakeColorRef(std::uint32_t r, std::uint32_t g, std::uint32_t b) {
    return r | (g << 8) | (b << 16);
}
constexpr std::uint32_t ColorRefRed(ColorRef c) {
    return c & 0xFF;
}
constexpr std::uint32_t ColorRefGreen(ColorRef c) {
    return (c >> 8) & 0xFF;
}
constexpr std::uint32_t ColorRefBlue(ColorRef c) {
    return (c >> 16) & 0xFF;
}

// DrawText formats.
enum : std::uint32_t {
    DT_TOP = 0x0000,
    DT_LEFT = 0x0000,
    DT_CENTER = 0x0001,
    DT_RIGHT = 0x0002,
    DT_VCENTER = 0x0004,
    DT_BOTTOM = 0x0008,
    DT_SINGLELINE = 0x0020,
    DT_CALCRECT = 0x0400,
    DT_NOPREFIX = 0x0800,
};
enum { TRANSPARENT = 1, OPAQUE = 2 }; // background modes
enum { LOGPIXELSX = 88, LOGPIXELSY = 90, HORZRES = 8, VERTRES = 10, BITSPIXEL = 12 };
enum { PS_SOLID = 0, PS_DOT = 2, PS_NULL = 5 }; // pen styles
enum { RGN_AND = 1, RGN_OR = 2, RGN_XOR = 3, RGN_DIFF = 4, RGN_COPY = 5 };
enum { NULLREGION = 1, SIMPLEREGION = 2, COMPLEXREGION = 3, REGION_ERROR = 0 };
enum { ALTERNATE = 1, WINDING = 2 }; // polygon fill modes
enum {
    WHITE_BRUSH = 0,
    BLACK_BRUSH = 4,
    NULL_BRUSH = 5,
    WHITE_PEN = 6,
    BLACK_PEN = 7,
    NULL_PEN = 8
};
enum { BI_RGB = 0, DIB_RGB_COLORS = 0 };
enum { FW_NORMAL = 400, FW_MEDIUM = 500, FW_BOLD = 700 };

struct LogFont {
    std::int32_t height = 0; // negative: character height; positive: cell height
    std::int32_t width = 0, escapement = 0, orientation = 0;
    std::int32_t weight = 0;
    std::uint8_t italic = 0, underline = 0, strikeOut = 0, charSet = 0;
    std::uint8_t outPrecision = 0, clipPrecision = 0, quality = 0, pitchAndFamily = 0;
    char faceName[32] = {};
};

struct BitmapInfoHeader {
    std::uint32_t size = 40;
    std::int32_t width = 0;
    std::int32_t height = 0; // negative: top-down rows
    std::uint16_t planes = 1;
    std::uint16_t bitCount = 24;
    std::uint32_t compression = BI_RGB;
    std::uint32_t sizeImage = 0;
    std::int32_t xPelsPerMeter = 0, yPelsPerMeter = 0;
    std::uint32_t clrUsed = 0, clrImportant = 0;
};
struct BitmapInfo {
    BitmapInfoHeader header;
};

struct Size {
    std::int32_t cx = 0, cy = 0;
};

class GdiObject {
public:
    enum class Kind { Font, Pen, Brush, Bitmap, Region };
    explicit GdiObject(Kind kind) : kind_(kind) {}
    virtual ~GdiObject() = default;
    Kind GetKind() const { return kind_; }
    bool stock = false; // stock objects are never deleted

private:
    Kind kind_;
};

class GdiFont : public GdiObject {
public:
    explicit GdiFont(const LogFont& lf);
    int scale;
    bool bold;
    int CellWidth() const;
    int CellHeight() const;
};

class GdiPen : public GdiObject {
public:
    GdiPen(int style, int width, ColorRef color)
        : GdiObject(Kind::Pen), style(style), width(width), color(color) {}
    int style, width;
    ColorRef color;
};

class GdiBrush : public GdiObject {
public:
    GdiBrush(bool hollow, ColorRef color) : GdiObject(Kind::Brush), hollow(hollow), color(color) {}
    bool hollow;
    ColorRef color;
};

// A bitmap in memory: 24-bit (a DIB section, B, G, R bytes) or 16-bit RGB565 (compatible).
class GdiBitmap : public GdiObject {
public:
    GdiBitmap(int width, int height, int bitCount, bool topDown);
    int width, height, bitCount;
    bool topDown;
    int stride; // bytes a row, padded to 4
    std::vector<std::uint8_t> bits;
};

// A set of pixels kept as sorted horizontal spans per row.
class GdiRegion : public GdiObject {
public:
    GdiRegion() : GdiObject(Kind::Region) {}
    struct Span {
        std::int32_t y, x0, x1; // x1 exclusive
    };
    std::vector<Span> spans; // sorted by y, then x0; no overlaps
    bool Contains(std::int32_t x, std::int32_t y) const;
    Rect Bounds() const;
    int Complexity() const;
};

GdiObject* CreateFontIndirect(const LogFont* lf);
GdiObject* CreatePen(int style, int width, ColorRef color);
GdiObject* CreateSolidBrush(ColorRef color);
GdiObject* GetStockObject(int which);
GdiObject* CreateDIBSection(class DeviceContext* dc, const BitmapInfo* info, std::uint32_t usage,
                            void** bits, void* section = nullptr, std::uint32_t offset = 0);
GdiObject* CreateCompatibleBitmap(class DeviceContext* dc, int width, int height);
GdiObject* CreateRectRgn(int left, int top, int right, int bottom);
GdiObject* CreateEllipticRgn(int left, int top, int right, int bottom);
GdiObject* CreatePolygonRgn(const Point* points, int count, int fillMode);
int CombineRgn(GdiObject* dest, GdiObject* a, GdiObject* b, int mode);
int OffsetRgn(GdiObject* region, int dx, int dy);
bool PtInRegion(GdiObject* region, int x, int y);
int GetRgnBox(GdiObject* region, Rect* out);
bool DeleteObject(GdiObject* object);
int MulDiv(int number, int numerator, int denominator);

class DeviceContext {
public:
    explicit DeviceContext(DrawSurface* surface); // on a surface (from DrawSurface::GetDC)
    DeviceContext();                              // in memory, with no bitmap selected
    ~DeviceContext();
    DeviceContext(const DeviceContext&) = delete;
    DeviceContext& operator=(const DeviceContext&) = delete;

    GdiObject* SelectObject(GdiObject* object); // returns the previous object of that kind
    ColorRef SetTextColor(ColorRef color);
    ColorRef SetBkColor(ColorRef color);
    int SetBkMode(int mode);
    int GetDeviceCaps(int index) const;

    // Returns the text height; with DT_CALCRECT only measures into rect.
    int DrawText(const char* text, int count, Rect* rect, std::uint32_t format);
    bool TextOut(int x, int y, const char* text, int count);
    bool GetTextExtentPoint32(const char* text, int count, Size* out) const;

    bool MoveToEx(int x, int y, Point* old);
    bool LineTo(int x, int y);
    bool Rectangle(int left, int top, int right, int bottom);
    bool Ellipse(int left, int top, int right, int bottom);
    bool Polygon(const Point* points, int count);
    bool Polyline(const Point* points, int count);
    int FillRect(const Rect* rect, GdiObject* brush);
    // A one-pixel border of the rectangle in the brush's colour; a hollow brush draws nothing.
    int FrameRect(const Rect* rect, GdiObject* brush);
    bool FillRgn(GdiObject* region, GdiObject* brush);
    bool PaintRgn(GdiObject* region);
    bool FrameRgn(GdiObject* region, GdiObject* brush, int width, int height);
    ColorRef SetPixel(int x, int y, ColorRef color);

    // Clipping: every drawing call leaves out the pixels outside the clip region. A copy of the
    // region is kept (null removes the clip); the result is the kind of the new clip region.
    int SelectClipRgn(GdiObject* region);
    // Narrows the clip region (or the whole surface without one) to the rectangle.
    int IntersectClipRect(int left, int top, int right, int bottom);
    // The bounds of what may be drawn: the clip region's, else the whole surface.
    int GetClipBox(Rect* out) const;
    ColorRef GetPixel(int x, int y) const;

    // Copies rows of a bitmap as 24-bit pixels (top-down when info's height is negative).
    int GetDIBits(GdiObject* bitmap, std::uint32_t start, std::uint32_t lines, void* bits,
                  BitmapInfo* info, std::uint32_t usage) const;

    int Width() const;
    int Height() const;

private:
    void Put(int x, int y, ColorRef color);
    bool IsClippedOut(int x, int y) const;
    int ClipChanged(); // after clip_ changed: its bounds and kind
    // A dotted pen draws every other pixel along its path.
    bool IsDotted() const;
    void HorizontalSpan(int y, int x0, int x1, ColorRef color); // x1 exclusive
    void FillRegionSpans(const GdiRegion& region, ColorRef color);
    // Every other pixel of an ellipse's outline, counted along its circumference.
    void DrawDottedRing(const GdiRegion& ring, int left, int top, int right, int bottom,
                        ColorRef color);
    void DrawGlyph(unsigned char c, int x, int y, const GdiFont& font);

    DrawSurface* surface_ = nullptr;
    GdiBitmap* bitmap_ = nullptr;
    GdiFont* font_ = nullptr;
    GdiPen* pen_ = nullptr;
    GdiBrush* brush_ = nullptr;
    ColorRef textColor_ = 0;
    ColorRef bkColor_ = 0xFFFFFF;
    int bkMode_ = OPAQUE;
    Point position_;
    bool clipped_ = false;
    GdiRegion clip_;        // while clipped_
    Rect clipBox_{};        // its bounds
    bool clipIsBox_ = true; // the clip region is its bounds (or empty)
};

DeviceContext* CreateCompatibleDC(DeviceContext* dc);
bool DeleteDC(DeviceContext* dc);

// The whole screen's context, for reading display properties; it draws nowhere.
DeviceContext* GetScreenDC();
int ReleaseScreenDC(DeviceContext* dc);
// The display has no palette of its own here: every entry reads as zero.
std::uint32_t GetSystemPaletteEntries(DeviceContext* dc, std::uint32_t start, std::uint32_t count,
                                      PaletteEntry* entries);

} // namespace platform
