// Routes round the obstacle polygons and the standing test, on a square region of open ground
// 0..1000 with a square hole 400..600 whose corners carry the visibility graph, and on the
// generated demo map.

#include "common/math/Geometry2.h"
#include "foundation/Buffer.h"
#include "terrain/PathSearch.h"
#include "terrain/QuadrantFile.h"
#include "tests/terrain/TerrainTestMaps.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <memory>
#include <random>
#include <vector>

namespace {

const float kStandOff = 16.0f / std::sqrt(2.0f); // each axis of a 16 offset at a square corner
const float kPushed = 0.5f / std::sqrt(2.0f);    // each axis of the 0.5 push at a corner

Polyline2 Square(float low, float high, bool region) {
    Polyline2 polygon;
    polygon.SetPoints({{low, low}, {high, low}, {high, high}, {low, high}, {low, low}});
    polygon.mRegion = region;
    return polygon;
}

// Nodes on the hole's four corners; with links, each corner joins the two beside it at the
// distance between their stand-off points.
ObstacleSet SquareWithHole(bool linked = true) {
    ObstacleSet set;
    Polyline2 region = Square(0.0f, 1000.0f, true);
    region.mChildren.Append(1);
    const Polyline2 hole = Square(400.0f, 600.0f, false);
    std::vector<VisibilityGraphNode> nodes;
    for (int v = 0; v < 4; ++v)
        nodes.emplace_back(1, v);
    if (linked) {
        for (int v = 0; v < 4; ++v) {
            for (int w : {(v + 1) % 4, (v + 3) % 4}) {
                const float cost = std::sqrt(
                    DistanceSquared(hole.OffsetVertex(v, 16.0f), hole.OffsetVertex(w, 16.0f)));
                nodes[size_t(v)].mLinks.Append({w, cost});
            }
        }
    }
    region.SetGraph(nodes);
    set.mPolygons.Append(region);
    set.mPolygons.Append(hole);
    set.mRoots.Append(0);
    return set;
}

std::vector<Vector2> Points(const Polyline2& path) {
    std::vector<Vector2> points;
    for (int i = 0; i < path.GetPointCount(); ++i)
        points.push_back(path.GetPoint(i));
    return points;
}

void ExpectRoute(const Polyline2& path, const std::vector<Vector2>& expected) {
    ASSERT_EQ(path.GetPointCount(), int(expected.size()));
    for (size_t i = 0; i < expected.size(); ++i) {
        EXPECT_NEAR(path.GetPoint(int(i)).x, expected[i].x, 1e-3f) << "point " << i;
        EXPECT_NEAR(path.GetPoint(int(i)).y, expected[i].y, 1e-3f) << "point " << i;
    }
}

struct RouteCase {
    const char* name;
    Vector2 from, to;
    bool linked, useObstacles, found;
    std::vector<Vector2> route;
};

} // namespace

TEST(PathSearch, RoutesOnTheSquareFixture) {
    const float lo = 400.0f - kStandOff, hi = 600.0f + kStandOff;
    const std::vector<RouteCase> cases = {
        // Both crossings sit mid-edge: the earlier ends are corners 0 and 2, and the search
        // goes by corner 1, the first of two equal ways; the start sees past corner 0.
        {"round the hole",
         {500, 200},
         {500, 800},
         true,
         true,
         true,
         {{hi, lo}, {hi, hi}, {500, 800}}},
        {"straight", {100, 100}, {200, 900}, true, true, true, {{200, 900}}},
        // The goal moves just off the hole's nearest edge, which the start then sees.
        {"goal inside an obstacle",
         {500, 100},
         {500, 450},
         true,
         true,
         true,
         {{500, 400 - kPushed}}},
        // Pushed 0.5 into the region, no nearer than 16 to the long edge's end.
        {"start outside every region",
         {10, -50},
         {100, 100},
         true,
         true,
         true,
         {{kPushed + 16.0f, kPushed}, {100, 100}}},
        {"obstacle use off", {500, 200}, {500, 800}, true, false, true, {{500, 800}}},
        // Without links the graph has no way round: the goal is appended and the route fails.
        {"no route", {500, 200}, {500, 800}, false, true, false, {{500, 800}}},
        // Both crossings are nearest corner 0 (once as the closing copy): the waypoint stands
        // off it like any graph waypoint.
        {"one corner", {350, 500}, {500, 350}, true, true, true, {{lo, lo}, {500, 350}}},
        {"start in the hole, goal in the same hole",
         {500, 450},
         {520, 460},
         true,
         true,
         true,
         {{500, 400 - kPushed}}},
    };
    for (const RouteCase& c : cases) {
        SCOPED_TRACE(c.name);
        const ObstacleSet set = SquareWithHole(c.linked);
        Polyline2 path;
        path.AddPoint({-1, -1}); // a route replaces what the path held
        EXPECT_EQ(FindRoute(set, c.useObstacles, c.from, c.to, path), c.found);
        ExpectRoute(path, c.route);
    }
}

