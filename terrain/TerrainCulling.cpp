// The view frustum seen from above, scan-converted with a safety margin into one byte a terrain
// cell over the 3 x 3 cached quadrants, and reduced into one image a quadtree level.

#include "common/math/Vector2.h"
#include "common/renderer/Bmp.h"
#include "common/renderer/Renderer.h"
#include "foundation/Debugger.h"
#include "terrain/TerrainEngine.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <limits>
#include <numbers>

namespace {

// Must equal 3 << (kCullingImages - 1): the finest image is allocated by that shift but indexed
// with this as its row length. It gives 64 cells along each side of a quadrant.
constexpr int kFinestSize = 192;
constexpr std::uint8_t kMarked = 127;
// Cells added to both ends of each row span, and rows added below and above the outline, so that
// rounding to cells drops nothing at the view's edge.
constexpr int kMargin = 4;

struct Pixel {
    int x, y;
};

// Cuts a convex polygon to the square lo..hi on both axes, in place; returns the new corner
// count. The array must have room for four more corners than it holds.
int ClipToSquare(Vector2* points, int count, float lo, float hi) {
    // Cuts against one border at a time, lower x, lower y, upper x, upper y, each pass working on
    // the corners the last one left. A polygon wholly outside ends with count 0, and the corner
    // loop, with its modulo by count, then no longer runs.
    const auto coord = [](Vector2& p, int axis) -> float& { return axis == 0 ? p.x : p.y; };
    for (const float edge : {lo, hi}) {
        const float side = edge == lo ? 1.0f : -1.0f;
        for (int axis = 0; axis < 2; ++axis) {
            const auto inside = [&](Vector2 p) { return (coord(p, axis) - edge) * side >= 0.0f; };
            Vector2 kept[16];
            int n = 0;
            for (int i = 0; i < count; ++i) {
                Vector2 a = points[i], b = points[(i + 1) % count];
                if (inside(a))
                    kept[n++] = a;
                if (inside(a) != inside(b)) {
                    // The ends lie on different sides of the border, so the divisor cannot be
                    // zero. From -10 to 30 with the border at 0, t is 0.25.
                    const float t = (edge - coord(a, axis)) / (coord(b, axis) - coord(a, axis));
                    Vector2 cut(a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t);
                    // Set exactly, since the interpolated value could round to just outside the
                    // border.
                    coord(cut, axis) = edge;
                    kept[n++] = cut;
                }
            }
            std::copy(kept, kept + n, points);
            count = n;
        }
    }
    return count;
}

Vector3 Transform(const Matrix44& m, const Vector3& p) {
    Vector3 out;
    m.TransformPoint(p, out);
    return out;
}

} // namespace

void TerrainEngine::SetProjection(float fieldOfViewDegrees, float aspect, float nearDistance,
                                  float farDistance) {
    // Half the angle in radians: 90 degrees gives pi / 4. Only a change of this value sets
    // mViewChanged here.
    const float half = fieldOfViewDegrees * std::numbers::pi_v<float> / 360.0f;
    if (half != mHalfFov) {
        mHalfFov = half;
        mViewChanged = true;
    }
    // The terrain culls and draws with the renderer's own projection, so that what it keeps is
    // what the camera shows.
    gRenderer.BuildPerspectiveMatrix(mFrustumProjection);
    mAspect = aspect;
    mNear = nearDistance;
    mFar = farDistance;
}

