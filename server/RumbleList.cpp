/*
 * Keeps one program-wide list of unique ids, built on first use and reached through four free
 * functions.
 */
#include "server/RumbleList.h"

#include <algorithm>

namespace {

std::vector<int32_t>& RumbleIds() {
    static std::vector<int32_t> ids;
    return ids;
}

} // namespace

void AddToRumbleList(int32_t id) {
    std::vector<int32_t>& ids = RumbleIds();
    if (std::find(ids.begin(), ids.end(), id) == ids.end())
        ids.push_back(id);
}

void RemoveFromRumbleList(int32_t id) {
    std::vector<int32_t>& ids = RumbleIds();
    ids.erase(std::remove(ids.begin(), ids.end(), id), ids.end());
}

void ClearRumbleList() {
    RumbleIds().clear();
}

// Callers get the live list, so adding or removing ids while looping over it invalidates their
// iterators.
const std::vector<int32_t>& GetRumbleList() {
    return RumbleIds();
}
