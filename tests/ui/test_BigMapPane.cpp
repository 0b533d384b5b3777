// The big map page on a running renderer: the map picture under the fog of the map knowledge
// (the fog tile each unexplored cell gets, none in reveal-all mode), the symbols cropped at the
// interior, the view fractions the minimap frames, the pan that changes nothing, the picks and
// the world points of pane points.

#include "tests/common/renderer/SurfaceTestFixture.h"
#include "tests/fakes/FakeInterfaceWorld.h"
#include "tests/ui/PictureHostSupport.h"
#include "ui/BigMapPane.h"
#include "ui/GameIntf.h"
#include "ui/InfoView.h"
#include "ui/MapKnowledge.h"
#include "world/VObject.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>

namespace {

using image_test::Bgr;

// The map leaves out a margin of 1024 world units on each side, so 6144 - 2048 = 4096 units
// remain. At 1024 units a cell and 8 units a texel that gives the 4 cells and 512 texels the
// expected numbers below rest on.
constexpr float kWorld = 6144.0f; // 4 x 4 cells, 512 texels
constexpr Bgr kGround{0, 200, 0};
constexpr int kTileSide = 4;

// Fog tile t is solid red 40 + 10 t, so the tile drawn over a cell can be read back.
Bgr TileColour(int tile) {
    // The highest tile, 14, gives 180, which fits the byte. The step of 10 is wider than the 8
    // levels that one step of a 5-bit red channel covers, so neighbouring tiles still differ once
    // they are 16-bit pixels.
    return {0, 0, uint8_t(40 + 10 * tile)};
}

class BigMapPaneTest : public surface_test::SurfaceTest {
protected:
    // The pictures, the window surface and the world size are in place before the pane is built,
    // and the knowledge comes before the pane because the pane is handed a pointer to it.
    void SetUp() override {
        SurfaceTest::SetUp();
        mFormat = gRenderer.mBackBuffer->mDesc.pixelFormat;
        Load("map.bmp", 64, 64, std::vector<Bgr>(64 * 64, kGround)); // another size than the map
        // One row of 15 tiles, each 4 x 4 pixels. Dividing x by the tile side gives the tile, so x
        // = 9 belongs to tile 2.
        std::vector<Bgr> tiles(size_t(15 * kTileSide * kTileSide));
        for (int y = 0; y < kTileSide; ++y)
            for (int x = 0; x < 15 * kTileSide; ++x)
                tiles[size_t(y * 15 * kTileSide + x)] = TileColour(x / kTileSide);
        Load("fow.bmp", 15 * kTileSide, kTileSide, tiles);
        // Nine columns of 10 pixels. Only rows 20 to 29, the cells of kind 2, are coloured; the
        // rest stays grey, so a symbol cut from a wrong row shows grey.
        std::vector<Bgr> icons(90 * 150, Bgr{128, 128, 128});
        for (int column = 0; column < 9; ++column)
            for (int y = 20; y < 30; ++y) // map kind 2
                for (int x = column * 10; x < column * 10 + 10; ++x)
                    icons[size_t(y * 90 + x)] = Bgr{uint8_t(200 + column), 0, 0};
        Load("mapicons.bmp", 90, 150, icons);
        ASSERT_TRUE(mWindow.CreateTextureSurface(mFrame.WindowSize(), mFrame.WindowSize()));
        mFrame.surface = &mWindow;
        mHost.mWorldSize = kWorld;
        mKnowledge = std::make_unique<MapKnowledge>(mHost, mWorld, kWorld);
        mPane = std::make_unique<BigMapPane>(&mFrame, "map.bmp", mKnowledge.get(), mHost);
    }

    // The pane goes before the knowledge it points to. The pictures and the window surface are
    // released by hand because members are destroyed only after TearDown, when the renderer is
    // already gone.
    void TearDown() override {
        mPane.reset();
        mKnowledge.reset();
        mHost.mPictures.clear();
        mWindow.ReleaseSurface();
        SurfaceTest::TearDown();
    }