// Finds the four far corners in world space from the projection matrix and mInverseView, then
// rebuilds the footprint and the images. Both view matrices must be current before the call, and
// SetProjection has to run first because mFar and the matrix are read below.
void TerrainEngine::SetupFrustum() {
    SetProjection(gRenderer.mFieldOfView * 180.0f / std::numbers::pi_v<float>, gRenderer.mAspect,
                  gRenderer.mNearPlane, gRenderer.mFarPlane);
    const auto& p = mFrustumProjection.m;
    // The matrix holds the inverse of the half angle's tangent, so the division recovers it: an
    // entry of 1 against p[2][3] of 1 gives tangent 1 and a half width equal to mFar. A zero entry
    // falls back to the same tangent.
    const float tanX = p[0][0] != 0.0f ? std::fabs(p[2][3] / p[0][0]) : 1.0f;
    const float tanY = p[1][1] != 0.0f ? std::fabs(p[2][3] / p[1][1]) : 1.0f;
    const float w = mFar * tanX, v = mFar * tanY;
    const Vector3 eye = Transform(mInverseView, Vector3(0.0f, 0.0f, 0.0f));
    const Vector3 lowerRight = Transform(mInverseView, Vector3(w, -v, mFar));
    const Vector3 upperRight = Transform(mInverseView, Vector3(w, v, mFar));
    const Vector3 lowerLeft = Transform(mInverseView, Vector3(-w, -v, mFar));
    const Vector3 upperLeft = Transform(mInverseView, Vector3(-w, v, mFar));
    const Vector3 farCentre = Transform(mInverseView, Vector3(0.0f, 0.0f, mFar));
    mViewProjection = mViewMatrix * mFrustumProjection;
    SetFootprint(eye, lowerLeft, lowerRight, upperRight, upperLeft, farCentre);
    // On failure the images stay cleared, with no cell marked.
    BuildCullingImages();
}

// Drops the height of the eye and the far corners and picks the order that walks round their
// outline on the ground. Indices are 0 eye, 1 lower left, 2 lower right, 3 upper right, 4 upper
// left; mOutlineIndex refers to mFootprint by them.
void TerrainEngine::SetFootprint(const Vector3& eye, const Vector3& lowerLeft,
                                 const Vector3& lowerRight, const Vector3& upperRight,
                                 const Vector3& upperLeft, const Vector3& farCentre) {
    const Vector3* points[5] = {&eye, &lowerLeft, &lowerRight, &upperRight, &upperLeft};
    for (int i = 0; i < 5; ++i) {
        mFootprint[i][0] = points[i]->x;
        mFootprint[i][1] = points[i]->y;
    }
    mEyeGround[0] = eye.x;
    mEyeGround[1] = eye.y;
    float dx = (mFootprint[1][0] + mFootprint[2][0]) * 0.5f - eye.x;
    float dy = (mFootprint[1][1] + mFootprint[2][1]) * 0.5f - eye.y;
    const float length = std::sqrt(dx * dx + dy * dy);
    // When the lower far edge is centred right under or over the eye there is no direction to
    // take, and mGroundDirection keeps its last value.
    if (length > 0.0f) {
        dx /= length;
        dy /= length;
        mGroundDirection[0] = dx;
        mGroundDirection[1] = dy;
    }
    // True when corner i is level with or ahead of the eye along the ground direction.
    const auto behind = [&](int i) {
        return (eye.x - mFootprint[i][0]) * dx + (eye.y - mFootprint[i][1]) * dy <= 0.0f;
    };
    const auto set = [&](std::initializer_list<int> order) {
        mOutlineCount = 0;
        for (int i : order)
            mOutlineIndex[mOutlineCount++] = i;
    };
    // With the right corners ahead, the eye is a corner of the outline. A level view lands upper
    // and lower corners on the same points, leaving a triangle. Looking up, the lower corners land
    // farther out and form the far edge; looking down, the upper ones do. In a steep view the eye
    // falls between the lower and upper edges, so the four far corners alone make the outline.
    if (behind(2) && behind(3)) {
        const bool same14 =
            mFootprint[1][0] == mFootprint[4][0] && mFootprint[1][1] == mFootprint[4][1];
        const bool same23 =
            mFootprint[2][0] == mFootprint[3][0] && mFootprint[2][1] == mFootprint[3][1];
        if (same14 && same23)
            set({0, 2, 1});
        else if (farCentre.z >= eye.z)
            set({0, 3, 2, 1, 4});
        else
            set({0, 2, 3, 4, 1});
    } else {
        set({1, 2, 3, 4});
    }
}

