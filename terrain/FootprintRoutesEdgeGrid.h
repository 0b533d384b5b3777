#pragma once
// The edges of some of a set's polygons sorted into square cells, so that a segment is tested
// against the edges of the cells it passes through alone: laying the footprints tests every
// pair of corners against every polygon of the region, which grows with the cube of the
// footprints otherwise.

#include "common/math/Vector2.h"
#include "terrain/ObstacleSet.h"

#include <cstdint>
#include <vector>

class EdgeGrid {
public:
    EdgeGrid(const ObstacleSet& set, const std::vector<int>& polygons);

    // Whether the segment meets an edge of the polygons, as SegmentsIntersect tells it.
    bool SegmentMeets(const Vector2& a, const Vector2& b) const;

private:
    struct Edge {
        Vector2 a, b;
    };
    int Column(float x) const;
    int Row(float y) const;

    std::vector<Edge> mEdges;
    // The cells' edge indices in one run, cell after cell and row by row; each cell's begin.
    std::vector<int> mCellEdges;
    std::vector<uint32_t> mCellStarts;   // one a cell and one past the last
    mutable std::vector<uint32_t> mSeen; // the query that last tested each edge
    mutable uint32_t mQuery = 0;
    float mMinX = 0.0f, mMinY = 0.0f, mCell = 1.0f;
    int mColumns = 0, mRows = 0;
};

// Whether the segment meets an edge of the polygon, as SegmentsIntersect tells it.
bool SegmentMeetsPolygon(const Polyline2& polygon, const Vector2& a, const Vector2& b);
