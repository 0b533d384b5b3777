// The terrain frame: render states and fog, level selection and occlusion when the view
// changed, the cloud layer, the nodes as quads or crack-free fans, then the debug lines and the
// water.

#include "common/math/Geometry3.h"
#include "common/renderer/Material.h"
#include "common/renderer/Renderer.h"
#include "common/renderer/Viewport.h"
#include "platform/graphics/Device3D.h"
#include "terrain/NormalTable.h"
#include "terrain/TerrainEngine.h"
#include "terrain/TerrainGeometry.h"
#include "terrain/TerrainSettings.h"

#include <algorithm>
#include <cmath>
#include <numbers>

using platform::D3DPT_LINESTRIP;
using platform::D3DPT_TRIANGLEFAN;
using platform::D3DPT_TRIANGLESTRIP;
using platform::D3DVT_LVERTEX;
using platform::D3DVT_TLVERTEX;

namespace {

// Room for the centre, three corners and at most 254 points that finer neighbours add along the
// two edges of one fan.
constexpr int kFanVertices = 258;

// The random texture variant of a node: a small generator of its own, seeded from the node's
// corner, so that the game's shared generator never depends on what was drawn.
int PickVariant(int column, int row) {
    std::uint32_t state = std::uint32_t((column / 2) * 10 + row / 2);
    state = state * 1103515245u + 12345u;
    state = state * 1103515245u + 12345u;
    // The mask keeps the value non-negative before the remainder is taken, so the result is 0 to
    // 3, one of the first four materials of a set.
    return int((state >> 16) & 0x7FFF) % 4;
}

} // namespace

std::uint32_t TerrainEngine::Render() {
    mTriangleCount = 0;
    // No set counts as bound at the start of a frame, so the first node binds its texture whatever
    // the last frame left behind.
    mBoundSet = -1;
    mLodThreshold = mDetailValue;
    gRenderer.mBindTextureWithMaterial = 1;
    RenderStates& states = gRenderer.mRenderStates;
    states.SetTextureWrapU(WrapUOff);
    states.SetTextureWrapV(WrapVOff);
    states.SetPerspectiveCorrect(PerspectiveOn);
    if (gTerrainSettings.antiAlias)
        states.SetAntiAliasing(AntiAliasingOn);
    states.SetSpecular(SpecularOff);
    states.SetCull(CullNone);
    if (gTerrainSettings.fogOn && mDayNight) {
        const int* sky = mDayNight->GetSkyColor();
        states.SetFog(FogOn);
        states.SetFogMode(FogModeLinear);
        states.SetFogColor(Color(sky[0], sky[1], sky[2], 255).GetWord());
        states.SetFogStart(mFogNear);
        states.SetFogEnd(mFogFar);
    } else {
        states.SetFog(FogOff);
    }
    states.SetShadeMode(ShadeGouraud);
    Matrix44 identity;
    gRenderer.SetWorldMatrix(identity);
    SetupFrustum();

    Vector3 eye, ahead;
    mInverseView.TransformPoint(Vector3(0.0f, 0.0f, 0.0f), eye);
    mInverseView.TransformPoint(Vector3(0.0f, 0.0f, 1.0f), ahead);
    const Vector3 direction = ahead - eye;
    const float pitch =
        std::atan2(direction.z, std::sqrt(direction.x * direction.x + direction.y * direction.y));
    // Levels are chosen again only after the view changed; otherwise the stamps in the nodes still
    // match mFrameStamp and the last choice is drawn again. The stamp has to advance before the
    // selection, because DrawMeshes and DrawNodeTree take a node as chosen when its stamp equals
    // the current one.
    if (mViewChanged) {
        AdvanceFrameStamp();
        mViewChanged = false;
        SelectAllLevels();
        // Comparing squares tests the size of the pitch, up or down: occlusion runs only while the
        // view is within 30 degrees of level.
        const float limit = std::numbers::pi_v<float> / 6.0f;
        if (gTerrainSettings.horizonCullOn && pitch * pitch < limit * limit)
            RunOcclusion();
    }
    if (gTerrainSettings.cloudsOn)
        DrawClouds(eye, ahead);

    const RenderStateTextureFilter filter = states.mTextureFilter;
    states.SetTextureFilter(gTerrainSettings.mipMapOn ? FilterMipLinear : FilterNearest);
    DrawMeshes();
    // The filter found before the meshes is put back for what is drawn next; a state that was
    // still FilterReset becomes FilterNearest.
    states.SetTextureFilter(filter == FilterReset ? FilterNearest : filter);
    if (mShowPickRay)
        DrawPickRay();
    if (mShowLineSets) {
        DrawNormals();
        DrawLineSets();
    }
    if (mDrawWaterOn)
        DrawWater();
    return mTriangleCount;
}

