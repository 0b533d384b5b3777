// The minimap: its sizes, pixel mapping and click rule, the fog from the explored cells, the
// dots of remembered objects and creatures, the camera wedge, pings and the life of alerts, and
// the game interface's alerts for its own objects.

#include "platform/graphics/PixelFormat.h"
#include "tests/common/renderer/SurfaceTestFixture.h"
#include "tests/fakes/FakeGameIntfHost.h"
#include "tests/fakes/FakeInterfaceWorld.h"
#include "ui/GameIntf.h"
#include "ui/MapKnowledge.h"
#include "ui/MapView.h"
#include "units/Creature.h"
#include "world/ObjectTypeBits.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

namespace {

// Drives the minimap against a fake host and world and reads single pixels back from an offscreen
// target. State goes in through mHost, mKnowledge or a direct call such as AddPing; Draw then
// paints the map at this offset, and At turns a minimap pixel into a target pixel. Time is
// whatever a test puts in mGameTime, so ages are exact, and it takes a Draw to drop what has
// expired. A later Draw goes over the earlier picture, so some tests raise mMinimapChanged to get
// the fog painted afresh. The last tests go through GameIntf, which decides whose damage becomes
// an alert.
constexpr int32_t kLeft = 100, kTop = 50; // where the tests draw the minimap

// Packs a colour the way a 16-bit target pixel holds it. Red and blue keep five bits and green
// six, so near colours can compare equal; the steps tested here, such as red 255, 190 and 125,
// stay apart.
uint16_t Rgb(platform::ColorRef c) {
    return platform::PackRgb565(platform::ColorRefRed(c), platform::ColorRefGreen(c),
                                platform::ColorRefBlue(c));
}

// Members are built in the order of their declaration: the world takes the host, the knowledge
// takes both, and the view takes the host, so that order has to hold. Of the world's 6144 units,
// 1024 are left off at each side; the remaining 4096 over 128 pixels give 32 units a pixel.
class MapViewTest : public surface_test::SurfaceTest {
protected:
    void SetUp() override {
        SurfaceTest::SetUp();
        ASSERT_TRUE(mTarget.CreateOffscreen(640, 480));
        const platform::Rect rect{0, 0, 128, 128};
        ASSERT_TRUE(mView.Create(&rect));
        mView.SetMapKnowledge(&mKnowledge);
        mHost.mSpectre.reset(); // no wedge unless a test places the viewpoint
    }
    void TearDown() override {
        mTarget.ReleaseSurface();
        mView.ReleaseSurfaces();
        SurfaceTest::TearDown();
    }
    void Draw() { mView.Draw(&mTarget, kLeft, kTop); }
    uint16_t At(int32_t px, int32_t py) { return Pixel16(mTarget, kLeft + px, kTop + py); }
    // Returns a reference so that a test can move the unit afterwards, as the alert tests do
    // between hits.
    GameThing& Unit(int32_t id, int32_t owner, float x, float y) {
        GameThing& unit = mHost.AddObject(id);
        unit.s.mPlayerId = owner;
        unit.s.mPosition = Vector3(x, y, 0);
        return unit;
    }

    FakeGameIntfHost mHost;
    FakeInterfaceWorld mWorld{mHost};
    MapKnowledge mKnowledge{mHost, mWorld, 6144.0f}; // 32 units a pixel
    MapView mView{mHost};
    Surface mTarget;
};

TEST(MapViewCreate, OnlyTheTwoMinimapSizes) {
    FakeGameIntfHost host;
    for (const auto& [width, made] : {std::pair{128, true}, {64, true}, {100, false}, {0, false}}) {
        MapView view(host);
        // The rectangle starts at 10, so taking its right edge for the width would give 138
        // instead of 128. A refused size leaves GetSize at 0.
        const platform::Rect rect{10, 10, 10 + width, 10 + width};
        EXPECT_EQ(view.Create(&rect), made) << width;
        EXPECT_EQ(view.GetSize(), made ? width : 0);
    }
    MapView view(host);
    EXPECT_FALSE(view.Create(nullptr));
}

// A column is (x - 1024) / 32 and a row is 128 minus the same for y, with the division truncated
// first. For y = 5119, 4095 / 32 gives 127 and so row 1; y = 1024 gives row 128, clamped to 127.
// The 64-pixel map has 64 units a pixel: 640 / 64 = 10, so the row is 64 - 10 = 54.
TEST_F(MapViewTest, WorldPointsMapToClampedPixelsWithNorthUp) {
    struct Case {
        int32_t size;
        float x, y;
        int32_t px, py;
    };
    // Points in the outer 1024 units land on the nearest edge pixel. The 1e30 pair is far beyond
    // int32_t, where a float conversion is undefined, so its range has to be limited before the
    // conversion.
    const Case cases[] = {
        {128, 1024 + 320, 1024 + 640, 10, 108},
        {128, 1024, 1024, 0, 127},
        {128, 5119, 5119, 127, 1},
        {128, 0, 0, 0, 127},
        {128, 6143, 6143, 127, 0},
        {128, -1e30f, 1e30f, 0, 0},
        {64, 1024 + 640, 1024 + 640, 10, 54},
        {64, 3072, 3072, 32, 32},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.size << ": " << c.x << ", " << c.y);
        MapView view(mHost);
        const platform::Rect rect{0, 0, c.size, c.size};
        ASSERT_TRUE(view.Create(&rect));
        view.SetMapKnowledge(&mKnowledge);
        // No clamped pixel is -1, so an output that was left unwritten fails the test.
        int32_t px = -1, py = -1;
        view.WorldToPixel(c.x, c.y, px, py);
        EXPECT_EQ(px, c.px);
        EXPECT_EQ(py, c.py);
    }
}

