/*
 * Translates between 16-bit indices and unit vectors of the upper hemisphere. The table is built
 * once, on the first lookup, and then kept. QuantizeNormal does not search it but inverts its
 * layout by arithmetic, so the two must change together.
 */
#include "terrain/NormalTable.h"

#include <array>
#include <cmath>

namespace {

constexpr double kStep = M_PI / 64.0; // 2.8125 degrees

const std::array<Vector3, kNormalTableSize>& Table() {
    static const std::array<Vector3, kNormalTableSize> table = [] {
        std::array<Vector3, kNormalTableSize> entries;
        entries[0] = Vector3(0.0f, 0.0f, 1.0f);
        for (int i = 1; i < kNormalTableSize; ++i) {
            const double azimuth = double((i - 1) / 32) * kStep;
            const double elevation = double((i - 1) % 32) * kStep;
            entries[size_t(i)] =
                Vector3(float(std::cos(elevation) * std::cos(azimuth)),
                        float(std::cos(elevation) * std::sin(azimuth)), float(std::sin(elevation)));
        }
        return entries;
    }();
    return table;
}

} // namespace

const Vector3& NormalTable(std::uint16_t index) {
    return Table()[index < kNormalTableSize ? index : 0];
}

std::uint16_t QuantizeNormal(const Vector3& normal) {
    const double horizontal = std::hypot(double(normal.x), double(normal.y));
    const double elevation = std::atan2(double(normal.z), horizontal);
    // Past the middle of the last band below the pole the pole entry is nearest.
    if (elevation > 31.5 * kStep)
        return 0;
    int a = int(std::lround(std::atan2(double(normal.y), double(normal.x)) / kStep));
    // atan2 yields -64 to 64 steps; the double modulo wraps the negative ones, so -1 becomes 127.
    a = ((a % 128) + 128) % 128;
    int e = int(std::lround(elevation / kStep));
    // Normals below the horizon take elevation 0. Exactly 31.5 steps rounds to 32, which would
    // spill into the next azimuth.
    e = e < 0 ? 0 : (e > 31 ? 31 : e);
    return std::uint16_t(1 + a * 32 + e);
}
