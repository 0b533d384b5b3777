// What the rest of the game asks of the terrain: heights, line of sight, picking, visibility,
// height grids for decals and forced detail.

#include "terrain/TerrainEngine.h"
#include "terrain/TerrainGeometry.h"

#include <algorithm>
#include <cmath>

using namespace terrain_format;

// No state is kept between calls here, so each query runs the whole search in HeightAt; a caller
// that asks again and again near the same spot is better served by the overload taking a KeptLeaf.
float TerrainEngine::GetHeight(float x, float y) const {
    return HeightAt(x, y, nullptr);
}

// Tries the cheapest answer first: the file while the walker stays off the meshes, then the leaf
// kept from an earlier call, then the full search, which is handed kept so that it can update it.
// The caller keeps one KeptLeaf per walker and passes the same one each time.
float TerrainEngine::GetHeight(float x, float y, KeptLeaf& kept) const {
    const Vector3 point(x, y, 0.0f);
    // Off the loaded block a walker stays off it for most steps, where its kept leaf is no help.
    if (kept.beyondTheMeshes) {
        if (IsBeyondTheMeshes(point))
            return mAtlas ? mAtlas->GetHeight(point, &kept.file) : 0.0f;
        // The point is back over the loaded block, so the flag must go before the kept leaf is
        // tried; left set, it would cost a bounds test on every later call.
        kept.beyondTheMeshes = false;
    }
    float height = 0.0f;
    if (HeightOnKept(point, kept, height))
        return height;
    return HeightAt(x, y, &kept);
}

// The sources are asked in a fixed order: the remembered height, the built meshes by slot, then
// the file, which answers when no mesh does. A null kept is allowed and merely means that nothing
// is noted for the next call.
float TerrainEngine::HeightAt(float x, float y, KeptLeaf* kept) const {
    const Vector3 point(x, y, 0.0f);
    // A crowd spread over the map stands mostly off the loaded block, where every search
    // below would miss each mesh before the file answered.
    if (IsBeyondTheMeshes(point)) {
        // Read by the next GetHeight with this KeptLeaf, which then goes straight to the atlas and
        // skips HeightOnKept.
        if (kept)
            kept->beyondTheMeshes = true;
        return GetFileHeight(x, y);
    }
    float height = 0.0f;
    if (GetRememberedHeight(point, height, kept))
        return height;
    for (int slot = 0; slot < Atlas::kSlots; ++slot) {
        const TerrainMesh& mesh = *mMeshes[slot];
        // Slots may hold a mesh that is not built, so IsBuilt has to be asked before the root is
        // used. The first mesh that finds the point ends the search.
        if (mesh.IsBuilt() && HeightBelow(mesh, mesh.GetRoot(), point, 0, height))
            return height;
    }
    return GetFileHeight(x, y);
}

namespace {

// Ray from origin along the unit direction against the triangle a, b, c: the distance, or -1.
float RayTriangle(const Vector3& origin, const Vector3& direction, const Vector3& a,
                  const Vector3& b, const Vector3& c) {
    const Vector3 e1 = b - a, e2 = c - a;
    const Vector3 p = CrossProduct(direction, e2);
    const float det = e1.Dot(p);
    // A determinant near zero means the ray runs parallel to the triangle's plane; the division
    // below would blow up.
    if (std::fabs(det) < 1e-9f)
        return -1.0f;
    const float inv = 1.0f / det;
    const Vector3 s = origin - a;
    const float u = s.Dot(p) * inv;
    // u and v are the weights of b and c at the crossing point. It lies inside when both are at
    // least 0 and their sum is at most 1: u = 0.6 with v = 0.3 is a hit, u = 0.6 with v = 0.5 is
    // not.
    if (u < 0.0f || u > 1.0f)
        return -1.0f;
    const Vector3 q = CrossProduct(s, e1);
    const float v = direction.Dot(q) * inv;
    if (v < 0.0f || u + v > 1.0f)
        return -1.0f;
    return e2.Dot(q) * inv;
}

} // namespace