TEST_F(MapViewTest, AClickMovesTheCameraOnlyWithTheSwitchOnAndInsideTheSquare) {
    mHost.mSpectre = std::make_unique<Spectre>();
    // A view distance of 0 lets the camera's own position be compared with the clicked point.
    mHost.mSpectre->mViewDistance = 0.0f;
    mHost.mRevealAll = true; // every point may be looked at
    struct Case {
        bool clicks;
        int32_t x, y;
        bool moves;
    };
    const Case cases[] = {
        {false, 10, 20, false}, {true, 10, 20, true},   {true, 0, 0, true},
        {true, 127, 127, true}, {true, 128, 20, false}, {true, -1, 20, false},
        {true, 10, 128, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.clicks << ": " << c.x << ", " << c.y);
        mHost.mMinimapClicks = c.clicks;
        // The camera goes back to (3, 3) before each case, a place no click inside the square can
        // reach, since the smallest x is 1024.
        mHost.mSpectre->SetPlacement(Vector3(3, 3, 300), Quat());
        // The click is reported as handled even when it moves nothing.
        EXPECT_TRUE(mView.OnLButtonUp(c.x, c.y));
        if (!c.moves) {
            EXPECT_FLOAT_EQ(mHost.mSpectre->s.mPosition.x, 3.0f);
            continue;
        }
        // The inverse of WorldToPixel: pixel (10, 20) is x = 10 * 32 + 1024 = 1344 and y = (128 -
        // 20) * 32 + 1024 = 4480.
        EXPECT_NEAR(mHost.mSpectre->s.mPosition.x, float(c.x) * 32 + 1024, 0.01f);
        EXPECT_NEAR(mHost.mSpectre->s.mPosition.y, float(128 - c.y) * 32 + 1024, 0.01f);
    }
}

TEST_F(MapViewTest, TheFogShowsTheExploredCells) {
    // A fog cell is 1024 units or 32 pixels wide. The point lies 476 units into the first cell on
    // both axes, and as y runs upward that is the bottom row: columns 0 to 31, rows 96 to 127. The
    // probes sit on both sides of its right and top edges.
    mKnowledge.MarkExplored(Vector3(1500, 1500, 0)); // column 0, row 3
    Draw();
    EXPECT_EQ(At(5, 120), Rgb(MapView::kExplored));
    EXPECT_EQ(At(31, 96), Rgb(MapView::kExplored));
    EXPECT_EQ(At(32, 120), Rgb(MapView::kUnexplored));
    EXPECT_EQ(At(5, 95), Rgb(MapView::kUnexplored));
    // Draw has used up the change flag. It is raised by hand below because mRevealAll is set on
    // the host, past mKnowledge.
    EXPECT_EQ(mKnowledge.mMinimapChanged, 0);
    mHost.mRevealAll = true;
    mKnowledge.mMinimapChanged = 1;
    Draw();
    EXPECT_EQ(At(100, 10), Rgb(MapView::kExplored));
}

