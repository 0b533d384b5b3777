#pragma once
// The ".pts" point files that the console draws over the terrain: a polygon count, then each
// polygon as a point count followed by that many x y pairs, all whitespace-separated numbers.

#include "common/math/Vector2.h"

#include <istream>
#include <vector>

// Counts beyond these are taken for damage, not drawn: each polygon becomes a line set.
inline constexpr int kMaxPointFilePolygons = 1024;
inline constexpr int kMaxPointFilePoints = 65536;

using PointFilePolygon = std::vector<Vector2>;

// False, with polygons left empty, for short, malformed or oversized input.
bool ReadPointFile(std::istream& stream, std::vector<PointFilePolygon>& polygons);
