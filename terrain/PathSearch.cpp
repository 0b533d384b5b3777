#include "terrain/PathSearch.h"

#include "common/math/Geometry2.h"
#include "terrain/ObstacleSet.h"
#include "terrain/Polyline2.h"
#include "terrain/QuadrantFile.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <utility>
#include <vector>

namespace {

constexpr float kPushOut = 0.5f;    // from an edge into open ground
constexpr float kCornerGap = 16.0f; // a waypoint's distance from the corner it rounds
constexpr float kUnreached = 1e10f;

// Nearest edge of one polygon to point, kept only when strictly nearer than best.
void NearestEdge(const Polyline2& polygon, int index, const Vector2& point, float& best,
                 int& bestPolygon, int& bestEdge) {
    for (int i = 0; i + 1 < polygon.GetPointCount(); ++i) {
        const float d =
            PointSegmentDistanceSquared(point, polygon.GetPoint(i), polygon.GetPoint(i + 1));
        if (d < best) {
            best = d;
            bestPolygon = index;
            bestEdge = i;
        }
    }
}

// The point on the edge moved 0.5 off the polygon, kept 16 from the ends of a long edge.
Vector2 PushOffEdge(const Polyline2& polygon, int edge, const Vector2& point) {
    const Vector2 a = polygon.OffsetVertex(edge, kPushOut);
    const Vector2 b = polygon.OffsetVertex(edge + 1, kPushOut);
    const float length = std::sqrt(DistanceSquared(a, b));
    const float tMin = length >= 2.0f * kCornerGap ? kCornerGap / length : 0.5f;
    Vector2 out;
    float t = 0.0f;
    ClosestPointOnSegment(point, a, b, out, t, tMin, 1.0f - tMin);
    return out;
}

// The crossing moved on along the segment; a segment of no length moves nothing.
Vector2 MoveOn(const Vector2& crossing, const Vector2& from, const Vector2& to, float distance) {
    return crossing + distance * Normalized(to - from);
}

// The end of the crossed edge nearer the crossing; the closing copy is the first point.
int NearerEnd(const Polyline2& polygon, int edge, const Vector2& crossing) {
    const int later = edge + 1;
    const bool laterNearer = DistanceSquared(crossing, polygon.GetPoint(later)) <
                             DistanceSquared(crossing, polygon.GetPoint(edge));
    if (!laterNearer)
        return edge;
    return later == polygon.GetPointCount() - 1 ? 0 : later;
}

int FindNode(const VisibilityGraph& graph, GraphCorner corner) {
    for (size_t i = 0; i < graph.nodes.size(); ++i) {
        if (graph.nodes[i].mPolygon == corner.polygon && graph.nodes[i].mVertex == corner.vertex)
            return int(i);
    }
    return -1;
}

} // namespace

// --- ObstacleSet helpers ------------------------------------------------------------------

bool ObstacleSet::FindRegion(const Vector2& point, int& root) const {
    for (int r = 0; r < GetRootCount(); ++r) {
        if (GetPolygon(GetRoot(r)).Contains(point)) {
            root = GetRoot(r);
            return true;
        }
    }
    return false;
}

bool ObstacleSet::FindHole(const Vector2& point, int region, int& hole) const {
    const Polyline2& owner = GetPolygon(region);
    for (int c = 0; c < owner.GetChildCount(); ++c) {
        // Most holes lie off the point: their bounds turn them away without a call.
        const Polyline2& polygon = GetPolygon(owner.GetChild(c));
        if (polygon.InBounds(point) && polygon.Contains(point)) {
            hole = owner.GetChild(c);
            return true;
        }
    }
    return false;
}

