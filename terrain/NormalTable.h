#pragma once
// The quantised normals the terrain file refers to: entry 0 points straight up; entry i > 0
// has azimuth ((i - 1) / 32) x 2.8125 degrees and elevation ((i - 1) % 32) x 2.8125 degrees.

#include "common/math/Vector3.h"

#include <cstdint>

constexpr int kNormalTableSize = 4097;

// Indices beyond the table read as straight up.
const Vector3& NormalTable(std::uint16_t index);

// The index whose entry is nearest the unit vector (for the tools that write terrain files).
std::uint16_t QuantizeNormal(const Vector3& normal);
