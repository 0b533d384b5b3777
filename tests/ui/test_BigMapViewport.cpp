// The big map's shown part and its conversions: pane points to texels and world points, the
// zoom and pan limits, the view fractions the minimap frames, the fog masks and tiles, the
// symbol cells of "mapicons.bmp" and the widened pick box.

#include "ui/BigMapViewport.h"
#include "ui/InfoPane.h"

#include <gtest/gtest.h>

#include <cmath>
#include <set>

namespace {

constexpr int32_t kDemoMap = 512; // a world of 6144 units

BigMapViewport MakeViewport(int32_t screenWidth, int32_t map) {
    BigMapViewport viewport;
    viewport.Reset(InfoFrame::ForScreenWidth(screenWidth), map, map);
    return viewport;
}

// Zoomed in all the way round the map's middle: 320 texels from 96 on both axes.
BigMapViewport ZoomedIn() {
    BigMapViewport viewport = MakeViewport(640, kDemoMap);
    viewport.Zoom(100000, -1, -1);
    return viewport;
}

struct ConversionCase {
    const char* name;
    bool zoomedIn;
    int32_t x, y;
    bool clamp;
    bool onMap;
    int32_t texelX, texelY;
    float worldX, worldY;
};

TEST(BigMapViewport, PanePointsBecomeTexelsAndWorldPoints) {
    const ConversionCase cases[] = {
        {"interior top-left", false, 6, 6, false, true, 0, 0, 1024.0f, 5120.0f},
        {"interior bottom-right", false, 325, 325, false, true, 510, 510, 5104.0f, 1040.0f},
        {"middle", false, 166, 166, false, true, 256, 256, 3072.0f, 3072.0f},
        {"on the border", false, 5, 100, false, false, 0, 0, 0.0f, 0.0f},
        {"past the interior", false, 326, 100, false, false, 0, 0, 0.0f, 0.0f},
        {"border clamped in", false, 0, 0, true, true, 0, 0, 1024.0f, 5120.0f},
        {"far corner clamped in", false, 900, 900, true, true, 510, 510, 5104.0f, 1040.0f},
        {"zoomed top-left", true, 6, 6, false, true, 96, 96, 1792.0f, 4352.0f},
        {"zoomed one pixel on", true, 7, 8, false, true, 97, 98, 1800.0f, 4336.0f},
    };
    for (const ConversionCase& c : cases) {
        SCOPED_TRACE(c.name);
        const BigMapViewport viewport = c.zoomedIn ? ZoomedIn() : MakeViewport(640, kDemoMap);
        int32_t tx = -1, ty = -1;
        float wx = 0.0f, wy = 0.0f;
        if (!c.clamp) {
            EXPECT_EQ(viewport.PaneToTexel(c.x, c.y, tx, ty), c.onMap);
            if (c.onMap) {
                EXPECT_EQ(tx, c.texelX);
                EXPECT_EQ(ty, c.texelY);
            }
        }
        ASSERT_EQ(viewport.PaneToWorld(c.x, c.y, c.clamp, wx, wy), c.onMap);
        if (c.onMap) {
            EXPECT_FLOAT_EQ(wx, c.worldX);
            EXPECT_FLOAT_EQ(wy, c.worldY);
            float px = 0.0f, py = 0.0f; // and back to the texel's corner
            viewport.WorldToPane(wx, wy, px, py);
            int32_t backX = 0, backY = 0;
            ASSERT_TRUE(viewport.PaneToTexel(int32_t(px + 0.5f), int32_t(py + 0.5f), backX, backY));
            EXPECT_NEAR(float(backX * 8) + 1024.0f, wx, 8.0f);
            EXPECT_NEAR(float(kDemoMap - backY) * 8.0f + 1024.0f, wy, 8.0f);
        }
    }
}

TEST(BigMapViewport, TheWholeMapShowsFirstAndZoomStopsAtOneTexelAPixelAndAtTheWholeMap) {
    struct Case {
        int32_t screenWidth, map, delta;
        int32_t shown;
        float zoom;
        bool changed;
    };
    const Case cases[] = {
        {640, kDemoMap, 0, 512, 12.8f, false},    // nothing asked
        {640, kDemoMap, 100, 412, 10.3f, true},   // part of the way in
        {640, kDemoMap, 100000, 320, 8.0f, true}, // stops at one texel a pixel
        {640, kDemoMap, -100, 512, 12.8f, false}, // already whole
        {800, kDemoMap, 100000, 160, 8.0f, true}, // the small window
        {640, 2048, 999999, 320, 8.0f, true},     // a big world
        {640, 256, 50, 256, 6.4f, false},         // narrower than the pane: shown whole
        {640, 256, -50, 256, 6.4f, false},        {640, 0, 50, 0, 0.0f, false}, // no map at all
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message()
                     << c.screenWidth << " map " << c.map << " delta " << c.delta);
        BigMapViewport viewport = MakeViewport(c.screenWidth, c.map);
        EXPECT_EQ(viewport.Zoom(c.delta, -1, -1), c.changed);
        EXPECT_EQ(viewport.ShownWidth(), c.shown);
        EXPECT_EQ(viewport.ShownHeight(), c.shown);
        EXPECT_FLOAT_EQ(viewport.GetZoom(), c.zoom);
        EXPECT_GE(viewport.Left(), 0);
        EXPECT_LE(viewport.Left() + viewport.ShownWidth(), std::max(c.map, viewport.ShownWidth()));
    }
}

