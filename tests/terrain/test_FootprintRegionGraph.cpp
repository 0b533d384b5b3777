// A route table laid over what it was after footprints come, go and move one at a time answers
// as one laid afresh: the same graph to the bit (corners, links, costs, waypoints), the same
// routes and the same closed ground, for routes from open and closed ground, from corners and
// edges of the hulls, among footprints that touch and overlap, listed in any order.

#include "foundation/Random.h"
#include "terrain/FootprintRoutes.h"
#include "terrain/QuadrantFile.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <utility>
#include <vector>

namespace {

// Drives one route table through a long run of footprint changes and, after each one, checks it
// against a second table built from nothing for the same list. The test seeds the random stream,
// builds a starting list and hands it to the kept table, then edits that list step by step. Each
// check compares the two overlays node by node, then asks both tables for the same routes and
// closed points. One random stream feeds both the edits and the query points, so an extra draw
// anywhere shifts everything drawn after it in that world.
bool SameBits(float a, float b) {
    // Comparing bytes is stricter than ==: 0.0 and -0.0 count as different, while a NaN equals
    // another NaN of the same bits.
    return std::memcmp(&a, &b, sizeof a) == 0;
}

bool SameBits(const Vector2& a, const Vector2& b) {
    return SameBits(a.x, b.x) && SameBits(a.y, b.y);
}

::testing::AssertionResult SameGraphs(const ObstacleSet& kept, const ObstacleSet& fresh) {
    // Counts are matched before anything is indexed, here and at each level below, since the loops
    // run to the kept side's count and read both sides.
    if (kept.GetPolygonCount() != fresh.GetPolygonCount())
        return ::testing::AssertionFailure() << "polygon counts differ";
    for (int p = 0; p < kept.GetPolygonCount(); ++p) {
        const Polyline2& a = kept.GetPolygon(p);
        const Polyline2& b = fresh.GetPolygon(p);
        if (a.GetPointCount() != b.GetPointCount() || a.GetChildCount() != b.GetChildCount() ||
            a.GetGraphNodeCount() != b.GetGraphNodeCount())
            return ::testing::AssertionFailure() << "polygon " << p << " differs";
        for (int i = 0; i < a.GetPointCount(); ++i)
            if (!SameBits(a.GetPoint(i), b.GetPoint(i)))
                return ::testing::AssertionFailure() << "polygon " << p << " point " << i;
        for (int c = 0; c < a.GetChildCount(); ++c)
            if (a.GetChild(c) != b.GetChild(c))
                return ::testing::AssertionFailure() << "polygon " << p << " child " << c;
        for (int n = 0; n < a.GetGraphNodeCount(); ++n) {
            const VisibilityGraphNode& x = a.GetGraphNode(n);
            const VisibilityGraphNode& y = b.GetGraphNode(n);
            if (x.mPolygon != y.mPolygon || x.mVertex != y.mVertex ||
                x.GetLinkCount() != y.GetLinkCount())
                return ::testing::AssertionFailure()
                       << "region " << p << " node " << n << ": " << x.GetLinkCount() << " links, "
                       << y.GetLinkCount() << " laid afresh";
            // Links are compared place by place, so the same links stored in another order count
            // as a difference.
            for (int l = 0; l < x.GetLinkCount(); ++l) {
                const VisibilityGraphLink& u = x.mLinks.GetData()[l];
                const VisibilityGraphLink& v = y.mLinks.GetData()[l];
                if (u.node != v.node || !SameBits(u.cost, v.cost))
                    return ::testing::AssertionFailure()
                           << "region " << p << " node " << n << " link " << l << ": " << u.node
                           << ", " << v.node << " laid afresh";
            }
        }
        // Positions are compared only where both polygons hold a graph; the node counts have
        // already matched by now.
        if (a.GetGraph() && b.GetGraph()) {
            const std::vector<Vector2>& at = a.GetGraph()->positions;
            const std::vector<Vector2>& bt = b.GetGraph()->positions;
            if (at.size() != bt.size())
                return ::testing::AssertionFailure() << "region " << p << " positions";
            for (size_t i = 0; i < at.size(); ++i)
                if (!SameBits(at[i], bt[i]))
                    return ::testing::AssertionFailure() << "region " << p << " position " << i;
        }
    }
    return ::testing::AssertionSuccess();
}

::testing::AssertionResult SameRoutes(bool keptFound, const Polyline2& kept, bool freshFound,
                                      const Polyline2& fresh) {
    // Two failed searches are not passed over: whatever waypoints each left in its path must match
    // as well.
    if (keptFound != freshFound || kept.GetPointCount() != fresh.GetPointCount())
        return ::testing::AssertionFailure()
               << kept.GetPointCount() << " waypoints, " << fresh.GetPointCount() << " laid afresh";
    for (int i = 0; i < kept.GetPointCount(); ++i)
        if (!SameBits(kept.GetPoint(i), fresh.GetPoint(i)))
            return ::testing::AssertionFailure() << "waypoint " << i << ": " << kept.GetPoint(i)
                                                 << ", " << fresh.GetPoint(i) << " laid afresh";
    return ::testing::AssertionSuccess();
}

class FootprintRegionGraphTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The path is relative to the working folder. A fatal failure here keeps the test body
        // from running without a map.
        ASSERT_TRUE(mFile.Open("game/Terrain/demo.ter")) << "run from the build folder";
    }

    struct World {
        const char* name;
        uint32_t seed;
        int buildings, scenery; // at the start
        float clearance;        // over 20 links every two neighbouring corners
        float spread;           // of the ground they stand on, from the middle
        int steps;
    };

    Footprint RandomFootprint(const World& world, bool building) {
        const Vector2 middle(3000.0f, 3000.0f);
        // The spread is half the side of a square: 700 puts centres between 2300 and 3700 on both
        // axes.
        const Vector2 centre(middle.x + mRandom.Range(-world.spread, world.spread),
                             middle.y + mRandom.Range(-world.spread, world.spread));
        const float radius = building ? mRandom.Range(40.0f, 110.0f) : mRandom.Range(15.0f, 40.0f);
        // The radius handed on already includes the clearance: a building of 40 to 110 with a
        // clearance of 54 becomes 94 to 164. The third field is true for scenery, which keeps it
        // from merging with what it touches.
        return {centre, radius + world.clearance, !building, world.clearance};
    }

    // One beside another, touching or overlapping it.
    Footprint Beside(const World& world, const Footprint& other, bool building) {
        Footprint footprint = RandomFootprint(world, building);
        const float reach = other.radius + footprint.radius;
        // Only the size of the random footprint is kept; its centre is replaced. The offset is
        // drawn for each axis on its own: with radii 100 and 80 the reach is 180, so (150, 0)
        // overlaps, while (170, 170) lies about 240 away.
        footprint.centre =
            other.centre + Vector2(mRandom.Range(-reach, reach), mRandom.Range(-reach, reach));
        return footprint;
    }

    // The points routes are asked between: open and closed ground, footprints' corners and
    // the middles of their edges, hull edges included.
    std::vector<Vector2> QueryPoints(FootprintRoutes& routes, int count) {
        std::vector<Vector2> points;
        const ObstacleSet& laid = routes.GetOverlay(mFile, true);
        // The overlay lists the file's own polygons first, so this count is the index of the first
        // footprint polygon.
        const int first = mFile.mObstacleSetA.GetPolygonCount();
        for (int i = 0; i < count; ++i) {
            const int kind = i % 4;
            // With no footprint laid there is nothing to pick a corner from, so every kind falls
            // back to a random point.
            if (kind == 0 || laid.GetPolygonCount() == first) {
                points.emplace_back(mRandom.Range(1100.0f, 5000.0f),
                                    mRandom.Range(1100.0f, 5000.0f));
                continue;
            }
            const Polyline2& footprint =
                laid.GetPolygon(first + mRandom.Range(0, laid.GetPolygonCount() - first - 1));
            // The upper bound leaves room for v + 1, the other end of the edge.
            const int v = mRandom.Range(0, footprint.GetPointCount() - 2);
            // The inside point lies halfway from a corner to the middle of the bounding box:
            // corner (3090, 1300) and middle (3000, 1300) give (3045, 1300).
            const Vector2 a = footprint.GetPoint(v), b = footprint.GetPoint(v + 1);
            if (kind == 1)
                points.push_back(a);
            else if (kind == 2)
                points.push_back(0.5f * (a + b));
            else // inside
                points.push_back(0.5f * (a + Vector2(0.5f * (footprint.mMinX + footprint.mMaxX),
                                                     0.5f * (footprint.mMinY + footprint.mMaxY))));
        }
        return points;
    }

    // The kept table against one laid afresh for the footprints as they stand.
    void ExpectAsLaidAfresh(FootprintRoutes& kept, const std::string& where) {
        // A new table on each call has no earlier state to build on. It takes its list from the
        // kept one, so the order, and with it the numbering, is the same.
        FootprintRoutes fresh;
        fresh.SetFootprints(kept.GetFootprints());
        for (bool useSetA : {true, false})
            ASSERT_TRUE(
                SameGraphs(kept.GetOverlay(mFile, useSetA), fresh.GetOverlay(mFile, useSetA)))
                << where << (useSetA ? ", set A" : ", set B");
        const std::vector<Vector2> points = QueryPoints(kept, 24);
        for (size_t i = 0; i + 1 < points.size(); ++i) {
            const Vector2& from = points[i];
            // With 24 points a start is never paired with itself, and the kinds mix: 0 goes to 3,
            // 1 to 10, 2 to 17, 3 to 0, which is open ground to inside, corner to edge middle,
            // edge middle to corner, and inside to open ground.
            const Vector2& to = points[(i * 7 + 3) % points.size()];
            // Every fifth route, from i = 0 on, uses the other obstacle set, so one table answers
            // for both in turn.
            const bool useSetA = i % 5 != 0;
            Polyline2 keptPath, freshPath;
            const bool keptFound = kept.FindPath(mFile, from, to, keptPath, useSetA);
            const bool freshFound = fresh.FindPath(mFile, from, to, freshPath, useSetA);
            ASSERT_TRUE(SameRoutes(keptFound, keptPath, freshFound, freshPath))
                << where << ": " << from << " -> " << to;
            for (float margin : {0.0f, 12.0f})
                ASSERT_EQ(kept.Closes(mFile, from, margin), fresh.Closes(mFile, from, margin))
                    << where << ": " << from << " margin " << margin;
        }
    }

    QuadrantFile mFile;
    RandomStream mRandom;
};

