#include "terrain/FootprintRoutes.h"

#include "common/math/Geometry2.h"
#include "terrain/FootprintRoutesEdgeGrid.h"
#include "terrain/PathSearch.h"
#include "terrain/QuadrantFile.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>
#include <numbers>

namespace {

constexpr float kCornerGap = FootprintRoutes::kCornerGap;
constexpr float kNoLink = 1e10f;
constexpr float kDoubtFactor = 3.0f;    // of the straight way: a way round longer is not believed
constexpr float kBetweenMargin = 16.0f; // scenery this near two buildings stands between them
constexpr float kNarrowestClearance = 20.0f; // the narrowest walkers' margin round an obstacle

// The length of the route from the start, or kNoLink when a leg runs into an obstacle (but for
// the first, out of the obstacle the start stands in).
float ClearLength(const ObstacleSet& set, int region, const Vector2& from, const Polyline2& route) {
    float length = 0.0f;
    Vector2 at = from;
    int hole = -1;
    const bool leavesAHole = region >= 0 && set.FindHole(from, region, hole);
    for (int i = 0; i < route.GetPointCount(); ++i) {
        const Vector2& point = route.GetPoint(i);
        if ((i > 0 || !leavesAHole) && region >= 0 && !set.SegmentClear(region, at, point))
            return kNoLink;
        length += std::sqrt(DistanceSquared(at, point));
        at = point;
    }
    return route.GetPointCount() > 0 ? length : kNoLink;
}

float Cross(const Vector2& a, const Vector2& b) {
    return a.x * b.y - a.y * b.x;
}

// Counter-clockwise hull (monotone chain), closed by repeating its first point.
std::vector<Vector2> ConvexHull(std::vector<Vector2> points) {
    std::sort(points.begin(), points.end(), [](const Vector2& a, const Vector2& b) {
        return a.x < b.x || (a.x == b.x && a.y < b.y);
    });
    std::vector<Vector2> hull(2 * points.size() + 1);
    size_t k = 0;
    for (const Vector2& p : points) {
        while (k >= 2 && Cross(hull[k - 1] - hull[k - 2], p - hull[k - 2]) <= 0.0f)
            --k;
        hull[k++] = p;
    }
    for (size_t i = points.size() - 1, lower = k + 1; i-- > 0;) {
        const Vector2& p = points[i];
        while (k >= lower && Cross(hull[k - 1] - hull[k - 2], p - hull[k - 2]) <= 0.0f)
            --k;
        hull[k++] = p;
    }
    hull.resize(k); // the last point is the first again
    return hull;
}

std::vector<Vector2> Octagon(const Footprint& footprint) {
    // The polygon's edges keep the radius: its corners stand further out.
    const float corner = footprint.radius / std::cos(std::numbers::pi_v<float> / 8.0f);
    std::vector<Vector2> points;
    for (int i = 0; i < FootprintRoutes::kCorners; ++i) {
        const float angle =
            2.0f * std::numbers::pi_v<float> * (float(i) + 0.5f) / float(FootprintRoutes::kCorners);
        points.push_back(footprint.centre + corner * Vector2(std::cos(angle), std::sin(angle)));
    }
    return points;
}

// The polygon of a ring of corners, closed on its first.
Polyline2 ClosedRing(std::vector<Vector2> corners, PolygonMemo* memo = nullptr) {
    corners.push_back(corners.front());
    if (memo)
        return memo->Of(corners);
    Polyline2 ring;
    ring.SetPoints(corners);
    return ring;
}

bool BoundsApart(const Polyline2& a, const Polyline2& b) {
    return a.mMaxX < b.mMinX || b.mMaxX < a.mMinX || a.mMaxY < b.mMinY || b.mMaxY < a.mMinY;
}

bool ConvexOverlap(const Polyline2& a, const Polyline2& b) {
    if (BoundsApart(a, b))
        return false;
    for (int i = 0; i + 1 < a.GetPointCount(); ++i)
        for (int j = 0; j + 1 < b.GetPointCount(); ++j)
            if (SegmentsIntersect(a.GetPoint(i), a.GetPoint(i + 1), b.GetPoint(j),
                                  b.GetPoint(j + 1)) != 0)
                return true;
    return a.Contains(b.GetPoint(0)) || b.Contains(a.GetPoint(0));
}

// Drops the waypoints that a point before them sees past, from each kept point on to the
// farthest it sees: a point where the search crossed an edge, kept by it as a waypoint, would
// lead the walk to the obstacle and back.
void PullTaut(const ObstacleSet& set, int region, const Vector2& from, Polyline2& path) {
    const int last = path.GetPointCount() - 1;
    if (region < 0 || last < 1)
        return;
    std::vector<Vector2> kept;
    Vector2 at = from;
    for (int next = 0; next < last;) {
        int farthest = last;
        while (farthest > next && !set.SegmentClear(region, at, path.GetPoint(farthest)))
            --farthest;
        if (farthest == last)
            break;
        at = path.GetPoint(farthest);
        kept.push_back(at);
        next = farthest + 1;
    }
    if (int(kept.size()) == last)
        return;
    kept.push_back(path.GetPoint(last));
    path.SetPoints(kept);
}

} // namespace

