#pragma once
// Plane geometry for the designs: boxes, segments and polygons in picture coordinates.

#include <vector>

struct Point {
    double x = 0, y = 0;
};

// Left and top inside, right and bottom outside.
struct Box {
    double left = 0, top = 0, right = 0, bottom = 0;

    bool Contains(double x, double y) const {
        return x >= left && x < right && y >= top && y < bottom;
    }
    // Inside and within `width` of an edge.
    bool OnRim(double x, double y, double width) const;
    double Width() const { return right - left; }
    double Height() const { return bottom - top; }
    double CentreX() const { return (left + right) / 2; }
    double CentreY() const { return (top + bottom) / 2; }
    Box Grown(double by) const { return {left - by, top - by, right + by, bottom + by}; }
};

double SegmentDistance(Point p, Point a, Point b);
// Even-odd rule, so the corners may come in either turning direction.
bool InsidePolygon(const std::vector<Point>& corners, Point p);
