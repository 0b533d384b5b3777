/*
 * Clips a polygon in homogeneous coordinates against six planes, one pass per plane, with mLimits
 * holding a minimum and a maximum for x, y and z in turn. A pass adds at most one vertex to a
 * convex polygon, so Clip needs room for the input count plus six in both buffers. They must not
 * overlap, as a pass can write ahead of its reading.
 */
#include "terrain/PolygonClipper.h"

namespace {

// One Sutherland-Hodgman pass against coordinate `axis` (0 x, 1 y, 2 z) and limit L: the signed
// distance is c - L w; a min plane keeps d >= 0, a max plane d <= 0.
int ClipPass(int count, const ClipVertex* in, ClipVertex* out, int axis, float limit, bool isMax) {
    if (count <= 0)
        return 0;
    const auto distance = [&](const ClipVertex& v) {
        const float c = axis == 0 ? v.x : axis == 1 ? v.y : v.z;
        return c - limit * v.w;
    };
    const auto inside = [&](float d) { return isMax ? d <= 0.0f : d >= 0.0f; };
    int written = 0;
    // Starting from the last vertex makes the closing edge the first one handled, so the polygon
    // needs no repeated point.
    const ClipVertex* previous = &in[count - 1];
    float dPrevious = distance(*previous);
    for (int i = 0; i < count; ++i) {
        const ClipVertex& current = in[i];
        const float dCurrent = distance(current);
        const bool currentIn = inside(dCurrent), previousIn = inside(dPrevious);
        if (currentIn != previousIn) {
            // The ends lie on different sides, so the divisor is not zero: distances 2 and -6 give
            // t = 0.25, a quarter of the way from previous.
            const float t = dPrevious / (dPrevious - dCurrent);
            const float s = 1.0f - t;
            out[written++] = {previous->x * s + current.x * t, previous->y * s + current.y * t,
                              previous->z * s + current.z * t, previous->w * s + current.w * t};
        }
        // The crossing is written before the vertex it leads to, which keeps the winding.
        if (currentIn)
            out[written++] = current;
        previous = &current;
        dPrevious = dCurrent;
    }
    return written;
}

} // namespace

int PolygonClipper::ClipXMin(int count, const ClipVertex* in, ClipVertex* out) const {
    return ClipPass(count, in, out, 0, mLimits[0], false);
}
int PolygonClipper::ClipXMax(int count, const ClipVertex* in, ClipVertex* out) const {
    return ClipPass(count, in, out, 0, mLimits[1], true);
}
int PolygonClipper::ClipYMin(int count, const ClipVertex* in, ClipVertex* out) const {
    return ClipPass(count, in, out, 1, mLimits[2], false);
}
int PolygonClipper::ClipYMax(int count, const ClipVertex* in, ClipVertex* out) const {
    return ClipPass(count, in, out, 1, mLimits[3], true);
}
int PolygonClipper::ClipZMin(int count, const ClipVertex* in, ClipVertex* out) const {
    return ClipPass(count, in, out, 2, mLimits[4], false);
}
int PolygonClipper::ClipZMax(int count, const ClipVertex* in, ClipVertex* out) const {
    return ClipPass(count, in, out, 2, mLimits[5], true);
}

bool PolygonClipper::Clip(int& countA, ClipVertex* a, int& countB, ClipVertex* b) const {
    // x min reads a and writes b, x max reads b and writes a, and so on; z max writes a.
    for (int pass = 0; pass < 6; ++pass) {
        const bool toB = pass % 2 == 0;
        int& out = toB ? countB : countA;
        // Pass 3, for example, reads b, writes a and clips y against mLimits[3] as a maximum.
        out = ClipPass(toB ? countA : countB, toB ? a : b, toB ? b : a, pass / 2, mLimits[pass],
                       pass % 2 == 1);
        if (out == 0) {
            countA = countB = 0;
            return false;
        }
    }
    // The sixth pass ends in a; the copy lets the caller read the result from either buffer.
    countB = countA;
    for (int i = 0; i < countA; ++i)
        b[i] = a[i];
    return true;
}
