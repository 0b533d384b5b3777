#include "terrain/FootprintRegionGraph.h"

#include "terrain/FootprintRoutes.h"
#include "terrain/FootprintRoutesEdgeGrid.h"
#include "terrain/ObstacleSet.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <optional>

using Corner = FootprintRegionGraph::Corner;

namespace {

float CrossOfUnits(const Vector2& a, const Vector2& b) {
    return a.x * b.y - a.y * b.x;
}

bool SamePoints(const Polyline2& polygon, const std::vector<Vector2>& points) {
    return polygon.GetPointCount() == int(points.size()) &&
           std::memcmp(&polygon.GetPoint(0), points.data(), points.size() * sizeof(Vector2)) == 0;
}

std::vector<Vector2> PointsOf(const Polyline2& polygon) {
    std::vector<Vector2> points;
    for (int i = 0; i < polygon.GetPointCount(); ++i)
        points.push_back(polygon.GetPoint(i));
    return points;
}

Corner MakeCorner(const ObstacleSet& set, int polygon, int vertex, const Vector2& at, int original,
                  int footprint) {
    Corner corner{polygon, vertex, at, original, footprint, 0, {}, {}};
    const Polyline2& shape = set.GetPolygon(polygon);
    const int last = shape.GetPointCount() - 1; // the closing copy
    corner.sides = last;
    if (last < 2)
        return corner;
    const Vector2& c = shape.GetPoint(vertex);
    corner.before = Normalized(shape.GetPoint(vertex == 0 ? last - 1 : vertex - 1) - c);
    corner.after = Normalized(shape.GetPoint(vertex + 1) - c);
    return corner;
}

bool Neighbours(const Corner& a, const Corner& b) {
    if (a.polygon != b.polygon)
        return false;
    const int step = std::abs(a.vertex - b.vertex);
    return step == 1 || step == a.sides - 1;
}

// Whether a straight way leaving the corner in the direction (of unit length) keeps the
// corner's polygon on one side: only such links can lie on a shortest way round.
bool Tangent(const Corner& corner, const Corner& other, const Vector2& direction,
             bool alongEveryEdge) {
    if (corner.sides < 2)
        return true;
    // Where two neighbouring corners' angles differ (on a hull of unlike footprints), their
    // waypoints stand off the edge by unlike gaps and the link between them leans into the
    // polygon's side at one end. It still runs along the edge, and without it the way round
    // the hull is lost.
    if (alongEveryEdge && Neighbours(corner, other))
        return true;
    // A link along an edge runs parallel to it: rounding must not make it cross.
    constexpr float kParallel = 1e-4f; // sine of the angle
    const float before = CrossOfUnits(direction, corner.before);
    const float after = CrossOfUnits(direction, corner.after);
    return std::abs(before) < kParallel || std::abs(after) < kParallel || before * after >= 0.0f;
}

// Both ends keep their polygons on one side. The way back is the way there turned round, which
// negates its unit direction exactly.
bool TangentBothWays(const Corner& a, const Corner& b, bool alongEveryEdge) {
    const Vector2 direction = Normalized(b.at - a.at);
    return Tangent(a, b, direction, alongEveryEdge) &&
           Tangent(b, a, Vector2(-direction.x, -direction.y), alongEveryEdge);
}

// The region's polygons (itself and its holes), or its footprints alone.
std::vector<int> RegionPolygons(const ObstacleSet& set, int region, int firstFootprint) {
    const Polyline2& owner = set.GetPolygon(region);
    std::vector<int> polygons;
    if (firstFootprint < 0)
        polygons.push_back(region);
    for (int c = 0; c < owner.GetChildCount(); ++c)
        if (owner.GetChild(c) >= firstFootprint)
            polygons.push_back(owner.GetChild(c));
    return polygons;
}

bool MeetsAny(const std::vector<const Polyline2*>& polygons, const Vector2& a, const Vector2& b) {
    return std::any_of(polygons.begin(), polygons.end(), [&](const Polyline2* polygon) {
        return SegmentMeetsPolygon(*polygon, a, b);
    });
}

bool AnyContains(const std::vector<const Polyline2*>& polygons, const Vector2& point) {
    return std::any_of(polygons.begin(), polygons.end(),
                       [&](const Polyline2* polygon) { return polygon->Contains(point); });
}

} // namespace

