/*
 * Keeps a movable window of map texels and converts points through it, from pane to texel to world
 * and back. Reset has to run first, since it stores the sizes that the conversions divide by. Pan,
 * CentreOn and Zoom then change the window's corner or size, and ClampView pulls the corner back
 * inside the map afterwards. One scale, pane width over shown width, serves both axes, so shapes
 * keep their proportions. The free functions at the end keep no state and work out fog edges, the
 * camera wedge and symbol cells from their arguments alone.
 */
#include "ui/BigMapViewport.h"

#include "ui/InfoPane.h"

#include <algorithm>
#include <cmath>

void BigMapViewport::Reset(const InfoFrame& frame, int32_t mapWidth, int32_t mapHeight) {
    mBorder = frame.border;
    mPaneWidth = std::max(frame.width, 0);
    mPaneHeight = std::max(frame.height, 0);
    mMapWidth = std::max(mapWidth, 0);
    mMapHeight = std::max(mapHeight, 0);
    mShownWidth = mMapWidth;
    mShownHeight = mMapHeight;
    mLeft = mTop = 0;
    // World units per pane pixel: 512 texels across a 256 pixel pane give 512 x 8 / 256 = 16.
    mZoom = mPaneWidth > 0 ? float(mShownWidth) * kTexelUnits / float(mPaneWidth) : 0.0f;
    ZoomCentreToMiddle();
}

// Divides by the pane width, so the caller must have checked HasMap. With 512 texels shown across
// 256 pixels, pixel 100 gives texel offset 200.
int32_t BigMapViewport::TexelsOf(int32_t pixels) const {
    // zoom / 8 x pixels, in whole numbers so that no rounding creeps in
    return int32_t(int64_t(pixels) * mShownWidth / mPaneWidth);
}

bool BigMapViewport::PaneToTexel(int32_t x, int32_t y, int32_t& tx, int32_t& ty) const {
    const int32_t px = x - mBorder, py = y - mBorder;
    if (!HasMap() || px < 0 || py < 0 || px >= mPaneWidth || py >= mPaneHeight)
        return false;
    tx = TexelsOf(px) + mLeft;
    ty = TexelsOf(py) + mTop;
    return true;
}

bool BigMapViewport::PaneToWorld(int32_t x, int32_t y, bool clamp, float& worldX,
                                 float& worldY) const {
    if (!HasMap() || mPaneHeight <= 0)
        return false;
    // The checks above guarantee a pane of at least one pixel each way; std::clamp is undefined
    // when its upper bound lies below its lower one.
    if (clamp) {
        x = std::clamp(x, mBorder, mBorder + mPaneWidth - 1);
        y = std::clamp(y, mBorder, mBorder + mPaneHeight - 1);
    }
    int32_t tx = 0, ty = 0;
    if (!PaneToTexel(x, y, tx, ty))
        return false;
    worldX = float(tx * kTexelUnits) + kMapOrigin;
    // Rows count down from the top while world y grows upward, hence the flip: on a map 512 texels
    // high, row 0 gives 512 x 8 + 1024 = 5120 and row 512 would give 1024.
    worldY = float((mMapHeight - ty) * kTexelUnits) + kMapOrigin;
    return true;
}

void BigMapViewport::WorldToPane(float worldX, float worldY, float& x, float& y) const {
    // 8 / zoom, as the pane's pixels over the shown texels so that whole texels land exactly
    const float scale = mShownWidth > 0 ? float(mPaneWidth) / float(mShownWidth) : 0.0f;
    const float tx = (worldX - kMapOrigin) / kTexelUnits;
    const float ty = float(mMapHeight) - (worldY - kMapOrigin) / kTexelUnits;
    x = float(mBorder) + (tx - float(mLeft)) * scale;
    y = float(mBorder) + (ty - float(mTop)) * scale;
}

// The inner max keeps the upper bound from falling below 0. When the whole map is shown both
// bounds are 0, which pins the corner to the map's own.
void BigMapViewport::ClampView() {
    mLeft = std::clamp(mLeft, 0, std::max(mMapWidth - mShownWidth, 0));
    mTop = std::clamp(mTop, 0, std::max(mMapHeight - mShownHeight, 0));
}

// Near an edge the clamp wins, so the texel can end up away from the middle of the view.
void BigMapViewport::CentreOnTexel(int32_t tx, int32_t ty) {
    mLeft = tx - mShownWidth / 2;
    mTop = ty - mShownHeight / 2;
    ClampView();
}

void BigMapViewport::ZoomCentreToMiddle() {
    mZoomCentreX = mLeft + mShownWidth / 2;
    mZoomCentreY = mTop + mShownHeight / 2;
}