TEST(PathSearch, EveryLegOfARouteRoundTheHoleIsClear) {
    const ObstacleSet set = SquareWithHole();
    const std::vector<Vector2> ends = {{100, 500}, {900, 500}, {500, 100}, {500, 900},
                                       {150, 150}, {850, 850}, {850, 150}, {150, 850}};
    for (const Vector2& from : ends) {
        for (const Vector2& to : ends) {
            Polyline2 path;
            ASSERT_TRUE(FindRoute(set, true, from, to, path));
            Vector2 at = from;
            for (const Vector2& next : Points(path)) {
                EXPECT_TRUE(set.SegmentClear(0, at, next)) << from << " -> " << to;
                at = next;
            }
            EXPECT_EQ(path.GetPoint(path.GetPointCount() - 1).x, to.x);
            EXPECT_EQ(path.GetPoint(path.GetPointCount() - 1).y, to.y);
        }
    }
}

TEST(PathSearch, PassabilityHoldsAtExactlyTheRadius) {
    const ObstacleSet set = SquareWithHole();
    struct Case {
        Vector2 point;
        float radius;
        bool useObstacles, passable;
    } cases[] = {
        {{500, 300}, 100.0f, true, true},   // exactly 100 from the hole's lower edge
        {{500, 300}, 100.01f, true, false}, // a little more
        {{100, 500}, 100.0f, true, true},   // exactly 100 from the region's left edge
        {{100, 500}, 100.5f, true, false},  {{500, 500}, 1.0f, true, false}, // in the hole
        {{-10, 500}, 1.0f, true, false},                                     // outside every region
        {{500, 500}, 1.0f, false, true},                                     // obstacle use off
    };
    for (const Case& c : cases)
        EXPECT_EQ(IsPassablePoint(set, c.useObstacles, c.point, c.radius), c.passable)
            << c.point << " radius " << c.radius;
    EXPECT_TRUE(IsPassablePoint(ObstacleSet(), true, {500, 500}, 1000.0f));
}