std::vector<Polyline2> MergeFootprints(const std::vector<Footprint>& footprints,
                                       const std::function<bool(const Polyline2&)>& mayMerge,
                                       PolygonMemo* memo) {
    std::vector<std::vector<Vector2>> groups;
    std::vector<Polyline2> polygons;
    std::vector<bool> apart;
    for (const Footprint& footprint : footprints) {
        if (!(footprint.radius > 0.0f))
            continue;
        groups.push_back(Octagon(footprint));
        apart.push_back(footprint.apart);
        polygons.push_back(ClosedRing(groups.back(), memo));
    }
    // Touching groups become one, until no two touch: a hull may reach a third.
    for (bool merged = true; merged;) {
        merged = false;
        for (size_t a = 0; a < polygons.size() && !merged; ++a) {
            for (size_t b = a + 1; b < polygons.size() && !merged; ++b) {
                if (apart[a] || apart[b] || !ConvexOverlap(polygons[a], polygons[b]))
                    continue;
                std::vector<Vector2> joined = groups[a];
                joined.insert(joined.end(), groups[b].begin(), groups[b].end());
                Polyline2 hull;
                if (memo)
                    hull = memo->Of(ConvexHull(joined));
                else
                    hull.SetPoints(ConvexHull(joined));
                if (mayMerge && !mayMerge(hull))
                    continue;
                groups[a] = std::move(joined);
                polygons[a] = hull;
                groups.erase(groups.begin() + std::ptrdiff_t(b));
                polygons.erase(polygons.begin() + std::ptrdiff_t(b));
                apart.erase(apart.begin() + std::ptrdiff_t(b));
                merged = true;
            }
        }
    }
    return polygons;
}

void FootprintRoutes::SetFootprints(std::vector<Footprint> footprints) {
    if (footprints == mFootprints)
        return;
    mFootprints = std::move(footprints);
    mMergedFor = nullptr;
    mBuiltFor[0] = mBuiltFor[1] = nullptr;
}

