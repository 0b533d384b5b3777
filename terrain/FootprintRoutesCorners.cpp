// The footprints' last resort: a shortest way through the region's corners, from every corner
// the start sees to every corner that sees the goal.

#include "terrain/FootprintRoutes.h"

#include "terrain/PathSearch.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <utility>
#include <vector>

// Runs Dijkstra's search over the region's visibility graph, with each corner in sight of the
// start as a source, and tries a last leg to the goal from each corner it settles. The path is
// written only when a way is found; on false it is left as it came.
bool FootprintRoutes::RouteThroughCorners(const ObstacleSet& set, int region, const Vector2& from,
                                          const Vector2& to, Polyline2& path) {
    if (region < 0)
        return false;
    const std::shared_ptr<VisibilityGraph>& graph = set.GetPolygon(region).GetGraph();
    // One index serves both the positions and the nodes below, so lists of different length cannot
    // be searched.
    if (!graph || graph->positions.size() != graph->nodes.size())
        return false;
    std::vector<Vector2> points;
    Vector2 start = from, goal = to;
    int hole = -1;
    // The moved start becomes the path's first point, as the walker must get there before the
    // first leg; a start in the open is not listed.
    if (set.FindHole(start, region, hole)) { // out of what the start stands in first
        set.PushOutOfPolygon(start, hole, start);
        points.push_back(start);
    }
    // The path then ends at the moved goal, not at the point asked for.
    if (set.FindHole(goal, region, hole))
        set.PushOutOfPolygon(goal, hole, goal);
    if (set.SegmentClear(region, start, goal)) {
        points.push_back(goal);
        path.SetPoints(points);
        return true;
    }
    const std::vector<Vector2>& at = graph->positions;
    const size_t count = at.size();
    constexpr float kNone = 3.4e38f;
    std::vector<float> cost(count, kNone);
    std::vector<int> parent(count, -1);
    std::vector<char> settled(count, 0);
    using Entry = std::pair<float, int>;
    std::vector<Entry> heap;
    auto distance = [](const Vector2& a, const Vector2& b) {
        return std::sqrt(DistanceSquared(a, b));
    };
    for (size_t i = 0; i < count; ++i) {
        if (set.SegmentClear(region, start, at[i])) {
            cost[i] = distance(start, at[i]);
            heap.emplace_back(cost[i], int(i));
        }
    }
    // The greater comparison puts the smallest cost at the front.
    std::make_heap(heap.begin(), heap.end(), std::greater<>());
    float best = kNone;
    int last = -1;
    while (!heap.empty()) {
        std::pop_heap(heap.begin(), heap.end(), std::greater<>());
        const auto [reached, node] = heap.back();
        heap.pop_back();
        // Costs leave the heap in rising order and legs add to them, so with a best of 120 an
        // entry of 125 ends the search.
        if (reached >= best)
            break;
        // A corner improved from 90 to 70 keeps its old entry in the heap; the 70 settles it and
        // the 90 is dropped here.
        if (settled[size_t(node)] || reached != cost[size_t(node)])
            continue;
        settled[size_t(node)] = 1;
        if (set.SegmentClear(region, at[size_t(node)], goal)) {
            const float total = reached + distance(at[size_t(node)], goal);
            if (total < best)
                best = total, last = node;
        }
        const VisibilityGraphNode& links = graph->nodes[size_t(node)];
        for (int l = 0; l < links.GetLinkCount(); ++l) {
            const int next = links.mLinks.GetData()[l].node;
            if (next < 0 || size_t(next) >= count || settled[size_t(next)])
                continue;
            const float linked = reached + distance(at[size_t(node)], at[size_t(next)]);
            if (linked < cost[size_t(next)]) {
                cost[size_t(next)] = linked;
                parent[size_t(next)] = node;
                heap.emplace_back(linked, next);
                std::push_heap(heap.begin(), heap.end(), std::greater<>());
            }
        }
    }
    if (last < 0)
        return false;
    const size_t before = points.size();
    for (int node = last; node >= 0; node = parent[size_t(node)])
        points.push_back(at[size_t(node)]);
    // The parents were followed from the goal's end, so the corners are turned round, but not a
    // moved start that stands before them.
    std::reverse(points.begin() + std::ptrdiff_t(before), points.end());
    points.push_back(goal);
    path.SetPoints(points);
    return true;
}
