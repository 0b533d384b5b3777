// Routes round footprints (standing buildings and scenery) laid over the demo map's obstacle
// polygons: legs keep out of every footprint, a goal inside one is reached by a last straight
// leg, touching footprints merge unless kept apart, and without footprints the file's own route
// comes back.

#include "common/math/Geometry2.h"
#include "foundation/Random.h"
#include "terrain/FootprintRoutes.h"
#include "terrain/PathSearch.h"
#include "terrain/QuadrantFile.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <vector>

namespace {

class FootprintRoutesTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(mFile.Open("game/Terrain/demo.ter")) << "run from the build folder";
    }

    // Whether the leg a -> b passes through a footprint polygon.
    static bool LegEntersFootprint(const std::vector<Polyline2>& footprints, const Vector2& a,
                                   const Vector2& b) {
        for (const Polyline2& footprint : footprints)
            if (footprint.CrossesInside(a, b) || footprint.Contains(0.5f * (a + b)))
                return true;
        return false;
    }
    static bool InsideFootprint(const std::vector<Polyline2>& footprints, const Vector2& p) {
        for (const Polyline2& footprint : footprints)
            if (footprint.Contains(p))
                return true;
        return false;
    }

    // Seeded random ends of a route on open ground, outside every footprint; false when the
    // pick fell elsewhere.
    bool PickOpenEnds(const std::vector<Polyline2>& footprints, Vector2& from, Vector2& to) const {
        from = Vector2(Random::Range(1100.0f, 5000.0f), Random::Range(1100.0f, 5000.0f));
        to = Vector2(Random::Range(1100.0f, 5000.0f), Random::Range(1100.0f, 5000.0f));
        return mFile.IsPassable(from, 20.0f, true) && mFile.IsPassable(to, 20.0f, true) &&
               !InsideFootprint(footprints, from) && !InsideFootprint(footprints, to);
    }

    // Plans a route between seeded open ends: a failure names the ends the search found no
    // way between.
    ::testing::AssertionResult PlanBetweenOpenEnds(const std::vector<Polyline2>& footprints,
                                                   Vector2& from, Vector2& to, Polyline2& path) {
        while (!PickOpenEnds(footprints, from, to)) {
        }
        if (mRoutes.FindPath(mFile, from, to, path, true))
            return ::testing::AssertionSuccess();
        return ::testing::AssertionFailure() << from << " -> " << to;
    }

    // Plans routes between seeded open ends and hands each to check(from, to, path).
    template <typename Check>
    void ForRoutesBetweenOpenEnds(const std::vector<Polyline2>& footprints, int count,
                                  const Check& check) {
        for (int routes = 0; routes < count; ++routes) {
            Vector2 from, to;
            Polyline2 path;
            ASSERT_TRUE(PlanBetweenOpenEnds(footprints, from, to, path));
            check(from, to, path);
        }
    }

    // The footprints' polygons as the overlay laid them.
    std::vector<Polyline2> LaidFootprints() {
        const ObstacleSet& laid = mRoutes.GetOverlay(mFile, true);
        std::vector<Polyline2> polygons;
        for (int p = mFile.mObstacleSetA.GetPolygonCount(); p < laid.GetPolygonCount(); ++p)
            polygons.push_back(laid.GetPolygon(p));
        return polygons;
    }

    QuadrantFile mFile;
    FootprintRoutes mRoutes;
};

const Vector2 kWest(2600, 1300), kEast(3400, 1300);

} // namespace