void FootprintRoutes::Merge(const QuadrantFile& file) {
    // A hull that would reach over the ground's own obstacles could close a passage the
    // buildings leave open: those footprints stay apart.
    const ObstacleSet& walked = file.mObstacleSetA;
    const auto clearOfTheGround = [&](const Polyline2& hull) {
        for (int p = 0; p < walked.GetPolygonCount(); ++p)
            for (int i = 0; i + 1 < hull.GetPointCount(); ++i)
                if (SegmentMeetsPolygon(walked.GetPolygon(p), hull.GetPoint(i),
                                        hull.GetPoint(i + 1)))
                    return false;
        return true;
    };
    // Scenery between two buildings that also reaches into their hull as the narrowest walkers
    // see it is left to them: it would close the way between them that walks to the buildings
    // end in. (Taken as the wider walkers see them, a crystal by a lone store would go too, and
    // walks to the crystals beyond run into it.) Scenery on the rim of the ground's own
    // obstacles is laid all the same: left out, the corner a route rounds there may lie inside
    // it, and walkers sent round it run into the rock, or are pushed off the rim.
    std::vector<Footprint> narrowest;
    auto asNarrowest = [](Footprint footprint) {
        footprint.radius += kNarrowestClearance - footprint.clearance;
        return footprint;
    };
    std::vector<Polyline2> buildings;
    for (const Footprint& footprint : mFootprints) {
        if (footprint.apart || !(footprint.radius > 0.0f))
            continue;
        narrowest.push_back(asNarrowest(footprint));
        buildings.push_back(ClosedRing(Octagon(footprint), &mShapes));
    }
    const std::vector<Polyline2> hulls = MergeFootprints(narrowest, clearOfTheGround, &mShapes);
    // A wider walker does not fit where the narrowest pass between such scenery and the
    // buildings: left out for it, its routes lead through the scenery into a gap it sticks in.
    const bool forTheNarrowest =
        std::none_of(mFootprints.begin(), mFootprints.end(), [](const Footprint& footprint) {
            return footprint.clearance > kNarrowestClearance;
        });
    std::vector<Footprint> laid;
    for (const Footprint& footprint : mFootprints) {
        if (!footprint.apart) {
            laid.push_back(footprint);
            continue;
        }
        const Polyline2 rim = ClosedRing(
            Octagon({footprint.centre, footprint.radius + kBetweenMargin, footprint.apart}),
            &mShapes);
        const auto touching = [&](const Polyline2& building) {
            return ConvexOverlap(rim, building);
        };
        const auto reachesAHull = [&] {
            const Footprint near = asNarrowest(footprint);
            if (!(near.radius > 0.0f))
                return false;
            const Polyline2 nearRing = ClosedRing(Octagon(near), &mShapes);
            return std::any_of(hulls.begin(), hulls.end(), [&](const Polyline2& hull) {
                return ConvexOverlap(nearRing, hull);
            });
        };
        const bool betweenBuildings =
            forTheNarrowest && std::count_if(buildings.begin(), buildings.end(), touching) >= 2 &&
            reachesAHull();
        if (!betweenBuildings)
            laid.push_back(footprint);
    }
    mMerged = MergeFootprints(laid, clearOfTheGround, &mShapes);
    std::vector<BoxGrid::Box> boxes;
    for (const Polyline2& polygon : mMerged)
        boxes.push_back(
            {Vector2(polygon.mMinX, polygon.mMinY), Vector2(polygon.mMaxX, polygon.mMaxY)});
    mMergedBoxes.Build(boxes, kNearMargin);
    mMergedFor = &file;
    mShapes.ForgetUnused();
}

void FootprintRoutes::Rebuild(const QuadrantFile& file, int s) {
    if (mMergedFor != &file)
        Merge(file);
    const ObstacleSet& base = s == 0 ? file.mObstacleSetA : file.mObstacleSetB;
    std::vector<Laying> laying;
    for (const Polyline2& polygon : mMerged) {
        const Vector2 centre(0.5f * (polygon.mMinX + polygon.mMaxX),
                             0.5f * (polygon.mMinY + polygon.mMaxY));
        int region = -1, hole = -1;
        if (base.FindRegion(centre, region) && !base.FindHole(centre, region, hole))
            laying.push_back({&polygon, region});
    }
    // The narrowest walkers keep only the links that run parallel to an edge: linked along
    // every edge, their routes round the hulls left the demo's assault losing more often.
    const bool alongEveryEdge =
        std::any_of(mFootprints.begin(), mFootprints.end(), [](const Footprint& footprint) {
            return footprint.clearance > kNarrowestClearance;
        });
    // Footprints that changed where no route goes round them (off the ground's regions, or
    // left out between buildings) leave the overlay as it was laid.
    if (mLaidOn[s] == &file && mLaidAlongEveryEdge[s] == alongEveryEdge &&
        LaidAsBefore(s, laying)) {
        mBuiltFor[s] = &file;
        return;
    }
    if (mLaidOn[s] != &file) // what the graphs found holds for their own file's polygons
        mRegionGraphs[s].clear();
    ObstacleSet& overlay = mOverlay[s];
    overlay = base; // the copies share the file's graphs until a region gets its own
    mFirstFootprint[s] = base.GetPolygonCount();
    std::vector<int> regions;
    mLaidRegions[s].clear();
    for (const Laying& laid : laying) {
        const int index = overlay.mPolygons.Append(*laid.polygon);
        overlay.mPolygons.GetData()[laid.region].mChildren.Append(index);
        if (std::find(regions.begin(), regions.end(), laid.region) == regions.end())
            regions.push_back(laid.region);
        mLaidRegions[s].push_back(laid.region);
    }
    // Each region's graph is laid over what it was: kept by region, it tests again only what
    // the footprints that came or went can have changed.
    std::vector<FootprintRegionGraph>& graphs = mRegionGraphs[s];
    std::vector<FootprintRegionGraph> laid;
    for (int region : regions) {
        const auto same = std::find_if(graphs.begin(), graphs.end(), [&](const auto& graph) {
            return graph.GetRegion() == region;
        });
        laid.push_back(same == graphs.end() ? FootprintRegionGraph() : std::move(*same));
        laid.back().Build(overlay, region, mFirstFootprint[s], alongEveryEdge);
    }
    graphs = std::move(laid);
    mBuiltFor[s] = mLaidOn[s] = &file;
    mLaidAlongEveryEdge[s] = alongEveryEdge;
}

