/*
 * Builds small polygons with known answers and checks what is derived from their points, what
 * geometric questions they answer and whether they survive being stored. SetPoints comes first in
 * the geometric tests, since hull, bounds and length are read straight after it. The storage tests
 * take a two-polygon set, a region with a graph and its child, through the buffer and the stream
 * and compare the fields that come back. A log captured during a test shows messages that return
 * values do not carry.
 */
#include "foundation/Buffer.h"
#include "terrain/ObstacleSet.h"
#include "terrain/TerrainBytes.h"
#include "tests/foundation/ContainerTestLog.h"
#include "tests/terrain/TerrainTestMaps.h"

#include <gtest/gtest.h>

#include <limits>
#include <sstream>
#include <vector>

namespace {

// Corners run counter-clockwise from the origin and the first is repeated to close the ring. Edge
// i goes from point i to point i + 1, so edge 1 is the right side and edge 3 the left; the
// crossing and offset tests depend on this numbering.
Polyline2 Square(float side) {
    Polyline2 square;
    square.SetPoints({{0, 0}, {side, 0}, {side, side}, {0, side}, {0, 0}});
    return square;
}

// An L shape: the square (0..20)² without its upper-right quarter (10..20)².
Polyline2 LShape() {
    Polyline2 shape;
    shape.SetPoints({{0, 0}, {20, 0}, {20, 10}, {10, 10}, {10, 20}, {0, 20}, {0, 0}});
    return shape;
}

} // namespace

TEST(Polyline2, ASquareHasItsHullBoundsAndLength) {
    const Polyline2 square = Square(10.0f);
    EXPECT_EQ(square.GetPointCount(), 5);
    ASSERT_EQ(square.GetHullCount(), 5);
    // The hull closes by repeating the index it started from, which is why four corners give five
    // entries.
    EXPECT_EQ(square.GetHullIndex(0), square.GetHullIndex(4));
    EXPECT_EQ(square.mMinX, 0.0f);
    EXPECT_EQ(square.mMaxY, 10.0f);
    EXPECT_EQ(square.mLength, 40.0f);
    // Bounds include their border: x = 10 is still in, 10.01 is not.
    EXPECT_TRUE(square.InBounds({10.0f, 5.0f}));
    EXPECT_FALSE(square.InBounds({10.01f, 5.0f}));
    Polyline2 empty;
    EXPECT_EQ(empty.mMaxX, 0.0f);
    EXPECT_EQ(empty.GetHullCount(), 0);
}