TEST(BigMapViewport, ZoomingInCentresOnThePointAndZoomingOutKeepsTheMiddle) {
    BigMapViewport viewport = MakeViewport(640, kDemoMap);
    // The texel under pane (6 + 100, 6 + 50) is (160, 80); the view centres there as far as
    // the edges let it.
    EXPECT_TRUE(viewport.Zoom(192, 106, 56));
    EXPECT_EQ(viewport.ZoomCentreX(), 160);
    EXPECT_EQ(viewport.ZoomCentreY(), 80);
    EXPECT_EQ(viewport.Left(), 0);
    EXPECT_EQ(viewport.Top(), 0);
    viewport.Pan(100, 100);
    EXPECT_EQ(viewport.Left(), 100);
    EXPECT_TRUE(viewport.Zoom(-40, -1, -1)); // out by 40: left and top move back by 20
    EXPECT_EQ(viewport.ShownWidth(), 360);
    EXPECT_EQ(viewport.Left(), 80);
    EXPECT_EQ(viewport.Top(), 80);
    // Off the map the zoom centre becomes the shown part's middle.
    viewport.Zoom(0, 2, 2);
    EXPECT_EQ(viewport.ZoomCentreX(), 80 + 180);
}

TEST(BigMapViewport, PanningStopsAtTheEdgesAndReportsOnlyRealMoves) {
    struct Step {
        int32_t dx, dy;
        bool moved;
        int32_t left, top;
    };
    const Step steps[] = {
        {-32, 0, true, 64, 96},  // from the middle (96, 96)
        {-100, 0, true, 0, 96},  // clamped at the left edge
        {-1, 0, false, 0, 96},   // at the edge: nothing, not dirty
        {0, 1000, true, 0, 192}, // clamped at the bottom
        {0, 32, false, 0, 192},  {500, -500, true, 192, 0}, {0, 0, false, 192, 0},
    };
    BigMapViewport viewport = ZoomedIn();
    ASSERT_EQ(viewport.Left(), 96);
    for (const Step& step : steps) {
        SCOPED_TRACE(testing::Message() << step.dx << "," << step.dy);
        EXPECT_EQ(viewport.Pan(step.dx, step.dy), step.moved);
        EXPECT_EQ(viewport.Left(), step.left);
        EXPECT_EQ(viewport.Top(), step.top);
    }
    // With the whole map shown there is nowhere to pan.
    BigMapViewport whole = MakeViewport(640, kDemoMap);
    EXPECT_FALSE(whole.Pan(-32, 0));
    EXPECT_FALSE(whole.Pan(32, 32));
}