// Fills only as many entries as it returns, three to five once SetFootprint has run; the rest are
// left as they were.
int TerrainEngine::GetOutline(int indices[5]) const {
    for (int i = 0; i < mOutlineCount; ++i)
        indices[i] = mOutlineIndex[i];
    return mOutlineCount;
}

// Keeps the inclusive cell bounds and their world rectangle, one cell wider on every side. At 16
// units a cell, cells 10 to 20 give 144 to 352 from the origin: the right side adds 2, one to
// reach the cell's far edge and one to widen.
void TerrainEngine::SetFinestMarked(const MarkedBounds& marked) {
    mFinestMarked = marked;
    const double scale = mCullingScale[kCullingImages - 1];
    if (marked.left > marked.right || marked.bottom > marked.top || !(scale > 0.0)) {
        constexpr float kAll = std::numeric_limits<float>::infinity();
        // An inverted infinite rectangle, which no point can lie inside.
        mFinestNear = {kAll, -kAll, kAll, -kAll};
        return;
    }
    const auto side = [&](double origin, int cell) { return float(origin + double(cell) / scale); };
    mFinestNear = {
        side(mCullingOrigin[0], marked.left - 1), side(mCullingOrigin[0], marked.right + 2),
        side(mCullingOrigin[1], marked.bottom - 1), side(mCullingOrigin[1], marked.top + 2)};
}

bool TerrainEngine::BuildCullingImages() {
    if (!RasterizeFootprint())
        return false;
    // Each coarser level has cells twice as wide, so half the scale.
    for (int k = kCullingImages - 2; k >= 0; --k)
        mCullingScale[k] = mCullingScale[k + 1] * 0.5f;
    return true;
}

