/*
 * Answers whether the merged footprints close a point or may touch a segment. Both methods first
 * merge again if the polygons at hand were not made for this file, so either may be called first.
 * Closes measures exactly against the polygons, while IsOpenAlong compares boxes alone.
 */
#include "terrain/FootprintRoutes.h"

#include "common/math/Geometry2.h"

#include <algorithm>
#include <span>

bool FootprintRoutes::Closes(const QuadrantFile& file, const Vector2& point, float margin) {
    if (mFootprints.empty())
        return false;
    if (mMergedFor != &file)
        Merge(file);
    const float marginSquared = margin * margin;
    const auto closes = [&](const Polyline2& polygon) {
        if (point.x < polygon.mMinX - margin || point.x > polygon.mMaxX + margin ||
            point.y < polygon.mMinY - margin || point.y > polygon.mMaxY + margin)
            return false;
        if (polygon.Contains(point))
            return true;
        // Without a margin only the inside counts and the edges are skipped; a point exactly the
        // margin away is still open.
        for (int i = 0; margin > 0.0f && i + 1 < polygon.GetPointCount(); ++i)
            if (PointSegmentDistanceSquared(point, polygon.GetPoint(i), polygon.GetPoint(i + 1)) <
                marginSquared)
                return true;
        return false;
    };
    // Walkers ask along their legs, mostly far from all but a few of the polygons.
    std::span<const int> near;
    if (mMergedBoxes.Near(point, margin, near))
        return std::any_of(near.begin(), near.end(),
                           [&](int index) { return closes(mMerged[std::size_t(index)]); });
    // Where the grid of boxes gives no list, each merged polygon is tried.
    return std::any_of(mMerged.begin(), mMerged.end(), closes);
}

bool FootprintRoutes::IsOpenAlong(const QuadrantFile& file, const Vector2& a, const Vector2& b,
                                  float margin) {
    if (mFootprints.empty())
        return true;
    if (mMergedFor != &file)
        Merge(file);
    // A point looked at along the segment strays off its box by rounding only, far less than 1.
    const float reach = margin + 1.0f;
    const SegmentBox box(a, b);
    // A slanted segment's box may reach a polygon that the segment itself passes well clear of, so
    // false proves nothing closed.
    for (const Polyline2& polygon : mMerged)
        if (!AreBoxesApart(box.low, box.high, Vector2(polygon.mMinX, polygon.mMinY),
                           Vector2(polygon.mMaxX, polygon.mMaxY), reach))
            return false;
    return true;
}