void TerrainEngine::DrawMeshes() {
    for (int slot = 0; slot < Atlas::kSlots; ++slot) {
        // The drawing below reaches the grid of a node through mCurrentSlot, not through the node,
        // so the slot must be set before the tree is walked.
        mCurrentSlot = slot;
        TerrainMesh& mesh = *mMeshes[slot];
        if (mesh.IsBuilt() && mesh.GetRoot()->mStamp == mFrameStamp)
            DrawNodeTree(mesh.GetRoot(), 0);
    }
}

// Descends until a node's own mDrawLevel is reached or it has no children, and draws that node
// whole. Neighbouring branches may stop at different depths, which is why DrawNode looks for finer
// neighbours.
void TerrainEngine::DrawNodeTree(TerrainNode* node, int level) {
    if (node->mDrawLevel <= level || !node->mChildren) {
        DrawNode(node, level);
        return;
    }
    for (int k = 0; k < 4; ++k) {
        TerrainNode* child = &node->mChildren[k];
        // A child with another stamp is left out with all that lies below it; a negated stamp
        // counts as another one here, though not in StampedEither.
        if (child->mStamp == mFrameStamp)
            DrawNodeTree(child, level + 1);
    }
}

// Picks one of the 12 materials of the node's set: 0 to 3 are the plain variants, 4 to 11 the
// transitions 1 to 8. A set number out of range falls back to set 0, and with no sets or an empty
// entry the node is drawn without a texture.
void TerrainEngine::SelectNodeTexture(const TerrainNode* node) {
    const TransitionCaseResult decoded = TransitionCase(node->mTextureCode);
    int set = decoded.value;
    if (set < 0 || set >= int(mTextureSets.size()))
        set = 0;
    const auto bind = [&](int material) {
        Material* chosen =
            mTextureSets.empty() ? nullptr : mTextureSets[size_t(set)][size_t(material)];
        if (chosen)
            gRenderer.SetMaterial(chosen);
        else
            gRenderer.SetTexture(nullptr);
    };
    if (decoded.transition >= 1 && decoded.transition <= 8) {
        bind(3 + decoded.transition);
        // A transition texture is bound now, not the plain one of any set, so the next plain node
        // must bind again even if its set is the same.
        mBoundSet = -1;
    } else if (mRandomVariants) {
        bind(PickVariant(node->mCorners[0][0], node->mCorners[0][1]));
        mBoundSet = set;
    } else if (set != mBoundSet) {
        // Without random variants, consecutive nodes of one set share material 0 and the binding
        // is skipped.
        bind(0);
        mBoundSet = set;
    }
}

void TerrainEngine::DrawNode(TerrainNode* node, int level) {
    SelectNodeTexture(node);
    // Next to a finer neighbour a plain quad would leave gaps along the shared edge, so the node
    // becomes fans that take up the neighbour's points. From level 6 down, or with transitions
    // switched off, it is a quad in any case.
    if (level < 6 && mTransitions && GetTransitionDepths(node, level) > 0) {
        DrawTransitionNode(node, level);
        return;
    }
    DrawQuad(node);
}