// Edges far off are passed over without their distance worked out; the answer must be the one
// every edge measured gives, however near the radius the nearest edge lies. Ragged holes of
// slanting, long and zero-length edges, in a region far from the origin, with points placed at
// the radius from an edge and a hair either side of it, and on the edge itself; bare points and
// radii of no size or not a number among them.
TEST(PathSearch, ClearnessAgreesWithEveryEdgeMeasured) {
    std::mt19937 random(71);
    std::uniform_real_distribution<float> unit(0.0f, 1.0f);
    for (const float origin : {0.0f, 3000.0f, -60000.0f}) {
        ObstacleSet set;
        Polyline2 region;
        region.SetPoints({{origin, origin},
                          {origin + 4000.0f, origin + 10.0f},
                          {origin + 3990.0f, origin + 4000.0f},
                          {origin, origin + 4000.0f},
                          {origin, origin}});
        region.mRegion = true;
        std::vector<Polyline2> holes;
        for (int h = 0; h < 12; ++h) {
            const Vector2 centre(origin + 300.0f + 3400.0f * unit(random),
                                 origin + 300.0f + 3400.0f * unit(random));
            std::vector<Vector2> corners;
            for (int c = 0; c < 7; ++c) {
                const float angle = 6.2831853f * float(c) / 7.0f,
                            far = 20.0f + 200.0f * unit(random);
                corners.push_back(centre + Vector2(std::cos(angle), std::sin(angle)) * far);
            }
            corners.push_back(corners[2]); // an edge of no length
            corners.push_back(corners.front());
            Polyline2 hole;
            hole.SetPoints(corners);
            holes.push_back(hole);
            region.mChildren.Append(h + 1);
        }
        set.mPolygons.Append(region);
        for (const Polyline2& hole : holes)
            set.mPolygons.Append(hole);
        set.mRoots.Append(0);
        auto measured = [&](const Vector2& point, float radius) {
            for (int p = 0; p < set.GetPolygonCount(); ++p) {
                const Polyline2& polygon = set.GetPolygon(p);
                for (int i = 0; i + 1 < polygon.GetPointCount(); ++i)
                    if (PointSegmentDistanceSquared(point, polygon.GetPoint(i),
                                                    polygon.GetPoint(i + 1)) < radius * radius)
                        return false;
            }
            return true;
        };
        int blocked = 0, clear = 0;
        for (int i = 0; i < 20000; ++i) {
            const Polyline2& polygon = set.GetPolygon(int(unit(random) * 12.999f));
            const int edge = int(unit(random) * float(polygon.GetPointCount() - 1) * 0.999f);
            const Vector2 a = polygon.GetPoint(edge), b = polygon.GetPoint(edge + 1);
            const Vector2 along = a + (b - a) * (1.4f * unit(random) - 0.2f);
            const float angle = 6.2831853f * unit(random);
            const float radius =
                i % 5 == 0 ? 2.0f + 300.0f * unit(random) : 1.0f + 60.0f * unit(random);
            const float hair = std::array<float, 5>{0.0f, 1e-3f, -1e-3f, 0.5f, -0.5f}[i % 5];
            const Vector2 point =
                along + Vector2(std::cos(angle), std::sin(angle)) * (radius + hair);
            for (const float asked : {radius, -radius}) {
                const bool expected = measured(point, asked);
                ASSERT_EQ(set.IsClear(0, asked, point), expected)
                    << point << " radius " << asked << " edge " << a << " " << b;
                (expected ? clear : blocked) += 1;
            }
            // Bare points, radii too small to square, a hair and not a number, on the edge too.
            for (const Vector2& at : {point, along})
                for (const float asked : {0.0f, 1e-30f, 0.75f, std::nanf("")})
                    ASSERT_EQ(set.IsClear(0, asked, at), measured(at, asked))
                        << at << " radius " << asked << " edge " << a << " " << b;
        }
        EXPECT_GT(blocked, 5000);
        EXPECT_GT(clear, 5000);
    }
}