TEST_F(MapViewTest, RememberedObjectsAndCreaturesAreDotsInTheirColours) {
    auto& remembered = mKnowledge.GetRemembered();
    // The final 0 is the flash, not running. Each dot has y = 1024 + 100 * 32 and so row 128 - 100
    // = 28; only the column differs.
    const auto remember = [&](int32_t id, float x, float y, uint32_t kind, uint32_t owner) {
        remembered[id] = SeenObject{x, y, kind, owner, 0};
    };
    remember(1, 1024 + 10 * 32, 1024 + 100 * 32, 1, 2);  // pixel (10, 28)
    remember(2, 1024 + 20 * 32, 1024 + 100 * 32, 5, 1);  // a fountain
    remember(3, 1024 + 30 * 32, 1024 + 100 * 32, 3, 4);  // white
    remember(4, 1024 + 40 * 32, 1024 + 100 * 32, 1, 7);  // player 7
    remember(5, 1024 + 50 * 32, 1024 + 100 * 32, 0, 2);  // not on the maps
    // An owner past the table is drawn in its entry 7 instead of reading beyond the end.
    remember(6, 1024 + 60 * 32, 1024 + 100 * 32, 1, 99); // an owner out of range
    mKnowledge.FlashObject(4);
    // The SeenCreature entry below stays empty, so the dot's place and owner have to come from
    // this live object.
    Unit(40, 3, 1024 + 70 * 32, 1024 + 100 * 32);
    mKnowledge.GetVisibleCreatures()[40] = SeenCreature{};
    // No object has id 41, and Draw is expected to remove the entry.
    mKnowledge.GetVisibleCreatures()[41] = SeenCreature{}; // died since the scan
    mHost.mGameTime = 500;
    Draw();
    EXPECT_EQ(At(10, 28), Rgb(MapView::kPlayerColours[2]));
    EXPECT_EQ(At(11, 29), Rgb(MapView::kPlayerColours[2]));
    EXPECT_EQ(At(20, 28), Rgb(MapView::kFountainColours[1]));
    EXPECT_EQ(At(30, 28), Rgb(MapView::kWhite));
    EXPECT_EQ(At(40, 28), Rgb(MapView::kFlash));
    EXPECT_EQ(At(50, 28), Rgb(MapView::kUnexplored));
    EXPECT_EQ(At(60, 28), Rgb(MapView::kPlayerColours[7]));
    EXPECT_EQ(At(70, 28), Rgb(MapView::kPlayerColours[3]));
    EXPECT_EQ(At(71, 28), Rgb(MapView::kUnexplored)); // one pixel
    EXPECT_EQ(mKnowledge.GetVisibleCreatures().count(41), 0u);
    // The flash now holds its end: drawn at 500, it runs for 1000 more.
    EXPECT_EQ(remembered.at(4).flash, 1500);
    mHost.mGameTime = 2500; // the flash is over
    Draw();
    EXPECT_EQ(At(40, 28), Rgb(MapView::kPlayerColours[7]));
}

TEST_F(MapViewTest, TheWedgeTurnsWithTheCamera) {
    mHost.mSpectre = std::make_unique<Spectre>();
    Spectre& viewpoint = *mHost.mSpectre;
    viewpoint.mSightRange = 640.0f; // 20 pixels
    viewpoint.SetPlacement(Vector3(3072, 3072, 300), Quat());
    // Looking east: the arms reach right of the viewpoint's pixel (64, 64).
    viewpoint.mOrientation = RotationBetween(viewpoint.mForwardAxis, Vector3(1, 0, 0));
    Draw();
    const uint16_t white = Rgb(MapView::kWhite);
    EXPECT_EQ(At(64, 64), white);
    // The arm stands 0.3927 radians, or 22.5 degrees, off the view direction. At 19 of its 20
    // pixels it is 17 right and 7 up, which is pixel (81, 57).
    EXPECT_EQ(At(64 + int32_t(19 * std::cos(0.3927f)), 64 - int32_t(19 * std::sin(0.3927f))),
              white);
    EXPECT_NE(At(44, 64), white);
    // Looking north: the arms reach up.
    mKnowledge.mMinimapChanged = 1; // the fog is drawn again over the old wedge
    viewpoint.mOrientation = RotationBetween(viewpoint.mForwardAxis, Vector3(0, 1, 0));
    Draw();
    EXPECT_EQ(At(64 + int32_t(19 * std::sin(0.3927f)), 64 - int32_t(19 * std::cos(0.3927f))),
              white);
    // This is the pixel the east-facing arm covered, so it also shows that the old wedge is gone.
    EXPECT_NE(At(64 + int32_t(19 * std::cos(0.3927f)), 64 - int32_t(19 * std::sin(0.3927f))),
              white);
}