// The footprints of this build against the last one's.
struct FootprintRegionGraph::Change {
    Change(const ObstacleSet& laidIn, int laidRegion, bool anew)
        : set(laidIn), region(laidRegion), afresh(anew) {}

    const ObstacleSet& set;
    int region;
    bool afresh;                           // nothing of the last build holds
    std::vector<int> footprints;           // the region's, as set indices
    std::vector<int> before;               // each one's place in the last build, or -1
    std::vector<const Polyline2*> added;   // not in the last build
    std::vector<Polyline2> gone;           // in the last build only
    std::vector<const Polyline2*> removed; // the gone ones
    std::vector<int> oldCorner;            // of each corner laid, or -1 for one new
    std::vector<int> newCorner;            // of each corner of the last build, or -1 gone
    // Laid on the first test that needs them.
    mutable std::optional<EdgeGrid> everyEdge, footprintEdges;

    bool SeesPast(const Vector2& a, const Vector2& b) const {
        if (!everyEdge)
            everyEdge.emplace(set, RegionPolygons(set, region, -1));
        return !everyEdge->SegmentMeets(a, b);
    }
    bool FootprintBetween(const Vector2& a, const Vector2& b, int first) const {
        if (!footprintEdges)
            footprintEdges.emplace(set, RegionPolygons(set, region, first));
        return footprintEdges->SegmentMeets(a, b);
    }
};

void FootprintRegionGraph::Build(ObstacleSet& set, int region, int firstFootprint,
                                 bool alongEveryEdge) {
    const Polyline2& owner = set.GetPolygon(region);
    const std::shared_ptr<VisibilityGraph> original = owner.GetGraph();
    Change change(set, region,
                  region != mRegion || original != mOriginal || alongEveryEdge != mAlongEveryEdge ||
                      firstFootprint != mFirst);
    if (change.afresh) {
        mFootprints.clear();
        mCorners.clear();
        mPairs.clear();
    }
    mRegion = region;
    mOriginal = original;
    mAlongEveryEdge = alongEveryEdge;
    mFirst = firstFootprint;

    // Footprints are matched point for point; a moved or reshaped one is gone and added.
    std::vector<bool> kept(mFootprints.size(), false);
    for (int c = 0; c < owner.GetChildCount(); ++c) {
        const int hole = owner.GetChild(c);
        if (hole < firstFootprint)
            continue;
        const Polyline2& footprint = set.GetPolygon(hole);
        int before = -1;
        for (size_t f = 0; f < mFootprints.size() && before < 0; ++f)
            if (!kept[f] && SamePoints(footprint, mFootprints[f]))
                before = int(f);
        if (before >= 0)
            kept[size_t(before)] = true;
        else
            change.added.push_back(&footprint);
        change.footprints.push_back(hole);
        change.before.push_back(before);
    }
    for (size_t f = 0; f < mFootprints.size(); ++f) {
        if (kept[f])
            continue;
        change.gone.emplace_back();
        change.gone.back().SetPoints(mFootprints[f]);
    }
    for (const Polyline2& gone : change.gone)
        change.removed.push_back(&gone);

    mCounts = {};
    LayCorners(set, change);
    // Each corner's list keeps its room from one build to the next.
    std::vector<std::vector<int>>& partners = mPartners;
    partners.resize(mCorners.size());
    for (std::vector<int>& list : partners)
        list.clear();
    LinkCorners(change, partners);
    mCounts.footprints = int(change.footprints.size());
    mCounts.corners = int(mCorners.size());

    // The file's links that stand come first, then the others in the order of their corners.
    std::vector<VisibilityGraphNode> nodes;
    nodes.reserve(mCorners.size());
    for (const Corner& corner : mCorners)
        nodes.emplace_back(corner.polygon, corner.vertex);
    // Each corner's links are counted first and made at their number, not grown one by one.
    for (size_t a = 0; a < mCorners.size(); ++a) {
        std::sort(partners[a].begin(), partners[a].end());
        const int from = mCorners[a].original;
        const VisibilityGraphNode* node = from >= 0 ? &original->nodes[size_t(from)] : nullptr;
        const signed char* clear =
            node ? mOriginalClear.data() + mFirstLink[size_t(from)] : nullptr;
        int count = int(partners[a].size());
        for (int l = 0; node && l < node->GetLinkCount(); ++l)
            count += clear[l] == 1 ? 1 : 0;
        DynamicArray<VisibilityGraphLink>& links = nodes[a].mLinks;
        links.SetSize(count);
        VisibilityGraphLink* next = links.GetData();
        for (int l = 0; node && l < node->GetLinkCount(); ++l)
            if (clear[l] == 1)
                *next++ = {mCornerOfOriginal[size_t(node->mLinks.GetData()[l].node)],
                           node->mLinks.GetData()[l].cost};
        for (int b : partners[a]) {
            const size_t low = std::min(a, size_t(b)), high = std::max(a, size_t(b));
            *next++ = {b, std::sqrt(DistanceSquared(mCorners[low].at, mCorners[high].at))};
        }
    }
    Polyline2& laid = set.mPolygons.GetData()[region];
    laid.SetGraph(std::move(nodes));
    if (const std::shared_ptr<VisibilityGraph>& graph = laid.GetGraph()) {
        graph->positions.reserve(graph->positions.size() + mCorners.size());
        for (const Corner& corner : mCorners)
            graph->positions.push_back(corner.at);
    }
}