bool ObstacleSet::IsClear(int region, float radius, const Vector2& point) const {
    const float limit = radius * radius;
    // No edge lies nearer than no distance: a bare point, or a radius too small to square, is
    // clear wherever it lies, and walkers ask of bare points often.
    if (!(limit > 0.0f))
        return true;
    const float reach = std::abs(radius) + SegmentDistanceSlack(point);
    auto clear = [&](const Polyline2& polygon) {
        // A hole wholly off to one side has every edge so: walkers ask far from most holes.
        if (AreBoxesApart(point, point, Vector2(polygon.mMinX, polygon.mMinY),
                          Vector2(polygon.mMaxX, polygon.mMaxY), reach))
            return true;
        for (int i = 0; i + 1 < polygon.GetPointCount(); ++i) {
            const Vector2& a = polygon.GetPoint(i);
            const Vector2& b = polygon.GetPoint(i + 1);
            // Most edges lie well off to one side: no distance needs working out for them.
            if (IsBeyondSegmentBox(point, a, b, reach))
                continue;
            if (PointSegmentDistanceSquared(point, a, b) < limit)
                return false;
        }
        return true;
    };
    const Polyline2& owner = GetPolygon(region);
    if (!clear(owner))
        return false;
    for (int c = 0; c < owner.GetChildCount(); ++c) {
        if (!clear(GetPolygon(owner.GetChild(c))))
            return false;
    }
    return true;
}

bool ObstacleSet::IsClearAlong(const Vector2& a, const Vector2& b, float radius) const {
    int region = -1, hole = -1;
    if (!FindRegion(a, region) || FindHole(a, region, hole))
        return false;
    const SegmentBox box(a, b);
    // Twice the slack: the points looked at along the segment may stray off its box by rounding.
    const float reach =
        std::abs(radius) + 2.0f * SegmentDistanceSlack(Vector2(std::max(-box.low.x, box.high.x),
                                                               std::max(-box.low.y, box.high.y)));
    auto far = [&](const Polyline2& polygon) {
        for (int i = 0; i + 1 < polygon.GetPointCount(); ++i) {
            const SegmentBox edge(polygon.GetPoint(i), polygon.GetPoint(i + 1));
            if (!AreBoxesApart(box.low, box.high, edge.low, edge.high, reach))
                return false;
        }
        return true;
    };
    // No edge crossed: each point lies in the polygons a lies in, and in no other.
    for (int r = 0; r < GetRootCount(); ++r) {
        if (!far(GetPolygon(GetRoot(r))))
            return false;
        if (GetRoot(r) == region)
            break;
    }
    const Polyline2& owner = GetPolygon(region);
    for (int c = 0; c < owner.GetChildCount(); ++c)
        if (!far(GetPolygon(owner.GetChild(c))))
            return false;
    return true;
}

bool ObstacleSet::PushOutOfRegions(const Vector2& point, int& root, Vector2& out) const {
    float best = 3.4e38f;
    int polygon = -1, edge = -1;
    for (int r = 0; r < GetRootCount(); ++r)
        NearestEdge(GetPolygon(GetRoot(r)), GetRoot(r), point, best, polygon, edge);
    if (polygon < 0)
        return false;
    root = polygon;
    out = PushOffEdge(GetPolygon(polygon), edge, point);
    return true;
}

bool ObstacleSet::PushOutOfPolygon(const Vector2& point, int polygon, Vector2& out) const {
    float best = 3.4e38f;
    int found = -1, edge = -1;
    NearestEdge(GetPolygon(polygon), polygon, point, best, found, edge);
    if (found < 0)
        return false;
    out = PushOffEdge(GetPolygon(polygon), edge, point);
    return true;
}

bool ObstacleSet::FirstCrossingInRegion(int region, const Vector2& start, const Vector2& end,
                                        float& t, int& polygon, int& edge, Vector2& point) const {
    t = 1.1f;
    auto test = [&](int index) {
        const Polyline2& shape = GetPolygon(index);
        if (shape.SegmentMissesBounds(start, end)) // most do, told without a call
            return;
        float at = 0.0f;
        int crossed = -1;
        Vector2 where;
        if (shape.FirstCrossing(start, end, at, crossed, where) && at < t) {
            t = at;
            polygon = index;
            edge = crossed;
            point = where;
        }
    };
    test(region);
    const Polyline2& owner = GetPolygon(region);
    for (int c = 0; c < owner.GetChildCount(); ++c)
        test(owner.GetChild(c));
    return t <= 1.0f;
}

bool ObstacleSet::SegmentClear(int region, const Vector2& start, const Vector2& end) const {
    const Polyline2& owner = GetPolygon(region);
    if (owner.CrossesInside(start, end))
        return false;
    for (int c = 0; c < owner.GetChildCount(); ++c) {
        // Most holes lie off the segment: their bounds turn them away without a call.
        const Polyline2& hole = GetPolygon(owner.GetChild(c));
        if (!hole.SegmentMissesBounds(start, end) && hole.CrossesInside(start, end))
            return false;
    }
    return true;
}

