/*
 * Sorts the edges of chosen polygons into a grid once, so that many segments can then be tested
 * against few edges each. The constructor copies the edges, fits the grid to their bounds and
 * lists each edge in the cells its widened box touches. SegmentMeets goes row by row through the
 * cells near the segment and stops at the first edge met. Its query number and marks change even
 * though it is const, so calls on one grid must not run at the same time. SegmentMeetsPolygon does
 * the same test for a single polygon without a grid.
 */
#include "terrain/FootprintRoutesEdgeGrid.h"

#include "common/math/Geometry2.h"
#include "terrain/CellLists.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr int kCellsAcross = 32;
// Edges and segments reach this far into the cells beside them, so that a meeting on a cell's
// border is found from both.
constexpr float kSlack = 1.0f;

} // namespace

EdgeGrid::EdgeGrid(const ObstacleSet& set, const std::vector<int>& polygons) {
    float maxX = -3.4e38f, maxY = -3.4e38f;
    mMinX = mMinY = 3.4e38f;
    size_t edges = 0;
    // A ring of n points has n - 1 edges; the max keeps an empty polygon's -1 from wrapping to a
    // huge size.
    for (int p : polygons)
        edges += size_t(std::max(set.GetPolygon(p).GetPointCount() - 1, 0));
    mEdges.reserve(edges);
    for (int p : polygons) {
        const Polyline2& polygon = set.GetPolygon(p);
        for (int i = 0; i + 1 < polygon.GetPointCount(); ++i) {
            const Edge edge{polygon.GetPoint(i), polygon.GetPoint(i + 1)};
            mEdges.push_back(edge);
            mMinX = std::min({mMinX, edge.a.x, edge.b.x});
            mMinY = std::min({mMinY, edge.a.y, edge.b.y});
            maxX = std::max({maxX, edge.a.x, edge.b.x});
            maxY = std::max({maxY, edge.a.y, edge.b.y});
        }
    }
    if (mEdges.empty())
        return;
    mMinX -= kSlack, mMinY -= kSlack;
    // The longer side sets the square cells: bounds of 640 by 320, slack included, give cells of
    // 20, 33 columns and 17 rows. The one added holds points on the far border.
    mCell = std::max(
        {(maxX + kSlack - mMinX) / kCellsAcross, (maxY + kSlack - mMinY) / kCellsAcross, 1.0f});
    mColumns = int((maxX + kSlack - mMinX) / mCell) + 1;
    mRows = int((maxY + kSlack - mMinY) / mCell) + 1;
    mSeen.assign(mEdges.size(), 0);
    ListInCells(
        size_t(mColumns) * size_t(mRows), mEdges.size(),
        [&](size_t e, const auto& visit) {
            // The edge's box chooses the cells, so a slanted edge is also listed in some it does
            // not cross; that costs tests but misses nothing.
            const Edge& edge = mEdges[e];
            const int c0 = Column(std::min(edge.a.x, edge.b.x) - kSlack);
            const int c1 = Column(std::max(edge.a.x, edge.b.x) + kSlack);
            const int r0 = Row(std::min(edge.a.y, edge.b.y) - kSlack);
            const int r1 = Row(std::max(edge.a.y, edge.b.y) + kSlack);
            for (int r = r0; r <= r1; ++r)
                for (int c = c0; c <= c1; ++c)
                    visit(size_t(r) * size_t(mColumns) + size_t(c));
        },
        mCellStarts, mCellEdges);
}

// Points off the grid fall into its border cells, so the index is in range for any segment asked
// about.
int EdgeGrid::Column(float x) const {
    return std::clamp(int(std::floor((x - mMinX) / mCell)), 0, std::max(mColumns - 1, 0));
}

int EdgeGrid::Row(float y) const {
    return std::clamp(int(std::floor((y - mMinY) / mCell)), 0, std::max(mRows - 1, 0));
}

bool EdgeGrid::SegmentMeets(const Vector2& a, const Vector2& b) const {
    if (mEdges.empty())
        return false;
    // A new number voids the marks of earlier queries without clearing them. 0 is skipped because
    // it means never tested.
    if (++mQuery == 0) { // wrapped: forget every mark
        std::fill(mSeen.begin(), mSeen.end(), 0);
        mQuery = 1;
    }
    const float lowY = std::min(a.y, b.y) - kSlack, highY = std::max(a.y, b.y) + kSlack;
    const float dy = b.y - a.y;
    for (int r = Row(lowY), last = Row(highY); r <= last; ++r) {
        // The part of the segment within this row, widened by the slack.
        float fromX = std::min(a.x, b.x), toX = std::max(a.x, b.x);
        // A nearly level segment keeps its whole width, as dividing by its tiny rise would be
        // meaningless.
        if (std::fabs(dy) > 1e-6f) {
            // With cells of 20 from the origin, a segment from (0, 0) to (100, 50) spans y 19 to
            // 41 in row 1, so x 38 to 82, and columns 1 to 4 are searched.
            const float rowLow = std::max(lowY, mMinY + float(r) * mCell - kSlack);
            const float rowHigh = std::min(highY, mMinY + float(r + 1) * mCell + kSlack);
            const float x0 = a.x + (b.x - a.x) * std::clamp((rowLow - a.y) / dy, 0.0f, 1.0f);
            const float x1 = a.x + (b.x - a.x) * std::clamp((rowHigh - a.y) / dy, 0.0f, 1.0f);
            fromX = std::min(x0, x1), toX = std::max(x0, x1);
        }
        const size_t row = size_t(r) * size_t(mColumns);
        for (int c = Column(fromX - kSlack), end = Column(toX + kSlack); c <= end; ++c) {
            const size_t cell = row + size_t(c);
            for (uint32_t k = mCellStarts[cell]; k < mCellStarts[cell + 1]; ++k) {
                const int e = mCellEdges[k];
                // An edge listed in several cells is tested once a query.
                if (mSeen[size_t(e)] == mQuery)
                    continue;
                mSeen[size_t(e)] = mQuery;
                if (SegmentsIntersect(a, b, mEdges[size_t(e)].a, mEdges[size_t(e)].b) != 0)
                    return true;
            }
        }
    }
    return false;
}

bool SegmentMeetsPolygon(const Polyline2& polygon, const Vector2& a, const Vector2& b) {
    if (polygon.SegmentMissesBounds(a, b))
        return false;
    for (int i = 0; i + 1 < polygon.GetPointCount(); ++i)
        if (SegmentsIntersect(a, b, polygon.GetPoint(i), polygon.GetPoint(i + 1)) != 0)
            return true;
    return false;
}
