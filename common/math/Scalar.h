#pragma once
// Small scalar helpers that the math and geometry code share.

#include <cmath>

// The last RoundToInt result; kept for callers that read it after the call.
inline int gLastRoundedInt = 0;

// Nearest integer under the current rounding mode (halves to even by default).
inline int RoundToInt(float value) {
    gLastRoundedInt = static_cast<int>(std::lrint(value));
    return gLastRoundedInt;
}

// 1 when a > b, 0 when equal, -1 when a < b; exact.
inline int CompareFloats(float a, float b) {
    if (a > b)
        return 1;
    if (a < b)
        return -1;
    return 0;
}

// a ≤ x ≤ b or b ≤ x ≤ a, bounds included.
inline bool Between(float x, float a, float b) {
    return (a <= x && x <= b) || (b <= x && x <= a);
}

inline float MinFloat(float a, float b) {
    return a < b ? a : b;
}