TEST(BigMapViewport, AClickCentresOnItsTexelAndTheFractionsFollowTheShownPart) {
    BigMapViewport viewport = ZoomedIn();
    const std::array<float, 4> middle = viewport.ViewFractions();
    EXPECT_FLOAT_EQ(middle[0], 96.0f / 512.0f);
    EXPECT_FLOAT_EQ(middle[3], 416.0f / 512.0f);
    EXPECT_TRUE(viewport.CentreOn(6 + 10, 6 + 300)); // texel (106, 396)
    EXPECT_EQ(viewport.ZoomCentreX(), 106);
    EXPECT_EQ(viewport.ZoomCentreY(), 396);
    EXPECT_EQ(viewport.Left(), 0);
    EXPECT_EQ(viewport.Top(), 192);
    EXPECT_FALSE(viewport.CentreOn(1, 1));
    EXPECT_EQ(viewport.Left(), 0);
    const std::array<float, 4> fractions = viewport.ViewFractions();
    EXPECT_FLOAT_EQ(fractions[1], 192.0f / 512.0f);
    EXPECT_FLOAT_EQ(fractions[2], 320.0f / 512.0f);
    EXPECT_EQ(MakeViewport(640, 0).ViewFractions(), (std::array<float, 4>{0, 0, 0, 0}));
}

TEST(BigMapViewport, FogCellsScaleWithTheZoom) {
    const BigMapViewport whole = MakeViewport(640, kDemoMap);
    EXPECT_EQ(whole.CellPixels(), 80); // 1024 / 12.8
    const platform::Rect second = whole.CellRect(1, 2);
    EXPECT_EQ(second.left, 6 + 80);
    EXPECT_EQ(second.top, 6 + 160);
    EXPECT_EQ(second.Width(), 80);
    const BigMapViewport zoomed = ZoomedIn();
    EXPECT_EQ(zoomed.CellPixels(), 128);
    EXPECT_EQ(zoomed.CellRect(0, 0).left, 6 - 96); // cut by the left edge
    EXPECT_EQ(MakeViewport(640, 0).CellPixels(), 0);
}

TEST(BigMapViewport, EachNeighbourMaskPicksItsOwnFogTile) {
    // Every combination of explored neighbours round the unexplored middle of a 3 x 3 grid.
    std::set<int32_t> tiles;
    for (int32_t mask = 0; mask < 16; ++mask) {
        uint8_t cells[9] = {};
        cells[1] = (mask & 1) ? 1 : 0;                 // above
        cells[5] = (mask & 2) ? 1 : 0;                 // right
        cells[7] = (mask & 4) ? 1 : 0;                 // below
        cells[3] = (mask & 8) ? 1 : 0;                 // left
        cells[0] = cells[2] = cells[6] = cells[8] = 1; // corners never count
        EXPECT_EQ(bigmapfog::NeighbourMask(cells, 3, 3, 1, 1), mask);
        const int32_t tile = bigmapfog::kTileOfMask[size_t(mask)];
        if (mask == 0) {
            EXPECT_EQ(tile, -1);
            continue;
        }
        EXPECT_GE(tile, 0);
        EXPECT_LT(tile, bigmapfog::kTileCount);
        EXPECT_EQ(bigmapfog::MaskOfTile(tile), mask);
        tiles.insert(tile);
    }
    EXPECT_EQ(tiles.size(), 15u);
    EXPECT_EQ(bigmapfog::kTileOfMask[15], 14); // surrounded
    // Outside the grid counts as unexplored.
    const uint8_t all[4] = {1, 1, 1, 1};
    EXPECT_EQ(bigmapfog::NeighbourMask(all, 2, 2, 0, 0), 2 | 4);
    EXPECT_EQ(bigmapfog::NeighbourMask(all, 2, 2, 1, 1), 1 | 8);
}

TEST(BigMapViewport, SymbolCellsByOwnerKindAndFlash) {
    struct Case {
        uint32_t kind, owner;
        bool flashing;
        bool drawn;
        int32_t left, top;
    };
    const Case cases[] = {
        {1, 0, false, true, 0, 0},   {1, 1, false, true, 10, 0},  {2, 5, false, true, 50, 20},
        {3, 6, false, true, 70, 40}, {4, 7, false, true, 80, 60}, {5, 2, false, true, 20, 80},
        {2, 3, true, true, 60, 20},  {2, 7, true, true, 60, 20},  {0, 1, false, false, 0, 0},
        {0, 1, true, false, 0, 0},   {2, 8, false, false, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "kind " << c.kind << " owner " << c.owner);
        const std::optional<platform::Rect> cell = MapSymbolCell(c.kind, c.owner, c.flashing);
        ASSERT_EQ(cell.has_value(), c.drawn);
        if (!cell)
            continue;
        EXPECT_EQ(cell->left, c.left);
        EXPECT_EQ(cell->top, c.top);
        EXPECT_EQ(cell->Width(), 10);
        EXPECT_EQ(cell->Height(), 10);
    }
}