bool BigMapViewport::Pan(int32_t dx, int32_t dy) {
    const int32_t oldLeft = mLeft, oldTop = mTop;
    if ((dx < 0 && mLeft > 0) || (dx > 0 && mLeft < mMapWidth - mShownWidth))
        mLeft += dx;
    if ((dy < 0 && mTop > 0) || (dy > 0 && mTop < mMapHeight - mShownHeight))
        mTop += dy;
    // A step may overshoot: with 256 of 512 texels shown, left 250 plus 20 gives 270 and is cut to
    // 256.
    ClampView();
    return mLeft != oldLeft || mTop != oldTop;
}

bool BigMapViewport::CentreOn(int32_t x, int32_t y) {
    int32_t tx = 0, ty = 0;
    if (!PaneToTexel(x, y, tx, ty)) {
        ZoomCentreToMiddle();
        return false;
    }
    // The texel was read with the old corner, so the view may move only now. The zoom centre keeps
    // the texel itself, even where clamping holds the view off it.
    CentreOnTexel(tx, ty);
    mZoomCentreX = tx;
    mZoomCentreY = ty;
    return true;
}

bool BigMapViewport::Zoom(int32_t delta, int32_t x, int32_t y) {
    // A negative x keeps the zoom centre from earlier calls. The point must be converted before
    // the shown size changes below, because the conversion depends on that size.
    if (x >= 0) {
        int32_t tx = 0, ty = 0;
        if (PaneToTexel(x, y, tx, ty)) {
            mZoomCentreX = tx;
            mZoomCentreY = ty;
        } else {
            ZoomCentreToMiddle();
        }
    }
    if (delta == 0 || !HasMap())
        return false;
    const int32_t oldWidth = mShownWidth, oldHeight = mShownHeight;
    const int32_t oldLeft = mLeft, oldTop = mTop;
    // A map narrower than the pane is never magnified past showing it whole.
    const auto limit = [delta](int32_t shown, int32_t pane, int32_t map) {
        const int64_t wanted = int64_t(shown) - int64_t(delta);
        return int32_t(std::clamp<int64_t>(wanted, std::min(pane, map), map));
    };
    mShownWidth = limit(mShownWidth, mPaneWidth, mMapWidth);
    mShownHeight = limit(mShownHeight, mPaneHeight, mMapHeight);
    if (mShownWidth != oldWidth) {
        mZoom = float(mShownWidth) * kTexelUnits / float(mPaneWidth);
        // Zooming out moves the corner by half the growth, so the middle stays put: delta -100
        // shifts it by -50. Zooming in centres on the zoom centre instead.
        if (delta < 1) {
            mLeft = int32_t(std::clamp<int64_t>(int64_t(mLeft) + delta / 2, INT32_MIN, INT32_MAX));
            mTop = int32_t(std::clamp<int64_t>(int64_t(mTop) + delta / 2, INT32_MIN, INT32_MAX));
        } else {
            CentreOnTexel(mZoomCentreX, mZoomCentreY);
        }
    }
    // Needed here too because the shown height can change while the width stays at its limit,
    // which skips the block above.
    ClampView();
    return mShownWidth != oldWidth || mShownHeight != oldHeight || mLeft != oldLeft ||
           mTop != oldTop;
}

std::array<float, 4> BigMapViewport::ViewFractions() const {
    if (mShownWidth < 1 || mMapWidth < 1 || mMapHeight < 1)
        return {0.0f, 0.0f, 0.0f, 0.0f};
    const float w = float(mMapWidth), h = float(mMapHeight);
    return {float(mLeft) / w, float(mTop) / h, float(mLeft + mShownWidth) / w,
            float(mTop + mShownHeight) / h};
}

platform::Rect BigMapViewport::ShownTexels() const {
    return {mLeft, mTop, mLeft + mShownWidth, mTop + mShownHeight};
}

platform::Rect BigMapViewport::Interior() const {
    return {mBorder, mBorder, mBorder + mPaneWidth, mBorder + mPaneHeight};
}

int32_t BigMapViewport::CellPixels() const {
    // 1024 / zoom = 128 texels x pane width / shown width, rounded up
    if (mShownWidth <= 0)
        return 0;
    // Rounding up makes neighbouring cells overlap rather than leave a gap: 200 pixels for 300
    // texels give 85.33, so 86.
    return int32_t((int64_t(kCellTexels) * mPaneWidth + mShownWidth - 1) / mShownWidth);
}