TEST_F(FootprintRoutesTest, ARouteGoesRoundAFootprintInTheWayAndEndsAtTheGoal) {
    Polyline2 path;
    ASSERT_TRUE(mRoutes.FindPath(mFile, kWest, kEast, path, true));
    ASSERT_EQ(path.GetPointCount(), 1) << "open ground: straight there";

    mRoutes.SetFootprints({{Vector2(3000, 1300), 90.0f}});
    const std::vector<Polyline2> polygons = MergeFootprints(mRoutes.GetFootprints());
    ASSERT_TRUE(mRoutes.FindPath(mFile, kWest, kEast, path, true));
    ASSERT_GE(path.GetPointCount(), 2);
    Vector2 at = kWest;
    for (int i = 0; i < path.GetPointCount(); ++i) {
        EXPECT_FALSE(LegEntersFootprint(polygons, at, path.GetPoint(i))) << "leg " << i;
        at = path.GetPoint(i);
    }
    EXPECT_EQ(at.x, kEast.x);
    EXPECT_EQ(at.y, kEast.y);

    mRoutes.SetFootprints({}); // the building is gone
    ASSERT_TRUE(mRoutes.FindPath(mFile, kWest, kEast, path, true));
    EXPECT_EQ(path.GetPointCount(), 1);
}

TEST_F(FootprintRoutesTest, AGoalInsideAFootprintIsReachedByALastStraightLegFromOutside) {
    mRoutes.SetFootprints({{Vector2(3000, 1300), 90.0f}});
    const std::vector<Polyline2> polygons = MergeFootprints(mRoutes.GetFootprints());
    const Vector2 wall(3000, 1220); // inside the footprint, by the building's wall
    Polyline2 path;
    ASSERT_TRUE(mRoutes.FindPath(mFile, Vector2(3000, 900), wall, path, true));
    ASSERT_GE(path.GetPointCount(), 2);
    const Vector2 last = path.GetPoint(path.GetPointCount() - 1);
    EXPECT_EQ(last.x, wall.x);
    EXPECT_EQ(last.y, wall.y);
    EXPECT_FALSE(InsideFootprint(polygons, path.GetPoint(path.GetPointCount() - 2)));

    // From inside the same footprint the walk goes straight.
    ASSERT_TRUE(mRoutes.FindPath(mFile, Vector2(3050, 1350), wall, path, true));
    EXPECT_EQ(path.GetPointCount(), 1);
}

TEST_F(FootprintRoutesTest, TouchingFootprintsMergeIntoOneHullAndApartOnesStayApart) {
    struct Case {
        const char* name;
        std::vector<Footprint> footprints;
        size_t polygons;
    };
    const std::vector<Case> cases = {
        {"one", {{Vector2(0, 0), 50.0f}}, 1},
        {"apart", {{Vector2(0, 0), 50.0f}, {Vector2(200, 0), 50.0f}}, 2},
        {"touching", {{Vector2(0, 0), 50.0f}, {Vector2(100, 0), 50.0f}}, 1},
        // The hull of the first two reaches the third, which touches neither circle's octagon.
        {"chain", {{Vector2(0, 0), 50.0f}, {Vector2(0, 100), 50.0f}, {Vector2(85, 50), 40.0f}}, 1},
        {"no radius", {{Vector2(0, 0), 0.0f}}, 0},
        {"touching, one kept apart", {{Vector2(0, 0), 50.0f, true}, {Vector2(100, 0), 50.0f}}, 2},
        {"touching, both kept apart",
         {{Vector2(0, 0), 50.0f, true}, {Vector2(100, 0), 50.0f, true}},
         2},
    };
    for (const Case& c : cases) {
        const std::vector<Polyline2> polygons = MergeFootprints(c.footprints);
        EXPECT_EQ(polygons.size(), c.polygons) << c.name;
        for (const Footprint& f : c.footprints) {
            if (f.radius <= 0.0f)
                continue;
            // The whole circle stays inside: its rim at the polygon's narrowest (an edge's middle).
            const Vector2 rim = f.centre + Vector2(f.radius - 0.5f, 0.0f);
            EXPECT_TRUE(InsideFootprint(polygons, f.centre) && InsideFootprint(polygons, rim))
                << c.name;
        }
    }
}