TEST(Polyline2, ContainmentOfConvexAndConcavePolygons) {
    const Polyline2 square = Square(10.0f);
    const Polyline2 shape = LShape();
    // The hull skips the inner corner (10, 10), leaving five corners and the closing entry against
    // seven points.
    EXPECT_LT(shape.GetHullCount(), shape.GetPointCount()); // concave: the odd-even count decides
    struct Case {
        const Polyline2* polygon;
        Vector2 point;
        bool inside;
    };
    // For the L, (19, 19) is within the bounding box but beyond the hull, and (15, 15) lies on the
    // hull's slanting side, yet both are outside the shape. Neither the box nor the hull alone can
    // therefore settle a concave polygon.
    const Case cases[] = {
        {&square, {5, 5}, true},   {&square, {9.9f, 0.1f}, true}, {&square, {-1, 5}, false},
        {&square, {5, 11}, false}, {&shape, {5, 5}, true},        {&shape, {15, 5}, true},
        {&shape, {5, 15}, true},   {&shape, {15, 15}, false},     {&shape, {19, 19}, false},
        {&shape, {25, 5}, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.polygon->Contains(c.point), c.inside) << c.point.x << ", " << c.point.y;
}

TEST(Polyline2, CrossingsAndVertexOffsets) {
    const Polyline2 square = Square(10.0f);
    float t = 0.0f;
    int edge = -1;
    Vector2 point;
    // The segment is 20 long and meets the left side after 5, so t = 5 / 20 = 0.25. It also meets
    // edge 1 at t = 0.75; the crossing nearest the start wins, not the lowest edge number.
    EXPECT_TRUE(square.FirstCrossing({-5, 5}, {15, 5}, t, edge, point));
    EXPECT_EQ(edge, 3);
    EXPECT_FLOAT_EQ(t, 0.25f);
    EXPECT_FALSE(square.FirstCrossing({-5, 5}, {-1, 5}, t, edge, point));
    EXPECT_TRUE(square.CrossesInside({5, -5}, {5, 15}));
    EXPECT_FALSE(square.CrossesInside({-5, -5}, {-1, 20}));
    // The offset goes outward along the diagonal, so 16 splits into about 11.31 on each axis and
    // the point lands near (21.31, -11.31).
    const Vector2 out = square.OffsetVertex(1, 16.0f); // corner (10, 0), counter-clockwise
    EXPECT_NEAR(out.x, 10.0f + 16.0f / std::sqrt(2.0f), 1e-4f);
    EXPECT_NEAR(out.y, -16.0f / std::sqrt(2.0f), 1e-4f);
    Polyline2 region = Square(10.0f);
    // Marking the polygon as a region turns the offset inward, because a region's free ground is
    // inside it while an obstacle's is outside.
    region.mRegion = true;
    const Vector2 in = region.OffsetVertex(0, 1.0f);
    EXPECT_TRUE(region.Contains(in));
}

// How deep a segment reaches into a polygon: through the middle of a square it reaches half the
// side, along near an edge only that far, and outside or along an edge of the L's notch not at all.
TEST(Polyline2, DepthASegmentReaches) {
    const Polyline2 square = Square(20.0f);
    const Polyline2 shape = LShape();
    struct Case {
        const char* name;
        const Polyline2* polygon;
        Vector2 start, end;
        float depth;
    };
    // Depth is the distance to the nearest edge at the deepest point of the segment. The corner
    // cut follows x + y = 4 and is deepest at (2, 2), 2 from both sides; the leg into the arm is
    // deepest at (15, 5), 5 from the edges below, above and to the right.
    const Case cases[] = {
        {"through the middle", &square, {-5, 10}, {25, 10}, 10.0f},
        {"grazing an edge", &square, {-5, 2}, {25, 2}, 2.0f},
        {"cutting a corner", &square, {-2, 6}, {6, -2}, 2.0f},
        {"outside", &square, {-5, -5}, {-1, 30}, 0.0f},
        {"across the notch", &shape, {11, 15}, {19, 15}, 0.0f},
        {"into the L's arm", &shape, {15, -5}, {15, 15}, 5.0f},
    };
    for (const Case& c : cases)
        EXPECT_NEAR(c.polygon->DepthReached(c.start, c.end), c.depth, 0.05f) << c.name;
}

// A straight route is two points, the last read as the closing copy: its lone point is its own
// hull and nothing went wrong. Only a wrap that finds no way back is reported.
TEST(Polyline2, OnlyAHullThatDoesNotCloseIsReportedBad) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    struct Case {
        const char* name;
        std::vector<Vector2> points;
        int hullCount;
        bool reported;
    };
    // The last point counts as the closing copy, so the route of three wraps only two points and
    // returns: 3 entries. Points on a line all stay in the hull. The first and last cases both
    // give a count of 1, so only the log tells a lone point from a failed wrap.
    const Case cases[] = {
        {"a straight route", {{0, 0}, {30, 40}}, 1, false},
        {"a route of three", {{0, 0}, {30, 40}, {60, 0}}, 3, false},
        {"a square", {{0, 0}, {10, 0}, {10, 10}, {0, 10}, {0, 0}}, 5, false},
        {"points on a line", {{0, 0}, {10, 0}, {20, 0}, {0, 0}}, 4, false},
        {"a point not a number passed over", {{0, 0}, {nan, 5}, {10, 10}, {0, 0}}, 3, false},
        {"no other point to wrap to", {{0, 0}, {nan, nan}, {0, 0}}, 1, true},
    };
    for (const Case& test : cases) {
        // A fresh log for each case, in place before SetPoints, keeps one case's report from
        // counting for another.
        ContainerTestLog log;
        Polyline2 line;
        line.SetPoints(test.points);
        EXPECT_EQ(line.GetHullCount(), test.hullCount) << test.name;
        EXPECT_EQ(log.GetText().find("uh-oh -- convex hull is bad") != std::string::npos,
                  test.reported)
            << test.name;
    }
}

