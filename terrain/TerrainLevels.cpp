// Which nodes of the nine meshes are drawn, and at which level: level-of-detail selection
// against the culling images, backface and water tests, and the per-column horizon pass.

#include "common/renderer/Renderer.h"
#include "common/renderer/Viewport.h"
#include "terrain/NormalTable.h"
#include "terrain/TerrainEngine.h"

#include <algorithm>
#include <cmath>

// Stamps wrap from 32767 to 1, skipping 0, which marks a node with nothing drawn; a negated stamp
// marks one hidden in the horizon pass. Advance before selecting levels: nodes that selection
// skips keep an old stamp and so don't count as drawn. Functions here that change stamps call
// mDrawnLeaves.Forget() first.
void TerrainEngine::AdvanceFrameStamp() {
    mDrawnLeaves.Forget();
    mFrameStamp = mFrameStamp >= 32767 ? std::int16_t(1) : std::int16_t(mFrameStamp + 1);
}

// Reads the mesh in mCurrentSlot, as GetNodeError does, so the slot must be set before a tree is
// walked.
Vector3 TerrainEngine::NodeCornerPoint(const TerrainNode* node, int corner) const {
    return mMeshes[mCurrentSlot]->GetGrid().Point(node->mCorners[corner][0],
                                                  node->mCorners[corner][1]);
}

void TerrainEngine::SelectAllLevels() {
    for (int slot = 0; slot < Atlas::kSlots; ++slot) {
        mCurrentSlot = slot;
        TerrainMesh& mesh = *mMeshes[slot];
        if (!mesh.IsBuilt())
            continue;
        TerrainNode* root = mesh.GetRoot();
        if (IsNodeVisible(root, 0) && !root->mSubmerged)
            SelectLevels(root, 0);
    }
}

// Returns the deepest level drawn at or under node, or -1 when nothing is. A node drawn whole
// stores its own level in mDrawLevel, a split one the deepest of its children's results: 2, -1, 3,
// -1 store 3. OccludeNode relies on this, taking mDrawLevel > level to mean split.
int TerrainEngine::SelectLevels(TerrainNode* node, int level) {
    mDrawnLeaves.Forget();
    const float error = level < 6 ? GetNodeError(node) : 0.0f;
    node->mStamp = mFrameStamp;
    if (node->mUniform && (error < mLodThreshold || !node->mChildren)) {
        if (IsNodeFacing(node) && !node->mSubmerged) {
            node->mDrawLevel = std::uint8_t(level);
            return level;
        }
        node->mStamp = 0;
        node->mDrawLevel = 0;
        return -1;
    }
    int deepest = -1;
    for (int k = 0; k < 4 && node->mChildren; ++k) {
        TerrainNode* child = &node->mChildren[k];
        if (IsNodeVisible(child, level + 1) && !child->mSubmerged)
            deepest = std::max(deepest, SelectLevels(child, level + 1));
    }
    if (deepest >= 0) {
        node->mDrawLevel = std::uint8_t(deepest);
        return deepest;
    }
    // Level 0 alone can't mean undrawn, as a root drawn whole has it too; the cleared stamp tells
    // them apart.
    node->mStamp = 0;
    node->mDrawLevel = 0;
    return -1;
}

float TerrainEngine::GetNodeError(const TerrainNode* node) const {
    const QuadrantGrid& grid = mMeshes[mCurrentSlot]->GetGrid();
    // Corners count 16-unit cells, so 8 times the sum of two opposite corners is the centre.
    const float cx = grid.originX + 8.0f * float(node->mCorners[0][0] + node->mCorners[2][0]);
    const float cy = grid.originY + 8.0f * float(node->mCorners[0][1] + node->mCorners[2][1]);
    const float d =
        (cx - mEyeGround[0]) * mGroundDirection[0] + (cy - mEyeGround[1]) * mGroundDirection[1];
    // The floor of 32 keeps nodes beside or behind the eye from dividing by zero or a negative: an
    // mError of 4 gives 0.02 at 200 units and 0.125 at 10.
    return node->mError / std::max(d, 32.0f);
}