// Returns true when the ground blocks the piece from one point to the other within a single
// quadrant, and writes hit only then. It walks in strides of about one cell, comparing heights
// with the nearest grid vertex, and does the exact triangle work only around the first sample
// found below the ground.
bool TerrainEngine::QuadrantLineOfSight(int quadrant, const Vector3& from, const Vector3& to,
                                        Vector3& hit) {
    const QuadrantGrid grid(mAtlas->GetFile()->GetRecordByNumber(quadrant));
    if (!grid.record)
        return false;
    const float ox = grid.originX, oy = grid.originY;
    const int c0 = int((from.x - ox) / kCellSize), c1 = int((to.x - ox) / kCellSize);
    const int r0 = int((from.y - oy) / kCellSize), r1 = int((to.y - oy) / kCellSize);
    // One stride per cell along the longer axis: a piece going 5 columns and 2 rows takes 5
    // strides. A piece that begins and ends in the same cell gives 0 and is reported clear, which
    // also keeps the division below from dividing by zero.
    const int n = std::max(std::abs(c1 - c0), std::abs(r1 - r0));
    if (n < 1)
        return false;
    const Vector3 step = (to - from) * (1.0f / float(n));
    Vector3 p = from;
    for (int i = 0; i < n; ++i, p = p + step) {
        // Adding a half before the floor picks the nearest vertex: 2.4 cells from the origin gives
        // vertex 2, and 2.5 gives vertex 3. The clamp keeps samples on or past the border within
        // the 65 vertices of a side.
        const int vx = std::clamp(int(std::floor((p.x - ox) / kCellSize + 0.5f)), 0, 64);
        const int vy = std::clamp(int(std::floor((p.y - oy) / kCellSize + 0.5f)), 0, 64);
        const Vector3 vertex = grid.Point(vx, vy);
        if (!(p.z < vertex.z))
            continue;
        Vector3 direction = to - from;
        // Starting from the full length makes the search drop crossings beyond the far end and
        // keep the nearest of the rest.
        float best = direction.Length();
        direction.Normalize();
        bool found = false;
        // The vertex is shared by up to four cells, each split into two triangles along the a to c
        // diagonal. At the border some of those cells do not exist and are skipped.
        for (int cy = vy - 1; cy <= vy; ++cy)
            for (int cx = vx - 1; cx <= vx; ++cx) {
                if (cx < 0 || cy < 0 || cx >= 64 || cy >= 64)
                    continue;
                const Vector3 a = grid.Point(cx, cy), b = grid.Point(cx + 1, cy),
                              c = grid.Point(cx + 1, cy + 1), d = grid.Point(cx, cy + 1);
                for (float t :
                     {RayTriangle(from, direction, a, b, c), RayTriangle(from, direction, a, c, d)})
                    if (t >= 0.0f && t < best) {
                        best = t;
                        found = true;
                    }
            }
        // The sample was under the vertex even if the ray crosses none of the nearby triangles, so
        // the piece still counts as blocked and the vertex serves as the hit.
        hit = found ? from + direction * best : vertex;
        return true;
    }
    return false;
}