bool FootprintRoutes::LaidAsBefore(int s, const std::vector<Laying>& laying) const {
    const ObstacleSet& overlay = mOverlay[s];
    if (mLaidRegions[s].size() != laying.size() ||
        size_t(overlay.GetPolygonCount() - mFirstFootprint[s]) != laying.size())
        return false;
    for (size_t i = 0; i < laying.size(); ++i) {
        const Polyline2& before = overlay.GetPolygon(mFirstFootprint[s] + int(i));
        const Polyline2& now = *laying[i].polygon;
        if (mLaidRegions[s][i] != laying[i].region ||
            before.GetPointCount() != now.GetPointCount() ||
            std::memcmp(&before.GetPoint(0), &now.GetPoint(0),
                        size_t(now.GetPointCount()) * sizeof(Vector2)) != 0)
            return false;
    }
    return true;
}

const ObstacleSet& FootprintRoutes::GetOverlay(const QuadrantFile& file, bool useSetA) {
    // Each set is laid when a route first asks for it: walkers use set A alone.
    const int s = useSetA ? 0 : 1;
    if (mBuiltFor[s] != &file)
        Rebuild(file, s);
    return mOverlay[s];
}

FootprintRegionGraph::Counts FootprintRoutes::GetLayingCounts(bool useSetA) const {
    FootprintRegionGraph::Counts sum;
    for (const FootprintRegionGraph& graph : mRegionGraphs[useSetA ? 0 : 1]) {
        const FootprintRegionGraph::Counts& counts = graph.GetCounts();
        sum.footprints += counts.footprints;
        sum.corners += counts.corners;
        sum.freshCorners += counts.freshCorners;
        sum.linksKept += counts.linksKept;
        sum.linksTested += counts.linksTested;
    }
    return sum;
}

bool FootprintRoutes::FindPath(const QuadrantFile& file, const Vector2& from, const Vector2& to,
                               Polyline2& path, bool useSetA) {
    if (mFootprints.empty() || !file.mUseObstacles)
        return file.FindPath(from, to, path, useSetA);
    const ObstacleSet& set = GetOverlay(file, useSetA);
    const int first = mFirstFootprint[useSetA ? 0 : 1];
    int region = -1, goalFootprint = -1;
    if (set.FindRegion(to, region)) {
        int hole = -1;
        if (set.FindHole(to, region, hole) && hole >= first)
            goalFootprint = hole;
    }
    if (goalFootprint >= 0 && set.GetPolygon(goalFootprint).Contains(from)) {
        path.SetPoints({to}); // inside the same footprint: straight there
        return true;
    }
    // The search finds no way where a corner it needs lies inside another obstacle, and it may
    // find one far longer than needed where the overlay's corners hide a short way: then the
    // way back from the goal, a way by one corner, or the shortest way through every corner,
    // the shortest clear one winning. One far longer than the straight way and the file's own
    // is not believed (the overlay has closed a passage) and the file's route is taken, the
    // walk stepping round what it meets; unless that route runs through what stands, where
    // the overlay closed nothing a walker passes (scenery overlapping a store's wall).
    const float doubt = kDoubtFactor * std::sqrt(DistanceSquared(from, to)) + kCornerGap;
    float best = kNoLink;
    if (FindRoute(set, true, from, to, path))
        best = ClearLength(set, -1, from, path);
    if (best > doubt) {
        Polyline2 other;
        auto keep = [&](bool found) {
            const float length = found ? ClearLength(set, region, from, other) : kNoLink;
            if (length < best)
                best = length, path = other;
        };
        keep(RouteBackwards(set, from, to, other));
        keep(RouteByACorner(set, region, first, from, to, other));
        if (best > doubt)
            keep(RouteThroughCorners(set, region, from, to, other));
        if (best > doubt) { // as long as the file's own route (round a lake) it stands
            Polyline2 plain;
            const bool found = file.FindPath(from, to, plain, useSetA);
            if (best >= kNoLink ||
                (best > kDoubtFactor * ClearLength(set, -1, from, plain) + kCornerGap &&
                 !RunsThroughWhatStands(from, plain))) {
                path = plain;
                PullTaut(set, region, from, path);
                return found;
            }
        }
    }
    PullTaut(set, region, from, path);
    if (goalFootprint >= 0)
        path.AddPoint(to);
    return true;
}

