/*
 * Passes each FindPath call on to the ground it derives from and returns that answer unchanged;
 * the counter is mutable because the search is const.
 */
#pragma once
// Any ground, counting the route searches asked of it.

#include "world/WorldGame.h"

#include <cstdint>
#include <vector>

template <class Ground>
class CountingPathSearches : public Ground {
public:
    using Ground::Ground;

    bool FindPath(const Vector3& from, const Vector3& to, std::vector<Vector3>& path, bool useSetA,
                  float walkerRadius = 0.0f) const override {
        ++mSearches;
        return Ground::FindPath(from, to, path, useSetA, walkerRadius);
    }

    mutable int64_t mSearches = 0;
};
