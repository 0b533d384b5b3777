// The nine quadrant meshes that follow the viewpoint, and the normal and height of the surface
// they draw.

#include "common/math/MathCore.h"
#include "common/math/Matrix43.h"
#include "terrain/NormalTable.h"
#include "terrain/TerrainEngine.h"

#include <algorithm>
#include <cmath>
#include <limits>

void TerrainEngine::SetViewpoint(const Vector3& eye, const Quat& orientation) {
    mOrientation = orientation;
    Matrix43 placement(orientation);
    placement.m[3][0] = eye.x;
    placement.m[3][1] = eye.y;
    placement.m[3][2] = eye.z;
    SetViewpointMatrix(eye, Matrix44(Inverse(placement)));
}

void TerrainEngine::SetViewpointMatrix(const Vector3& eye, const Matrix44& view) {
    bool differs = false;
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            differs = differs || !IsZero(view.m[r][c] - mViewMatrix.m[r][c]);
    if (differs) {
        mViewMatrix = view;
        mInverseView = Inverse(view);
        mViewChanged = true;
    }
    mEye = eye;
    if (!mAtlas || !mAtlas->IsInitialised())
        return;
    std::uint8_t changed[Atlas::kSlots] = {};
    if (mAtlas->Update(eye, mSlotRecords, changed)) {
        RebuildReloadedSlots(changed);
        LinkSlotRoots();
        mViewChanged = true;
    } else {
        PrepareQuadrantsAhead();
    }
    SetupFrustum();
}

void TerrainEngine::RebuildReloadedSlots(const std::uint8_t changed[Atlas::kSlots]) {
    mDrawnLeaves.Forget();
    const float water = GetWaterLevel();
    for (int slot = 0; slot < Atlas::kSlots; ++slot) {
        if (!changed[slot])
            continue;
        mCurrentSlot = slot;
        if (mPrepared.Take(mSlotRecords[slot], water, mMeshes[slot]))
            continue;
        mMeshes[slot]->Build(mSlotRecords[slot], mAtlas.get(), water);
        ++mQuadrantBuilds;
    }
}

namespace {

// How near a quadrant border the viewer comes before the quadrants beyond it are prepared.
constexpr float kPrepareMargin = 320.0f;

// -1 or 1 when the coordinate lies within the margin of its quadrant's low or high border.
int Towards(float coordinate, int quadrant) {
    const float inside = coordinate - float(quadrant) * terrain_format::kQuadrantSize;
    return inside < kPrepareMargin                                   ? -1
           : inside > terrain_format::kQuadrantSize - kPrepareMargin ? 1
                                                                     : 0;
}

} // namespace

void TerrainEngine::PrepareQuadrantsAhead() {
    const QuadrantFile* file = mAtlas->GetFile();
    const int quadrants = mAtlas->GetQuadrantsPerSide();
    if (!file || quadrants < 3)
        return;
    // The block the atlas would centre on after crossing each border the viewer is near.
    const float x = std::clamp(mEye.x, mAtlas->GetViewpointMinX(), mAtlas->GetViewpointMaxX());
    const float y = std::clamp(mEye.y, mAtlas->GetViewpointMinY(), mAtlas->GetViewpointMaxY());
    const int column = mAtlas->WorldToQuadrant(x), row = mAtlas->WorldToQuadrant(y);
    const int dx = Towards(x, column), dy = Towards(y, row);
    if (dx == 0 && dy == 0)
        return;
    const auto centre = [&](int q) { return std::clamp(q, 1, quadrants - 2); };
    // The corner's block first: its quadrants are the most that one frame would build.
    const int nextBlocks[3][2] = {{centre(column + dx), centre(row + dy)},
                                  {centre(column + dx), centre(row)},
                                  {centre(column), centre(row + dy)}};
    const std::uint8_t* wanted[PreparedMeshes::kCount];
    int count = 0;
    for (const auto& block : nextBlocks)
        for (int i = -1; i <= 1; ++i)
            for (int j = -1; j <= 1; ++j) {
                const int c = block[0] + i, r = block[1] + j;
                if (mAtlas->IsCached(c, r))
                    continue;
                const std::uint8_t* record = file->GetRecord(c, r);
                if (count < PreparedMeshes::kCount &&
                    std::find(wanted, wanted + count, record) == wanted + count)
                    wanted[count++] = record;
            }
    if (mPrepared.PrepareOne(wanted, count, mAtlas.get(), GetWaterLevel()))
        ++mQuadrantBuilds;
}

