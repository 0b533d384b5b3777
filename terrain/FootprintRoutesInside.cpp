#include "terrain/FootprintRoutes.h"

#include "common/math/Geometry2.h"

bool FootprintRoutes::Closes(const QuadrantFile& file, const Vector2& point, float margin) {
    if (mFootprints.empty())
        return false;
    if (mMergedFor != &file)
        Merge(file);
    const float marginSquared = margin * margin;
    for (const Polyline2& polygon : mMerged) {
        if (point.x < polygon.mMinX - margin || point.x > polygon.mMaxX + margin ||
            point.y < polygon.mMinY - margin || point.y > polygon.mMaxY + margin)
            continue;
        if (polygon.Contains(point))
            return true;
        for (int i = 0; margin > 0.0f && i + 1 < polygon.GetPointCount(); ++i)
            if (PointSegmentDistanceSquared(point, polygon.GetPoint(i), polygon.GetPoint(i + 1)) <
                marginSquared)
                return true;
    }
    return false;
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
    for (const Polyline2& polygon : mMerged)
        if (!AreBoxesApart(box.low, box.high, Vector2(polygon.mMinX, polygon.mMinY),
                           Vector2(polygon.mMaxX, polygon.mMaxY), reach))
            return false;
    return true;
}