bool FootprintRoutes::RouteBackwards(const ObstacleSet& set, const Vector2& from, const Vector2& to,
                                     Polyline2& path) {
    Polyline2 back;
    if (!FindRoute(set, true, to, from, back))
        return false;
    std::vector<Vector2> points;
    for (int i = back.GetPointCount() - 2; i >= 0; --i) // its last point is the start
        points.push_back(back.GetPoint(i));
    points.push_back(to);
    path.SetPoints(points);
    return true;
}

namespace {

// The footprints of the region that the straight way meets first from either end (the one
// nearest the start when it meets none): the corners worth trying lie on them.
std::vector<int> FootprintsMetFirst(const ObstacleSet& set, int region, int firstFootprint,
                                    const Vector2& from, const Vector2& to) {
    const Polyline2& owner = set.GetPolygon(region);
    int nearFrom = -1, nearTo = -1, nearest = -1;
    float fromBest = 3.4e38f, toBest = 3.4e38f, nearestBest = 3.4e38f;
    for (int c = 0; c < owner.GetChildCount(); ++c) {
        const int hole = owner.GetChild(c);
        if (hole < firstFootprint)
            continue;
        const Polyline2& footprint = set.GetPolygon(hole);
        const Vector2 centre(0.5f * (footprint.mMinX + footprint.mMaxX),
                             0.5f * (footprint.mMinY + footprint.mMaxY));
        const float toStart = DistanceSquared(from, centre), toGoal = DistanceSquared(to, centre);
        if (toStart < nearestBest)
            nearestBest = toStart, nearest = hole;
        if (!SegmentMeetsPolygon(footprint, from, to) && !footprint.Contains(from) &&
            !footprint.Contains(to))
            continue;
        if (toStart < fromBest)
            fromBest = toStart, nearFrom = hole;
        if (toGoal < toBest)
            toBest = toGoal, nearTo = hole;
    }
    if (nearFrom < 0)
        return nearest < 0 ? std::vector<int>{} : std::vector<int>{nearest};
    return nearFrom == nearTo ? std::vector<int>{nearFrom} : std::vector<int>{nearFrom, nearTo};
}

} // namespace

bool FootprintRoutes::RouteByACorner(const ObstacleSet& set, int region, int firstFootprint,
                                     const Vector2& from, const Vector2& to, Polyline2& path) {
    if (region < 0)
        return false;
    const Polyline2& owner = set.GetPolygon(region);
    float bestLength = 3.4e38f;
    Polyline2 leg;
    // Start, corner, goal and the searched leg between: kept when it is the shortest yet.
    auto consider = [&](const std::vector<Vector2>& points) {
        float length = 0.0f;
        Vector2 at = from;
        for (const Vector2& point : points)
            length += std::sqrt(DistanceSquared(at, point)), at = point;
        if (length < bestLength) {
            bestLength = length;
            path.SetPoints(points);
        }
    };
    for (const int hole : FootprintsMetFirst(set, region, firstFootprint, from, to)) {
        const Polyline2& footprint = set.GetPolygon(hole);
        for (int v = 0; v + 1 < footprint.GetPointCount(); ++v) {
            const Vector2 corner = footprint.OffsetVertex(v, kCornerGap);
            int inside = -1;
            if (!owner.Contains(corner) || set.FindHole(corner, region, inside))
                continue;
            std::vector<Vector2> points;
            if (set.SegmentClear(region, from, corner) && FindRoute(set, true, corner, to, leg)) {
                points.assign(1, corner);
                for (int i = 0; i < leg.GetPointCount(); ++i)
                    points.push_back(leg.GetPoint(i));
                consider(points);
            }
            if (set.SegmentClear(region, corner, to) && FindRoute(set, true, from, corner, leg)) {
                points.clear();
                for (int i = 0; i < leg.GetPointCount(); ++i)
                    points.push_back(leg.GetPoint(i));
                points.push_back(to);
                consider(points);
            }
        }
    }
    return bestLength < 3.4e38f;
}