TEST_F(FootprintRoutesTest, RandomRoutesAmongFortyFootprintsKeepOutOfEveryOne) {
    // Forty buildings over the open ground round the two bases and the middle.
    Random::Seed(4646);
    std::vector<Footprint> footprints;
    while (footprints.size() < 40) {
        const Vector2 centre(Random::Range(1300.0f, 4800.0f), Random::Range(1200.0f, 4800.0f));
        if (mFile.IsPassable(centre, 150.0f, true))
            footprints.push_back({centre, Random::Range(40.0f, 110.0f)});
    }
    mRoutes.SetFootprints(footprints);
    const std::vector<Polyline2> polygons = MergeFootprints(footprints);
    int routes = 0, roundabout = 0, fallbacks = 0;
    while (routes < 300) {
        Vector2 from, to;
        Polyline2 path;
        ASSERT_TRUE(PlanBetweenOpenEnds(polygons, from, to, path));
        ++routes;
        roundabout += path.GetPointCount() > 1 ? 1 : 0;
        // Where the footprints leave the overlay's graph no way round, the file's route is
        // taken (the walk's detours then step round); those few are counted, not checked.
        Polyline2 overlaid;
        if (!FindRoute(mRoutes.GetOverlay(mFile, true), true, from, to, overlaid)) {
            ++fallbacks;
            continue;
        }
        Vector2 at = from;
        for (int i = 0; i < path.GetPointCount(); ++i) {
            EXPECT_FALSE(LegEntersFootprint(polygons, at, path.GetPoint(i)))
                << from << " -> " << to << " leg " << i;
            at = path.GetPoint(i);
        }
        EXPECT_EQ(at.x, to.x);
        EXPECT_EQ(at.y, to.y);
    }
    EXPECT_GT(roundabout, 50);
    EXPECT_LE(fallbacks, routes * 3 / 100);
}

TEST_F(FootprintRoutesTest, RoutesAmongBuildingsAndScatteredSceneryKeepOutOfEveryOne) {
    // Two bases' worth of buildings, and trees and rocks strewn among them and over the middle,
    // kept apart though they overlap: the search's crossings then meet corners that lie inside
    // other footprints, and the way through every corner must still find the way round. A
    // route that runs through one is the file's own, taken where no way was found.
    Random::Seed(4647);
    std::vector<Footprint> footprints;
    auto strew = [&](size_t count, float x0, float x1, float y0, float y1, float r0, float r1,
                     bool apart) {
        for (size_t placed = 0; placed < count;) {
            const Vector2 centre(Random::Range(x0, x1), Random::Range(y0, y1));
            if (mFile.IsPassable(centre, r1 + 40.0f, true))
                footprints.push_back({centre, Random::Range(r0, r1), apart}), ++placed;
        }
    };
    strew(12, 1300.0f, 2100.0f, 1100.0f, 1900.0f, 50.0f, 110.0f, false);
    strew(12, 4000.0f, 4800.0f, 1100.0f, 1900.0f, 50.0f, 110.0f, false);
    strew(80, 1300.0f, 4800.0f, 1100.0f, 4800.0f, 40.0f, 70.0f, true);
    strew(40, 1300.0f, 2100.0f, 1100.0f, 1900.0f, 30.0f, 60.0f, true);
    strew(40, 4000.0f, 4800.0f, 1100.0f, 1900.0f, 30.0f, 60.0f, true);
    mRoutes.SetFootprints(footprints);
    // The footprints as laid: scenery between two buildings is left to them.
    const std::vector<Polyline2> polygons = LaidFootprints();
    const int routes = 300;
    int through = 0;
    ForRoutesBetweenOpenEnds(polygons, routes, [&](Vector2 from, Vector2, const Polyline2& path) {
        bool entered = false;
        for (int i = 0; i < path.GetPointCount(); ++i) {
            entered = entered || LegEntersFootprint(polygons, from, path.GetPoint(i));
            from = path.GetPoint(i);
        }
        through += entered ? 1 : 0;
    });
    std::printf("%d of %d routes run through a footprint\n", through, routes);
    EXPECT_LE(through, routes / 100);
}

