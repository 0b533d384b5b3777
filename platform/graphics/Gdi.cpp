/*
 * Draws text, lines, shapes and regions in software into a display surface or a memory bitmap, and
 * provides the pens, brushes, fonts, bitmaps and regions used for it. A region is a list of
 * one-row spans; set operations unpack it into rows of intervals, combine them and write the
 * result back. Spans, lines and glyphs end in Put, which checks bounds and clipping and encodes
 * the colour for the target. Selected objects remain the caller's property, and a context falls
 * back to defaults for a missing pen, brush or font.
 */
#include "platform/graphics/Gdi.h"

#include "platform/graphics/DrawSurface.h"
#include "platform/graphics/EmbeddedFont.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <map>
#include <utility>

namespace platform {

namespace {

using Intervals = std::vector<std::pair<std::int32_t, std::int32_t>>;

// Row-wise boolean combination of two sets of disjoint sorted intervals.
Intervals CombineRow(const Intervals& a, const Intervals& b, int mode) {
    // Between two neighbouring edges membership in either set cannot change, so testing the left
    // edge settles the whole piece. For a = [0, 10) and b = [5, 15), the edges 0, 5, 10 and 15
    // give three pieces: RGN_DIFF keeps [0, 5) and RGN_AND keeps [5, 10).
    std::vector<std::int32_t> edges;
    for (auto& i : a) {
        edges.push_back(i.first);
        edges.push_back(i.second);
    }
    for (auto& i : b) {
        edges.push_back(i.first);
        edges.push_back(i.second);
    }
    std::sort(edges.begin(), edges.end());
    edges.erase(std::unique(edges.begin(), edges.end()), edges.end());
    auto inside = [](const Intervals& set, std::int32_t x) {
        for (auto& i : set)
            if (x >= i.first && x < i.second)
                return true;
        return false;
    };
    Intervals out;
    for (std::size_t k = 0; k + 1 < edges.size(); ++k) {
        const bool ia = inside(a, edges[k]), ib = inside(b, edges[k]);
        bool keep = false;
        switch (mode) {
        case RGN_AND:
            keep = ia && ib;
            break;
        case RGN_OR:
            keep = ia || ib;
            break;
        case RGN_XOR:
            keep = ia != ib;
            break;
        case RGN_DIFF:
            keep = ia && !ib;
            break;
        default:
            keep = ia;
            break;
        }
        if (!keep)
            continue;
        // Touching pieces are joined, so RGN_OR of [0, 10) and [5, 15) comes out as the single
        // interval [0, 15).
        if (!out.empty() && out.back().second == edges[k])
            out.back().second = edges[k + 1];
        else
            out.emplace_back(edges[k], edges[k + 1]);
    }
    return out;
}

std::map<std::int32_t, Intervals> Rows(const GdiRegion& r) {
    std::map<std::int32_t, Intervals> rows;
    for (auto& s : r.spans)
        rows[s.y].emplace_back(s.x0, s.x1);
    return rows;
}

// Writing rows in map order keeps the spans sorted by y, which Contains relies on for its binary
// search. Intervals within a row must arrive sorted and disjoint.
void SetRows(GdiRegion& r, const std::map<std::int32_t, Intervals>& rows) {
    r.spans.clear();
    for (auto& [y, list] : rows)
        for (auto& i : list)
            if (i.second > i.first)
                r.spans.push_back({y, i.first, i.second});
}

// Scanline fill of a polygon at pixel centres.
std::map<std::int32_t, Intervals> PolygonRows(const Point* p, int n, int fillMode) {
    std::map<std::int32_t, Intervals> rows;
    if (n < 3)
        return rows;
    std::int32_t top = p[0].y, bottom = p[0].y;
    for (int i = 1; i < n; ++i) {
        top = std::min(top, p[i].y);
        bottom = std::max(bottom, p[i].y);
    }
    // Vertices have whole coordinates, so a row centre at y + 0.5 never meets one, and horizontal
    // edges are never crossed. The row at bottom is excluded, as its centre lies below the shape.
    for (std::int32_t y = top; y < bottom; ++y) {
        const double yc = y + 0.5;
        std::vector<std::pair<double, int>> crossings;
        for (int i = 0; i < n; ++i) {
            const Point& a = p[i];
            const Point& b = p[(i + 1) % n];
            if ((a.y <= yc) == (b.y <= yc))
                continue;
            const double x = a.x + (yc - a.y) * (b.x - a.x) / static_cast<double>(b.y - a.y);
            crossings.emplace_back(x, b.y > a.y ? 1 : -1);
        }
        std::sort(crossings.begin(), crossings.end());
        int winding = 0;
        Intervals list;
        for (std::size_t k = 0; k + 1 < crossings.size(); ++k) {
            winding += crossings[k].second;
            // WINDING fills where the signed crossings do not cancel out. Otherwise every second
            // gap between crossings is filled, which leaves holes where outlines overlap.
            const bool in = fillMode == WINDING ? winding != 0 : (k % 2) == 0;
            if (!in)
                continue;
            // A pixel belongs to the span if its centre is at or right of the left crossing and
            // left of the right one. Crossings 2.5 and 5.0 give ceil(2.0) = 2 and ceil(4.5) = 5,
            // thus pixels 2 to 4. Shapes that share an edge neither overlap nor leave a gap there.
            const auto x0 = static_cast<std::int32_t>(std::ceil(crossings[k].first - 0.5));
            const auto x1 = static_cast<std::int32_t>(std::ceil(crossings[k + 1].first - 0.5));
            if (x1 > x0)
                list.emplace_back(x0, x1);
        }
        if (!list.empty()) {
            // A union with nothing joins neighbouring pieces, which WINDING can produce at inner
            // crossings.
            Intervals merged = CombineRow(list, {}, RGN_OR);
            rows[y] = merged;
        }
    }
    return rows;
}

GdiRegion* AsRegion(GdiObject* o) {
    return o && o->GetKind() == GdiObject::Kind::Region ? static_cast<GdiRegion*>(o) : nullptr;
}

} // namespace

// ---- objects -----------------------------------------------------------------------------------

GdiFont::GdiFont(const LogFont& lf) : GdiObject(Kind::Font) {
    // A negative height asks for the em size and a positive one for the full cell. The nearest
    // whole scale is used, at least 1: -17 gives 17 / 11 = 1.55, so 2, while 17 gives 17 / 12 =
    // 1.42, so 1.
    const int h = lf.height;
    if (h < 0)
        scale = std::max(
            1, static_cast<int>(std::lround(-h / static_cast<double>(EmbeddedFont::kEmHeight))));
    else if (h > 0)
        scale = std::max(
            1, static_cast<int>(std::lround(h / static_cast<double>(EmbeddedFont::kCellHeight))));
    else
        scale = 1;
    bold = lf.weight >= 600;
}
int GdiFont::CellWidth() const {
    return EmbeddedFont::kCellWidth * scale;
}
int GdiFont::CellHeight() const {
    return EmbeddedFont::kCellHeight * scale;
}

// Rows are padded to a multiple of 4 bytes: 5 pixels at 24 bits take 15 bytes and get a stride of
// 16. The depth must be a whole number of bytes.
GdiBitmap::GdiBitmap(int w, int h, int bpp, bool down)
    : GdiObject(Kind::Bitmap), width(w), height(h), bitCount(bpp), topDown(down) {
    stride = ((w * (bpp / 8)) + 3) & ~3;
    bits.assign(static_cast<std::size_t>(stride) * static_cast<std::size_t>(h), 0);
}

bool GdiRegion::Contains(std::int32_t x, std::int32_t y) const {
    // Spans are sorted by row, then by start: find the row's first, walk its spans.
    auto s = std::lower_bound(spans.begin(), spans.end(), y,
                              [](const Span& span, std::int32_t row) { return span.y < row; });
    for (; s != spans.end() && s->y == y && s->x0 <= x; ++s)
        if (x < s->x1)
            return true;
    return false;
}

Rect GdiRegion::Bounds() const {
    if (spans.empty())
        return {};
    Rect r{spans[0].x0, spans[0].y, spans[0].x1, spans[0].y + 1};
    for (const Span& s : spans) {
        r.left = std::min(r.left, s.x0);
        r.right = std::max(r.right, s.x1);
        r.top = std::min(r.top, s.y);
        r.bottom = std::max(r.bottom, s.y + 1);
    }
    return r;
}

// A region is simple when its spans fill the bounding box completely, which presumes that spans do
// not overlap. Rows [0, 4) and [0, 2) cover 6 of the 8 pixels in a 4 x 2 box, so that region is
// complex.
int GdiRegion::Complexity() const {
    if (spans.empty())
        return NULLREGION;
    const Rect b = Bounds();
    std::int64_t area = 0;
    for (const Span& s : spans)
        area += s.x1 - s.x0;
    return area == static_cast<std::int64_t>(b.Width()) * b.Height() ? SIMPLEREGION : COMPLEXREGION;
}

GdiObject* CreateFontIndirect(const LogFont* lf) {
    return lf ? new GdiFont(*lf) : nullptr;
}
GdiObject* CreatePen(int style, int width, ColorRef color) {
    return new GdiPen(style, std::max(1, width), color);
}
GdiObject* CreateSolidBrush(ColorRef color) {
    return new GdiBrush(false, color);
}

// Stock objects are statics shared by all callers rather than heap objects, and the flag makes
// DeleteObject refuse them.
GdiObject* GetStockObject(int which) {
    static GdiBrush white(false, 0xFFFFFF), black(false, 0), hollow(true, 0);
    static GdiPen whitePen(PS_SOLID, 1, 0xFFFFFF), blackPen(PS_SOLID, 1, 0), nullPen(PS_NULL, 1, 0);
    GdiObject* objects[] = {&white, &black, &hollow, &whitePen, &blackPen, &nullPen};
    for (GdiObject* o : objects)
        o->stock = true;
    switch (which) {
    case WHITE_BRUSH:
        return &white;
    case BLACK_BRUSH:
        return &black;
    case NULL_BRUSH:
        return &hollow;
    case WHITE_PEN:
        return &whitePen;
    case BLACK_PEN:
        return &blackPen;
    case NULL_PEN:
        return &nullPen;
    default:
        return nullptr;
    }
}

GdiObject* CreateDIBSection(DeviceContext*, const BitmapInfo* info, std::uint32_t, void** bits,
                            void*, std::uint32_t) {
    // Just 24-bit images up to 16384 pixels a side are accepted; other requests return null. A
    // negative height marks top-down rows, so abs gives the size and the sign gives the direction.
    if (!info || info->header.bitCount != 24 || info->header.width <= 0 ||
        info->header.height == 0 || info->header.width > 16384 ||
        std::abs(info->header.height) > 16384)
        return nullptr;
    auto* b = new GdiBitmap(info->header.width, std::abs(info->header.height), 24,
                            info->header.height < 0);
    // The caller gets the address of the bitmap's own storage, valid while the bitmap exists.
    if (bits)
        *bits = b->bits.data();
    return b;
}

GdiObject* CreateCompatibleBitmap(DeviceContext*, int width, int height) {
    if (width <= 0 || height <= 0 || width > 16384 || height > 16384)
        return nullptr;
    return new GdiBitmap(width, height, 16, true);
}

GdiObject* CreateRectRgn(int left, int top, int right, int bottom) {
    auto* r = new GdiRegion();
    // Corners may come in either order. Right and bottom are exclusive, so (0, 0, 3, 2) covers 3
    // columns and 2 rows, and equal edges give an empty region rather than null.
    for (int y = std::min(top, bottom); y < std::max(top, bottom); ++y)
        if (right != left)
            r->spans.push_back({y, std::min(left, right), std::max(left, right)});
    return r;
}

GdiObject* CreateEllipticRgn(int left, int top, int right, int bottom) {
    auto* r = new GdiRegion();
    const double cx = (left + right) / 2.0, cy = (top + bottom) / 2.0;
    const double rx = std::abs(right - left) / 2.0, ry = std::abs(bottom - top) / 2.0;
    if (rx <= 0 || ry <= 0)
        return r;
    for (int y = std::min(top, bottom); y < std::max(top, bottom); ++y) {
        // Each row is measured at its centre. For (0, 0, 4, 4), row 0 has dy = (0.5 - 2) / 2 =
        // -0.75 and a half-width of 2 * sqrt(0.4375) = 1.32, which gives columns 1 and 2; row 1
        // reaches all four columns.
        const double dy = (y + 0.5 - cy) / ry;
        if (std::abs(dy) >= 1.0)
            continue;
        const double hw = rx * std::sqrt(1.0 - dy * dy);
        const auto x0 = static_cast<std::int32_t>(std::ceil(cx - hw - 0.5));
        const auto x1 = static_cast<std::int32_t>(std::ceil(cx + hw - 0.5));
        if (x1 > x0)
            r->spans.push_back({y, x0, x1});
    }
    return r;
}

GdiObject* CreatePolygonRgn(const Point* points, int count, int fillMode) {
    auto* r = new GdiRegion();
    if (points && count >= 3)
        SetRows(*r, PolygonRows(points, count, fillMode));
    return r;
}

// Rows copies both operands before the destination is written, so dest may be the same region as a
// or b. For RGN_COPY the second operand may be null.
int CombineRgn(GdiObject* dest, GdiObject* a, GdiObject* b, int mode) {
    GdiRegion *d = AsRegion(dest), *ra = AsRegion(a), *rb = AsRegion(b);
    if (!d || !ra || (mode != RGN_COPY && !rb))
        return REGION_ERROR;
    auto rowsA = Rows(*ra);
    auto rowsB = mode == RGN_COPY ? std::map<std::int32_t, Intervals>{} : Rows(*rb);
    std::map<std::int32_t, Intervals> out;
    // A row present in one region alone is combined with an empty list, so that RGN_OR keeps it
    // and RGN_AND drops it.
    for (auto& [y, list] : rowsA)
        out[y] = CombineRow(list, rowsB.count(y) ? rowsB[y] : Intervals{}, mode);
    for (auto& [y, list] : rowsB)
        if (!rowsA.count(y))
            out[y] = CombineRow({}, list, mode);
    SetRows(*d, out);
    return d->Complexity();
}

int OffsetRgn(GdiObject* region, int dx, int dy) {
    GdiRegion* r = AsRegion(region);
    if (!r)
        return REGION_ERROR;
    for (auto& s : r->spans) {
        s.y += dy;
        s.x0 += dx;
        s.x1 += dx;
    }
    return r->Complexity();
}

bool PtInRegion(GdiObject* region, int x, int y) {
    GdiRegion* r = AsRegion(region);
    return r && r->Contains(x, y);
}

int GetRgnBox(GdiObject* region, Rect* out) {
    GdiRegion* r = AsRegion(region);
    if (!r || !out)
        return REGION_ERROR;
    *out = r->Bounds();
    return r->Complexity();
}

// The object must first be taken out of a context that has it selected, since contexts keep plain
// pointers.
bool DeleteObject(GdiObject* object) {
    if (!object || object->stock)
        return false;
    delete object;
    return true;
}

int MulDiv(int number, int numerator, int denominator) {
    if (denominator == 0)
        return -1;
    const std::int64_t product = static_cast<std::int64_t>(number) * numerator;
    // Rounded to the nearest, halves away from zero.
    const std::int64_t half = std::abs(static_cast<std::int64_t>(denominator)) / 2;
    // Division works on absolute values and the sign is put back afterwards: -5 * 1 / 2 gives (5 +
    // 1) / 2 = 3, so -3.
    const bool negative = (product < 0) != (denominator < 0);
    const std::int64_t q =
        (std::abs(product) + half) / std::abs(static_cast<std::int64_t>(denominator));
    return static_cast<int>(negative ? -q : q);
}

// ---- device context ----------------------------------------------------------------------------

DeviceContext::DeviceContext(DrawSurface* surface) : surface_(surface) {}
DeviceContext::DeviceContext() = default;
DeviceContext::~DeviceContext() = default;

DeviceContext* CreateCompatibleDC(DeviceContext*) {
    return new DeviceContext();
}
bool DeleteDC(DeviceContext* dc) {
    delete dc;
    return dc != nullptr;
}

DeviceContext* GetScreenDC() {
    return new DeviceContext();
}
int ReleaseScreenDC(DeviceContext* dc) {
    return DeleteDC(dc) ? 1 : 0;
}

std::uint32_t GetSystemPaletteEntries(DeviceContext*, std::uint32_t start, std::uint32_t count,
                                      PaletteEntry* entries) {
    if (!entries || start >= 256)
        return 0;
    count = std::min<std::uint32_t>(count, 256 - start);
    std::fill_n(entries, count, PaletteEntry{});
    return count;
}

// The surface takes precedence over a selected bitmap. With neither, width and height are 0 and
// Put rejects every pixel.
int DeviceContext::Width() const {
    return surface_ ? static_cast<int>(surface_->Width()) : bitmap_ ? bitmap_->width : 0;
}
int DeviceContext::Height() const {
    return surface_ ? static_cast<int>(surface_->Height()) : bitmap_ ? bitmap_->height : 0;
}

// Returns the object that was selected before, so the caller can put it back. Null can mean either
// that nothing was selected or that the object was refused.
GdiObject* DeviceContext::SelectObject(GdiObject* object) {
    if (!object)
        return nullptr;
    GdiObject* previous = nullptr;
    switch (object->GetKind()) {
    case GdiObject::Kind::Font:
        previous = font_;
        font_ = static_cast<GdiFont*>(object);
        break;
    case GdiObject::Kind::Pen:
        previous = pen_;
        pen_ = static_cast<GdiPen*>(object);
        break;
    case GdiObject::Kind::Brush:
        previous = brush_;
        brush_ = static_cast<GdiBrush*>(object);
        break;
    case GdiObject::Kind::Bitmap:
        if (surface_)
            return nullptr;
        previous = bitmap_;
        bitmap_ = static_cast<GdiBitmap*>(object);
        break;
    case GdiObject::Kind::Region:
        return nullptr;
    }
    return previous;
}

ColorRef DeviceContext::SetTextColor(ColorRef color) {
    return std::exchange(textColor_, color);
}
ColorRef DeviceContext::SetBkColor(ColorRef color) {
    return std::exchange(bkColor_, color);
}
int DeviceContext::SetBkMode(int mode) {
    return std::exchange(bkMode_, mode);
}

int DeviceContext::GetDeviceCaps(int index) const {
    switch (index) {
    case LOGPIXELSX:
    case LOGPIXELSY:
        return 96;
    case HORZRES:
        return Width();
    case VERTRES:
        return Height();
    case BITSPIXEL:
        return 16;
    default:
        return 0;
    }
}

// Drawing outside the target or the clip area is silently dropped, so callers may pass raw
// coordinates.
void DeviceContext::Put(int x, int y, ColorRef color) {
    if (x < 0 || y < 0 || x >= Width() || y >= Height() || (clipped_ && IsClippedOut(x, y)))
        return;
    const std::uint32_t r = ColorRefRed(color), g = ColorRefGreen(color), b = ColorRefBlue(color);
    if (surface_) {
        // The 555 layout takes the top five bits of each channel: red 255, green 128 and blue 0
        // pack as (31 << 10) | (16 << 5) | 0 = 0x7E00.
        const std::uint16_t p =
            surface_->Kind() == PixelKind::Rgb555
                ? static_cast<std::uint16_t>(((r >> 3) << 10) | ((g >> 3) << 5) | (b >> 3))
                : PackRgb565(r, g, b);
        surface_->Row16(static_cast<std::uint32_t>(y))[x] = p;
        return;
    }
    if (!bitmap_)
        return;
    // Bottom-up bitmaps store the last row first: with height 10, y 0 goes to memory row 9.
    const int row = bitmap_->topDown ? y : bitmap_->height - 1 - y;
    std::uint8_t* line = bitmap_->bits.data() + static_cast<std::size_t>(row) * bitmap_->stride;
    if (bitmap_->bitCount == 24) {
        line[x * 3] = static_cast<std::uint8_t>(b);
        line[x * 3 + 1] = static_cast<std::uint8_t>(g);
        line[x * 3 + 2] = static_cast<std::uint8_t>(r);
    } else {
        reinterpret_cast<std::uint16_t*>(line)[x] = PackRgb565(r, g, b);
    }
}

ColorRef DeviceContext::GetPixel(int x, int y) const {
    if (x < 0 || y < 0 || x >= Width() || y >= Height())
        return 0xFFFFFFFF;
    std::uint32_t p16 = 0;
    PixelKind kind = PixelKind::Rgb565;
    if (surface_) {
        p16 = surface_->Row16(static_cast<std::uint32_t>(y))[x];
        kind = surface_->Kind();
    } else if (bitmap_) {
        const int row = bitmap_->topDown ? y : bitmap_->height - 1 - y;
        const std::uint8_t* line =
            bitmap_->bits.data() + static_cast<std::size_t>(row) * bitmap_->stride;
        if (bitmap_->bitCount == 24)
            return MakeColorRef(line[x * 3 + 2], line[x * 3 + 1], line[x * 3]);
        p16 = reinterpret_cast<const std::uint16_t*>(line)[x];
    } else {
        return 0xFFFFFFFF;
    }
    const Rgba8 c = UnpackPixel(kind, p16);
    return MakeColorRef(c.r, c.g, c.b);
}

// The colour is read back, so on a 16-bit target the result is the reduced value that was stored,
// not the one passed in. A clipped point returns the colour already there.
ColorRef DeviceContext::SetPixel(int x, int y, ColorRef color) {
    Put(x, y, color);
    return GetPixel(x, y);
}

void DeviceContext::HorizontalSpan(int y, int x0, int x1, ColorRef color) {
    x0 = std::max(x0, 0);
    x1 = std::min(x1, Width());
    for (int x = x0; x < x1; ++x)
        Put(x, y, color);
}

void DeviceContext::FillRegionSpans(const GdiRegion& region, ColorRef color) {
    for (const auto& s : region.spans)
        HorizontalSpan(s.y, s.x0, s.x1, color);
}

void DeviceContext::DrawGlyph(unsigned char c, int x, int y, const GdiFont& font) {
    const int s = font.scale;
    // The background covers the whole cell, even for characters without a glyph, and goes first so
    // that it does not erase the strokes.
    if (bkMode_ == OPAQUE)
        for (int row = 0; row < font.CellHeight(); ++row)
            HorizontalSpan(y + row, x, x + font.CellWidth(), bkColor_);
    const std::uint8_t* glyph = EmbeddedFont::Glyph(c);
    if (!glyph)
        return;
    for (int row = 0; row < EmbeddedFont::kGlyphHeight; ++row)
        for (int col = 0; col < EmbeddedFont::kGlyphWidth; ++col) {
            if (!(glyph[row] & (1u << (EmbeddedFont::kGlyphWidth - 1 - col))))
                continue;
            // Each font pixel becomes a block of scale x scale device pixels: at scale 2, column 3
            // starts (1 + 3) * 2 = 8 pixels into the 14-pixel cell. Bold widens each block by one
            // pixel to the right.
            const int px = x + (EmbeddedFont::kGlyphLeft + col) * s;
            const int py = y + (EmbeddedFont::kGlyphTop + row) * s;
            for (int dy = 0; dy < s; ++dy)
                for (int dx = 0; dx < s + (font.bold ? 1 : 0); ++dx)
                    Put(px + dx, py + dy, textColor_);
        }
}

namespace {
// Splits text into lines, removing '&' prefixes unless told not to.
std::vector<std::string> Lines(const char* text, int count, bool prefixes) {
    // The list starts with one empty line, so callers may read the first entry even for null text.
    std::vector<std::string> lines(1);
    if (!text)
        return lines;
    const int n = count < 0 ? static_cast<int>(std::strlen(text)) : count;
    for (int i = 0; i < n; ++i) {
        const char c = text[i];
        if (c == '\n') {
            lines.emplace_back();
            continue;
        }
        if (c == '\r')
            continue;
        // The character after '&' is copied as it stands, so "&File" becomes "File" and "A&&B"
        // becomes "A&B"; a final '&' is kept.
        if (prefixes && c == '&' && i + 1 < n) {
            lines.back() += text[++i];
            continue;
        }
        lines.back() += c;
    }
    return lines;
}

int LineWidth(const std::string& line, const GdiFont& font) {
    int w = 0;
    for (unsigned char c : line)
        if (EmbeddedFont::HasWidth(c))
            w += font.CellWidth();
    return w;
}
} // namespace

int DeviceContext::DrawText(const char* text, int count, Rect* rect, std::uint32_t format) {
    if (!rect)
        return 0;
    static GdiFont systemFont(LogFont{});
    const GdiFont& font = font_ ? *font_ : systemFont;
    auto lines = Lines(text, count, !(format & DT_NOPREFIX));
    if (format & DT_SINGLELINE) {
        std::string joined;
        for (auto& l : lines)
            joined += l;
        lines = {joined};
    }
    int width = 0;
    for (auto& l : lines)
        width = std::max(width, LineWidth(l, font));
    const int height = static_cast<int>(lines.size()) * font.CellHeight();
    // Measuring moves just the right and bottom edges and draws nothing.
    if (format & DT_CALCRECT) {
        rect->right = rect->left + width;
        rect->bottom = rect->top + height;
        return height;
    }
    int y = rect->top;
    if ((format & DT_SINGLELINE) && (format & DT_VCENTER))
        y = rect->top + (rect->Height() - height) / 2;
    else if ((format & DT_SINGLELINE) && (format & DT_BOTTOM))
        y = rect->bottom - height;
    for (auto& line : lines) {
        const int w = LineWidth(line, font);
        int x = rect->left;
        // Each line is aligned on its own: a 28-pixel line in a 100-pixel rectangle starts (100 -
        // 28) / 2 = 36 pixels in. Text wider than the rectangle is neither cut nor wrapped.
        if (format & DT_CENTER)
            x = rect->left + (rect->Width() - w) / 2;
        else if (format & DT_RIGHT)
            x = rect->right - w;
        for (unsigned char c : line) {
            if (!EmbeddedFont::HasWidth(c))
                continue;
            DrawGlyph(c, x, y, font);
            x += font.CellWidth();
        }
        y += font.CellHeight();
    }
    return height;
}

bool DeviceContext::TextOut(int x, int y, const char* text, int count) {
    Rect r{x, y, x, y};
    DrawText(text, count, &r, DT_CALCRECT | DT_NOPREFIX | DT_SINGLELINE);
    DrawText(text, count, &r, DT_NOPREFIX | DT_SINGLELINE);
    return true;
}

bool DeviceContext::GetTextExtentPoint32(const char* text, int count, Size* out) const {
    if (!out)
        return false;
    static GdiFont systemFont(LogFont{});
    const GdiFont& font = font_ ? *font_ : systemFont;
    const auto lines = Lines(text, count, false);
    out->cx = LineWidth(lines[0], font);
    out->cy = font.CellHeight();
    return true;
}

bool DeviceContext::MoveToEx(int x, int y, Point* old) {
    if (old)
        *old = position_;
    position_ = {x, y};
    return true;
}

// Bresenham; the end point is left out, as the lines of this interface do.
bool DeviceContext::LineTo(int x1, int y1) {
    // Without a pen the colour is black. A PS_NULL pen paints nothing, but the position still
    // moves to the end point.
    const ColorRef color = pen_ ? pen_->color : 0;
    const bool visible = !pen_ || pen_->style != PS_NULL;
    int x = position_.x, y = position_.y;
    const int dx = std::abs(x1 - x), dy = -std::abs(y1 - y);
    const int sx = x < x1 ? 1 : -1, sy = y < y1 ? 1 : -1;
    // The error term tracks the distance from the ideal line, and one step may move along both
    // axes. From (0, 0) to (4, 2) the pixels are (0, 0), (1, 1), (2, 1) and (3, 2).
    int err = dx + dy;
    const bool dotted = IsDotted();
    for (int step = 0; !(x == x1 && y == y1); ++step) {
        if (visible && (!dotted || step % 2 == 0))
            Put(x, y, color);
        const int e2 = 2 * err;
        if (e2 >= dy) {
            err += dy;
            x += sx;
        }
        if (e2 <= dx) {
            err += dx;
            y += sy;
        }
    }
    position_ = {x1, y1};
    return true;
}

bool DeviceContext::Rectangle(int left, int top, int right, int bottom) {
    if (right <= left || bottom <= top)
        return false;
    // The fill stays one pixel inside the edges, the room the outline takes, also when the pen is
    // PS_NULL.
    if (!brush_ || !brush_->hollow)
        for (int y = top + 1; y < bottom - 1; ++y)
            HorizontalSpan(y, left + 1, right - 1, brush_ ? brush_->color : 0xFFFFFF);
    if (!pen_ || pen_->style != PS_NULL) {
        const ColorRef c = pen_ ? pen_->color : 0;
        HorizontalSpan(top, left, right, c);
        HorizontalSpan(bottom - 1, left, right, c);
        for (int y = top; y < bottom; ++y) {
            Put(left, y, c);
            Put(right - 1, y, c);
        }
    }
    return true;
}

bool DeviceContext::Ellipse(int left, int top, int right, int bottom) {
    GdiRegion* outer = static_cast<GdiRegion*>(CreateEllipticRgn(left, top, right, bottom));
    // The ring's width is 0 for a PS_NULL pen, 1 without a pen and otherwise the pen's width. The
    // ring is the outer ellipse minus one moved in by w on each side, so (0, 0, 10, 10) with width
    // 2 has an inner ellipse from 2 to 8.
    const int w = (pen_ && pen_->style != PS_NULL) || !pen_ ? (pen_ ? pen_->width : 1) : 0;
    GdiRegion* inner =
        static_cast<GdiRegion*>(CreateEllipticRgn(left + w, top + w, right - w, bottom - w));
    if (!brush_ || !brush_->hollow)
        FillRegionSpans(*inner, brush_ ? brush_->color : 0xFFFFFF);
    if (w > 0) {
        GdiRegion ring;
        CombineRgn(&ring, outer, inner, RGN_DIFF);
        if (IsDotted())
            DrawDottedRing(ring, left, top, right, bottom, pen_->color);
        else
            FillRegionSpans(ring, pen_ ? pen_->color : 0);
    }
    delete outer;
    delete inner;
    return true;
}

bool DeviceContext::Polygon(const Point* points, int count) {
    if (!points || count < 2)
        return false;
    if (!brush_ || !brush_->hollow) {
        GdiRegion region;
        SetRows(region, PolygonRows(points, count, ALTERNATE));
        FillRegionSpans(region, brush_ ? brush_->color : 0xFFFFFF);
    }
    // Starting at the last point closes the outline. As LineTo leaves out its end point, which the
    // next side then draws, each corner is painted by one side.
    MoveToEx(points[count - 1].x, points[count - 1].y, nullptr);
    for (int i = 0; i < count; ++i)
        LineTo(points[i].x, points[i].y);
    return true;
}

bool DeviceContext::Polyline(const Point* points, int count) {
    if (!points || count < 2)
        return false;
    // The current position is put back afterwards, unlike in Polygon, which leaves it at the last
    // point. The final point itself is not painted.
    const Point saved = position_;
    MoveToEx(points[0].x, points[0].y, nullptr);
    for (int i = 1; i < count; ++i)
        LineTo(points[i].x, points[i].y);
    position_ = saved;
    return true;
}

int DeviceContext::FillRect(const Rect* rect, GdiObject* brush) {
    if (!rect || !brush || brush->GetKind() != GdiObject::Kind::Brush)
        return 0;
    const auto* b = static_cast<GdiBrush*>(brush);
    // A hollow brush paints nothing, yet the call still reports success. Rows are clamped here and
    // columns in HorizontalSpan.
    if (!b->hollow)
        for (int y = std::max(rect->top, 0); y < std::min(rect->bottom, Height()); ++y)
            HorizontalSpan(y, rect->left, rect->right, b->color);
    return 1;
}

bool DeviceContext::FillRgn(GdiObject* region, GdiObject* brush) {
    GdiRegion* r = AsRegion(region);
    if (!r || !brush || brush->GetKind() != GdiObject::Kind::Brush)
        return false;
    const auto* b = static_cast<GdiBrush*>(brush);
    if (!b->hollow)
        FillRegionSpans(*r, b->color);
    return true;
}

bool DeviceContext::PaintRgn(GdiObject* region) {
    return FillRgn(region, brush_ ? static_cast<GdiObject*>(brush_) : GetStockObject(WHITE_BRUSH));
}

bool DeviceContext::FrameRgn(GdiObject* region, GdiObject* brush, int width, int height) {
    GdiRegion* r = AsRegion(region);
    if (!r || !brush || brush->GetKind() != GdiObject::Kind::Brush)
        return false;
    // The frame is the region minus the region eroded by the frame's width and height.
    GdiRegion eroded;
    eroded.spans = r->spans;
    for (int dy = -height + 1; dy < height; ++dy)
        for (int dx = -width + 1; dx < width; ++dx) {
            if (dx == 0 && dy == 0)
                continue;
            GdiRegion shifted;
            shifted.spans = r->spans;
            OffsetRgn(&shifted, dx, dy);
            // CombineRgn may write to its own operand, so the intersection shrinks in place: a
            // pixel stays when the shifted copy covers it too.
            CombineRgn(&eroded, &eroded, &shifted, RGN_AND);
        }
    GdiRegion frame;
    CombineRgn(&frame, r, &eroded, RGN_DIFF);
    FillRegionSpans(frame, static_cast<GdiBrush*>(brush)->color);
    return true;
}

int DeviceContext::GetDIBits(GdiObject* bitmap, std::uint32_t start, std::uint32_t lines,
                             void* bits, BitmapInfo* info, std::uint32_t) const {
    if (!bitmap || bitmap->GetKind() != GdiObject::Kind::Bitmap || !info)
        return 0;
    const auto* b = static_cast<const GdiBitmap*>(bitmap);
    // Without a buffer this is a query: the header receives the size and 24-bit layout that a
    // caller needs to allocate one, and the return value is the height.
    if (!bits) {
        info->header.width = b->width;
        info->header.height = b->height;
        info->header.bitCount = 24;
        info->header.planes = 1;
        info->header.sizeImage = static_cast<std::uint32_t>(((b->width * 3 + 3) & ~3) * b->height);
        return b->height;
    }
    if (info->header.bitCount != 24 || start >= static_cast<std::uint32_t>(b->height))
        return 0;
    const bool topDown = info->header.height < 0;
    const int stride = (b->width * 3 + 3) & ~3;
    // The request is cut at the last line: start 8 of height 10 with 5 lines yields 2.
    const std::uint32_t count =
        std::min<std::uint32_t>(lines, static_cast<std::uint32_t>(b->height) - start);
    auto* out = static_cast<std::uint8_t*>(bits);
    for (std::uint32_t i = 0; i < count; ++i) {
        // Scan line numbers count from the bottom for bottom-up requests.
        const int scan = static_cast<int>(start + i);
        // The two flips are independent: the request's direction turns the scan number into an
        // image row, and the bitmap's own direction turns that into a memory row. With height 10
        // and a bottom-up request, scan 0 is y 9, which is memory row 9 in a top-down bitmap and
        // row 0 in a bottom-up one.
        const int y = topDown ? scan : b->height - 1 - scan;
        const int row = b->topDown ? y : b->height - 1 - y;
        const std::uint8_t* src = b->bits.data() + static_cast<std::size_t>(row) * b->stride;
        std::uint8_t* dst = out + static_cast<std::size_t>(i) * stride;
        for (int x = 0; x < b->width; ++x) {
            if (b->bitCount == 24) {
                std::memcpy(dst + x * 3, src + x * 3, 3);
            } else {
                const Rgba8 c =
                    UnpackPixel(PixelKind::Rgb565, reinterpret_cast<const std::uint16_t*>(src)[x]);
                dst[x * 3] = c.b;
                dst[x * 3 + 1] = c.g;
                dst[x * 3 + 2] = c.r;
            }
        }
    }
    return static_cast<int>(count);
}

} // namespace platform