TEST(Polyline2, BufferFormRoundTripsRegionsChildrenAndGraphs) {
    ObstacleSet set;
    AddSquareObstacles(set);
    Polyline2 lone = Square(4.0f);
    lone.mRegion = true; // a region without children writes -1
    Buffer buffer(1024);
    ContainerTestLog log;
    lone.Save(buffer);
    set.GetPolygon(0).Save(buffer);
    set.GetPolygon(1).Save(buffer);
    buffer.WriteI32(4242); // what follows must be read in step
    EXPECT_NE(log.GetText().find("writing visibility graph with 3 nodes."), std::string::npos);
    // Loading starts at the front again and must follow the order of saving. The marker reads as
    // 4242 only if each Load consumed exactly what its Save wrote.
    buffer.Rewind();
    Polyline2 a, b, c;
    ASSERT_TRUE(a.Load(buffer));
    ASSERT_TRUE(b.Load(buffer));
    ASSERT_TRUE(c.Load(buffer));
    std::int32_t marker = 0;
    ASSERT_TRUE(buffer.ReadI32(marker));
    EXPECT_EQ(marker, 4242);
    EXPECT_TRUE(a.mRegion);
    EXPECT_EQ(a.GetChildCount(), 0);
    EXPECT_EQ(a.mLength, 16.0f);
    EXPECT_TRUE(b.mRegion);
    ASSERT_EQ(b.GetChildCount(), 1);
    ASSERT_EQ(b.GetGraphNodeCount(), 3);
    // GetLinkTarget takes a link's position, GetLinkCost the node it leads to. A position past the
    // end gives 0, which is also a valid node, so check the count first; a node that is not linked
    // costs 1e10.
    const VisibilityGraphNode& middle = b.GetGraphNode(1);
    EXPECT_EQ(middle.GetLinkCount(), 2);
    EXPECT_EQ(middle.GetLinkTarget(1), 2);
    EXPECT_EQ(middle.GetLinkTarget(5), 0);
    EXPECT_EQ(middle.GetLinkCost(2), 12.5f);
    EXPECT_EQ(middle.GetLinkCost(1), 1e10f);
    EXPECT_FALSE(c.mRegion);
    EXPECT_NE(log.GetText().find("visibility info found, creating visibility graph with 3 nodes"),
              std::string::npos);
}

TEST(Polyline2, StreamFormRoundTripsASetAndTextPointsRead) {
    ObstacleSet set;
    AddSquareObstacles(set);
    ByteWriter writer;
    set.Write(writer);
    const std::vector<std::uint8_t> bytes = writer.Get();
    ByteReader reader(bytes.data(), bytes.size());
    ObstacleSet again;
    ASSERT_TRUE(again.Read(reader));
    EXPECT_EQ(reader.Remaining(), 0u);
    ASSERT_EQ(again.GetPolygonCount(), 2);
    EXPECT_EQ(again.GetPolygon(0).GetChild(0), 1);
    EXPECT_EQ(again.GetPolygon(1).mMaxX, 1200.0f);
    EXPECT_EQ(again.GetPolygon(0).GetGraphNode(2).GetLinkCost(1), 12.5f);

    // The text holds the number of polylines, then for each its point count and x y pairs: here
    // three points, then (5, 5) and (6, 6).
    std::istringstream text("2  3 0 0 1 0 1 1   2 5 5 6 6");
    DynamicArray<Polyline2> polygons;
    ASSERT_TRUE(ReadPolylineArray(text, polygons));
    ASSERT_EQ(polygons.GetCount(), 2);
    EXPECT_EQ(polygons.GetData()[0].GetPointCount(), 3);
    EXPECT_EQ(polygons.GetData()[1].GetPoint(1).y, 6.0f);
    // Four points are promised but only three of their eight numbers follow, so the read must
    // fail.
    std::istringstream cut("1 4 0 0 1");
    EXPECT_FALSE(ReadPolylineArray(cut, polygons));
}

TEST(Polyline2, CopiesShareTheGraphAndKeepItAfterTheSetLetsGo) {
    ObstacleSet set;
    AddSquareObstacles(set);
    const Polyline2 route = set.GetPolygon(0); // a copy kept elsewhere, as the AI keeps routes
    EXPECT_EQ(route.GetGraph(), set.GetPolygon(0).GetGraph());
    // Only the set's own polygons lose the graph here. The copy holds the same graph, not a
    // duplicate, so it has to stay alive as long as any copy still refers to it.
    set.ClearGraphs();
    EXPECT_EQ(set.GetPolygon(0).GetGraphNodeCount(), 0);
    ASSERT_EQ(route.GetGraphNodeCount(), 3);
    EXPECT_EQ(route.GetGraphNode(2).GetLinkCost(1), 12.5f);
}