// Root links across quadrant borders; a side without a cached neighbour is cleared, so that no
// link survives into a slot that was reloaded with another quadrant.
void TerrainEngine::LinkSlotRoots() {
    for (int slot = 0; slot < Atlas::kSlots; ++slot) {
        int column = 0, row = 0;
        mAtlas->GetSlotQuadrant(slot, column, row);
        if (column == Atlas::kFreeSlot)
            continue;
        const int around[4][2] = {
            {column, row - 1}, {column + 1, row}, {column, row + 1}, {column - 1, row}};
        TerrainNode* neighbours[4] = {};
        for (int j = 0; j < 4; ++j) {
            const int other = mAtlas->GetQuadrantSlot(around[j][0], around[j][1]);
            if (other >= 0 && mMeshes[other]->IsBuilt())
                neighbours[j] = mMeshes[other]->GetRoot();
        }
        TerrainMesh::LinkNeighbours(mMeshes[slot]->GetRoot(), neighbours);
    }
}

void TerrainEngine::GetNormal(float x, float y, Vector3& normal) const {
    const Vector3 point(x, y, 0.0f);
    if (GetRememberedNormal(point, normal))
        return;
    for (int slot = 0; slot < Atlas::kSlots; ++slot) {
        const TerrainMesh& mesh = *mMeshes[slot];
        if (mesh.IsBuilt() && NormalBelow(mesh, mesh.GetRoot(), point, 0, normal))
            return;
    }
    GetFileNormal(x, y, normal);
}

namespace {

struct NodeSpot {
    float x0, y0, side;
    bool lowY; // in the triangle of corners 0, 1, 2
};

// Where a point known to lie on the square from (x0, y0) of `side` units falls in it.
NodeSpot SpotOnSquare(float x0, float y0, float side, const Vector3& point) {
    return {x0, y0, side, point.y - y0 <= point.x - x0};
}

// Where a point falls in the square from (x0, y0) of `side` units, or false when it is outside.
bool LocateOnSquare(float x0, float y0, float side, const Vector3& point, NodeSpot& spot) {
    const float dx = point.x - x0, dy = point.y - y0;
    if (!(dx >= 0.0f && dy >= 0.0f && dx <= side && dy <= side))
        return false;
    spot = SpotOnSquare(x0, y0, side, point);
    return true;
}

// The same of the square of `side` grid steps from grid point (column, row).
bool LocateInSquare(const QuadrantGrid& grid, int column, int row, int side, const Vector3& point,
                    NodeSpot& spot) {
    return LocateOnSquare(grid.originX + 16.0f * float(column), grid.originY + 16.0f * float(row),
                          16.0f * float(side), point, spot);
}

// A node is drawn whole when it carries this frame's stamp and is drawn at its own level;
// otherwise the point is looked for in its children that can hold the triangle. A child's
// square follows from its node's, so only the child that holds the point is read.
template <typename Leaf>
bool DescendFrom(const TerrainNode* node, const NodeSpot& spot, const QuadrantGrid& grid,
                 const Vector3& point, int level, std::int16_t stamp, const Leaf& leaf) {
    // Stamp 0 is never a frame's: before the first selection every mesh answers at full depth.
    const bool subdivided = stamp == 0 || node->mStamp != stamp || node->mDrawLevel > level;
    if (subdivided && node->mChildren) {
        static constexpr int kLow[3] = {0, 1, 2}, kHigh[3] = {0, 2, 3};
        const int column = node->mCorners[0][0], row = node->mCorners[0][1];
        const int half = node->Side() / 2;
        for (int k : spot.lowY ? kLow : kHigh) {
            NodeSpot inner;
            if (LocateInSquare(grid, column + TerrainNode::kChildOffset[k][0] * half,
                               row + TerrainNode::kChildOffset[k][1] * half, half, point, inner) &&
                DescendFrom(&node->mChildren[k], inner, grid, point, level + 1, stamp, leaf))
                return true;
        }
        return false;
    }
    leaf(node, spot);
    return true;
}

} // namespace