TEST_F(FootprintRoutesTest, SceneryBetweenTwoBuildingsIsLeftToTheNarrowestWalkers) {
    // A rock in the way between two buildings would close it for the search, where walks to
    // either building end; one by a single building's wall, or well clear, is laid. So is one
    // between them in a wider walkers' footprints: the way the narrowest pass by it is too
    // narrow for them, and their routes through the rock would lead them into it.
    const int ground = mFile.mObstacleSetA.GetPolygonCount();
    const Vector2 building(3000, 1300), other(3000, 1600);
    const struct {
        const char* what;
        Vector2 rock;
        float clearance; // the walkers' margin over each footprint's own radius
        int laid;
    } cases[] = {
        {"between both", Vector2(3000, 1450), 0.0f, 2},
        {"by one building's wall", building + Vector2(0, -140), 0.0f, 3},
        {"well clear", building + Vector2(400, 0), 0.0f, 3},
        {"between both, for the wider walkers", Vector2(3000, 1450), 54.0f, 3},
    };
    for (const auto& c : cases) {
        const float margin = c.clearance;
        mRoutes.SetFootprints({{building, 90.0f + margin, false, margin},
                               {other, 90.0f + margin, false, margin},
                               {c.rock, 50.0f + margin, true, margin}});
        EXPECT_EQ(mRoutes.GetOverlay(mFile, true).GetPolygonCount() - ground, c.laid) << c.what;
    }
}

TEST_F(FootprintRoutesTest, ARockOnThePlateausRimIsLaidAndRoutesRoundTheCornerKeepOffIt) {
    // The rock stands on the plateau's west corner, where routes round the plateau turn: left
    // to the plateau, the turn's waypoint would lie inside it.
    const Footprint rock{Vector2(1900, 3650), 62.0f, true, 20.0f};
    const std::vector<Polyline2> rockPolygon = MergeFootprints({rock});
    mRoutes.SetFootprints({rock});
    ASSERT_EQ(mRoutes.GetOverlay(mFile, true).GetPolygonCount(),
              mFile.mObstacleSetA.GetPolygonCount() + 1);
    const struct {
        Vector2 from, to;
    } cases[] = {
        {{1650, 4300}, {2300, 3250}},
        {{2300, 3250}, {1650, 4300}},
        {{1600, 3900}, {2450, 3300}},
        {{1750, 4450}, {2100, 3300}},
    };
    for (const auto& c : cases) {
        Polyline2 path;
        ASSERT_TRUE(mRoutes.FindPath(mFile, c.from, c.to, path, true)) << c.from << " -> " << c.to;
        Vector2 at = c.from;
        for (int i = 0; i < path.GetPointCount(); ++i) {
            EXPECT_FALSE(LegEntersFootprint(rockPolygon, at, path.GetPoint(i)))
                << c.from << " -> " << c.to << " leg " << i;
            EXPECT_TRUE(mFile.IsPassable(path.GetPoint(i), 1.0f, true))
                << c.from << " -> " << c.to << " point " << i;
            at = path.GetPoint(i);
        }
    }
}

TEST_F(FootprintRoutesTest, EveryWaypointOfARouteIsNeeded) {
    // A point where the search crossed an edge, kept as a waypoint, leads the walk to the
    // obstacle and back: the leg from the point before to the one after it would be clear.
    // Rocks on the rim and in the open round the lake make the search cross such edges.
    Random::Seed(4648);
    std::vector<Footprint> footprints = {{Vector2(3000, 2150), 62.0f, true, 20.0f},
                                         {Vector2(3850, 2850), 62.0f, true, 20.0f},
                                         {Vector2(3300, 3400), 94.0f, true, 20.0f},
                                         {Vector2(2750, 3700), 62.0f, true, 20.0f}};
    mRoutes.SetFootprints(footprints);
    const ObstacleSet& laid = mRoutes.GetOverlay(mFile, true);
    const std::vector<Polyline2> polygons = LaidFootprints();
    int needless = 0;
    ForRoutesBetweenOpenEnds(polygons, 300, [&](Vector2 from, Vector2 to, const Polyline2& path) {
        int region = -1;
        ASSERT_TRUE(laid.FindRegion(to, region));
        Vector2 before = from;
        for (int i = 0; i + 1 < path.GetPointCount(); ++i) {
            const bool seesPast = laid.SegmentClear(region, before, path.GetPoint(i + 1));
            needless += seesPast ? 1 : 0;
            EXPECT_FALSE(seesPast) << from << " -> " << to << " point " << i;
            before = path.GetPoint(i);
        }
    });
    EXPECT_EQ(needless, 0);
}