    // Writes the pixels to a bitmap file, loads it in the back buffer's format and registers it
    // under its bare name. A failed ASSERT leaves only this helper: SetUp carries on, and the host
    // then answers null for that name.
    void Load(const std::string& name, int width, int height, const std::vector<Bgr>& pixels) {
        auto surface = std::make_unique<Surface>();
        const std::string path = WriteImage(name, image_test::MakeBmp24(width, height, pixels));
        ASSERT_TRUE(surface->LoadImage(path.c_str(), OptionsIn(mFormat))) << name;
        mHost.mPictures[name] = std::move(surface);
    }

    // Marks a cell explored through its middle point. Rows count from the top while world y grows
    // upward, hence the subtraction: cell (0, 0) becomes world (1536, 4608).
    void Explore(int32_t column, int32_t row) {
        mKnowledge->MarkExplored(Vector3(1024.0f + 1024.0f * float(column) + 512.0f,
                                         kWorld - 1024.0f - 1024.0f * float(row) - 512.0f, 0.0f));
    }

    uint16_t Colour(const Bgr& c) { return image_test::Rgb565(c.r, c.g, c.b); }
    // The window pixel in the middle of a cell with the whole map shown (80 pixels a cell).
    uint16_t CellMiddle(int32_t column, int32_t row) {
        // The 6 is the window's border. Cell (3, 2), for example, is read at pixel (286, 206).
        return Pixel16(mWindow, 6 + 80 * column + 40, 6 + 80 * row + 40);
    }

    platform::PixelFormat mFormat;
    // The order of these members matters: the host must exist before the fake world built from it,
    // and the knowledge is later built from both.
    PictureHost mHost;
    FakeInterfaceWorld mWorld{mHost};
    InfoFrame mFrame = InfoFrame::ForScreenWidth(640);
    Surface mWindow;
    std::unique_ptr<MapKnowledge> mKnowledge;
    std::unique_ptr<BigMapPane> mPane;
};

// The mask adds 1 for an explored cell above, 2 right, 4 below and 8 left; diagonals do not count.
// Cell (3, 1) has explored cells above and to the left, so 1 + 8 = 9, which selects tile 4.
TEST_F(BigMapPaneTest, EachUnexploredCellGetsTheFogTileOfItsExploredNeighbours) {
    // Explored cells (x), rows from the top:   x x x x
    //                                          x . x .
    //                                          x x x .
    //                                          . . . .
    const char* const rows[4] = {"xxxx", "x.x.", "xxx.", "...."};
    for (int32_t row = 0; row < 4; ++row)
        for (int32_t column = 0; column < 4; ++column)
            if (rows[row][column] == 'x')
                Explore(column, row);
    mPane->Rebuild();
    // The rebuild must leave the change flag down, or the page would still count as out of date.
    EXPECT_EQ(mKnowledge->mBigMapChanged, 0);
    struct Case {
        int32_t column, row;
        int tile; // -1: the map shows; -2: the plain fog fill
    };
    const Case cases[] = {
        {0, 0, -1}, {1, 1, 14}, // surrounded: mask 15
        {3, 1, 4},              // above and left: mask 9
        {3, 2, 0},              // left only: mask 8
        {0, 3, 1},  {2, 3, 1},  // above only: mask 1
        {3, 3, -2},             // no explored neighbour
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "cell " << c.column << "," << c.row);
        const uint16_t expected = c.tile == -1   ? Colour(kGround)
                                  : c.tile == -2 ? Colour(Bgr{30, 30, 30})
                                                 : Colour(TileColour(c.tile));
        EXPECT_EQ(CellMiddle(c.column, c.row), expected);
    }
    ASSERT_NE(mPane->GetFogStrip(), nullptr);
    // The 4-pixel tiles have been scaled to the cell size on screen, so the strip is 15 tiles of
    // 80 pixels.
    EXPECT_EQ(mPane->GetFogStrip()->Width(), 15 * 80);
}

TEST_F(BigMapPaneTest, NoFogWhenEverythingIsExploredOrRevealed) {
    for (const bool revealAll : {false, true}) {
        SCOPED_TRACE(revealAll ? "reveal-all" : "all explored");
        mHost.mRevealAll = revealAll;
        // Each pass builds its own knowledge and pane after the reveal flag is set, so nothing
        // explored in one pass carries over. The pane is declared second and therefore destroyed
        // first.
        MapKnowledge knowledge(mHost, mWorld, kWorld);
        if (!revealAll)
            for (int32_t row = 0; row < 4; ++row)
                for (int32_t column = 0; column < 4; ++column)
                    knowledge.MarkExplored(Vector3(1536.0f + 1024.0f * float(column),
                                                   4608.0f - 1024.0f * float(row), 0.0f));
        BigMapPane pane(&mFrame, "map.bmp", &knowledge, mHost);
        pane.Rebuild();
        EXPECT_EQ(knowledge.mBigMapChanged, 0);
        for (int32_t row = 0; row < 4; ++row)
            for (int32_t column = 0; column < 4; ++column)
                EXPECT_EQ(CellMiddle(column, row), Colour(kGround));
    }
}

