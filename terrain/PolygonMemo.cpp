/*
 * Finds a polygon by the raw bytes of its points, marks it used, and sweeps out those left
 * unmarked.
 */
#include "terrain/PolygonMemo.h"

const Polyline2& PolygonMemo::Of(const std::vector<Vector2>& points) {
    std::string key(reinterpret_cast<const char*>(points.data()), points.size() * sizeof(Vector2));
    const auto [at, added] = mPolygons.try_emplace(std::move(key));
    if (added)
        at->second.polygon.SetPoints(points);
    at->second.used = true;
    // The reference outlives later insertions, until ForgetUnused erases the entry.
    return at->second.polygon;
}

void PolygonMemo::ForgetUnused() {
    for (auto at = mPolygons.begin(); at != mPolygons.end();) {
        if (!at->second.used) {
            at = mPolygons.erase(at);
            continue;
        }
        at->second.used = false;
        ++at;
    }
}