bool TerrainEngine::IsNodeFacing(const TerrainNode* node) const {
    if (!mBackfaceCulling)
        return true;
    const Vector3 d = NodeCornerPoint(node, 0) - mEye;
    const float a = NormalTable(node->mNormalA).Dot(d), b = NormalTable(node->mNormalB).Dot(d);
    if (a < 0.0f || b < 0.0f)
        return true;
    // Lets nearly edge-on nodes through: for unit normals the limit is a cosine of 0.04, about 2.3
    // degrees off the plane.
    const float edgeOn = 0.0016f * d.LengthSquared();
    return a * a <= edgeOn || b * b <= edgeOn;
}

namespace {

// Hidden nodes match too, so neighbour depths don't change while the horizon pass negates stamps.
bool Stamped(const TerrainNode* node, std::int16_t stamp) {
    return node && (node->mStamp == stamp || node->mStamp == -stamp);
}

} // namespace

// Finds the deepest level drawn along one edge: of the four children, childIndex and the next one
// touch it, and the same pair is followed at each level below.
int TerrainEngine::GetEdgeDepth(const TerrainNode* node, int childIndex, int level) const {
    if (!Stamped(node, mFrameStamp))
        return -1;
    if (!node->mChildren)
        return node->mDrawLevel;
    return std::max({level, GetEdgeDepth(&node->mChildren[childIndex], childIndex, level + 1),
                     GetEdgeDepth(&node->mChildren[(childIndex + 1) % 4], childIndex, level + 1)});
}

int TerrainEngine::GetTransitionDepths(const TerrainNode* node, int level) const {
    int largest = 0;
    for (int j = 0; j < 4; ++j) {
        const TerrainNode* neighbour = node->mNeighbours[j];
        if (!Stamped(neighbour, mFrameStamp) || neighbour->mDrawLevel <= node->mDrawLevel)
            continue;
        // mDrawLevel is the neighbour's deepest level anywhere, which may lie away from the shared
        // edge, so the edge facing back, (j + 2) % 4, is measured. A node at level 3 beside an
        // edge at 5 gives 2.
        largest = std::max(largest, GetEdgeDepth(neighbour, (j + 2) % 4, level) - node->mDrawLevel);
    }
    return largest;
}

bool TerrainEngine::HasFinerNeighbour(const TerrainNode* node, int level) const {
    if (!mTransitions)
        return false;
    for (int j = 0; j < 4; ++j) {
        const TerrainNode* neighbour = node->mNeighbours[j];
        if (Stamped(neighbour, mFrameStamp) && neighbour->mDrawLevel > node->mDrawLevel &&
            GetEdgeDepth(neighbour, (j + 2) % 4, level) > level)
            return true;
    }
    return false;
}

// Walks the selected nodes roughly near to far, keeping the highest projected y so far for each
// screen column. A node can be hidden only by what came before it, so the order matters.
// SelectAllLevels must have run for this frame.
void TerrainEngine::RunOcclusion() {
    const int width = gRenderer.mCurrentViewport ? gRenderer.mCurrentViewport->Width() : 640;
    mHorizon.assign(size_t(std::max(width, 1)) + 1, -999.0f);
    int order[Atlas::kSlots];
    float distance[Atlas::kSlots];
    for (int slot = 0; slot < Atlas::kSlots; ++slot) {
        order[slot] = slot;
        const QuadrantGrid& grid = mMeshes[slot]->GetGrid();
        distance[slot] =
            std::fabs(grid.originX + 512.0f - mEye.x) + std::fabs(grid.originY + 512.0f - mEye.y);
    }
    std::stable_sort(order, order + Atlas::kSlots,
                     [&](int a, int b) { return distance[a] < distance[b]; });
    for (int slot : order) {
        TerrainMesh& mesh = *mMeshes[slot];
        if (!mesh.IsBuilt() || mesh.GetRoot()->mStamp != mFrameStamp)
            continue;
        mCurrentSlot = slot;
        OccludeNode(mesh.GetRoot(), 0);
    }
}