template <typename Leaf>
static bool DescendNode(const TerrainNode* node, const QuadrantGrid& grid, const Vector3& point,
                        int level, std::int16_t stamp, const Leaf& leaf) {
    NodeSpot spot;
    return LocateInSquare(grid, node->mCorners[0][0], node->mCorners[0][1], node->Side(), point,
                          spot) &&
           DescendFrom(node, spot, grid, point, level, stamp, leaf);
}

namespace {

Vector3 NormalOnNode(const TerrainNode* node, const NodeSpot& spot) {
    return NormalTable(spot.lowY ? node->mNormalB : node->mNormalA);
}

// The heights at the corners, corner k as a node's corner k.
float HeightAtSpot(const float (&h)[4], const NodeSpot& spot, const Vector3& point) {
    const float u = (point.x - spot.x0) / spot.side;
    const float v = (point.y - spot.y0) / spot.side;
    return spot.lowY ? h[0] + (h[1] - h[0]) * u + (h[2] - h[1]) * v
                     : h[0] + (h[3] - h[0]) * v + (h[2] - h[3]) * u;
}

float HeightOnSquare(const QuadrantGrid& grid, const std::uint8_t (&corners)[4][2],
                     const NodeSpot& spot, const Vector3& point) {
    const auto h = [&](int k) { return grid.Height(corners[k][0], corners[k][1]); };
    return HeightAtSpot({h(0), h(1), h(2), h(3)}, spot, point);
}

// The leaf's square and corner heights, as the height on the leaf reads them from the grid.
LeafSquare SquareOfLeaf(const QuadrantGrid& grid, const DrawnLeaf& leaf) {
    const int side = leaf.Side();
    const auto low = std::uint8_t(leaf.column), high = std::uint8_t(leaf.column + side);
    const auto bottom = std::uint8_t(leaf.row), top = std::uint8_t(leaf.row + side);
    return {grid.originX + 16.0f * float(leaf.column),
            grid.originY + 16.0f * float(leaf.row),
            16.0f * float(side),
            {grid.Height(low, bottom), grid.Height(high, bottom), grid.Height(high, top),
             grid.Height(low, top)}};
}

// Inside the question on the kept cell, asked at every step of every walker.
[[gnu::always_inline]] inline bool HeightOnLeafSquare(const LeafSquare& square,
                                                      const Vector3& point, float& height) {
    NodeSpot spot;
    if (!LocateOnSquare(square.x0, square.y0, square.side, point, spot))
        return false;
    height = HeightAtSpot(square.heights, spot, point);
    return true;
}

// A point this far inside its cell (a share of the cell's side) is inside or outside every
// node's square and triangle by more than a float's rounding, so every descent for a point of
// that cell reads the same nodes. Nearer an edge, or where a float's step grows near the
// margin, the full descent answers.
constexpr float kCellMargin = 1.0f / 256.0f;
constexpr float kFarthestRemembered = 65536.0f;

} // namespace

const TerrainMesh* TerrainEngine::MeshHolding(const TerrainNode* node) const {
    for (int slot = 0; slot < Atlas::kSlots; ++slot)
        if (mMeshes[slot]->GetRoot() <= node &&
            node < mMeshes[slot]->GetRoot() + terrain_format::kNodeCount)
            return mMeshes[slot].get();
    return nullptr;
}

bool TerrainEngine::NormalBelow(const TerrainMesh& mesh, const TerrainNode* node,
                                const Vector3& point, int level, Vector3& normal) const {
    return DescendNode(
        node, mesh.GetGrid(), point, level, mFrameStamp,
        [&](const TerrainNode* n, const NodeSpot& spot) { normal = NormalOnNode(n, spot); });
}

bool TerrainEngine::HeightBelow(const TerrainMesh& mesh, const TerrainNode* node,
                                const Vector3& point, int level, float& height) const {
    const QuadrantGrid& grid = mesh.GetGrid();
    return DescendNode(node, grid, point, level, mFrameStamp,
                       [&](const TerrainNode* n, const NodeSpot& spot) {
                           height = HeightOnSquare(grid, n->mCorners, spot, point);
                       });
}