// Builds one vertex from a grid point of the mesh in mCurrentSlot. The light mask and the normal
// of that point go to the day/night cycle for its shade; without a cycle the vertex is white.
void TerrainEngine::FillLitVertex(Direct3DLitVertex& vertex, int column, int row,
                                  const Vector3& texOrigin, int projection) {
    const QuadrantGrid& grid = mMeshes[mCurrentSlot]->GetGrid();
    const Vector3 p = grid.Point(column, row);
    vertex.SetPosition(p.x, p.y, p.z);
    const std::uint32_t shade =
        mDayNight ? mDayNight->ShadeVertex(grid.LightMask(column, row),
                                           NormalTable(grid.NormalIndex(column, row)))
                  : 0xFFFFFFFFu;
    vertex.color = shade;
    vertex.specular = shade;
    TerrainTexCoords(p, texOrigin, vertex.tu, vertex.tv, projection);
}

namespace {

// Rounds each coordinate towards zero to a multiple of 32: 70 gives 64 and -70 gives -64. All
// vertices of a node must use the one origin taken from its corner 0, or the texture would jump
// inside the node.
Vector3 TextureOrigin(const Vector3& corner) {
    return Vector3(std::trunc(corner.x / 32.0f) * 32.0f, std::trunc(corner.y / 32.0f) * 32.0f,
                   std::trunc(corner.z / 32.0f) * 32.0f);
}

} // namespace

void TerrainEngine::DrawNormalLine(const Direct3DLitVertex& vertex, int column, int row) {
    const Vector3& n = NormalTable(mMeshes[mCurrentSlot]->GetGrid().NormalIndex(column, row));
    Direct3DLitVertex line[2] = {vertex, vertex};
    line[0].SetColor(Color(128, 128, 128, 255));
    line[0].SetSpecular(Color(128, 128, 128, 255));
    line[1].SetPosition(vertex.x + 3.0f * n.x, vertex.y + 3.0f * n.y, vertex.z + 3.0f * n.z);
    line[1].SetColor(Color(255, 255, 255, 255));
    line[1].SetSpecular(Color(255, 255, 255, 255));
    gRenderer.mDevice->DrawPrimitive(D3DPT_LINESTRIP, D3DVT_LVERTEX, line, 2, 0);
}

void TerrainEngine::DrawQuad(TerrainNode* node) {
    if (!gRenderer.mDevice)
        return;
    const QuadrantGrid& grid = mMeshes[mCurrentSlot]->GetGrid();
    const Vector3 origin = TextureOrigin(grid.Point(node->mCorners[0][0], node->mCorners[0][1]));
    // The corners are taken in reverse, so quad[1] is corner 3 and quad[3] is corner 1; the
    // coordinate copies below depend on this order.
    static const int kOrder[4] = {0, 3, 2, 1};
    Direct3DLitVertex quad[4];
    for (int i = 0; i < 4; ++i) {
        const int k = kOrder[i];
        FillLitVertex(quad[i], node->mCorners[k][0], node->mCorners[k][1], origin,
                      node->mProjection);
    }
    // Only corners 0 and 2 are projected; the other two take their coordinates from them.
    quad[1].tu = quad[0].tu;
    quad[1].tv = quad[2].tv;
    quad[3].tu = quad[2].tu;
    quad[3].tv = quad[0].tv;
    // Each triangle is outlined as a closed strip of four indices, so the shared diagonal is drawn
    // twice.
    if (mWireframe) {
        static const std::uint16_t kFirst[4] = {0, 1, 2, 0}, kSecond[4] = {0, 2, 3, 0};
        gRenderer.mDevice->DrawIndexedPrimitive(D3DPT_LINESTRIP, D3DVT_LVERTEX, quad, 4, kFirst, 4,
                                                0);
        gRenderer.mDevice->DrawIndexedPrimitive(D3DPT_LINESTRIP, D3DVT_LVERTEX, quad, 4, kSecond, 4,
                                                0);
    } else {
        gRenderer.mDevice->DrawPrimitive(D3DPT_TRIANGLEFAN, D3DVT_LVERTEX, quad, 4, 0);
    }
    mTriangleCount += 2;
    if (mShowNormals)
        for (int i = 0; i < 4; ++i)
            DrawNormalLine(quad[i], node->mCorners[kOrder[i]][0], node->mCorners[kOrder[i]][1]);
}

