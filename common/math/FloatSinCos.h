#pragma once
// The sine and cosine of a double angle, each rounded to float: the bits of
// float(std::sin(angle)) and float(std::cos(angle)). A heading's turn asks them at every change
// of heading, and the library's double sincos is long. Between 2^-12 and 3.9 radians two short
// series in double come within 2^-46 of the true values, and the library's answers within a
// last place; when the series' double lies far from the midpoint between two floats, all three
// round to the same float. Nearer a midpoint, and outside that range, the library answers.

#include <bit>
#include <cmath>
#include <cstddef>
#include <cstdint>

namespace float_sin_cos {

inline constexpr double kLeast = 0x1p-12;
inline constexpr double kMost = 3.9; // the nearest quarter turn is at most the half turn
// π/2 in two parts: the first has 33 bits, so k times it and the angle less that are exact.
inline constexpr double kQuarterHigh = 1.57079632673412561417e+00;
inline constexpr double kQuarterLow = 6.07710050650619224932e-11;
inline constexpr double kQuartersPerRadian = 6.36619772367581382433e-01;
// The double's bits below a float's last place, and their midpoint: a float rounding is in
// doubt within this many of the double's last places of it (the series' error is under 2^8).
inline constexpr std::uint64_t kBelowFloat = (std::uint64_t(1) << 29) - 1;
inline constexpr std::uint64_t kMidpoint = std::uint64_t(1) << 28;
inline constexpr std::uint64_t kDoubt = std::uint64_t(1) << 12;

// Whether every double within kDoubt last places of the value rounds to the float it does.
inline bool RoundsSurely(double value) {
    const std::uint64_t below = std::bit_cast<std::uint64_t>(value) & kBelowFloat;
    return (below > kMidpoint ? below - kMidpoint : kMidpoint - below) > kDoubt;
}

// The series on a quarter turn either side of 0, in z = r², by Horner's rule from the highest
// term: sin r = r - r·z·(1/3! - z/5! + ...), cos r = 1 - z·(1/2! - z/4! + ...).
inline constexpr double kSinTerms[] = {
    1.0 / 1307674368000.0, -1.0 / 6227020800.0, 1.0 / 39916800.0, -1.0 / 362880.0,
    1.0 / 5040.0,          -1.0 / 120.0,        1.0 / 6.0};
inline constexpr double kCosTerms[] = {1.0 / 87178291200.0,
                                       -1.0 / 479001600.0,
                                       1.0 / 3628800.0,
                                       -1.0 / 40320.0,
                                       1.0 / 720.0,
                                       -1.0 / 24.0,
                                       0.5};

template <std::size_t N>
inline double Horner(const double (&terms)[N], double z) {
    double p = terms[0];
    for (std::size_t i = 1; i < N; ++i)
        p = p * z + terms[i];
    return p;
}

// The series' answer, or false when the library must answer.
inline bool TrySeries(double angle, float& sine, float& cosine) {
    if (!(angle >= kLeast && angle <= kMost))
        return false;
    const int k = int(angle * kQuartersPerRadian + 0.5);
    const double r = (angle - k * kQuarterHigh) - k * kQuarterLow;
    if (k != 0 && !(std::fabs(r) >= 0x1p-30)) // near a quarter turn the reduction's error tells
        return false;
    const double z = r * r;
    const double s = r - r * z * Horner(kSinTerms, z);
    const double c = 1.0 - z * Horner(kCosTerms, z);
    double sinA = s, cosA = c;
    if (k == 1) {
        sinA = c;
        cosA = -s;
    } else if (k == 2) {
        sinA = -s;
        cosA = -c;
    }
    if (!RoundsSurely(sinA) || !RoundsSurely(cosA))
        return false;
    sine = float(sinA);
    cosine = float(cosA);
    return true;
}

} // namespace float_sin_cos

inline void FloatSinCos(double angle, float& sine, float& cosine) {
    if (float_sin_cos::TrySeries(angle, sine, cosine))
        return;
    sine = float(std::sin(angle));
    cosine = float(std::cos(angle));
}
