/*
 * Keeps scale keys in strictly increasing order of time, which AddKey ensures and GetScale relies
 * on for its search and for a divisor that is never zero.
 */
#include "units/ScaleController.h"

#include <algorithm>

void ScaleController::AddKey(float time, const Vector3& scale) {
    // Copies made after this point share the list, so a key added through one shows in all of
    // them.
    if (!mKeys)
        mKeys = std::make_shared<std::vector<Key>>();
    auto at = std::lower_bound(mKeys->begin(), mKeys->end(), time,
                               [](const Key& key, float t) { return key.time < t; });
    if (at != mKeys->end() && at->time == time)
        return;
    mKeys->insert(at, Key{time, scale});
}

void ScaleController::GetScale(float time, Vector3& size) const {
    if (!mKeys || mKeys->empty())
        return;
    const std::vector<Key>& keys = *mKeys;
    auto next = std::find_if(keys.begin(), keys.end(),
                             [time](const Key& key) { return !(key.time < time); });
    if (next == keys.end()) {
        size = keys.back().scale;
        return;
    }
    if (next == keys.begin() || next->time == time) {
        size = next->scale;
        return;
    }
    const Key& before = *(next - 1);
    // With scale 1 at time 0 and scale 3 at time 2, time 0.5 gives a share of 0.25 and a scale of
    // 1.5.
    const float share = (time - before.time) / (next->time - before.time);
    auto blend = [share](float a, float b) { return a == b ? a : a + (b - a) * share; };
    size = Vector3(blend(before.scale.x, next->scale.x), blend(before.scale.y, next->scale.y),
                   blend(before.scale.z, next->scale.z));
}