// Draws vertices[0] as the hub with the others round it: 5 vertices make 3 triangles. Fewer than 3
// vertices draw nothing and leave the triangle count alone.
void TerrainEngine::DrawFan(const Direct3DLitVertex* vertices, int count) {
    if (count < 3 || !gRenderer.mDevice)
        return;
    if (mWireframe) {
        for (int k = 0; k + 2 < count; ++k) {
            const std::uint16_t indices[4] = {0, std::uint16_t(k + 1), std::uint16_t(k + 2), 0};
            gRenderer.mDevice->DrawIndexedPrimitive(D3DPT_LINESTRIP, D3DVT_LVERTEX, vertices,
                                                    std::uint32_t(count), indices, 4, 0);
        }
    } else {
        gRenderer.mDevice->DrawPrimitive(D3DPT_TRIANGLEFAN, D3DVT_LVERTEX, vertices,
                                         std::uint32_t(count), 0);
    }
    mTriangleCount += std::uint32_t(count - 2);
}

namespace {

struct GridPoint {
    int column, row;
};

// Takes the negated stamp too: DrawNodeTree does not draw such a neighbour, but its subdivision
// still shapes the shared edge. A null neighbour gives false.
bool StampedEither(const TerrainNode* node, std::int16_t stamp) {
    return node && (node->mStamp == stamp || node->mStamp == -stamp);
}

// Walks a subdivided neighbour along the shared edge (its side `side`, facing this node) and
// appends the grid points it adds between a and b, nearest a first.
void AppendEdgePoints(const TerrainNode* neighbour, int side, GridPoint a, GridPoint b,
                      std::int16_t stamp, GridPoint* out, int& count, int capacity) {
    // A neighbour out of this frame, without children or drawn whole at its own level adds
    // nothing: the straight edge from a to b already fits it.
    if (!StampedEither(neighbour, stamp) || !neighbour->mChildren ||
        neighbour->mDrawLevel == neighbour->mLevel)
        return;
    const GridPoint mid{(a.column + b.column) / 2, (a.row + b.row) / 2};
    if (mid.column == a.column && mid.row == a.row)
        return;
    // The neighbour's children along its side `side` are side and side + 1; the edge runs
    // along x for sides 0 and 2, along y for 1 and 3.
    const TerrainNode* first = &neighbour->mChildren[side];
    const TerrainNode* second = &neighbour->mChildren[(side + 1) % 4];
    const bool alongX = side == 0 || side == 2;
    const auto low = [&](const TerrainNode* n) {
        return alongX ? n->mCorners[0][0] : n->mCorners[0][1];
    };
    const int aAlong = alongX ? a.column : a.row, midAlong = alongX ? mid.column : mid.row;
    // The edge may be walked either way, so the half next to a is found by its low end. From a = 8
    // to b = 0 the middle is 4, and the child starting at 4 is the one near a; from 0 to 8 it is
    // the child starting at 0.
    const TerrainNode* nearA = low(first) == std::min(aAlong, midAlong) ? first : second;
    const TerrainNode* nearB = nearA == first ? second : first;
    // Near half, middle, far half: this order keeps the points sorted from a to b, as a fan needs.
    // If both children are split once more, an edge from 0 to 8 yields 2, 4, 6.
    AppendEdgePoints(nearA, side, a, mid, stamp, out, count, capacity);
    // When the buffer is full, further points are dropped instead of written past its end.
    if (count < capacity)
        out[count++] = mid;
    AppendEdgePoints(nearB, side, mid, b, stamp, out, count, capacity);
}

} // namespace

