#pragma once
// The part of the map the big map shows and the three coordinate systems it joins: pane points
// (relative to the information window's top-left, border included), map texels (8 world units
// each, rows from the top of the map) and world points. The map covers the world from 1024 to
// 1024 + 8 x map size on both axes; world y grows toward texel row 0.

#include "platform/graphics/DrawTypes.h"

#include <array>
#include <cstdint>
#include <optional>

struct InfoFrame;

// A world-space box, min and max on both ground axes.
struct MapWorldBox {
    float minX = 0.0f, minY = 0.0f, maxX = 0.0f, maxY = 0.0f;
    bool Contains(float x, float y) const {
        return x >= minX && x <= maxX && y >= minY && y <= maxY;
    }
};

class BigMapViewport {
public:
    static constexpr int32_t kTexelUnits = 8;
    static constexpr float kMapOrigin = 1024.0f;
    static constexpr int32_t kCellTexels = 128; // one map-knowledge cell
    static constexpr int32_t kSymbolSize = 10;

    // The whole map is shown; a map narrower than the pane is magnified to fill it.
    void Reset(const InfoFrame& frame, int32_t mapWidth, int32_t mapHeight);

    // False for a point outside the interior or a map of no size.
    bool PaneToTexel(int32_t x, int32_t y, int32_t& tx, int32_t& ty) const;
    // With clamp the point is moved into the interior first instead of failing.
    bool PaneToWorld(int32_t x, int32_t y, bool clamp, float& worldX, float& worldY) const;
    // The pane point of a world point (not limited to the interior).
    void WorldToPane(float worldX, float worldY, float& x, float& y) const;

    // Pans by texels; a step toward an edge already reached is ignored. True when the shown
    // part moved.
    bool Pan(int32_t dx, int32_t dy);
    // Centres the view on the texel under a pane point, which becomes the zoom centre; off the
    // map the zoom centre becomes the middle of the shown part instead. True when on the map.
    bool CentreOn(int32_t x, int32_t y);
    // With x >= 0 the zoom centre is first set from the point; then the shown part shrinks by
    // delta texels (grows for a negative delta) between one texel a pixel and the whole map.
    // True when the shown part changed.
    bool Zoom(int32_t delta, int32_t x, int32_t y);

    // The shown part as fractions of the map: left, top, right, bottom; all 0 when empty.
    std::array<float, 4> ViewFractions() const;
    // The shown texels, for the scaled copy of the map picture.
    platform::Rect ShownTexels() const;
    // The interior of the window, where the map is drawn.
    platform::Rect Interior() const;
    // A fog cell's side on screen: 1024 / zoom rounded up.
    int32_t CellPixels() const;
    // The screen rectangle of a fog cell (before clipping to the interior).
    platform::Rect CellRect(int32_t column, int32_t row) const;
    // The world box of a pane rectangle, widened by half a symbol on every side and kept within
    // the map.
    MapWorldBox PickBox(int32_t x1, int32_t y1, int32_t x2, int32_t y2) const;

    int32_t MapWidth() const { return mMapWidth; }
    int32_t MapHeight() const { return mMapHeight; }
    int32_t ShownWidth() const { return mShownWidth; }
    int32_t ShownHeight() const { return mShownHeight; }
    int32_t Left() const { return mLeft; }
    int32_t Top() const { return mTop; }
    int32_t ZoomCentreX() const { return mZoomCentreX; }
    int32_t ZoomCentreY() const { return mZoomCentreY; }
    // Texels per 8 pane pixels.
    float GetZoom() const { return mZoom; }

private:
    bool HasMap() const { return mMapWidth > 0 && mMapHeight > 0 && mPaneWidth > 0; }
    void ClampView();
    void CentreOnTexel(int32_t tx, int32_t ty);
    void ZoomCentreToMiddle();
    // Texel offset of a pane offset inside the interior.
    int32_t TexelsOf(int32_t pixels) const;

    int32_t mBorder = 0, mPaneWidth = 0, mPaneHeight = 0;
    int32_t mMapWidth = 0, mMapHeight = 0;
    int32_t mShownWidth = 0, mShownHeight = 0;
    int32_t mZoomCentreX = 0, mZoomCentreY = 0;
    int32_t mLeft = 0, mTop = 0;
    float mZoom = 0.0f;
};

// The fog over an unexplored cell: a mask of its explored neighbours (1 above, 2 right, 4
// below, 8 left, inside the grid) and the edge tile of "fow.bmp" for each mask.
namespace bigmapfog {

constexpr int32_t kTileCount = 15;
// Tile index by mask 1..15; mask 0 is a plain fill.
constexpr std::array<int32_t, 16> kTileOfMask = {-1, 1, 2, 5,  3, 9,  6,  10,
                                                 0,  4, 8, 13, 7, 12, 11, 14};

constexpr int32_t MaskOfTile(int32_t tile) {
    for (int32_t mask = 1; mask < 16; ++mask)
        if (kTileOfMask[size_t(mask)] == tile)
            return mask;
    return 0;
}

// cells: across x down bytes, row 0 at the top; nonzero is explored.
uint8_t NeighbourMask(const uint8_t* cells, int32_t across, int32_t down, int32_t column,
                      int32_t row);

} // namespace bigmapfog

// The camera's wedge as a three-point polyline: from the end of the first arm (one pixel
// shorter) to the viewpoint at (x, y) to the end of the second, the arms 22.5 degrees either
// side of where the camera looks on the ground (ahead, in world axes: screen y runs against
// world y). Ends are truncated toward zero.
std::array<platform::Point, 3> CameraWedge(float x, float y, float aheadX, float aheadY,
                                           float length);

// The 10 x 10 cell of "mapicons.bmp" for an object: column 10 x owner (owners 6 and 7 take 70
// and 80, 60 is the flash column), row 20 x map kind - 20. Nothing for map kind 0 (not on the
// maps) or an owner the bitmap has no column for.
std::optional<platform::Rect> MapSymbolCell(uint32_t mapKind, uint32_t ownerOrColour,
                                            bool flashing);