TEST(BigMapViewport, ThePickBoxIsWidenedByHalfASymbolAndStaysOnTheMap) {
    struct Case {
        const char* name;
        bool zoomedIn;
        int32_t x1, y1, x2, y2;
        MapWorldBox box;
    };
    const Case cases[] = {
        // One pixel in the middle at 12.8 texels per 8 pixels: widened by 64 units.
        {"one pixel", false, 166, 166, 166, 166, {3008.0f, 3008.0f, 3136.0f, 3136.0f}},
        {"corners swapped",
         false,
         166,
         166,
         106,
         106,
         {2304.0f - 64.0f, 3008.0f, 3136.0f, 3840.0f + 64.0f}},
        {"the map's corner",
         false,
         6,
         6,
         6,
         6,
         {1024.0f, 5120.0f - 64.0f, 1024.0f + 64.0f, 5120.0f}},
        {"beyond the pane", false, -50, -50, 900, 900, {1024.0f, 1024.0f, 5120.0f, 5120.0f}},
        {"zoomed in",
         true,
         6,
         6,
         6,
         6,
         {1792.0f - 40.0f, 4352.0f - 40.0f, 1792.0f + 40.0f, 4352.0f + 40.0f}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const BigMapViewport viewport = c.zoomedIn ? ZoomedIn() : MakeViewport(640, kDemoMap);
        const MapWorldBox box = viewport.PickBox(c.x1, c.y1, c.x2, c.y2);
        EXPECT_FLOAT_EQ(box.minX, c.box.minX);
        EXPECT_FLOAT_EQ(box.minY, c.box.minY);
        EXPECT_FLOAT_EQ(box.maxX, c.box.maxX);
        EXPECT_FLOAT_EQ(box.maxY, c.box.maxY);
    }
    const MapWorldBox none = MakeViewport(640, 0).PickBox(10, 10, 20, 20);
    EXPECT_FALSE(none.Contains(none.minX, none.minY));
}

} // namespace

namespace {

TEST(BigMapViewport, TheCameraWedgeOpensTowardWhereTheCameraLooks) {
    struct Case {
        const char* name;
        float aheadX, aheadY;
        int32_t tipX, tipY; // where both arms point, from the viewpoint
    };
    const Case cases[] = {
        {"east", 1.0f, 0.0f, 1, 0},
        {"north, up the screen", 0.0f, 1.0f, 0, -1},
        {"south", 0.0f, -3.0f, 0, 1},
        {"west", -2.0f, 0.0f, -1, 0},
        {"straight down counts as north", 0.0f, 0.0f, 0, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::array<platform::Point, 3> wedge =
            CameraWedge(100.0f, 100.0f, c.aheadX, c.aheadY, 40.0f);
        EXPECT_EQ(wedge[1].x, 100);
        EXPECT_EQ(wedge[1].y, 100);
        for (const size_t end : {size_t(0), size_t(2)}) {
            const int32_t dx = wedge[end].x - 100, dy = wedge[end].y - 100;
            EXPECT_GT(dx * c.tipX + dy * c.tipY, 30);           // mostly along the look
            EXPECT_LE(std::abs(dx * c.tipY - dy * c.tipX), 16); // 22.5 degrees off at most
        }
        // The first arm is one pixel shorter; the two lie on either side of the look.
        const float first = std::hypot(float(wedge[0].x - 100), float(wedge[0].y - 100));
        const float second = std::hypot(float(wedge[2].x - 100), float(wedge[2].y - 100));
        EXPECT_NEAR(second - first, 1.0f, 1.5f);
        const int32_t side0 = (wedge[0].x - 100) * c.tipY - (wedge[0].y - 100) * c.tipX;
        const int32_t side2 = (wedge[2].x - 100) * c.tipY - (wedge[2].y - 100) * c.tipX;
        EXPECT_LT(side0 * side2, 0);
    }
}

} // namespace
