#pragma once
// Clips a convex polygon in homogeneous clip coordinates against the six planes of the view
// volume, one plane after another, before the perspective divide.

struct ClipVertex {
    float x = 0.0f, y = 0.0f, z = 0.0f, w = 1.0f;
};

class PolygonClipper {
public:
    // Limits in order x min, x max, y min, y max, z min, z max: -w <= x <= w, -w <= y <= w,
    // 0 <= z <= w with the defaults.
    float mLimits[6] = {-1.0f, 1.0f, -1.0f, 1.0f, 0.0f, 1.0f};

    // a holds countA vertices; b is work space of the same capacity. True when something
    // remains: then both arrays hold the clipped polygon and both counts its size. False with
    // countB = 0 when a plane removes everything. Each pass adds at most one vertex, so the
    // arrays need room for the input count plus 6.
    bool Clip(int& countA, ClipVertex* a, int& countB, ClipVertex* b) const;

    int ClipXMin(int count, const ClipVertex* in, ClipVertex* out) const;
    int ClipXMax(int count, const ClipVertex* in, ClipVertex* out) const;
    int ClipYMin(int count, const ClipVertex* in, ClipVertex* out) const;
    int ClipYMax(int count, const ClipVertex* in, ClipVertex* out) const;
    int ClipZMin(int count, const ClipVertex* in, ClipVertex* out) const;
    int ClipZMax(int count, const ClipVertex* in, ClipVertex* out) const;
};