// Two touching footprints merge into a long hull; the links between its corners run along its
// edges and must survive, or a route across it finds no way round and goes straight through.
TEST_F(FootprintRoutesTest, ARouteAcrossALongHullGoesRoundIt) {
    mRoutes.SetFootprints({{Vector2(3000, 1300), 90.0f}, {Vector2(3150, 1300), 90.0f}});
    const std::vector<Polyline2> polygons = LaidFootprints();
    ASSERT_EQ(polygons.size(), 1u);
    const Vector2 from(3075, 1150);
    for (const Vector2& to : {Vector2(3075, 1500), Vector2(3000, 1500), Vector2(3200, 1480)}) {
        Polyline2 path;
        ASSERT_TRUE(mRoutes.FindPath(mFile, from, to, path, true));
        Vector2 at = from;
        for (int i = 0; i < path.GetPointCount(); ++i) {
            EXPECT_FALSE(LegEntersFootprint(polygons, at, path.GetPoint(i))) << to << " leg " << i;
            at = path.GetPoint(i);
        }
    }
}

// A hull of footprints of unlike widths has unlike corners: their waypoints stand off an edge by
// unlike gaps, so the link between two neighbours leans into the hull at one end. It is a way
// round all the same; without it a route past the hull finds none and goes straight through.
// The footprints are laid for wide walkers (the second base's buildings as the widest see them).
TEST_F(FootprintRoutesTest, ARoutePastAHullOfUnlikeFootprintsGoesRoundIt) {
    constexpr float kWide = 142.0f; // the walkers' margin
    const std::vector<Footprint> base = {
        {Vector2(3800, 1480), 181.0f, false, kWide}, {Vector2(4100, 1650), 203.0f, false, kWide},
        {Vector2(4650, 1300), 195.0f, false, kWide}, {Vector2(4720, 1700), 179.0f, false, kWide},
        {Vector2(4370, 1530), 179.0f, false, kWide}, {Vector2(4550, 1450), 237.0f, false, kWide}};
    const struct {
        const char* name;
        std::vector<Footprint> footprints;
        Vector2 from, to;
    } kCases[] = {
        {"three in a row",
         {{Vector2(2900, 1400), 120.0f, false, kWide},
          {Vector2(3100, 1350), 180.0f, false, kWide},
          {Vector2(3350, 1420), 100.0f, false, kWide}},
         Vector2(3100, 1100),
         Vector2(3150, 1650)},
        {"a base, across it", base, Vector2(3500, 1400), Vector2(5000, 1500)},
        {"a base, from the foot of its wall", base, Vector2(4400, 1110), Vector2(4700, 2400)},
    };
    for (const auto& c : kCases) {
        mRoutes.SetFootprints(c.footprints);
        const std::vector<Polyline2> polygons = LaidFootprints();
        ASSERT_EQ(polygons.size(), 1u) << c.name;
        for (const auto& [from, to] : {std::pair(c.from, c.to), std::pair(c.to, c.from)}) {
            Polyline2 path;
            ASSERT_TRUE(mRoutes.FindPath(mFile, from, to, path, true)) << c.name;
            Vector2 at = from;
            for (int i = 0; i < path.GetPointCount(); ++i) {
                EXPECT_FALSE(LegEntersFootprint(polygons, at, path.GetPoint(i)))
                    << c.name << ": " << from << " -> " << to << " leg " << i;
                at = path.GetPoint(i);
            }
        }
    }
}