void FootprintRegionGraph::LayCorners(const ObstacleSet& set, Change& change) {
    const Polyline2& owner = set.GetPolygon(change.region);
    const float gap = FootprintRoutes::kCornerGap;
    std::vector<Corner> corners;
    std::vector<int> cornerOfOriginal(mOriginal ? mOriginal->nodes.size() : 0, -1);
    const auto insideFootprint = [&](const Vector2& point) {
        for (int hole : change.footprints)
            if (set.GetPolygon(hole).Contains(point))
                return true;
        return false;
    };
    // A corner that stood clear stands unless a footprint come covers it.
    const auto stands = [&](int before, const auto& test, const Vector2& at) {
        if (before >= 0)
            return !AnyContains(change.added, at);
        return test(at);
    };
    for (size_t i = 0; i < cornerOfOriginal.size(); ++i) {
        const VisibilityGraphNode& node = mOriginal->nodes[i];
        const Vector2 at = set.GetPolygon(node.mPolygon).OffsetVertex(node.mVertex, gap);
        const int before = change.afresh ? -1 : mCornerOfOriginal[i];
        if (!stands(
                before, [&](const Vector2& point) { return !insideFootprint(point); }, at))
            continue;
        cornerOfOriginal[i] = int(corners.size());
        change.oldCorner.push_back(before);
        corners.push_back(MakeCorner(set, node.mPolygon, node.mVertex, at, int(i), -1));
    }
    std::vector<int> firstVertex, cornerAtVertex;
    for (size_t f = 0; f < change.footprints.size(); ++f) {
        const int hole = change.footprints[f];
        const Polyline2& footprint = set.GetPolygon(hole);
        const int place = change.before[f];
        firstVertex.push_back(int(cornerAtVertex.size()));
        for (int v = 0; v + 1 < footprint.GetPointCount(); ++v) {
            const Vector2 at = footprint.OffsetVertex(v, gap);
            const int before =
                place < 0 ? -1 : mCornerAtVertex[size_t(mFirstVertex[size_t(place)] + v)];
            const bool open = stands(
                before,
                [&](const Vector2& point) {
                    int inside = -1;
                    return owner.Contains(point) && !set.FindHole(point, change.region, inside);
                },
                at);
            cornerAtVertex.push_back(open ? int(corners.size()) : -1);
            if (!open)
                continue;
            change.oldCorner.push_back(before);
            corners.push_back(MakeCorner(set, hole, v, at, -1, int(f)));
        }
    }
    change.newCorner.assign(mCorners.size(), -1);
    for (size_t c = 0; c < corners.size(); ++c)
        if (change.oldCorner[c] >= 0)
            change.newCorner[size_t(change.oldCorner[c])] = int(c);
    mCorners = std::move(corners);
    mCornerOfOriginal = std::move(cornerOfOriginal);
    mFirstVertex = std::move(firstVertex);
    mCornerAtVertex = std::move(cornerAtVertex);
    mFootprints.clear();
    for (int hole : change.footprints)
        mFootprints.push_back(PointsOf(set.GetPolygon(hole)));
}

