// The edge grid that lays footprints quickly answers as testing every edge does: for segments
// long and short, level, upright and along the cells' borders, over the demo map's regions
// with footprints laid.

#include "common/math/Geometry2.h"
#include "foundation/Random.h"
#include "terrain/FootprintRoutes.h"
#include "terrain/FootprintRoutesEdgeGrid.h"
#include "terrain/QuadrantFile.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// The slow answer the grid is held to: true at the first edge of a listed polygon for which
// SegmentsIntersect gives anything but 0. Edges join each point to the next and the last point is
// not joined back to the first, so a ring is closed only if it repeats its first point.
bool MeetsAnEdge(const ObstacleSet& set, const std::vector<int>& polygons, const Vector2& a,
                 const Vector2& b) {
    for (int p : polygons) {
        const Polyline2& polygon = set.GetPolygon(p);
        for (int i = 0; i + 1 < polygon.GetPointCount(); ++i)
            if (SegmentsIntersect(a, b, polygon.GetPoint(i), polygon.GetPoint(i + 1)) != 0)
                return true;
    }
    return false;
}

TEST(EdgeGridTest, AnswersAsEveryEdgeTestedInTurn) {
    QuadrantFile file;
    ASSERT_TRUE(file.Open("game/Terrain/demo.ter")) << "run from the build folder";
    // Seeding before the first draw lets a failing segment come up again on the next run.
    Random::Seed(4648);
    std::vector<Footprint> footprints;
    for (int i = 0; i < 60; ++i)
        footprints.push_back(
            {Vector2(Random::Range(1200.0f, 4900.0f), Random::Range(1200.0f, 4900.0f)),
             Random::Range(30.0f, 120.0f), i % 2 == 0});
    FootprintRoutes routes;
    routes.SetFootprints(footprints);
    const ObstacleSet& set = routes.GetOverlay(file, true);
    ASSERT_GT(set.GetRootCount(), 0);
    int tested = 0, met = 0;
    for (int r = 0; r < set.GetRootCount(); ++r) {
        const int region = set.GetRoot(r);
        const Polyline2& owner = set.GetPolygon(region);
        std::vector<int> polygons = {region};
        for (int c = 0; c < owner.GetChildCount(); ++c)
            polygons.push_back(owner.GetChild(c));
        const EdgeGrid grid(set, polygons);
        // Starting points may fall up to 50 outside the region's bounds, so segments that begin
        // beyond its border are tried too.
        const float x0 = owner.mMinX - 50.0f, x1 = owner.mMaxX + 50.0f;
        const float y0 = owner.mMinY - 50.0f, y1 = owner.mMaxY + 50.0f;
        for (int i = 0; i < 4000; ++i) {
            Vector2 a(Random::Range(x0, x1), Random::Range(y0, y1));
            Vector2 b = i % 4 == 0 ? Vector2(Random::Range(x0, x1), Random::Range(y0, y1))
                                   : a + Vector2(Random::Range(-400.0f, 400.0f),
                                                 Random::Range(-400.0f, 400.0f));
            if (i % 7 == 1)
                b.y = a.y; // level
            if (i % 7 == 2)
                b.x = a.x;   // upright
            // Coming last, this overrides the level and upright choices. Where both picks name the
            // same polygon, the segment lies exactly on that polygon's first edge: with three
            // polygons, i = 3 picks index 3 % 3 = 0 and index 0 % 3 = 0, both the region.
            if (i % 11 == 3) // from one polygon corner to another, along their edges too
                a = set.GetPolygon(polygons[size_t(i) % polygons.size()]).GetPoint(0),
                b = set.GetPolygon(polygons[size_t(i / 11) % polygons.size()]).GetPoint(1);
            const bool expected = MeetsAnEdge(set, polygons, a, b);
            ASSERT_EQ(grid.SegmentMeets(a, b), expected) << a << " -> " << b;
            ++tested, met += expected ? 1 : 0;
        }
    }
    // One region gives 4000 segments, so more than 400 must meet an edge and fewer than 3600; a
    // lopsided sample would hardly try one of the two answers.
    EXPECT_GT(met, tested / 10) << "segments that meet edges were among them";
    EXPECT_LT(met, tested * 9 / 10) << "and segments that meet none";
}

} // namespace