bool TerrainEngine::GetNodeNormal(const TerrainNode* node, const Vector3& point, int level,
                                  Vector3& normal) const {
    const TerrainMesh* mesh = MeshHolding(node);
    return mesh && NormalBelow(*mesh, node, point, level, normal);
}

bool TerrainEngine::GetNodeHeight(const TerrainNode* node, const Vector3& point, float& height,
                                  int level) const {
    const TerrainMesh* mesh = MeshHolding(node);
    return mesh && HeightBelow(*mesh, node, point, level, height);
}

namespace {

enum class CellPlace { kOutside, kNearEdge, kInside };

// Where a coordinate falls along a side of a mesh's square, from `origin`: outside it, near a
// cell's edges, or well inside the cell at `index`. The worse of a point's two is its place.
CellPlace PlaceAlongSide(float coordinate, float origin, int& index) {
    constexpr float kCells = float(terrain_format::kQuadrantCells);
    const float along = (coordinate - origin) / terrain_format::kCellSize;
    if (!(along >= 0.0f && along < kCells))
        return CellPlace::kOutside;
    index = int(along);
    const float inCell = along - float(index);
    return inCell > kCellMargin && inCell < 1.0f - kCellMargin ? CellPlace::kInside
                                                               : CellPlace::kNearEdge;
}

// Where a point falls in a mesh's square: outside it, near a cell's edges, or well inside the
// cell at `column`, `row`.
CellPlace PlaceInSquare(const QuadrantGrid& grid, const Vector3& point, int& column, int& row) {
    return std::min(PlaceAlongSide(point.x, grid.originX, column),
                    PlaceAlongSide(point.y, grid.originY, row));
}

bool IsRemembered(float coordinate) {
    return std::fabs(coordinate) < kFarthestRemembered;
}

bool IsRemembered(const Vector3& point) {
    return IsRemembered(point.x) && IsRemembered(point.y);
}

// Whether the coordinates from `low` to `high` lie well inside cell `index` along a side of the
// square from `origin`, remembered and on the leaf's side from `leafLow`. Each test bounds the
// coordinate by an interval and rounds monotonically in it: ends that pass hold only coordinates
// between them that pass.
bool SideWellInside(float low, float high, float origin, int index, float leafLow, float leafSide) {
    int lowIndex = -1, highIndex = -1;
    return PlaceAlongSide(low, origin, lowIndex) == CellPlace::kInside && lowIndex == index &&
           PlaceAlongSide(high, origin, highIndex) == CellPlace::kInside && highIndex == index &&
           IsRemembered(low) && IsRemembered(high) && low - leafLow >= 0.0f &&
           high - leafLow <= leafSide;
}

// The points well inside the cell at `column`, `row` and on the leaf's square, or none: a point
// and the square are tested side by side. The box is set in from the cell's margin by as much
// again, so that its sides' own rounding leaves them inside.
InsideBox BoxInsideCell(const QuadrantGrid& grid, int column, int row, const LeafSquare& square) {
    constexpr float kSide = terrain_format::kCellSize, kInset = 2.0f * kCellMargin;
    const InsideBox box{grid.originX + kSide * (float(column) + kInset),
                        grid.originX + kSide * (float(column + 1) - kInset),
                        grid.originY + kSide * (float(row) + kInset),
                        grid.originY + kSide * (float(row + 1) - kInset)};
    if (!SideWellInside(box.left, box.right, grid.originX, column, square.x0, square.side) ||
        !SideWellInside(box.bottom, box.top, grid.originY, row, square.y0, square.side))
        return {};
    return box;
}

// The height at a point of the kept box, which lies on the square.
[[gnu::always_inline]] inline float HeightInsideBox(const LeafSquare& square,
                                                    const Vector3& point) {
    return HeightAtSpot(square.heights, SpotOnSquare(square.x0, square.y0, square.side, point),
                        point);
}

} // namespace