TEST_F(BigMapPaneTest, ZoomedInTheFogIsCutAtTheInteriorAndTheBorderStays) {
    const platform::Rect whole{0, 0, mWindow.Width(), mWindow.Height()};
    // The marker colour covers the whole window, so any border pixel the rebuild touches shows up
    // in the last two checks.
    mWindow.Fill(&whole, 0x1234);
    Explore(0, 0);
    // The view starts at (512 - 320) / 2 = 96, so cell (0, 0) keeps only its last 32 texels and
    // cell (1, 1) begins at pane point 6 + 32 = 38. That is why a point 40 pixels in already lies
    // in the second cell.
    mPane->Zoom(100000, -1, -1); // 320 texels from (96, 96): 128 pixels a cell
    mPane->Rebuild();
    EXPECT_EQ(mKnowledge->mViewRect[0], 96.0f / 512.0f);
    EXPECT_EQ(Pixel16(mWindow, 6, 6), Colour(kGround));                   // cell (0, 0), cut
    EXPECT_EQ(Pixel16(mWindow, 6 + 40, 6 + 40), Colour(Bgr{30, 30, 30})); // (1, 1): no neighbour
    EXPECT_EQ(Pixel16(mWindow, 6 + 100, 6 + 10), Colour(TileColour(0)));  // (1, 0): left
    EXPECT_EQ(Pixel16(mWindow, 6 + 10, 6 + 100), Colour(TileColour(1)));  // (0, 1): above
    EXPECT_EQ(Pixel16(mWindow, 2, 2), 0x1234);                            // the border
    // The interior covers pixels 6 to 325, so 326 is the first border pixel on the far side.
    EXPECT_EQ(Pixel16(mWindow, 6 + 320, 6 + 320), 0x1234);
}

TEST_F(BigMapPaneTest, WithoutAPictureOrKnowledgeThePaneIsBlackAndPicksNothing) {
    BigMapPane noPicture(&mFrame, "missing.bmp", mKnowledge.get(), mHost);
    noPicture.Rebuild();
    EXPECT_EQ(CellMiddle(1, 1), 0);
    BigMapPane noKnowledge(&mFrame, "map.bmp", nullptr, mHost);
    noKnowledge.Rebuild();
    EXPECT_EQ(CellMiddle(1, 1), 0);
    std::vector<int32_t> ids;
    EXPECT_FALSE(noKnowledge.GetObjectsInRect(ids, 6, 6, 300, 300));
    Vector3 point;
    EXPECT_FALSE(noKnowledge.ScreenToWorld(point, 100, 100));
    // These calls have no result to check; the pane must get through them with no knowledge to
    // write its view into.
    noKnowledge.Zoom(50, 100, 100);
    noKnowledge.Scroll(10, 10, true);
    Surface target;
    ASSERT_TRUE(target.CreateTextureSurface(640, 480));
    noKnowledge.Draw(&target, 308, 0); // nothing to draw over, nothing to fail
    target.ReleaseSurface();
}

