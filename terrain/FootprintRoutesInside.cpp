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