// Returns true when the line is blocked, by ground or by water, and false when it is clear or no
// terrain file is loaded. It visits the start quadrant and up to two more, handing each piece to
// QuadrantLineOfSight. On false, hit and mLastHit keep their old values.
bool TerrainEngine::LineOfSight(const Vector3& fromPoint, const Vector3& toPoint, Vector3& hit) {
    const QuadrantFile* file = mAtlas ? mAtlas->GetFile() : nullptr;
    if (!file || !file->IsLoaded())
        return false;
    // A start outside the map is brought onto it, so that the walk reads only its own records.
    const float limit = file->GetWorldSize() - 0.01f;
    Vector3 a = fromPoint, b = toPoint;
    a.x = std::clamp(a.x, 0.0f, limit);
    a.y = std::clamp(a.y, 0.0f, limit);
    const float water = file->GetWaterLevel();
    bool cutAtWater = false;
    // A line going from above the water to below it is cut where it meets the surface. With a.z =
    // 30, b.z = -10 and the water at 10, the fraction is -20 / -40 = 0.5, so b becomes the
    // midpoint. The two conditions also ensure that b.z and a.z differ.
    if (water > b.z && a.z > water) {
        b = a + (b - a) * ((water - a.z) / (b.z - a.z));
        cutAtWater = true;
    }
    Vector3 d = b - a;
    const float length = d.Length();
    // Written as a negated comparison so that a NaN length is turned away too, before the division
    // that makes d a unit vector.
    if (!(length >= 0.001f))
        return false;
    d = d * (1.0f / length);
    const int side = mAtlas->GetQuadrantsPerSide();
    int qx = mAtlas->WorldToQuadrant(a.x), qy = mAtlas->WorldToQuadrant(a.y);
    // Finds where the ray leaves a quadrant. t is measured from a, not from the point of entry, so
    // values for successive quadrants can be used directly as a + d * t. When the line ends inside
    // the quadrant, t becomes the whole length and -1 says that there is no next one.
    const auto exitEdge = [&](int column, int row, float& t) {
        const float x0 = float(column) * kQuadrantSize, y0 = float(row) * kQuadrantSize;
        const float x1 = x0 + kQuadrantSize, y1 = y0 + kQuadrantSize;
        const int edge = RayExitEdge(a, d, Vector3(x0, y0, 0), Vector3(x1, y0, 0),
                                     Vector3(x1, y1, 0), Vector3(x0, y1, 0), t);
        if (edge < 0 || t > length) {
            t = length;
            return -1;
        }
        return edge;
    };
    // The table follows the order in which exitEdge passes the corners: edge 0 leads to the row
    // below, 1 to the next column, 2 to the row above, 3 to the previous column. qx and qy move
    // even when the result is false, so they must not be used as a record number after that.
    const auto stepAcross = [&](int edge) {
        static constexpr int kStep[4][2] = {{0, -1}, {1, 0}, {0, 1}, {-1, 0}};
        qx += kStep[edge][0];
        qy += kStep[edge][1];
        return qx >= 0 && qy >= 0 && qx < side && qy < side;
    };
    bool blocked = false;
    Vector3 found;
    float t = 0.0f;
    int edge = exitEdge(qx, qy, t);
    blocked = QuadrantLineOfSight(qy * side + qx, a, a + d * t, found);
    if (!blocked && edge >= 0 && stepAcross(edge)) {
        float t2 = 0.0f;
        const int edge2 = exitEdge(qx, qy, t2);
        blocked = QuadrantLineOfSight(qy * side + qx, a + d * t, a + d * t2, found);
        if (!blocked && edge2 >= 0 && stepAcross(edge2))
            blocked = QuadrantLineOfSight(qy * side + qx, a + d * t2, b, found);
    }
    // Ground found before the surface takes precedence; the water point is the answer only if the
    // shortened line was clear.
    if (!blocked && cutAtWater) {
        found = b;
        blocked = true;
    }
    if (blocked) {
        hit = found;
        mLastHit = found;
    }
    return blocked;
}

// The eye is copied at this moment, so a later move of mEye does not shift the stored ray.
void TerrainEngine::SetPickRay(const Vector3& direction) {
    mPickEye = mEye;
    mPickDirection = direction;
}

// Uses the caller's origin and direction, not the ray stored by SetPickRay. The reach is
// mPickLength times the length of direction, so a unit vector gives exactly mPickLength. True
// means that something was hit.
bool TerrainEngine::PickFrom(const Vector3& origin, const Vector3& direction, Vector3& hit) {
    return LineOfSight(origin, origin + direction * mPickLength, hit);
}

// The other visibility tests end here, and some rely on its bounds checks: a level, column or row
// out of range is simply not visible. Images are stored row by row.
bool TerrainEngine::IsCellVisible(int level, int column, int row) const {
    if (level < 0 || level >= kCullingImages)
        return false;
    const int size = mCullingSize[level];
    if (column < 0 || row < 0 || column >= size || row >= size)
        return false;
    return mCullingImages[level][size_t(row * size + column)] != 0;
}

// Looks at the cell holding the point and its neighbours on the high side, so one marked cell
// among the four is enough. The floor matters below the origin: -0.5 gives cell -1, whose
// neighbour 0 is rightly tried, where truncation would give 0 and try cell 1.
bool TerrainEngine::IsCornerVisible(int level, float x, float y) const {
    if (level < 0 || level >= kCullingImages)
        return false;
    const float scale = mCullingScale[level];
    const int c = int(std::floor((x - mCullingOrigin[0]) * scale));
    const int r = int(std::floor((y - mCullingOrigin[1]) * scale));
    return IsCellVisible(level, c, r) || IsCellVisible(level, c + 1, r) ||
           IsCellVisible(level, c + 1, r + 1) || IsCellVisible(level, c, r + 1);
}