TEST_F(BigMapPaneTest, PanningAtTheEdgeLeavesThePaneCleanAndAClickCentresIt) {
    mPane->Zoom(100000, -1, -1);
    mPane->Rebuild();
    // With the last argument true the first two are a distance to pan. From 96 the view stops at
    // 0, a real move, so the page becomes dirty until it is rebuilt.
    mPane->Scroll(-500, 0, true);
    EXPECT_TRUE(mPane->IsDirty());
    mPane->Rebuild();
    mPane->Scroll(-32, 0, true); // at the left edge already
    EXPECT_FALSE(mPane->IsDirty());
    EXPECT_EQ(mKnowledge->mViewRect[0], 0.0f);
    // With false they are a pane point to centre on. Left becomes 300 - 160 = 140 and top stays
    // 256 - 160 = 96. The view fractions follow at once, before any rebuild: the right edge is
    // (140 + 320) / 512.
    mPane->Scroll(6 + 300, 6 + 160, false); // texel (300, 256)
    EXPECT_TRUE(mPane->IsDirty());
    EXPECT_EQ(mPane->GetViewport().Left(), 140);
    EXPECT_FLOAT_EQ(mKnowledge->mViewRect[2], 460.0f / 512.0f);
    Vector3 point;
    ASSERT_TRUE(mPane->ScreenToWorld(point, 6, 6));
    EXPECT_EQ(point, Vector3(140.0f * 8.0f + 1024.0f, (512.0f - 96.0f) * 8.0f + 1024.0f, 0.0f));
    // x = 3 lies on the border, which has no world point.
    EXPECT_FALSE(mPane->ScreenToWorld(point, 3, 6));
}

// A false argument flips the state and does not set it, so two such calls cancel out; a true
// argument changes nothing.
TEST_F(BigMapPaneTest, TheSightCirclesToggleOnlyOnAFalseArgument) {
    EXPECT_FALSE(mPane->AreSightCirclesOn());
    mPane->Toggle(true);
    EXPECT_FALSE(mPane->AreSightCirclesOn());
    mPane->Toggle(false);
    EXPECT_TRUE(mPane->AreSightCirclesOn());
    mPane->Toggle(false);
    EXPECT_FALSE(mPane->AreSightCirclesOn());
}

// Adds remembered objects and visible creatures to a fully explored map, so no fog hides the
// symbols.
class BigMapPaneObjects : public BigMapPaneTest {
protected:
    void SetUp() override {
        BigMapPaneTest::SetUp();
        for (int32_t row = 0; row < 4; ++row)
            for (int32_t column = 0; column < 4; ++column)
                Explore(column, row);
        // World (3072, 3072) is pane (166, 166) with the whole map shown.
        Remember(10, 3072.0f, 3072.0f, 2, 1);
        Remember(11, 3080.0f, 3080.0f, 2, 3, 500); // flashing
        Remember(12, 3072.0f, 3100.0f, 0, 1);      // not on the maps
        // World y 2048 is texel (5120 - 2048) / 8 = 384, or 240 pixels down the interior. The
        // symbol reaches 5 pixels left of its point, so about half of it falls on the border.
        Remember(13, 1026.0f, 2048.0f, 2, 7);      // at the left edge of the interior
        AddCreature(20, 2048.0f, 4096.0f, 4);
        AddCreature(21, 5000.0f, 1100.0f, 2);
        // This record has no object in the host, so there is no position to draw or pick it by.
        mKnowledge->GetVisibleCreatures()[22] = SeenCreature{}; // gone from the world
    }

    void Remember(int32_t id, float x, float y, uint32_t kind, uint32_t owner, int32_t flash = 0) {
        SeenObject& seen = mKnowledge->GetRemembered()[id];
        seen.x = x;
        seen.y = y;
        seen.mapKind = kind;
        seen.ownerOrColour = owner;
        seen.flash = flash;
    }

    // A creature needs both entries: the host's object supplies position and owner, and the
    // knowledge's record makes it count as seen.
    void AddCreature(int32_t id, float x, float y, int32_t owner) {
        auto creature = std::make_unique<VObject>();
        creature->s.mId = id;
        creature->s.mPosition = Vector3(x, y, 0.0f);
        creature->s.mPlayerId = owner;
        creature->vs.mKillClass = 2;
        mHost.mObjects[id] = std::move(creature);
        mKnowledge->GetVisibleCreatures()[id] = SeenCreature{};
    }
};

