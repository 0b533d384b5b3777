#pragma once
// The one tolerance of every approximate comparison in the math code, and the handedness flag
// of the look-at construction. Both are set once at start-up and only read afterwards.

#include <cmath>

inline double MathEpsilon = 1e-4;

inline void SetMathEpsilon(double epsilon) {
    MathEpsilon = std::fabs(epsilon);
}

// The bound itself counts as zero; the comparison is made in double so that a float of exactly
// the tolerance's value is still zero.
inline bool IsZero(float value) {
    return std::fabs(static_cast<double>(value)) <= MathEpsilon;
}
inline bool IsZero(double value) {
    return std::fabs(value) <= MathEpsilon;
}

inline unsigned char Handedness = 1;

inline void SetHandedness(bool handedness) {
    Handedness = handedness ? 1 : 0;
}