TEST_F(MapViewTest, APingShrinksForASecond) {
    mHost.mGameTime = 1000;
    mView.AddPing(Vector3(3072, 3072, 0)); // pixel (64, 64)
    Draw();
    // At age 0 the ping is at its widest, with a bright green square 25 pixels from the centre and
    // a dimmer one at 27.
    EXPECT_EQ(At(64 + 25, 64), Rgb(platform::MakeColorRef(0, 255, 0)));
    EXPECT_EQ(At(64 + 27, 64), Rgb(platform::MakeColorRef(0, 125, 0)));
    mHost.mGameTime = 1999;
    Draw();
    // A ping is kept at age 999 and dropped at 1000.
    EXPECT_EQ(mView.GetPings().size(), 1u);
    mHost.mGameTime = 2000;
    Draw();
    EXPECT_TRUE(mView.GetPings().empty());
}

TEST_F(MapViewTest, HitsNearAnAlertKeepItAliveWithOneSound) {
    mHost.mSpectre = std::make_unique<Spectre>();
    mHost.mSpectre->mViewDistance = 0.0f;
    GameThing& unit = Unit(10, 1, 3072, 3072);
    // The hits run for 30 s, longer than the 20 s an alert lives, so one sound in all proves that
    // each hit renews the alert. The unit steps 0, 100 and 200 units from its start and back,
    // which still counts as the same place.
    for (uint32_t t = 0; t <= 30000; t += 1000) { // a hit every second, the unit moving a bit
        mHost.mGameTime = t;
        unit.s.mPosition.x = 3072 + float(t % 3000) / 10.0f;
        mView.AddAlert(unit);
        Draw();
    }
    EXPECT_EQ(mView.GetAlerts().size(), 1u);
    EXPECT_EQ(mHost.mMinimapSounds, 1);
    // 1000 units away in the ground plane is another place.
    mHost.mGameTime = 31000;
    // Offsets of 600 and 800 make a distance of 1000. The hit at 30000 was at x = 3072 again, as
    // 30000 % 3000 is 0, so the distance is the same from the first hit and from the latest.
    unit.s.mPosition = Vector3(3072 + 600, 3072 + 800, 0);
    mView.AddAlert(unit);
    EXPECT_EQ(mView.GetAlerts().size(), 2u);
    EXPECT_EQ(mHost.mMinimapSounds, 2);
    mView.GoToLastAlert();
    EXPECT_NEAR(mHost.mSpectre->s.mPosition.x, 3672.0f, 0.01f);
    // The first alert goes 20 s after its last hit, the newest 20 s after its own.
    mHost.mGameTime = 50000;
    Draw();
    EXPECT_EQ(mView.GetAlerts().size(), 2u);
    mHost.mGameTime = 50001;
    Draw();
    EXPECT_EQ(mView.GetAlerts().size(), 1u);
    EXPECT_NE(mView.GetLastAlert(), nullptr);
    mHost.mGameTime = 51001;
    Draw();
    EXPECT_TRUE(mView.GetAlerts().empty());
    EXPECT_EQ(mView.GetLastAlert(), nullptr);
    // With no alert left, GoToLastAlert has to leave the camera where this puts it.
    mHost.mSpectre->SetPlacement(Vector3(5, 5, 300), Quat());
    mView.GoToLastAlert();
    EXPECT_FLOAT_EQ(mHost.mSpectre->s.mPosition.x, 5.0f);
}

TEST_F(MapViewTest, AnAlertGrowsFromItsPointAndNeverDrawsANegativeSquare) {
    GameThing& unit = Unit(10, 1, 3072, 3072);
    mHost.mGameTime = 100;
    mView.AddAlert(unit);
    Draw(); // age 0: only the point, bright
    EXPECT_EQ(At(64, 64), Rgb(platform::MakeColorRef(255, 0, 0)));
    // The two trailing squares would have sizes -1 and -2 at age 0 and are left out.
    EXPECT_EQ(At(65, 64), Rgb(MapView::kUnexplored));
    // One step of age is 40 ms. The fog must be repainted too, or squares from the earlier draw
    // could be mistaken for new ones.
    mHost.mGameTime = 100 + 40 * 10; // age 10: squares of 10, 9 and 8
    mKnowledge.mMinimapChanged = 1;
    Draw();
    EXPECT_EQ(At(74, 64), Rgb(platform::MakeColorRef(255, 0, 0)));
    EXPECT_EQ(At(73, 64), Rgb(platform::MakeColorRef(190, 0, 0)));
    EXPECT_EQ(At(72, 64), Rgb(platform::MakeColorRef(125, 0, 0)));
    mHost.mGameTime = 100 + 40 * 50; // the animation has played; the alert stays
    mKnowledge.mMinimapChanged = 1;
    Draw();
    EXPECT_EQ(At(64, 64), Rgb(MapView::kUnexplored));
    EXPECT_EQ(mView.GetAlerts().size(), 1u);
}