TEST_F(BigMapPaneObjects, SymbolsTakeTheOwnersColumnOrTheFlashColumnAndAreCroppedAtTheEdge) {
    Surface target;
    ASSERT_TRUE(target.CreateTextureSurface(640, 480));
    const platform::Rect whole{0, 0, 640, 480};
    target.Fill(&whole, 0x0841);
    mHost.mSpectre.reset(); // no wedge over the symbols
    // No Rebuild comes first, so Draw itself has to bring the page up to date. The window's left
    // edge is at 308 on the target, so pane point (x, y) lands at (308 + x, y).
    mPane->Draw(&target, 308, 0);
    const auto column = [&](int c) { return Colour(Bgr{uint8_t(200 + c), 0, 0}); };
    EXPECT_EQ(Pixel16(target, 308 + 166 - 5, 166 - 5), column(1)); // object 10's top-left
    EXPECT_EQ(Pixel16(target, 308 + 169, 163), column(6));         // 11 flashes over 10
    EXPECT_EQ(Pixel16(target, 308 + 165, 174), Colour(kGround));   // 12 has no symbol
    // Object 13's symbol is cut at the interior's left edge.
    EXPECT_EQ(Pixel16(target, 308 + 6, 6 + 240), column(8));
    EXPECT_NE(Pixel16(target, 308 + 5, 6 + 240), column(8));
    // Creature 20 at pane (6 + 80, 6 + 80) in its owner's column.
    EXPECT_EQ(Pixel16(target, 308 + 86, 86), column(4));
    EXPECT_EQ(Pixel16(target, 10, 10), 0x0841); // nothing outside the window
    target.ReleaseSurface();
}

// The box grows by half a symbol, 5 pixels or 64 units. From pane x 171, world 3136, it reaches
// back to 3072, exactly object 10's position, so the edge counts as inside. A single-pixel pick
// stops at the first hit; a larger box collects all, remembered objects before creatures.
TEST_F(BigMapPaneObjects, PicksTestRememberedObjectsThenCreaturesInAWidenedBox) {
    struct Case {
        const char* name;
        int32_t x1, y1, x2, y2;
        bool any;
        std::vector<int32_t> ids;
    };
    const Case cases[] = {
        {"one pixel: the first found alone", 166, 166, 166, 166, true, {10}},
        {"five pixels off still hits", 171, 166, 171, 166, true, {10}},
        {"a box round both", 150, 150, 180, 180, true, {10, 11}},
        {"the whole map, symbol-less and vanished left out",
         0,
         0,
         400,
         400,
         true,
         {10, 11, 13, 20, 21}},
        {"an empty spot", 250, 50, 260, 60, false, {}},
        {"a creature alone", 86, 86, 86, 86, true, {20}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<int32_t> ids;
        EXPECT_EQ(mPane->GetObjectsInRect(ids, c.x1, c.y1, c.x2, c.y2), c.any);
        // Comparing the vectors checks the order of the ids as well as which were found.
        EXPECT_EQ(ids, c.ids);
    }
}

} // namespace

namespace {

class BigMapInTheInterface : public surface_test::SurfaceTest {};

// The map width is the world without its margins at 8 units a texel: (9216 - 2048) / 8 = 896. The
// 4096 world is expected to have no map at all, with an empty view rectangle and no world point
// under the pane.
TEST_F(BigMapInTheInterface, TheMapPanesPutTheBigMapOnPageZeroWhateverTheWorldSize) {
    struct Case {
        float world;
        int32_t mapTexels;
        float right; // of the view rectangle the minimap frames
    };
    for (const Case c :
         {Case{6144.0f, 512, 1.0f}, Case{9216.0f, 896, 1.0f}, Case{4096.0f, 0, 0.0f}}) {
        SCOPED_TRACE(c.world);
        // The host is declared before the interface that refers to it and so outlives it, and each
        // world size starts from a new pair.
        FakeGameIntfHost host;
        host.mWorldSize = c.world;
        GameIntf intf(host);
        ASSERT_TRUE(intf.Init());
        intf.CreateMapPanes();
        ASSERT_NE(intf.GetInfoView(), nullptr);
        auto* pane = dynamic_cast<BigMapPane*>(intf.GetInfoView()->GetPane(InfoView::kBigMapPane));
        ASSERT_NE(pane, nullptr);
        EXPECT_EQ(pane->GetViewport().MapWidth(), c.mapTexels);
        ASSERT_NE(intf.GetMapKnowledge(), nullptr);
        EXPECT_EQ(intf.GetMapKnowledge()->mViewRect[2], c.right);
        Vector3 point;
        EXPECT_EQ(intf.GetInfoView()->ScreenToWorld(point, 100, 100), c.mapTexels > 0);
        intf.Shutdown();
    }
}

} // namespace