TEST_F(FootprintRegionGraphTest, ATableLaidOverWhatItWasAnswersAsOneLaidAfresh) {
    const std::vector<World> worlds = {
        {"a base's buildings, scenery among them", 11, 14, 16, 20.0f, 700.0f, 40},
        {"wide walkers' margins, every edge linked", 23, 12, 12, 54.0f, 900.0f, 30},
        {"crowded, touching and overlapping", 37, 20, 20, 20.0f, 450.0f, 40},
        {"scattered over the map", 41, 24, 24, 20.0f, 1900.0f, 30},
        {"scenery alone", 53, 0, 30, 20.0f, 800.0f, 30},
    };
    for (const World& world : worlds) {
        // Seeding for each world keeps its draws independent of how many the worlds before it
        // used.
        mRandom.Seed(world.seed);
        std::vector<Footprint> footprints;
        for (int i = 0; i < world.buildings + world.scenery; ++i) {
            const bool building = i < world.buildings;
            // Every third footprint (i = 2, 5, 8) is placed relative to the one just before it, so
            // the starting list already holds close neighbours.
            footprints.push_back(i % 3 == 2 && !footprints.empty()
                                     ? Beside(world, footprints.back(), building)
                                     : RandomFootprint(world, building));
        }
        // It must outlive the step loop: a table made anew for each step would have no earlier
        // state to be laid over.
        FootprintRoutes kept;
        kept.SetFootprints(footprints);
        ASSERT_NO_FATAL_FAILURE(ExpectAsLaidAfresh(kept, std::string(world.name) + ", at first"));
        for (int step = 0; step < world.steps; ++step) {
            // The list never runs empty: six steps add two footprints and remove one, so a start
            // of 30 stands at 36 after 40 steps.
            const size_t pick = size_t(mRandom.Range(0, int(footprints.size()) - 1));
            // About one newcomer in three is a building, even in the world that starts with
            // scenery alone.
            const bool building = mRandom.Range(0, 2) == 0;
            std::string what;
            switch (step % 6) {
            case 0: // comes, somewhere or beside another
                what = "comes";
                // Inserting at the front shifts the index of every other footprint. Steps 0 and 24
                // place the newcomer relative to the picked one; the other steps of this case
                // place it at random.
                footprints.insert(footprints.begin(),
                                  step % 8 == 0 ? Beside(world, footprints[pick], building)
                                                : RandomFootprint(world, building));
                break;
            case 1: // goes
                what = "goes";
                footprints.erase(footprints.begin() + std::ptrdiff_t(pick));
                break;
            case 2: // moves a little: its hull may take in a neighbour or let one go
                what = "moves";
                footprints[pick].centre +=
                    Vector2(mRandom.Range(-60.0f, 60.0f), mRandom.Range(-60.0f, 60.0f));
                break;
            case 3: // a site grows into its building
                what = "grows";
                // The clearance stays as it was, so it is the footprint's own body that grows by
                // 10.
                footprints[pick].radius += 10.0f;
                break;
            case 4: // off the ground's regions, where no route goes round it
                what = "comes off the ground";
                // The step shifts y slightly, -896 at step 4 and -890 at step 10, so no two share
                // a centre, though with a radius of 60 they overlap.
                footprints.insert(
                    footprints.begin() + std::ptrdiff_t(pick),
                    {Vector2(-900.0f, -900.0f + float(step)), 60.0f, false, world.clearance});
                break;
            default: // listed in another order: their polygons and corners are numbered anew
                what = "swaps places";
                // The modulo pairs the last footprint with the first.
                std::swap(footprints[pick], footprints[(pick + 1) % footprints.size()]);
                break;
            }
            kept.SetFootprints(footprints);
            // Stops at the first mismatch, since each later step is laid over the state this one
            // left.
            ASSERT_NO_FATAL_FAILURE(ExpectAsLaidAfresh(kept, std::string(world.name) + ", step " +
                                                                 std::to_string(step) + ", one " +
                                                                 what));
        }
    }
}

} // namespace