// A segment shown clear at once is passable at every point along it; legs into, across and
// beside the hole, out of the region and within a second region, of every width.
TEST(PathSearch, ASegmentShownClearAtOnceIsPassableAllAlong) {
    ObstacleSet set = SquareWithHole();
    Polyline2 second = Square(1200.0f, 1600.0f, true); // a region of its own, beside the first
    set.mPolygons.Append(second);
    set.mRoots.Append(2);
    struct Case {
        const char* name;
        Vector2 a, b;
        float radius;
        bool shown;
    } cases[] = {
        {"far from every edge", {100, 100}, {300, 200}, 20.0f, true},
        {"across the hole", {300, 500}, {700, 500}, 1.0f, false},
        {"into the hole", {300, 500}, {450, 500}, 1.0f, false},
        {"beside the hole by more than the radius", {300, 100}, {700, 100}, 20.0f, true},
        {"beside the hole within the radius", {300, 390}, {700, 390}, 20.0f, false},
        {"out of the region", {100, 100}, {-100, 100}, 1.0f, false},
        {"from the hole", {500, 500}, {520, 520}, 1.0f, false},
        {"within the second region", {1300, 1300}, {1500, 1400}, 20.0f, true},
        {"from one region into the other", {900, 900}, {1300, 1300}, 1.0f, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(set.IsClearAlong(c.a, c.b, c.radius), c.shown) << c.name;
    std::mt19937 random(72);
    std::uniform_real_distribution<float> at(-100.0f, 1700.0f), length(1.0f, 400.0f);
    int shown = 0;
    for (int i = 0; i < 4000; ++i) {
        const Vector2 a(at(random), at(random));
        const float angle = 0.01f * float(i), radius = 1.0f + float(i % 7) * 15.0f;
        const Vector2 b = a + Vector2(std::cos(angle), std::sin(angle)) * length(random);
        if (!set.IsClearAlong(a, b, radius))
            continue;
        ++shown;
        for (int s = 0; s <= 200; ++s) {
            const Vector2 point = a + (b - a) * (float(s) / 200.0f);
            ASSERT_TRUE(IsPassablePoint(set, true, point, radius))
                << a << " to " << b << " at " << point;
        }
    }
    EXPECT_GT(shown, 400);
}

TEST(PathSearch, TheFileChoosesSetAWhenAskedAndAnEmptySetBLetsEverythingThrough) {
    TerrainFileBuilder map = MakeFlatMap();
    map.obstacleSetA = SquareWithHole();
    const std::vector<std::uint8_t> bytes = map.Build();
    QuadrantFile file;
    ASSERT_TRUE(file.OpenMemory(bytes.data(), bytes.size()));
    Polyline2 path;
    EXPECT_TRUE(file.FindPath({500, 200}, {500, 800}, path, true));
    EXPECT_EQ(path.GetPointCount(), 3);
    EXPECT_TRUE(file.FindPath({500, 200}, {500, 800}, path, false));
    ExpectRoute(path, {{500, 800}});
    EXPECT_FALSE(file.IsPassable({500, 500}, 1.0f, true));
    EXPECT_TRUE(file.IsPassable({500, 500}, 1.0f, false));
    file.mUseObstacles = false;
    EXPECT_TRUE(file.FindPath({500, 200}, {500, 800}, path, true));
    ExpectRoute(path, {{500, 800}});
    EXPECT_TRUE(file.IsPassable({500, 500}, 1.0f, true));
}

TEST(PathSearch, ANodeWithoutLinksIsSettledAndTheSearchGoesOn) {
    // Node 1 is the cheapest after the source and leads nowhere; the target is still found.
    std::vector<VisibilityGraphNode> nodes = {{1, 0}, {1, 1}, {1, 2}};
    nodes[0].mLinks.Append({1, 1.0f});
    nodes[0].mLinks.Append({2, 5.0f});
    Polyline2 region;
    region.SetGraph(nodes);
    VisibilityGraph& graph = *region.GetGraph();
    EXPECT_EQ(VisibilityGraphSearch(graph, {1, 0}, {1, 2}), 3);
    EXPECT_EQ(graph.records[2].parent, 0);
    EXPECT_EQ(graph.records[2].cost, 5.0f);
    EXPECT_EQ(VisibilityGraphSearch(graph, {1, 2}, {1, 0}), 0); // no way back
    EXPECT_EQ(VisibilityGraphSearch(graph, {7, 7}, {1, 0}), 0); // no such source
}

TEST(PathSearch, ARouteSurvivesTheBufferFormTheAiSavesItIn) {
    const ObstacleSet set = SquareWithHole();
    Polyline2 path;
    ASSERT_TRUE(FindRoute(set, true, {500, 200}, {500, 800}, path));
    Buffer buffer(256);
    path.Save(buffer);
    buffer.Rewind();
    Polyline2 loaded;
    ASSERT_TRUE(loaded.Load(buffer));
    ExpectRoute(loaded, Points(path));
    EXPECT_FLOAT_EQ(loaded.mLength, path.mLength);
    EXPECT_GT(path.mLength, 0.0f);
}

TEST(PathSearch, EveryPairOfPointsOverTheDemoMapIsJoined) {
    QuadrantFile file;
    ASSERT_TRUE(file.Open("game/Terrain/demo.ter")) << "run from the build folder";
    // Spread over the free ground: the corners, the middles of the sides and past the lake and
    // the plateau.
    const std::vector<Vector2> points = {{1300, 1300}, {4850, 1300}, {1300, 4850},
                                         {4850, 4850}, {3072, 1300}, {1300, 2600},
                                         {4850, 3400}, {3400, 4850}, {2900, 2900}};
    for (const Vector2& p : points)
        ASSERT_TRUE(file.IsPassable(p, 20.0f, true)) << p;
    for (bool useSetA : {true, false}) {
        const ObstacleSet& set = useSetA ? file.mObstacleSetA : file.mObstacleSetB;
        for (const Vector2& from : points) {
            for (const Vector2& to : points) {
                Polyline2 path;
                ASSERT_TRUE(file.FindPath(from, to, path, useSetA)) << from << " -> " << to;
                Vector2 at = from;
                for (const Vector2& next : Points(path)) {
                    EXPECT_TRUE(set.SegmentClear(0, at, next)) << from << " -> " << to;
                    EXPECT_TRUE(file.IsPassable(next, 8.0f, useSetA)) << next;
                    at = next;
                }
                EXPECT_EQ(path.GetPoint(path.GetPointCount() - 1).x, to.x);
                EXPECT_EQ(path.GetPoint(path.GetPointCount() - 1).y, to.y);
            }
        }
    }
}