// Returns true when nothing of node shows. Border nodes drawn whole count as visible untested and
// leave the horizon as it is.
bool TerrainEngine::OccludeNode(TerrainNode* node, int level) {
    mDrawnLeaves.Forget();
    if (!node->mChildren)
        return node->TouchesBorder() ? false : TestNodeOcclusion(node, level, false);
    if (node->mDrawLevel > level) {
        const QuadrantGrid& grid = mMeshes[mCurrentSlot]->GetGrid();
        int order[4] = {0, 1, 2, 3};
        float distance[4];
        for (int k = 0; k < 4; ++k) {
            const TerrainNode& c = node->mChildren[k];
            distance[k] = std::fabs(grid.originX +
                                    8.0f * float(c.mCorners[0][0] + c.mCorners[2][0]) - mEye.x) +
                          std::fabs(grid.originY +
                                    8.0f * float(c.mCorners[0][1] + c.mCorners[2][1]) - mEye.y);
        }
        std::stable_sort(order, order + 4, [&](int a, int b) { return distance[a] < distance[b]; });
        bool anyVisible = false;
        // There is no early exit: the children after a visible one must still raise the horizon
        // and get their own stamps.
        for (int k : order) {
            TerrainNode* child = &node->mChildren[k];
            if (child->mStamp == mFrameStamp && !OccludeNode(child, level + 1))
                anyVisible = true;
        }
        if (!anyVisible) {
            node->mStamp = std::int16_t(-mFrameStamp);
            return true;
        }
        return false;
    }
    if (node->TouchesBorder())
        return false;
    // A node with a finer neighbour is tested against the horizon but does not raise it.
    return TestNodeOcclusion(node, level, HasFinerNeighbour(node, level));
}

bool TerrainEngine::TestNodeOcclusion(TerrainNode* node, int level, bool testOnly) {
    mDrawnLeaves.Forget();
    (void)level;
    ClipVertex a[12], b[12];
    const auto& m = mViewProjection.m;
    for (int k = 0; k < 4; ++k) {
        const Vector3 p = NodeCornerPoint(node, k);
        a[k] = {p.x * m[0][0] + p.y * m[1][0] + p.z * m[2][0] + m[3][0],
                p.x * m[0][1] + p.y * m[1][1] + p.z * m[2][1] + m[3][1],
                p.x * m[0][2] + p.y * m[1][2] + p.z * m[2][2] + m[3][2],
                p.x * m[0][3] + p.y * m[1][3] + p.z * m[2][3] + m[3][3]};
    }
    int countA = 4, countB = 0;
    if (!mClipper.Clip(countA, a, countB, b)) {
        node->mStamp = std::int16_t(-mFrameStamp);
        return true;
    }
    // A vertex left on w <= 0 has no screen position; it is left out.
    int count = 0;
    for (int i = 0; i < countA; ++i) {
        if (!(a[i].w > 0.0f))
            continue;
        const float inv = 1.0f / a[i].w;
        b[count++] = {a[i].x * inv, a[i].y * inv, a[i].z * inv, inv};
    }
    const int width = int(mHorizon.size()) - 1;
    bool visible = false;
    for (int i = 0; i < count; ++i) {
        ClipVertex l = b[i], r = b[(i + 1) % count];
        if (r.x < l.x)
            std::swap(l, r);
        // Maps x from -1..1 to 0..width: at width 640, an edge from -0.5 to 0.25 covers columns
        // 160 to 399.
        int left = int((l.x + 1.0f) * float(width) * 0.5f);
        int right = int((r.x + 1.0f) * float(width) * 0.5f + 0.5f);
        float slope, y;
        if (right == left) {
            slope = 1.0f;
            y = std::max(l.y, r.y);
        } else {
            slope = (r.y - l.y) / float(right - left);
            y = l.y;
        }
        // Reaching either side of the screen makes the node visible whatever the horizon holds; y
        // is moved on past the skipped columns.
        if (left <= 0) {
            visible = true;
            y += slope * float(-left);
            left = 0;
        }
        if (right >= width) {
            visible = true;
            right = width;
        }
        for (int column = left; column < right; ++column, y += slope) {
            // Over a horizon of 0.2, a y of 0.3 shows and raises it to 0.3, so a later node at
            // 0.25 is covered in that column. testOnly stops just the raise; a hidden node's stamp
            // is still negated below.
            if (y > mHorizon[size_t(column)]) {
                visible = true;
                if (!testOnly)
                    mHorizon[size_t(column)] = y;
            }
        }
    }
    if (!visible) {
        node->mStamp = std::int16_t(-mFrameStamp);
        return true;
    }
    return false;
}
