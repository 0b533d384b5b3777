#pragma once
// floor to an int. Without a rounding instruction in the baseline instruction set std::floor
// is a long sequence; the truncation, one step down below zero, gives the same.

#include <cmath>

inline int FloorToInt(float value) {
    if (!(value > -2147483648.0f && value < 2147483648.0f)) // beyond an int, or NaN: floor's way
        return int(std::floor(value));
    const int whole = int(value);
    return float(whole) > value ? whole - 1 : whole;
}
