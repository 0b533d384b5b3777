#pragma once
// Which unit of a group takes which place of its formation.

#include "common/math/Vector3.h"

#include <cstddef>
#include <vector>

// For each unit, the index of its place: a share-out in which no two units would bring the sum
// of their squared distances to their places down by swapping places. Seen from afar, that pairs
// the units' order across and along their way with the places' order, so the units do not walk
// through each other to reach them. Units of unlike radius swap only when `anyUnitFits`: a line
// spaces its places by each unit's own width.
std::vector<std::size_t> SharePlaces(const std::vector<Vector3>& units,
                                     const std::vector<Vector3>& places,
                                     const std::vector<float>& radii, bool anyUnitFits);