bool TerrainEngine::RasterizeFootprint() {
    // Cleared before any early return, so a failed call cannot leave the previous view's marks.
    for (int k = 0; k < kCullingImages; ++k) {
        mCullingSize[k] = 3 << k;
        mCullingImages[k].assign(size_t(mCullingSize[k]) * size_t(mCullingSize[k]), 0);
    }
    SetFinestMarked({});
    const int finest = kCullingImages - 1;
    // About 0.0625 pixels a unit, that is 16 units a cell and 3072 across the whole image.
    mCullingScale[finest] = float(kFinestSize) * 0.00032552084f;
    if (!mAtlas || !mAtlas->IsInitialised())
        return false;
    int column = 0, row = 0;
    mAtlas->GetViewQuadrant(column, row);
    // The block's centre never reaches the map's last quadrant (see Atlas::Update).
    const int last = mAtlas->GetQuadrantsPerSide() - 2;
    // The block starts one quadrant before its centre, so the centre stays at 1 or more; with 16
    // quadrants a side it runs from 1 to 14. The inner max keeps the clamp's limits in order on
    // maps under three quadrants wide.
    column = std::clamp(column, 1, std::max(1, last));
    row = std::clamp(row, 1, std::max(1, last));
    if (mAtlas->GetQuadrantSlot(column - 1, row - 1) < 0)
        return false;
    mCullingOrigin[0] = float(column - 1) * terrain_format::kQuadrantSize;
    mCullingOrigin[1] = float(row - 1) * terrain_format::kQuadrantSize;
    const float scale = mCullingScale[finest];

    // The outline in pixel units, cut to the image: clamping each corner on its own would
    // swing the edges towards the border and lose the cells along them.
    constexpr int kMaxOutline = 5 + 4; // each border cut adds at most one corner
    Vector2 outline[kMaxOutline];
    int cut = 0;
    for (int i = 0; i < mOutlineCount; ++i) {
        const float* f = mFootprint[mOutlineIndex[i]];
        const auto toPixel = [&](float value, float origin) {
            // The half makes the later cut to int round to nearest: 100 units from the origin
            // gives 6.75, pixel 6. The limits keep far corners within what the clipping and the
            // int conversion can handle.
            const float p = (value - origin) * scale + 0.5f;
            return std::isfinite(p) ? std::clamp(p, -1e6f, 1e6f) : 0.0f;
        };
        outline[cut++] =
            Vector2(toPixel(f[0], mCullingOrigin[0]), toPixel(f[1], mCullingOrigin[1]));
    }
    cut = ClipToSquare(outline, cut, 0.0f, float(kFinestSize - 1));
    Pixel pixels[kMaxOutline];
    int count = 0;
    for (int i = 0; i < cut; ++i) {
        const Pixel p{std::clamp(int(outline[i].x), 0, kFinestSize - 1),
                      std::clamp(int(outline[i].y), 0, kFinestSize - 1)};
        // Corners that fall on the same pixel are merged, here with the one before and below with
        // the first. Fewer than three left enclose no area.
        if (count > 0 && p.x == pixels[count - 1].x && p.y == pixels[count - 1].y)
            continue;
        pixels[count++] = p;
    }
    while (count > 1 && pixels[count - 1].x == pixels[0].x && pixels[count - 1].y == pixels[0].y)
        --count;
    if (count < 3)
        return false;

    // Row spans of the convex outline, each widened by the margin.
    int bottom = kFinestSize, top = -1;
    for (int i = 0; i < count; ++i) {
        bottom = std::min(bottom, pixels[i].y);
        top = std::max(top, pixels[i].y);
    }
    int left[kFinestSize], right[kFinestSize];
    // Inverted spans, so the first edge to touch a row replaces both ends.
    std::fill(left, left + kFinestSize, 1 << 20);
    std::fill(right, right + kFinestSize, -(1 << 20));
    for (int i = 0; i < count; ++i) {
        const Pixel a = pixels[i], b = pixels[(i + 1) % count];
        const int dy = std::abs(b.y - a.y);
        // Walks each edge one row at a time, moving x by dx. From (10,5) to (16,8) dx is 2, so row
        // 6 sees x 12 and stretches its span to at least 8..16. A level edge has one row and
        // records both its ends there.
        const float dx = dy == 0 ? float(b.x - a.x) : float(b.x - a.x) / float(dy);
        const int stepY = b.y >= a.y ? 1 : -1;
        float x = float(a.x);
        for (int y = a.y;; y += stepY) {
            const int xs[2] = {int(x + 0.5f), dy == 0 ? b.x : int(x + 0.5f)};
            for (int value : xs) {
                left[y] = std::min(left[y], value - kMargin);
                right[y] = std::max(right[y], value + kMargin);
            }
            if (y == b.y)
                break;
            x += dx;
        }
    }
    // Repeats the end rows outwards, up to kMargin times, stopping at the image border: a bottom
    // of 2 moves to 0 and no further.
    for (int i = 0; i < kMargin; ++i) {
        if (bottom - 1 >= 0) {
            left[bottom - 1] = left[bottom];
            right[bottom - 1] = right[bottom];
            --bottom;
        }
        if (top + 1 <= kFinestSize - 1) {
            left[top + 1] = left[top];
            right[top + 1] = right[top];
            ++top;
        }
    }
    if (mTraceEdgeLists)
        LogLine("edge lists (y:l->r)");
    std::vector<std::uint8_t>& image = mCullingImages[finest];
    MarkedBounds marked{kFinestSize, -1, bottom, top};
    for (int y = bottom; y <= top; ++y) {
        // The margin can push a span past the image, such as -4 or 195. Clamping both ends keeps
        // left at or below right, so the fill length is at least 1.
        left[y] = std::clamp(left[y], 0, kFinestSize - 1);
        right[y] = std::clamp(right[y], 0, kFinestSize - 1);
        std::memset(&image[size_t(y * kFinestSize + left[y])], kMarked,
                    size_t(right[y] - left[y] + 1));
        marked.left = std::min(marked.left, left[y]);
        marked.right = std::max(marked.right, right[y]);
        if (mTraceEdgeLists) {
            gDebugger << y << ":" << left[y] << "->" << right[y] << '\n' << std::flush;
            gDebugger.Flush();
        }
    }
    SetFinestMarked(marked);
    // The trace is good for one successful pass; a pass that returned early leaves it pending.
    mTraceEdgeLists = false;
    // Coarser levels from the finer spans: a coarse row takes both finer rows under it.
    int fineBottom = bottom, fineTop = top;
    // A coarse cell is marked if any finer cell under it is: fine rows 10 and 11 with spans 21..30
    // and 23..33 give row 5 the span 10..16. The span arrays are reused in place, which works
    // because row r is written only after rows 2r and 2r + 1 are read, and later rows read higher
    // up.
    for (int k = finest - 1; k >= 0; --k) {
        const int size = mCullingSize[k];
        const int coarseBottom = fineBottom / 2, coarseTop = fineTop / 2;
        for (int r = coarseBottom; r <= coarseTop; ++r) {
            int l = 1 << 20, rr = -1;
            for (int fine = 2 * r; fine <= 2 * r + 1; ++fine) {
                // Rows outside the finer range hold leftovers from other levels or the starting
                // values.
                if (fine < fineBottom || fine > fineTop)
                    continue;
                l = std::min(l, left[fine] / 2);
                rr = std::max(rr, right[fine] / 2);
            }
            left[r] = std::clamp(l, 0, size - 1);
            right[r] = std::clamp(rr, 0, size - 1);
            std::memset(&mCullingImages[k][size_t(r * size + left[r])], kMarked,
                        size_t(right[r] - left[r] + 1));
        }
        fineBottom = coarseBottom;
        fineTop = coarseTop;
    }
    return true;
}