platform::Rect BigMapViewport::CellRect(int32_t column, int32_t row) const {
    if (mShownWidth <= 0)
        return {};
    // Rounds down for negative offsets as well, where plain division would round toward zero and
    // shift cells that begin left of or above the view: -2000 / 300 becomes -7, not -6.
    const auto pixels = [this](int64_t texels) {
        const int64_t scaled = texels * mPaneWidth;
        return int32_t(scaled >= 0 ? scaled / mShownWidth
                                   : -((-scaled + mShownWidth - 1) / mShownWidth));
    };
    const int32_t x = mBorder + pixels(int64_t(column) * kCellTexels - mLeft);
    const int32_t y = mBorder + pixels(int64_t(row) * kCellTexels - mTop);
    const int32_t side = CellPixels();
    return {x, y, x + side, y + side};
}

MapWorldBox BigMapViewport::PickBox(int32_t x1, int32_t y1, int32_t x2, int32_t y2) const {
    MapWorldBox box;
    float ax = 0.0f, ay = 0.0f, bx = 0.0f, by = 0.0f;
    if (!PaneToWorld(x1, y1, true, ax, ay) || !PaneToWorld(x2, y2, true, bx, by))
        return {1.0f, 1.0f, 0.0f, 0.0f}; // empty
    // The zoom equals world units per pixel, so half a symbol, 5 pixels, is 80 units at zoom 16. A
    // symbol is thus picked when the rectangle touches its edge.
    const float widen = kSymbolSize / 2 * mZoom;
    const float mapEnd = kMapOrigin + float(kTexelUnits * mMapWidth);
    const float mapTop = kMapOrigin + float(kTexelUnits * mMapHeight);
    // The corners may come in either order, and the y axis flips on the way to world space, so min
    // and max are sorted out here.
    box.minX = std::max(std::min(ax, bx) - widen, kMapOrigin);
    box.maxX = std::min(std::max(ax, bx) + widen, mapEnd);
    box.minY = std::max(std::min(ay, by) - widen, kMapOrigin);
    box.maxY = std::min(std::max(ay, by) + widen, mapTop);
    return box;
}

namespace bigmapfog {

// Cells beyond the grid count as unexplored, and the bounds are tested before the byte is read.
// Explored cells above and to the left give 1 + 8 = 9, which kTileOfMask maps to tile 4.
uint8_t NeighbourMask(const uint8_t* cells, int32_t across, int32_t down, int32_t column,
                      int32_t row) {
    const auto explored = [&](int32_t c, int32_t r) {
        return c >= 0 && r >= 0 && c < across && r < down && cells[size_t(r * across + c)] != 0;
    };
    return uint8_t((explored(column, row - 1) ? 1 : 0) | (explored(column + 1, row) ? 2 : 0) |
                   (explored(column, row + 1) ? 4 : 0) | (explored(column - 1, row) ? 8 : 0));
}

} // namespace bigmapfog

std::array<platform::Point, 3> CameraWedge(float x, float y, float aheadX, float aheadY,
                                           float length) {
    constexpr float kHalfAngle = 0.3927f;
    if (aheadX == 0.0f && aheadY == 0.0f)
        aheadY = 0.01f; // looking straight down: no heading of its own
    // Screen y grows downward, so world y is negated: ahead (0, 1) gives a heading of -90 degrees,
    // which points up the pane.
    const float heading = std::atan2(-aheadY, aheadX);
    const auto arm = [&](float angle, float armLength) {
        return platform::Point{int32_t(x + std::cos(angle) * armLength),
                               int32_t(y + std::sin(angle) * armLength)};
    };
    return {arm(heading - kHalfAngle, length - 1.0f), platform::Point{int32_t(x), int32_t(y)},
            arm(heading + kHalfAngle, length)};
}

std::optional<platform::Rect> MapSymbolCell(uint32_t mapKind, uint32_t ownerOrColour,
                                            bool flashing) {
    constexpr int32_t kFlashColumn = 60;
    constexpr int32_t kOwnerColumns[8] = {0, 10, 20, 30, 40, 50, 70, 80};
    if (mapKind == 0 || mapKind > 100)
        return std::nullopt;
    int32_t column = kFlashColumn;
    // A flashing symbol uses the shared column, so its owner is not checked. Otherwise owner 6
    // with map kind 3 gives column 70 and row 40.
    if (!flashing) {
        if (ownerOrColour >= 8)
            return std::nullopt;
        column = kOwnerColumns[ownerOrColour];
    }
    const int32_t row = 20 * int32_t(mapKind) - 20;
    const int32_t side = BigMapViewport::kSymbolSize;
    return platform::Rect{column, row, column + side, row + side};
}
