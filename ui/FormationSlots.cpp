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
    // Swapping the places of units i and j changes the sum of their squared distances by
    // 2 (ui - uj) . (pi - pj): it gains where the units lie the other way round from their
    // places. Every swap gains kLeastGain at least, so the rounds end.
    for (bool swapped = true; swapped;) {
        swapped = false;
        for (std::size_t i = 0; i < n; ++i) {
            for (std::size_t j = i + 1; j < n; ++j) {
                if (!anyUnitFits && radii[i] != radii[j])
                    continue;
                const Vector3 &pi = places[placeOf[i]], &pj = places[placeOf[j]];
                const double change =
                    2.0 * ((double(units[i].x) - units[j].x) * (double(pi.x) - pj.x) +
                           (double(units[i].y) - units[j].y) * (double(pi.y) - pj.y));
                if (change < -kLeastGain) {
                    std::swap(placeOf[i], placeOf[j]);
                    swapped = true;
                }
            }
        }
    }
    return placeOf;
}