bool TerrainEngine::RememberedLeaf(const Vector3& point, int& slot, int& cell,
                                   DrawnLeaves::Leaf& leaf) const {
    if (!IsRemembered(point))
        return false;
    // The first built mesh whose square holds the point, as the full search takes them.
    for (slot = 0; slot < Atlas::kSlots; ++slot) {
        const TerrainMesh& mesh = *mMeshes[slot];
        if (!mesh.IsBuilt())
            continue;
        const QuadrantGrid& grid = mesh.GetGrid();
        int column = 0, row = 0;
        const CellPlace place = PlaceInSquare(grid, point, column, row);
        if (place == CellPlace::kOutside)
            continue; // a point near the edge of a square is near a cell's edge in the next
        if (place == CellPlace::kNearEdge)
            return false;
        cell = row * terrain_format::kQuadrantCells + column;
        return LeafOfCell(slot, column, row, leaf);
    }
    return false;
}

bool TerrainEngine::LeafOfCell(int slot, int column, int row, DrawnLeaves::Leaf& leaf,
                               const DrawnLeaves::Leaf* near) const {
    const int cell = row * terrain_format::kQuadrantCells + column;
    if (mDrawnLeaves.Find(slot, cell, leaf))
        return true;
    const TerrainMesh& mesh = *mMeshes[slot];
    const QuadrantGrid& grid = mesh.GetGrid();
    const Vector3 centre(grid.originX + terrain_format::kCellSize * (float(column) + 0.5f),
                         grid.originY + terrain_format::kCellSize * (float(row) + 0.5f), 0.0f);
    // The descent from the root passes the near leaf's forebears, each cut into its children,
    // as far as the last of them over the cell: it may as well start there.
    const TerrainNode* start = mesh.GetRoot();
    int startLevel = 0;
    for (int level = near ? near->level : -1; level >= 0; --level) {
        const int mask = ~((terrain_format::kQuadrantCells >> level) - 1);
        if ((column & mask) != (near->column & mask) || (row & mask) != (near->row & mask))
            continue;
        const int index = near->node - terrain_format::kLevelStart[near->level];
        start += terrain_format::kLevelStart[level] + (index >> 2 * (near->level - level));
        startLevel = level;
        break;
    }
    const TerrainNode* found = nullptr;
    if (!DescendNode(start, grid, centre, startLevel, mFrameStamp,
                     [&](const TerrainNode* n, const NodeSpot&) { found = n; }))
        return false;
    leaf.node = int(found - mesh.GetRoot());
    leaf.column = found->mCorners[0][0];
    leaf.row = found->mCorners[0][1];
    leaf.level = found->mLevel;
    if (leaf.Side() != found->Side())
        return false;
    mDrawnLeaves.Keep(slot, cell, leaf);
    return true;
}

bool TerrainEngine::GetRememberedHeight(const Vector3& point, float& height, KeptLeaf* kept) const {
    int slot = 0, cell = 0;
    DrawnLeaves::Leaf leaf;
    if (!RememberedLeaf(point, slot, cell, leaf))
        return false;
    const QuadrantGrid& grid = mMeshes[slot]->GetGrid();
    const LeafSquare square = SquareOfLeaf(grid, leaf);
    if (!HeightOnLeafSquare(square, point, height))
        return false;
    if (kept) {
        constexpr int kCells = terrain_format::kQuadrantCells;
        *kept = {mDrawnLeaves.GetSerial(), false, mDrawnLeaves.GetGeneration(), slot, cell, leaf,
                 square,
                 // Only in a slot apart from the others, as a later step from the leaf needs.
                 (SeparatedSlots() >> slot & 1u)
                     ? BoxInsideCell(grid, cell % kCells, cell / kCells, square)
                     : InsideBox{},
                 kept->file};
    }
    return true;
}

bool TerrainEngine::HeightOnKept(const Vector3& point, KeptLeaf& kept, float& height) const {
    if (kept.leaves != mDrawnLeaves.GetSerial() || kept.generation != mDrawnLeaves.GetGeneration())
        return false;
    // Most steps stay well inside the cell: placed there, they would come to the same square.
    // A box is kept only in a slot apart from the others, and the slots stay so while the
    // leaves do.
    if (kept.inside.Holds(point.x, point.y)) {
        height = HeightInsideBox(kept.square, point);
        return true;
    }
    if (!(SeparatedSlots() >> kept.slot & 1u) || !IsRemembered(point))
        return false;
    int column = 0, row = 0;
    if (PlaceInSquare(mMeshes[kept.slot]->GetGrid(), point, column, row) != CellPlace::kInside)
        return false;
    if (row * terrain_format::kQuadrantCells + column == kept.cell)
        return HeightOnLeafSquare(kept.square, point, height);
    return HeightInNextCell(point, column, row, kept, height);
}