TEST_F(MapViewTest, TheBigMapsViewIsFramedWhileTheWindowShows) {
    // The values are left, top, right and bottom as fractions of the map: 0.25 * 128 = 32 and 0.5
    // * 128 = 64, so the last framed column is 63.
    mKnowledge.mViewRect[0] = 0.25f;
    mKnowledge.mViewRect[1] = 0.25f;
    mKnowledge.mViewRect[2] = 0.5f;
    mKnowledge.mViewRect[3] = 0.5f;
    Draw();
    EXPECT_EQ(At(32, 32), Rgb(MapView::kUnexplored));
    mView.ShowViewFrame(true);
    Draw();
    EXPECT_EQ(At(32, 32), Rgb(MapView::kViewFrame));
    EXPECT_EQ(At(63, 40), Rgb(MapView::kViewFrame));
    EXPECT_EQ(At(40, 40), Rgb(MapView::kUnexplored));
}

TEST_F(MapViewTest, WithoutMapKnowledgeNothingIsShownOrKept) {
    MapView view(mHost);
    const platform::Rect rect{0, 0, 128, 128};
    ASSERT_TRUE(view.Create(&rect));
    view.AddPing(Vector3(3000, 3000, 0));
    view.AddAlert(Unit(10, 1, 3000, 3000));
    view.Draw(&mTarget, kLeft, kTop);
    EXPECT_TRUE(view.GetPings().empty());
    EXPECT_TRUE(view.GetAlerts().empty());
    EXPECT_EQ(mHost.mMinimapSounds, 0);
    mHost.mMinimapClicks = true;
    // There is neither knowledge nor a viewpoint here, and the click still counts as handled.
    EXPECT_TRUE(view.OnLButtonUp(5, 5));
    // A world too small for the maps leaves the minimap off too.
    MapKnowledge small(mHost, mWorld, 4096.0f);
    view.SetMapKnowledge(&small);
    EXPECT_FALSE(view.IsShowing());
}

class GameIntfAlertTest : public surface_test::SurfaceTest {
protected:
    void SetUp() override {
        SurfaceTest::SetUp();
        ASSERT_TRUE(mIntf.Init());
    }
    void TearDown() override {
        // The interface shuts down before the base fixture takes down what it set up.
        mIntf.Shutdown();
        SurfaceTest::TearDown();
    }
    FakeGameIntfHost mHost;
    FakeInterfaceWorld mWorld{mHost};
    GameIntf mIntf{mHost};
};

TEST_F(GameIntfAlertTest, OwnAndSightSharingObjectsUnderAttackRaiseAlerts) {
    mIntf.CreateMapPanes();
    ASSERT_TRUE(mIntf.GetMapView()->IsShowing());
    // Bit 4 in player 1's entry for another player is what lets that player's damage raise an
    // alert. Player 3 has bits 2 and 8 but not 4, so its unit stays silent.
    mWorld.mAlliances[{1, 2}] = 4;
    mWorld.mAlliances[{1, 3}] = 2 | 8;
    struct Case {
        int32_t owner;
        float x;
        size_t alerts;
    };
    // Neighbouring points are at least 1000 units apart, so an alert raised by mistake could not
    // merge into an earlier one and would show in the count.
    const Case cases[] = {{1, 1500, 1}, {3, 3000, 1}, {4, 4000, 1}, {2, 5000, 2}};
    int32_t id = 10;
    for (const Case& c : cases) {
        GameThing& unit = mHost.AddObject(++id);
        unit.s.mPlayerId = c.owner;
        unit.s.mPosition = Vector3(c.x, 2000, 0);
        mIntf.OnObjectDamaged(id);
        EXPECT_EQ(mIntf.GetMapView()->GetAlerts().size(), c.alerts) << c.owner;
    }
    mIntf.OnObjectDamaged(999); // gone already
    EXPECT_EQ(mHost.mMinimapSounds, 2);
}

TEST_F(GameIntfAlertTest, ASmallWorldTurnsTheMapsOffButKeepsTheKnowledge) {
    mHost.mWorldSize = 4096.0f;
    mIntf.CreateMapPanes();
    ASSERT_NE(mIntf.GetMapKnowledge(), nullptr);
    EXPECT_FALSE(mIntf.GetMapView()->IsShowing());
    mHost.AddObject(5).s.mPlayerId = 1;
    // The damaged unit belongs to player 1 and would raise an alert on a map that shows.
    mIntf.OnObjectDamaged(5);
    EXPECT_EQ(mHost.mMinimapSounds, 0);
}

} // namespace
