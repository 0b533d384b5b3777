#include "ui/FormationSlots.h"

#include <numeric>
#include <utility>

namespace {

// A swap must gain this much (squared distance), so that like share-outs do not swap to and fro.
constexpr double kLeastGain = 0.01;

struct Point {
    double x, y;
};

} // namespace

std::vector<std::size_t> SharePlaces(const std::vector<Vector3>& units,
                                     const std::vector<Vector3>& places,
                                     const std::vector<float>& radii, bool anyUnitFits) {
    const std::size_t n = units.size();
    std::vector<std::size_t> placeOf(n);
    std::iota(placeOf.begin(), placeOf.end(), std::size_t{0});
    if (places.size() != n || radii.size() != n)
        return placeOf;
    std::vector<Point> at(n), to(n); // each unit's point and its place's
    for (std::size_t i = 0; i < n; ++i) {
        at[i] = {units[i].x, units[i].y};
        to[i] = {places[i].x, places[i].y};
    }
    // Swapping the places of units i and j changes the sum of their squared distances by
    // 2 (ui - uj) . (pi - pj): it gains where the units lie the other way round from their
    // places. Every swap gains kLeastGain at least, so the rounds end.
    for (bool swapped = true; swapped;) {
        swapped = false;
        for (std::size_t i = 0; i < n; ++i) {
            for (std::size_t j = i + 1; j < n; ++j) {
                const double change = 2.0 * ((at[i].x - at[j].x) * (to[i].x - to[j].x) +
                                             (at[i].y - at[j].y) * (to[i].y - to[j].y));
                if (change < -kLeastGain && (anyUnitFits || radii[i] == radii[j])) {
                    std::swap(placeOf[i], placeOf[j]);
                    std::swap(to[i], to[j]);
                    swapped = true;
                }
            }
        }
    }
    return placeOf;
}