// Draws the node as two fans round its centre, each covering two edges. With no added points a fan
// has 4 vertices and 2 triangles; each point a neighbour adds to an edge makes one triangle more.
void TerrainEngine::DrawTransitionNode(TerrainNode* node, int level) {
    (void)level;
    // One static buffer serves every call, so its contents hold only until the next fan is filled.
    static Direct3DLitVertex fan[kFanVertices];
    GridPoint points[kFanVertices];
    const auto corner = [&](int k) {
        return GridPoint{node->mCorners[k][0], node->mCorners[k][1]};
    };
    const GridPoint centre{(node->mCorners[0][0] + node->mCorners[1][0]) / 2,
                           (node->mCorners[0][1] + node->mCorners[3][1]) / 2};
    const QuadrantGrid& grid = mMeshes[mCurrentSlot]->GetGrid();
    const Vector3 origin = TextureOrigin(grid.Point(node->mCorners[0][0], node->mCorners[0][1]));
    // Edge j of this node faces its neighbour's side (j + 2) mod 4.
    const auto edgePoints = [&](int j, GridPoint from, GridPoint to, int& count) {
        // The limit keeps two places free: even if the first edge stops at 256 points, the middle
        // and last corners still fit into 258.
        AppendEdgePoints(node->mNeighbours[j], (j + 2) % 4, from, to, mFrameStamp, points, count,
                         kFanVertices - 2);
    };
    // Each fan: its first corner, the edge walked, the middle corner, the next edge, the last
    // corner.
    static constexpr int kFans[2][5] = {{2, 1, 1, 0, 0}, {0, 3, 3, 2, 2}};
    for (const auto& f : kFans) {
        int count = 0;
        points[count++] = centre;
        const int c0 = f[0], edgeA = f[1], c1 = f[2], edgeB = f[3], c2 = f[4];
        points[count++] = corner(c0);
        edgePoints(edgeA, corner(c0), corner(c1), count);
        points[count++] = corner(c1);
        edgePoints(edgeB, corner(c1), corner(c2), count);
        points[count++] = corner(c2);
        for (int i = 0; i < count; ++i)
            FillLitVertex(fan[i], points[i].column, points[i].row, origin, node->mProjection);
        DrawFan(fan, count);
        if (mShowNormals)
            for (int i = 0; i < count; ++i)
                DrawNormalLine(fan[i], points[i].column, points[i].row);
    }
}

