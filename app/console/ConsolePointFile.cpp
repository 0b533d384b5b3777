/*
 * Parses polygons into a local list and hands them over once the whole input has been read, so a
 * failure leaves the caller's list empty rather than half filled. Each count is checked before it
 * sizes a vector.
 */
#include "app/console/ConsolePointFile.h"

namespace {

bool ReadCount(std::istream& stream, int limit, int& count) {
    return static_cast<bool>(stream >> count) && count >= 0 && count <= limit;
}

} // namespace

bool ReadPointFile(std::istream& stream, std::vector<PointFilePolygon>& polygons) {
    polygons.clear();
    int polygonCount = 0;
    if (!ReadCount(stream, kMaxPointFilePolygons, polygonCount))
        return false;
    int pointsLeft = kMaxPointFilePoints;
    std::vector<PointFilePolygon> read(static_cast<size_t>(polygonCount));
    for (PointFilePolygon& polygon : read) {
        int pointCount = 0;
        // The limit is what remains of the total: after a polygon of 65000 points, the next may
        // have at most 536.
        if (!ReadCount(stream, pointsLeft, pointCount))
            return false;
        pointsLeft -= pointCount;
        polygon.resize(size_t(pointCount));
        for (Vector2& point : polygon)
            if (!(stream >> point.x >> point.y))
                return false;
    }
    polygons = std::move(read);
    return true;
}
