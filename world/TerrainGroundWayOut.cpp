// A walker pushed into a pocket between buildings, where their footprints overlap, stands on
// closed ground. The route search leaves such a start by the nearest edge of one footprint,
// which may lie across a building or through a gap narrower than the walker: the walk then
// presses into the wall for good. Its way out follows the ground the walker's body fits, to the
// nearest open ground for its width. A detour's leg out of such a pocket is held to the same
// ground.

#include "world/TerrainGround.h"

#include "terrain/QuadrantFile.h"
#include "terrain/TerrainEngine.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <queue>
#include <vector>

namespace {

// An obstacle near the walker and how near its centre the walker's may come: no nearer than it
// stands now where it overlaps already.
struct Clearance {
    Vector2 centre;
    float leastSquared;
};

class PocketGround {
public:
    PocketGround(const std::vector<Footprint>& footprints, const Vector2& from, float walkerRadius,
                 float reach) {
        for (const Footprint& footprint : footprints) {
            const float body = footprint.ObstacleRadius() + walkerRadius;
            const Vector2 offset = footprint.centre - from;
            const float apart = std::sqrt(offset.x * offset.x + offset.y * offset.y);
            if (apart > reach + body)
                continue;
            const float least = std::max(0.0f, std::min(body, apart) - kSlack);
            mNear.push_back({footprint.centre, least * least});
        }
    }

    bool Fits(const Vector2& point) const {
        return std::all_of(mNear.begin(), mNear.end(), [&](const Clearance& near) {
            const Vector2 offset = point - near.centre;
            return offset.x * offset.x + offset.y * offset.y >= near.leastSquared;
        });
    }

    bool FitsAlong(const Vector2& a, const Vector2& b, float step) const {
        const Vector2 leg = b - a;
        const int steps = int(std::ceil(std::sqrt(leg.x * leg.x + leg.y * leg.y) / step));
        for (int i = 1; i <= steps; ++i)
            if (!Fits(a + (float(i) / float(steps)) * leg))
                return false;
        return true;
    }

private:
    static constexpr float kSlack = 4.0f;
    std::vector<Clearance> mNear;
};

} // namespace

bool TerrainGround::LeavesClosedGroundBadly(const Vector3& from, const std::vector<Vector3>& path,
                                            float walkerRadius) const {
    const Vector2 start(from.x, from.y);
    const PocketGround ground(GetFootprints(walkerRadius), start, walkerRadius,
                              WayOutReach(walkerRadius));
    Vector2 at = start;
    for (const Vector3& point : path) {
        const Vector2 next(point.x, point.y);
        if (!ground.FitsAlong(at, next, WayOutStep(walkerRadius)))
            return true;
        if (IsOpenFor(point, walkerRadius))
            return false;
        at = next;
    }
    return false;
}

bool TerrainGround::IsLegOpenFor(const Vector3& from, const Vector3& to, float walkerRadius) const {
    const float step = WayOutStep(walkerRadius);
    if (IsOpenFor(from, walkerRadius))
        return IsOpenAllAlong(from, to, walkerRadius) ||
               KeepsToOpenGround(from, true, to, walkerRadius, step,
                                 [](const Vector3&) { return true; });
    const Vector2 start(from.x, from.y);
    const PocketGround pocket(GetFootprints(walkerRadius), start, walkerRadius,
                              std::sqrt(GroundDistanceSquared(from, to)));
    return KeepsToOpenGround(from, false, to, walkerRadius, step, [&](const Vector3& point) {
        return pocket.Fits(Vector2(point.x, point.y));
    });
}

bool TerrainGround::FindWayOut(const Vector3& from, float walkerRadius,
                               std::vector<Vector3>& way) const {
    const Vector2 start(from.x, from.y);
    const float reach = WayOutReach(walkerRadius), cellSize = WayOutStep(walkerRadius);
    const PocketGround ground(GetFootprints(walkerRadius), start, walkerRadius, reach);
    // A breadth-first search over a grid round the start, through the cells the body fits.
    const int half = int(reach / cellSize);
    const int side = 2 * half + 1;
    auto cellPoint = [&](int cell) {
        return start + cellSize * Vector2(float(cell % side - half), float(cell / side - half));
    };
    std::vector<int> parent(std::size_t(side) * std::size_t(side), -1);
    std::queue<int> open;
    const int first = half * side + half;
    parent[std::size_t(first)] = first;
    open.push(first);
    // Open a cell deep: a cell just by a footprint may lie in a sliver the footprints close
    // round, where the route search sees no way on and takes the straight way through them.
    const QuadrantFile* file = mEngine ? mEngine->GetLoadedFile() : nullptr;
    const std::size_t clearance = ClearanceFor(walkerRadius);
    // The wider margin closes all the narrower one does: the footprints are asked once a cell.
    const auto openACellDeep = [&](const Vector2& point) {
        const Vector3 at(point.x, point.y, 0.0f);
        if (!file || !mRoundBuildings)
            return IsOpenFor(at, walkerRadius);
        return IsPassable(at, walkerRadius) &&
               !SyncFootprints(clearance).Closes(
                   *file, point, MarginBeyondClearance(clearance, walkerRadius) + cellSize);
    };
    int found = -1;
    while (!open.empty()) {
        const int cell = open.front();
        open.pop();
        const Vector2 point = cellPoint(cell);
        if (cell != first && openACellDeep(point)) {
            found = cell;
            break;
        }
        const int x = cell % side, y = cell / side;
        const int steps[4][2] = {{1, 0}, {-1, 0}, {0, 1}, {0, -1}};
        for (const auto& step : steps) {
            const int nx = x + step[0], ny = y + step[1];
            if (nx < 0 || ny < 0 || nx >= side || ny >= side)
                continue;
            const int next = ny * side + nx;
            if (parent[std::size_t(next)] >= 0 || !ground.Fits(cellPoint(next)))
                continue;
            parent[std::size_t(next)] = cell;
            open.push(next);
        }
    }
    if (found < 0)
        return false;
    std::vector<Vector2> cells;
    for (int cell = found; cell != first; cell = parent[std::size_t(cell)])
        cells.push_back(cellPoint(cell));
    cells.push_back(start);
    std::reverse(cells.begin(), cells.end());
    // Each kept point goes straight to the farthest cell it reaches with the body clear.
    way.clear();
    for (std::size_t at = 0; at + 1 < cells.size();) {
        std::size_t farthest = cells.size() - 1;
        while (farthest > at + 1 && !ground.FitsAlong(cells[at], cells[farthest], cellSize))
            --farthest;
        const Vector2& point = cells[farthest];
        way.emplace_back(point.x, point.y, GetFileHeight(point.x, point.y));
        at = farthest;
    }
    return true;
}

bool TerrainGround::IsOpenAllAlong(const Vector3& from, const Vector3& to,
                                   float walkerRadius) const {
    const QuadrantFile* file = mEngine ? mEngine->GetLoadedFile() : nullptr;
    if (!file || !(GroundDistanceSquared(from, to) < kLongestLeg * kLongestLeg))
        return false;
    const Vector2 a(from.x, from.y), b(to.x, to.y);
    if (!file->IsPassableAlong(a, b, walkerRadius, true))
        return false;
    if (!mRoundBuildings)
        return true;
    const std::size_t clearance = ClearanceFor(walkerRadius);
    const float beyondMargin = MarginBeyondClearance(clearance, walkerRadius);
    return SyncFootprints(clearance).IsOpenAlong(*file, a, b, beyondMargin);
}