// Draws the cloud layer as a strip of screen rows from the top of the viewport down to the
// horizon. Rays through both ends of each row are cut with a huge sphere, and the hits give the
// texture coordinates and the fade. Render calls this before the terrain, which then covers the
// clouds where the two overlap.
void TerrainEngine::DrawClouds(const Vector3& eye, const Vector3& ahead) {
    const float cloudHeight = mCloudValues[2];
    Viewport* viewport = gRenderer.mCurrentViewport;
    if (cloudHeight < 0.0f || !viewport || !gRenderer.mDevice)
        return;
    constexpr float kRadius = 100000.0f;
    Vector3 view = ahead - eye;
    view.Normalize();
    const float width = float(viewport->Width()), height = float(viewport->Height());
    const float horizontal = std::sqrt(view.x * view.x + view.y * view.y);
    const float pitch = std::atan2(view.z, horizontal);
    // The vertical half angle of the projection the terrain draws with.
    const auto& p = mFrustumProjection.m;
    const float b = std::atan(p[1][1] != 0.0f ? std::fabs(p[2][3] / p[1][1]) : 1.0f);
    float horizonRow = height;
    // Rows count downwards, so a level view puts the horizon at half the height, a pitch of b at
    // the bottom and -b at the top. Below -b the horizon is off the screen and there is nothing to
    // draw. The test on horizontal keeps the division away from zero.
    if (horizontal > 0.01f && pitch <= b) {
        if (pitch < -b)
            return;
        horizonRow = height * 0.5f + (view.z / horizontal) * (height * 0.5f) / std::tan(b);
    }
    horizonRow = std::min(horizonRow, height);
    if (horizonRow < 1.01f)
        return;
    // The top of the sphere lies cloudHeight above the eye: for a height of 300 the centre is
    // 99700 below it. The sphere moves with the eye, so the clouds are never reached.
    const Vector3 centre = eye + Vector3(0.0f, 0.0f, cloudHeight - kRadius);
    const int* sky = mDayNight ? mDayNight->GetSkyColor() : nullptr;
    const int skyR = sky ? sky[0] : 128, skyG = sky ? sky[1] : 128, skyB = sky ? sky[2] : 128;
    // The clouds take the mean brightness of the sky but never less than 100: a sky of 30, 60, 90
    // averages 60 and gives 100.
    const int grey = std::max(100, int(std::lround(float(skyR + skyG + skyB) / 3.0f)));
    const float scale = mCloudValues[1];
    // One row for each 32 pixels, so 240 pixels give 7 rows. At least 2 are needed, because the
    // spacing divides by rows - 1.
    const int rows = std::max(2, int(horizonRow) / 32);
    std::vector<platform::TLVertex>& strip = mCloudStrip;
    strip.resize(size_t(rows) * 2);
    const auto& m = mViewProjection.m;
    for (int i = 0; i < rows; ++i) {
        float y = float(i) * horizonRow / float(rows - 1);
        // The first and last rows move inwards by 1.01 pixels, as the row ends do, to keep the
        // rays inside the viewport.
        if (i == 0)
            y += 1.01f;
        if (i == rows - 1)
            y -= 1.01f;
        // Worked out at the left end and used for both ends of the row, so the fade runs only down
        // the screen.
        int alpha = 255;
        for (int end = 0; end < 2; ++end) {
            const float x = end == 0 ? 1.01f : width - 1.01f;
            Vector3 ray;
            gRenderer.GetPickRay(ray, *viewport, viewport->X() + int(x), viewport->Y() + int(y));
            float t0 = 0.0f, t1 = 0.0f;
            // A single ray without a usable hit gives up the whole layer. No render state has been
            // changed yet, so nothing needs putting back.
            if (!IntersectLineSphere(eye, ray, centre, kRadius, t0, t1) || t0 < 0.0f ||
                t0 > kRadius)
                return;
            const Vector3 hit = eye + ray * t0;
            if (end == 0 && gTerrainSettings.fogOn) {
                const float depth = t0 * ray.Dot(view);
                // The clouds fade out over ten times the terrain's fog distance. With fog from 300
                // to 350 the range is 300 to 3500, so a depth of 1900 gives f = 0.5 and alpha 127.
                const float f =
                    std::clamp((depth - mFogNear) / (mFogFar * 10.0f - mFogNear), 0.0f, 1.0f);
                alpha = int(255.0f * (1.0f - f));
            }
            const float w = hit.x * m[0][3] + hit.y * m[1][3] + hit.z * m[2][3] + m[3][3];
            platform::TLVertex& v = strip[size_t(i * 2 + end)];
            v.sx = float(viewport->X()) + x;
            v.sy = float(viewport->Y()) + y;
            v.sz = 0.99f;
            // The vertices are already in screen coordinates, so Direct3D needs 1/w from here to
            // map the texture in perspective.
            v.rhw = w != 0.0f ? 1.0f / w : 1.0f;
            v.color = Color(grey, grey, grey, 255).GetWord();
            // For such vertices Direct3D reads the fog factor from the specular alpha: 255 is no
            // fog, 0 is fog alone.
            v.specular = Color(skyR, skyG, skyB, alpha).GetWord();
            // The texture is laid out in world coordinates, so it stays put as the eye moves and
            // drifts only with mCloudOffset.
            v.tu = hit.x * scale + mCloudOffset[0];
            v.tv = hit.y * scale + mCloudOffset[1];
        }
    }
    // The cloud material replaces whatever was bound, so the next plain node has to bind its own.
    mBoundSet = -1;
    RenderStates& states = gRenderer.mRenderStates;
    const RenderStateZBuffer zbuffer = states.mZBuffer;
    states.SetZBuffer(ZBufferOff);
    if (mCloudMaterial)
        gRenderer.SetMaterial(mCloudMaterial);
    else
        gRenderer.SetTexture(nullptr);
    gRenderer.mDevice->DrawPrimitive(D3DPT_TRIANGLESTRIP, D3DVT_TLVERTEX, strip.data(),
                                     std::uint32_t(strip.size()), 0);
    states.SetZBuffer(zbuffer == ZBufferReset ? ZBufferOn : zbuffer);
}