// Corner 0 is in grid steps of 16 units: corner (8, 4) with the grid's origin at (1024, 0) is the
// point (1152, 64). The origin is that of mCurrentSlot, so the node must belong to that slot's
// mesh.
bool TerrainEngine::IsNodeVisible(const TerrainNode* node, int level) const {
    const QuadrantGrid& grid = mMeshes[mCurrentSlot]->GetGrid();
    return IsCornerVisible(level, grid.originX + 16.0f * float(node->mCorners[0][0]),
                           grid.originY + 16.0f * float(node->mCorners[0][1]));
}

bool TerrainEngine::IsPointVisible(const Vector3& point) const {
    // Every object near the view asks of up to five points each tick. A point off the image's
    // low side is told apart before its cell is worked out: truncation then finds the cell the
    // floor does, without the floor's cost.
    const int level = kCullingImages - 1;
    const float scale = mCullingScale[level];
    const int size = mCullingSize[level];
    const float column = (point.x - mCullingOrigin[0]) * scale;
    const float row = (point.y - mCullingOrigin[1]) * scale;
    // Also turns away NaN, and the upper bounds come before the conversions to int so that a huge
    // value is never converted. Without the lower bound, -0.3 would truncate to 0 and read a cell
    // the point is not in.
    if (!(column >= 0.0f && row >= 0.0f && column < float(size) && row < float(size)))
        return false;
    return IsCellVisible(level, int(column), int(row));
}

namespace {

// 1 when the value falls in a cell from low to high: a column c holds x when
// c <= (x - origin) * scale < c + 1, so the bounds test needs no floor.
int WithinCells(float value, float origin, float scale, int low, int high) {
    const float cell = (value - origin) * scale;
    // high is itself included: with low 3 and high 5, a value of 5.9 passes and 6.0 does not.
    return int(cell >= float(low)) & int(cell < float(high + 1));
}

} // namespace

// A first pass over the points compares them with the bounds of the marked cells, and the images
// are read only if some point falls within. This holds only while mFinestMarked encloses every
// marked cell of the last image. An empty span is not visible.
bool TerrainEngine::IsAnyPointVisible(std::span<const Vector3> points) const {
    const int level = kCullingImages - 1;
    const float scale = mCullingScale[level];
    const MarkedBounds& marked = mFinestMarked;
    const bool nearView = std::any_of(points.begin(), points.end(), [&](const Vector3& p) {
        return WithinCells(p.x, mCullingOrigin[0], scale, marked.left, marked.right) &&
               WithinCells(p.y, mCullingOrigin[1], scale, marked.bottom, marked.top);
    });
    return nearView && std::any_of(points.begin(), points.end(),
                                   [this](const Vector3& p) { return IsPointVisible(p); });
}

// Tests the centre and four corners of a square reaching r to each side. The box must cover all
// ground that the last image marks, or visible objects would be dropped here.
bool TerrainEngine::IsSquareVisible(const Vector3& centre, float r) const {
    // Every object asks each tick and most stand far from the view: the wider box on the
    // ground turns them away without working out their cells.
    const NearBox& near = mFinestNear;
    const auto acrossX = [&](float x) { return int(x >= near.left) & int(x < near.right); };
    const auto acrossY = [&](float y) { return int(y >= near.bottom) & int(y < near.top); };
    const float x = centre.x, y = centre.y;
    // Most objects off the box lie beyond its rows: they are turned away on those alone, first
    // by the square's far sides (its three rows lie between them), as those beyond its
    // columns are by the other two.
    if (r >= 0.0f && (y + r < near.bottom || y - r >= near.top))
        return false;
    const int rows = acrossY(y + r) | acrossY(y - r);
    // A square can straddle a narrow box with no point's row in it: for a box from 100 to 110, y =
    // 120 and r = 60 give rows 60, 120 and 180. It passes the test above and is turned away here.
    if (!(rows | acrossY(y)))
        return false;
    if (r >= 0.0f && (x + r < near.left || x - r >= near.right))
        return false;
    // The corners take every pairing of the two outer columns with the two outer rows.
    const bool nearView = (acrossX(x) & acrossY(y)) | ((acrossX(x + r) | acrossX(x - r)) & rows);
    if (!nearView)
        return false;
    const std::array<Vector3, 5> points = SquarePoints(centre, r);
    return std::any_of(points.begin(), points.end(),
                       [this](const Vector3& p) { return IsPointVisible(p); });
}