TEST_F(FootprintRoutesTest,
       AWayRoundLongerThanTheFileRouteStandsWhereThatRouteRunsThroughWhatStands) {
    // The second width's footprints round base one: the crystals lie apart, overlapping each
    // other and the store's footprint, a wall no walker of that width gets through, so the way
    // across is round the base, over three times the straight way. A row of buildings whose
    // footprints merge, though their walls leave a gap the narrowest of them fits, closes a
    // passage a walker does get through: there the file's own route stands.
    constexpr float kClearance = 54.0f, kNarrowest = 30.0f;
    const std::vector<Footprint> pocket = {
        {{1780, 1800}, 60.8f, true, kClearance},   {{1560, 1160}, 85.8f, true, kClearance},
        {{1490, 1140}, 85.8f, true, kClearance},   {{1420, 1180}, 85.8f, true, kClearance},
        {{1580, 1230}, 85.8f, true, kClearance},   {{1520, 1200}, 85.8f, true, kClearance},
        {{1460, 1240}, 85.8f, true, kClearance},   {{1990, 1250}, 91.1f, false, kClearance},
        {{2050, 1200}, 96.4f, true, kClearance},   {{1700, 1300}, 91.1f, false, kClearance},
        {{1500, 1600}, 107.0f, false, kClearance}, {{1780, 1530}, 91.1f, false, kClearance},
        {{1600, 1800}, 96.4f, true, kClearance},   {{1620, 1620}, 79.1f, true, kClearance},
        {{1900, 1760}, 79.1f, true, kClearance},   {{1680, 1770}, 62.3f, true, kClearance},
        {{1810, 1650}, 61.0f, true, kClearance},   {{1740, 1700}, 60.8f, true, kClearance},
        {{1850, 1450}, 96.4f, true, kClearance},   {{1600, 1450}, 149.5f, false, kClearance},
    };
    std::vector<Footprint> row;
    for (const float x : {-375.0f, -225.0f, -75.0f, 75.0f, 225.0f, 375.0f})
        row.push_back({Vector2(3000.0f + x, 1300.0f), 40.0f + kClearance, false, kClearance});
    const struct {
        const char* name;
        const std::vector<Footprint>& footprints;
        Vector2 from, to;
        bool straight; // the file's own route
    } kCases[] = {
        {"past crystal 203 and the store", pocket, Vector2(1729, 1181), Vector2(1379, 1362), false},
        {"through the store", pocket, Vector2(1443, 1336), Vector2(1884, 1311), false},
        {"through the row of crystals", pocket, Vector2(1778, 1190), Vector2(1319, 1195), false},
        {"a gap the footprints close", row, Vector2(3000, 1200), Vector2(3000, 1400), true},
    };
    mRoutes.SetNarrowestWalker(kNarrowest);
    for (const auto& c : kCases) {
        mRoutes.SetFootprints(c.footprints);
        for (const auto& [from, to] : {std::pair(c.from, c.to), std::pair(c.to, c.from)}) {
            Polyline2 path;
            ASSERT_TRUE(mRoutes.FindPath(mFile, from, to, path, true)) << c.name;
            EXPECT_EQ(path.GetPointCount() == 1, c.straight) << c.name << ": " << from;
            Vector2 at = from;
            for (int i = 0; i < path.GetPointCount(); ++i) {
                for (const Footprint& footprint : c.footprints) {
                    const float body = footprint.radius - footprint.clearance + kNarrowest;
                    EXPECT_GE(PointSegmentDistanceSquared(footprint.centre, at, path.GetPoint(i)),
                              body * body)
                        << c.name << ": " << from << " -> " << to << " leg " << i << " by "
                        << footprint.centre;
                }
                at = path.GetPoint(i);
            }
        }
    }
}