void FootprintRegionGraph::LinkCorners(const Change& change,
                                       std::vector<std::vector<int>>& partners) {
    // Whether a way known clear or blocked before still is: a clear one unless an edge come
    // cuts it, a blocked one unless an edge gone may have been what blocked it.
    const auto clear = [&](signed char before, const Vector2& a, const Vector2& b,
                           const auto& test) {
        if (before == 1 || (before == 0 && !MeetsAny(change.removed, a, b))) {
            ++mCounts.linksKept;
            return before == 1 && !MeetsAny(change.added, a, b);
        }
        ++mCounts.linksTested;
        return test(a, b);
    };
    // The file's links stay unless a footprint stands in their way.
    const size_t nodeCount = mOriginal ? mOriginal->nodes.size() : 0;
    if (change.afresh) {
        mFirstLink.assign(nodeCount + 1, 0);
        for (size_t i = 0; i < nodeCount; ++i)
            mFirstLink[i + 1] = mFirstLink[i] + mOriginal->nodes[i].GetLinkCount();
        mOriginalClear.assign(size_t(mFirstLink[nodeCount]), -1);
    }
    const auto clearOfFootprints = [&](const Vector2& a, const Vector2& b) {
        return !change.FootprintBetween(a, b, mFirst);
    };
    for (size_t i = 0; i < nodeCount; ++i) {
        const VisibilityGraphNode& node = mOriginal->nodes[i];
        const int a = mCornerOfOriginal[i];
        for (int l = 0; l < node.GetLinkCount(); ++l) {
            signed char& state = mOriginalClear[size_t(mFirstLink[i] + l)];
            const int target = node.mLinks.GetData()[l].node;
            const int b = a < 0 || target < 0 || size_t(target) >= nodeCount
                              ? -1
                              : mCornerOfOriginal[size_t(target)];
            if (b < 0) {
                state = -1;
                continue;
            }
            state = clear(state, mCorners[size_t(a)].at, mCorners[size_t(b)].at, clearOfFootprints)
                        ? 1
                        : 0;
        }
    }
    // Footprint corners link to every corner they see past everything, both ways.
    const auto seesPast = [&](const Vector2& a, const Vector2& b) { return change.SeesPast(a, b); };
    std::vector<Pair> pairs;
    for (const Pair& pair : mPairs) {
        const int a = change.newCorner[size_t(pair.a)], b = change.newCorner[size_t(pair.b)];
        if (a < 0 || b < 0)
            continue;
        // Turned round, the way is tested anew: the sight test is not symmetric to the bit.
        const signed char before = a < b ? static_cast<signed char>(pair.clear) : -1;
        const int low = std::min(a, b), high = std::max(a, b);
        pairs.push_back(
            {low, high,
             clear(before, mCorners[size_t(low)].at, mCorners[size_t(high)].at, seesPast)});
    }
    const size_t count = mCorners.size();
    for (size_t f = 0; f < count; ++f) {
        if (change.oldCorner[f] >= 0)
            continue;
        ++mCounts.freshCorners;
        for (size_t other = 0; other < count; ++other) {
            if (other == f || (other < f && change.oldCorner[other] < 0))
                continue; // paired already
            const size_t a = std::min(f, other), b = std::max(f, other);
            if (mCorners[a].original >= 0 && mCorners[b].original >= 0)
                continue;
            if (!TangentBothWays(mCorners[a], mCorners[b], mAlongEveryEdge))
                continue;
            ++mCounts.linksTested;
            pairs.push_back({int(a), int(b), change.SeesPast(mCorners[a].at, mCorners[b].at)});
        }
    }
    for (const Pair& pair : pairs) {
        if (!pair.clear)
            continue;
        partners[size_t(pair.a)].push_back(pair.b);
        partners[size_t(pair.b)].push_back(pair.a);
    }
    mPairs = std::move(pairs);
}