bool ObstacleSet::ClipToRoots(const Vector2& from, const Vector2& to, int& root, Vector2& point,
                              float distance) const {
    float best = 1.1f;
    for (int r = 0; r < GetRootCount(); ++r) {
        float t = 0.0f;
        int edge = -1;
        Vector2 crossing;
        if (GetPolygon(GetRoot(r)).FirstCrossing(from, to, t, edge, crossing) && t < best) {
            best = t;
            root = GetRoot(r);
            point = MoveOn(crossing, from, to, distance);
        }
    }
    return best <= 1.0f;
}

bool ObstacleSet::ClipToPolygon(const Vector2& from, const Vector2& to, int polygon, Vector2& point,
                                float distance) const {
    float t = 0.0f;
    int edge = -1;
    Vector2 crossing;
    if (!GetPolygon(polygon).FirstCrossing(from, to, t, edge, crossing))
        return false;
    point = MoveOn(crossing, from, to, distance);
    return true;
}

// --- The graph search -------------------------------------------------------------------

int VisibilityGraphSearch(VisibilityGraph& graph, GraphCorner source, GraphCorner target) {
    if (graph.records.size() != graph.nodes.size() || graph.nodes.empty())
        return 0;
    for (VisibilitySearchRecord& record : graph.records)
        record = {kUnreached, -1, 0};
    const int from = FindNode(graph, source);
    const int to = FindNode(graph, target);
    if (from < 0)
        return 0;
    // A heap keyed by (cost, node) settles the cheapest node first and, on equal costs, the
    // lowest index, as a scan in node order would; stale entries are skipped. With waypoint
    // positions the key adds the straight distance left to the target.
    const bool headed = to >= 0 && graph.positions.size() == graph.nodes.size();
    const auto estimate = [&](int node) {
        return headed ? std::sqrt(DistanceSquared(graph.positions[size_t(node)],
                                                  graph.positions[size_t(to)]))
                      : 0.0f;
    };
    using Entry = std::pair<float, int>;
    static thread_local std::vector<Entry> heap;
    heap.clear();
    graph.records[size_t(from)].cost = 0.0f;
    heap.emplace_back(estimate(from), from);
    int settled = 0;
    while (!heap.empty()) {
        std::pop_heap(heap.begin(), heap.end(), std::greater<>());
        const auto [key, node] = heap.back();
        heap.pop_back();
        VisibilitySearchRecord& picked = graph.records[size_t(node)];
        const float cost = picked.cost;
        if (picked.visited || key != cost + estimate(node))
            continue;
        picked.visited = 1;
        ++settled;
        if (node == to)
            return settled;
        // A node without links is settled like any other: the search goes on from the rest.
        const VisibilityGraphNode& links = graph.nodes[size_t(node)];
        for (int i = 0; i < links.GetLinkCount(); ++i) {
            const VisibilityGraphLink& link = links.mLinks.GetData()[i];
            if (link.node < 0 || size_t(link.node) >= graph.nodes.size())
                continue;
            VisibilitySearchRecord& next = graph.records[size_t(link.node)];
            if (next.visited)
                continue;
            // The first link to a target gives its cost, as the node's lookup does.
            const float linked = cost + links.GetLinkCost(link.node);
            if (linked < next.cost) {
                next.cost = linked;
                next.parent = node;
                heap.emplace_back(linked + estimate(link.node), link.node);
                std::push_heap(heap.begin(), heap.end(), std::greater<>());
            }
        }
    }
    return 0;
}

// --- Routes -------------------------------------------------------------------------------