// The ends are tried on the image first because that is cheap. A segment can still cross the view
// with both ends outside it, so it is then taken to clip space and the clipper decides.
bool TerrainEngine::IsSegmentVisible(const Vector3& a, const Vector3& b) const {
    if (IsPointVisible(a) || IsPointVisible(b))
        return true;
    ClipVertex first[8], second[8];
    for (int i = 0; i < 2; ++i) {
        const Vector3& p = i == 0 ? a : b;
        const auto& m = mViewProjection.m;
        // Points are row vectors here: each output column is summed down the matrix, with the
        // translation in row 3. w is kept undivided for the clipper.
        first[i] = {p.x * m[0][0] + p.y * m[1][0] + p.z * m[2][0] + m[3][0],
                    p.x * m[0][1] + p.y * m[1][1] + p.z * m[2][1] + m[3][1],
                    p.x * m[0][2] + p.y * m[1][2] + p.z * m[2][2] + m[3][2],
                    p.x * m[0][3] + p.y * m[1][3] + p.z * m[2][3] + m[3][3]};
    }
    int countA = 2, countB = 0;
    return mClipper.Clip(countA, first, countB, second);
}

// Fills grid row by row, starting at the multiple of 16 nearest to point and running towards
// higher x and y, so point is near the first corner and not the middle. The caller provides room
// for columns * rows vectors. Heights come through GetFileHeight, not from the meshes.
void TerrainEngine::SampleHeightGrid(const Vector3& point, int columns, int rows,
                                     Vector3* grid) const {
    if (rows < 1 || columns < 1 || !grid)
        return;
    // For x = 41 the quotient 2.5625 rounds to 3, so the grid starts at 48.
    const float x0 = 16.0f * std::round(point.x / 16.0f);
    const float y0 = 16.0f * std::round(point.y / 16.0f);
    for (int j = 0; j < rows; ++j)
        for (int i = 0; i < columns; ++i) {
            const float x = x0 + 16.0f * float(i), y = y0 + 16.0f * float(j);
            grid[j * columns + i] = Vector3(x, y, GetFileHeight(x, y));
        }
}

// Handles the quadrants in which the rectangle's four corners lie. The comparisons keep a quadrant
// from being visited twice: columns 3 and 4 in a single row 2 give two calls, and a rectangle
// within one quadrant gives one.
void TerrainEngine::ForceHighDetail(const Vector3& first, const Vector3& second) {
    if (!mAtlas)
        return;
    const int c1 = mAtlas->WorldToQuadrant(first.x), r1 = mAtlas->WorldToQuadrant(first.y);
    const int c2 = mAtlas->WorldToQuadrant(second.x), r2 = mAtlas->WorldToQuadrant(second.y);
    ForceHighDetailInQuadrant(c1, r1, first, second);
    if (c2 != c1)
        ForceHighDetailInQuadrant(c2, r1, first, second);
    if (r2 != r1) {
        ForceHighDetailInQuadrant(c1, r2, first, second);
        if (c2 != c1)
            ForceHighDetailInQuadrant(c2, r2, first, second);
    }
}

void TerrainEngine::ForceHighDetailInQuadrant(int column, int row, const Vector3& first,
                                              const Vector3& second) {
    if (!mAtlas)
        return;
    const int slot = mAtlas->GetQuadrantSlot(column, row);
    // A quadrant without a slot or a built mesh has no nodes to mark, and nothing is remembered
    // for it.
    if (slot >= 0 && mMeshes[slot]->IsBuilt()) {
        const QuadrantGrid& grid = mMeshes[slot]->GetGrid();
        // The lambda receives itself as an argument because it cannot name itself. Nodes without
        // children are left alone, and a node outside the rectangle ends its whole branch.
        const auto visit = [&](auto&& self, TerrainNode* node) -> void {
            if (!node->mChildren)
                return;
            const Vector3 low(grid.originX + 16.0f * node->mCorners[0][0],
                              grid.originY + 16.0f * node->mCorners[0][1], 0.0f);
            const Vector3 high(grid.originX + 16.0f * node->mCorners[2][0],
                               grid.originY + 16.0f * node->mCorners[2][1], 0.0f);
            if (!BoxesOverlap(low, high, first, second))
                return;
            // Marked before descending, so every node on the way from the root to an overlapped
            // one carries the large error. Nodes of level 5 are marked but not descended into.
            node->mError = 1.0e9f;
            if (node->mLevel < 5)
                for (int k = 0; k < 4; ++k)
                    self(self, &node->mChildren[k]);
        };
        visit(visit, mMeshes[slot]->GetRoot());
    }
    mViewChanged = true;
}
