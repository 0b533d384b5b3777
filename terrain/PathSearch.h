#pragma once
// Routes round the obstacle polygons: Dijkstra's search over a region's visibility graph and
// the route built from it, plus the passability test for a standing circle.

#include "common/math/Vector2.h"

class ObstacleSet;
class Polyline2;
struct VisibilityGraph;

// A graph node named by its corner: the polygon's index in the set and the point's index.
struct GraphCorner {
    int polygon = -1;
    int vertex = -1;
};

// Starts from fresh search records (cost 1e10, no parent, not visited) and settles nodes from
// source until target is settled. Returns the number of nodes settled, 0 when the source is
// not in the graph, the graph has no search records, or the target cannot be reached. Parents
// lead from the target back to the source.
int VisibilityGraphSearch(VisibilityGraph& graph, GraphCorner source, GraphCorner target);

// The route from from to to in set, written into path (cleared first) in walking order; false
// when the graph has no way round, the path then ending with the goal all the same. With
// obstacles off or no regions the route is the goal alone.
bool FindRoute(const ObstacleSet& set, bool useObstacles, const Vector2& from, const Vector2& to,
               Polyline2& path);

bool IsPassablePoint(const ObstacleSet& set, bool useObstacles, const Vector2& point, float radius);