namespace {

// The end of the crossed edge nearer the crossing. A graph built at run time leaves out corners
// that another obstacle covers: then the other end, or else the polygon's corner in the graph
// nearest the crossing.
GraphCorner CornerInGraph(const VisibilityGraph* graph, const Polyline2& crossed, int polygon,
                          int edge, const Vector2& crossing) {
    const GraphCorner nearer{polygon, NearerEnd(crossed, edge, crossing)};
    if (!graph || graph->positions.empty() || FindNode(*graph, nearer) >= 0)
        return nearer;
    const int last = crossed.GetPointCount() - 1;
    const GraphCorner other{polygon,
                            nearer.vertex == edge ? (edge + 1 == last ? 0 : edge + 1) : edge};
    if (FindNode(*graph, other) >= 0)
        return other;
    GraphCorner best = nearer;
    float bestDistance = 3.4e38f;
    for (const VisibilityGraphNode& node : graph->nodes) {
        if (node.mPolygon != polygon)
            continue;
        const float d = DistanceSquared(crossed.GetPoint(node.mVertex), crossing);
        if (d < bestDistance)
            bestDistance = d, best = {polygon, node.mVertex};
    }
    return best;
}

// Where the straight way first crosses an edge of the region, going one way: found once, for
// the test of a straight route and for the corners round.
struct Crossing {
    float t = 0.0f;
    int polygon = -1, edge = -1;
    Vector2 point;
};

// The corners the route may pass, from the crossing nearest the start (ahead) to the one
// nearest the goal (back); empty when the graph has no way round.
bool CandidateCorners(const ObstacleSet& set, int region, const Crossing& ahead,
                      const Crossing& back, std::vector<Vector2>& candidates, int crossed[2]) {
    const Polyline2& crossed1 = set.GetPolygon(ahead.polygon);
    const Polyline2& crossed2 = set.GetPolygon(back.polygon);
    const std::shared_ptr<VisibilityGraph>& graph = set.GetPolygon(region).GetGraph();
    const GraphCorner corner1 =
        CornerInGraph(graph.get(), crossed1, ahead.polygon, ahead.edge, ahead.point);
    const GraphCorner corner2 =
        CornerInGraph(graph.get(), crossed2, back.polygon, back.edge, back.point);
    // Only a corner taken in place of a covered end may lie across the polygon from the crossing.
    crossed[0] =
        corner1.vertex == NearerEnd(crossed1, ahead.edge, ahead.point) ? -1 : ahead.polygon;
    crossed[1] = corner2.vertex == NearerEnd(crossed2, back.edge, back.point) ? -1 : back.polygon;
    candidates.push_back(ahead.point);
    if (corner1.polygon == corner2.polygon && corner1.vertex == corner2.vertex) {
        // One corner to round: it stands off like every waypoint of the graph.
        candidates.push_back(crossed1.OffsetVertex(corner1.vertex, kCornerGap));
        candidates.push_back(back.point);
        return true;
    }
    if (!graph || VisibilityGraphSearch(*graph, corner2, corner1) == 0)
        return false;
    for (int node = FindNode(*graph, corner1); node >= 0;
         node = graph->records[size_t(node)].parent) {
        const VisibilityGraphNode& corner = graph->nodes[size_t(node)];
        candidates.push_back(
            set.GetPolygon(corner.mPolygon).OffsetVertex(corner.mVertex, kCornerGap));
    }
    candidates.push_back(back.point);
    return true;
}

// Whether a leg runs through the polygon rather than grazing it: it reaches deeper than a tenth
// of the polygon's narrower side. A footprint's outer part is clearance, which a leg past its
// rounded corner may cut; its core is what stands there.
bool RunsThrough(const Polyline2& polygon, const Vector2& start, const Vector2& end) {
    constexpr float kGrazingShare = 0.1f;
    const float narrower = std::min(polygon.mMaxX - polygon.mMinX, polygon.mMaxY - polygon.mMinY);
    return polygon.DepthReached(start, end) > kGrazingShare * narrower;
}

// Drops the candidates that the start or the goal sees past. Where the start sees past the
// candidates the goal needs and the other way round, one candidate both see is kept. False when
// a crossing kept leads to its corner through the polygon it lies on: every corner near it
// covered, the corner taken lies across it (a start in a pocket the footprints close round).
bool AppendShortcut(const ObstacleSet& set, int region, const Vector2& start, const Vector2& goal,
                    const std::vector<Vector2>& c, const int crossed[2],
                    std::vector<Vector2>& route) {
    const int m = int(c.size());
    int first = m - 2;
    for (int k = 1; k < m; ++k) {
        if (!set.SegmentClear(region, start, c[size_t(k)])) {
            first = k - 1;
            break;
        }
    }
    int last = 1;
    for (int k = m - 2; k >= 0; --k) {
        if (!set.SegmentClear(region, goal, c[size_t(k)])) {
            last = k + 1;
            break;
        }
    }
    if (first > last) {
        // Both ends see every candidate from last to first: one of them must still be walked
        // past, or the route would run straight through the obstacle. The shortest way wins.
        int best = last;
        float bestLength = 3.4e38f;
        for (int k = last; k <= first; ++k) {
            const float length = std::sqrt(DistanceSquared(start, c[size_t(k)])) +
                                 std::sqrt(DistanceSquared(c[size_t(k)], goal));
            if (length < bestLength)
                bestLength = length, best = k;
        }
        route.push_back(c[size_t(best)]);
        return true;
    }
    if ((first == 0 && crossed[0] >= 0 && RunsThrough(set.GetPolygon(crossed[0]), c[0], c[1])) ||
        (last == m - 1 && crossed[1] >= 0 &&
         RunsThrough(set.GetPolygon(crossed[1]), c[size_t(m - 1)], c[size_t(m - 2)])))
        return false;
    for (int k = first; k <= last; ++k)
        route.push_back(c[size_t(k)]);
    return true;
}

bool Route(const ObstacleSet& set, bool useObstacles, const Vector2& from, Vector2 goal,
           std::vector<Vector2>& route) {
    if (!useObstacles || set.GetRootCount() == 0) {
        route.push_back(goal);
        return true;
    }
    Vector2 start = from;
    int region = -1;
    bool moved = false;
    if (!set.FindRegion(start, region)) {
        set.PushOutOfRegions(start, region, start);
        moved = true;
    }
    int hole = -1;
    if (set.FindHole(start, region, hole)) {
        Vector2 out = start;
        if (set.GetPolygon(hole).Contains(goal)) {
            set.PushOutOfPolygon(start, hole, out);
            route.push_back(out);
            return true;
        }
        set.PushOutOfPolygon(start, hole, start);
        moved = true;
    }
    if (moved)
        route.push_back(start);
    int goalRegion = -1, goalHole = -1, root = -1;
    if (set.FindRegion(goal, goalRegion)) {
        if (goalRegion != region)
            set.ClipToPolygon(goal, start, region, goal, kPushOut);
        else if (set.FindHole(goal, region, goalHole))
            set.PushOutOfPolygon(goal, goalHole, goal);
    } else {
        set.ClipToRoots(goal, start, root, goal, kPushOut);
    }
    Crossing ahead, back;
    if (!set.FirstCrossingInRegion(region, start, goal, ahead.t, ahead.polygon, ahead.edge,
                                   ahead.point) ||
        !set.FirstCrossingInRegion(region, goal, start, back.t, back.polygon, back.edge,
                                   back.point)) {
        route.push_back(goal);
        return true;
    }
    static thread_local std::vector<Vector2> candidates;
    candidates.clear();
    int crossed[2] = {-1, -1};
    if (!CandidateCorners(set, region, ahead, back, candidates, crossed)) {
        route.push_back(goal);
        return false;
    }
    const bool found = AppendShortcut(set, region, start, goal, candidates, crossed, route);
    route.push_back(goal);
    return found;
}

} // namespace

