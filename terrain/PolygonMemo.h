#pragma once
// Polygons of the point lists asked for before, kept with the bounds and hull their points
// give: laying the footprints again after one came or went makes the same rings and hulls as
// the last time but for a few, and working out a hull costs far more than finding it here.

#include "terrain/Polyline2.h"

#include <string>
#include <unordered_map>
#include <vector>

class PolygonMemo {
public:
    // The polygon SetPoints makes of the points (the same to the bit).
    const Polyline2& Of(const std::vector<Vector2>& points);
    // Lets go of the polygons not asked for since the last call.
    void ForgetUnused();

private:
    struct Kept {
        Polyline2 polygon;
        bool used = true;
    };
    std::unordered_map<std::string, Kept> mPolygons; // by the bytes of their points
};