bool TerrainEngine::HeightInNextCell(const Vector3& point, int column, int row, KeptLeaf& kept,
                                     float& height) const {
    // No earlier mesh holds the point: the search would take this mesh's leaf of the cell.
    DrawnLeaves::Leaf leaf;
    if (!LeafOfCell(kept.slot, column, row, leaf, &kept.leaf))
        return false;
    const QuadrantGrid& grid = mMeshes[kept.slot]->GetGrid();
    const LeafSquare square = SquareOfLeaf(grid, leaf);
    if (!HeightOnLeafSquare(square, point, height))
        return false;
    kept.cell = row * terrain_format::kQuadrantCells + column;
    kept.leaf = leaf;
    kept.square = square;
    kept.inside = BoxInsideCell(grid, column, row, square);
    return true;
}

std::uint32_t TerrainEngine::WorkOutSeparatedSlots() const {
    // Worked out in double, exactly: a square's side off, a point inside a cell of one square
    // by the cell margin is outside the other by more than any rounding of its offsets.
    constexpr double kSide = terrain_format::kQuadrantSize;
    std::uint32_t slots = 0;
    for (int slot = 0; slot < Atlas::kSlots; ++slot) {
        if (!mMeshes[slot]->IsBuilt())
            continue;
        const QuadrantGrid& grid = mMeshes[slot]->GetGrid();
        bool apart = true;
        for (int before = 0; before < slot && apart; ++before) {
            if (!mMeshes[before]->IsBuilt())
                continue;
            const QuadrantGrid& other = mMeshes[before]->GetGrid();
            apart = std::fabs(double(grid.originX) - double(other.originX)) >= kSide ||
                    std::fabs(double(grid.originY) - double(other.originY)) >= kSide;
        }
        if (apart)
            slots |= 1u << slot;
    }
    mSeparated = {mDrawnLeaves.GetGeneration(), slots};
    return slots;
}

bool TerrainEngine::IsBeyondTheMeshes(const Vector3& point) const {
    if (mMeshBox.generation != mDrawnLeaves.GetGeneration()) {
        // Each square's low sides as its tests place them, in float; the high sides a unit
        // beyond: a point past that is past every side by more than a difference's rounding.
        constexpr double kAll = std::numeric_limits<double>::infinity();
        MeshBox box{mDrawnLeaves.GetGeneration(), kAll, -kAll, kAll, -kAll};
        constexpr float kGridSide = terrain_format::kCellSize * terrain_format::kQuadrantCells;
        for (const auto& mesh : mMeshes) {
            if (!mesh->IsBuilt())
                continue;
            const QuadrantGrid& grid = mesh->GetGrid();
            const TerrainNode& root = *mesh->GetRoot();
            const float rootX = grid.originX + 16.0f * float(root.mCorners[0][0]);
            const float rootY = grid.originY + 16.0f * float(root.mCorners[0][1]);
            const float rootSide = 16.0f * float(root.Side());
            box.left = std::min({box.left, double(grid.originX), double(rootX)});
            box.bottom = std::min({box.bottom, double(grid.originY), double(rootY)});
            box.right = std::max({box.right, double(grid.originX) + kGridSide + 1.0,
                                  double(rootX) + double(rootSide) + 1.0});
            box.top = std::max({box.top, double(grid.originY) + kGridSide + 1.0,
                                double(rootY) + double(rootSide) + 1.0});
        }
        mMeshBox = box;
    }
    const double x = point.x, y = point.y;
    return x < mMeshBox.left || x > mMeshBox.right || y < mMeshBox.bottom || y > mMeshBox.top;
}

bool TerrainEngine::GetRememberedNormal(const Vector3& point, Vector3& normal) const {
    int slot = 0, cell = 0;
    DrawnLeaves::Leaf leaf;
    NodeSpot spot;
    if (!RememberedLeaf(point, slot, cell, leaf) ||
        !LocateInSquare(mMeshes[slot]->GetGrid(), leaf.column, leaf.row, leaf.Side(), point, spot))
        return false;
    normal = NormalOnNode(mMeshes[slot]->GetRoot() + leaf.node, spot);
    return true;
}