bool FindRoute(const ObstacleSet& set, bool useObstacles, const Vector2& from, const Vector2& to,
               Polyline2& path) {
    static thread_local std::vector<Vector2> route;
    route.clear();
    const bool found = Route(set, useObstacles, from, to, route);
    path.SetPoints(route);
    return found;
}

bool IsPassablePoint(const ObstacleSet& set, bool useObstacles, const Vector2& point,
                     float radius) {
    if (!useObstacles || set.GetRootCount() == 0)
        return true;
    int region = -1, hole = -1;
    if (!set.FindRegion(point, region) || set.FindHole(point, region, hole))
        return false;
    return set.IsClear(region, radius, point);
}

bool QuadrantFile::FindPath(const Vector2& from, const Vector2& to, Polyline2& path,
                            bool useSetA) const {
    return FindRoute(useSetA ? mObstacleSetA : mObstacleSetB, mUseObstacles, from, to, path);
}

bool QuadrantFile::IsPassable(const Vector2& point, float radius, bool useSetA) const {
    return IsPassablePoint(useSetA ? mObstacleSetA : mObstacleSetB, mUseObstacles, point, radius);
}

bool QuadrantFile::IsPassableAlong(const Vector2& a, const Vector2& b, float radius,
                                   bool useSetA) const {
    const ObstacleSet& set = useSetA ? mObstacleSetA : mObstacleSetB;
    return !mUseObstacles || set.GetRootCount() == 0 || set.IsClearAlong(a, b, radius);
}
