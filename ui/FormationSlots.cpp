#include "ui/FormationSlots.h"

#include <numeric>
#include <utility>

namespace {

// A swap must gain this much (squared distance), so that like share-outs do not swap to and fro.
constexpr double kLeastGain = 0.01;

} // namespace

std::vector<std::size_t> SharePlaces(const std::vector<Vector3>& units,
                                     const std::vector<Vector3>& places,
                                     const std::vector<float>& radii, bool anyUnitFits) {
    const std::size_t n = units.size();
    std::vector<std::size_t> placeOf(n);
    std::iota(placeOf.begin(), placeOf.end(), std::size_t{0});
    if (places.size() != n || radii.size() != n)
        return placeOf;
    const auto cost = [&](std::size_t unit, std::size_t place) {
        const double dx = double(units[unit].x) - double(places[place].x);
        const double dy = double(units[unit].y) - double(places[place].y);
        return dx * dx + dy * dy;
    };
    // Every swap lowers the sum by kLeastGain at least, so the rounds end.
    for (bool swapped = true; swapped;) {
        swapped = false;
        for (std::size_t i = 0; i < n; ++i) {
            for (std::size_t j = i + 1; j < n; ++j) {
                if (!anyUnitFits && radii[i] != radii[j])
                    continue;
                const double now = cost(i, placeOf[i]) + cost(j, placeOf[j]);
                const double then = cost(i, placeOf[j]) + cost(j, placeOf[i]);
                if (then + kLeastGain < now) {
                    std::swap(placeOf[i], placeOf[j]);
                    swapped = true;
                }
            }
        }
    }
    return placeOf;
}