bool WriteGreyBmp(const char* fileName, const std::uint8_t* pixels, int side) {
    BMP bmp;
    // BMP rows are padded to four bytes, so a side of 3 takes 4 and a side of 6 takes 8.
    const int stride = (side + 3) & ~3;
    bmp.mFileHeader.offBits = 54 + 256 * 4;
    // 1078 is the 54 bytes of headers plus the 1024 of the palette.
    bmp.mFileHeader.size = std::uint32_t(1078 + stride * side);
    bmp.mInfoHeader.width = side;
    bmp.mInfoHeader.height = side;
    bmp.mInfoHeader.bitCount = 8;
    bmp.mInfoHeader.sizeImage = std::uint32_t(stride * side);
    bmp.mInfoHeader.clrUsed = 256;
    bmp.mPaletteCount = 256;
    for (int i = 0; i < 256; ++i) {
        bmp.mPalette[i][0] = bmp.mPalette[i][1] = bmp.mPalette[i][2] = std::uint8_t(i);
        bmp.mPalette[i][3] = 0;
    }
    bmp.mPixels.assign(size_t(stride * side), 0);
    // With a positive height BMP stores the bottom row first, so row 0, the lowest y, shows at the
    // bottom.
    for (int r = 0; r < side; ++r)
        std::memcpy(&bmp.mPixels[size_t(r * stride)], pixels + size_t(r * side), size_t(side));
    std::ofstream file(fileName, std::ios::binary);
    return bmp.Write(file) == 0 && bool(file);
}

bool TerrainEngine::DumpCullingImages(const char* prefix) {
    bool ok = true;
    for (int k = 0; k < kCullingImages; ++k) {
        const int side = 3 << k;
        // An image not yet built is skipped without counting as a failure.
        if (mCullingImages[k].size() != size_t(side * side))
            continue;
        char name[512];
        std::snprintf(name, sizeof name, "%s%d.bmp", prefix ? prefix : "", side);
        // The write stands before ok so that one failed file does not stop the others.
        ok = WriteGreyBmp(name, mCullingImages[k].data(), side) && ok;
    }
    // Makes the next successful rasterisation log its row spans.
    mTraceEdgeLists = true;
    return ok;
}
