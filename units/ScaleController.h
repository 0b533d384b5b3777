#pragma once
// Keyframes from time to scale, ordered by time with one scale per time: the growth of the
// energy ball's trail rings. Between keys each component is interpolated; before the first key
// and after the last the end keys hold.

#include "common/math/Vector3.h"

#include <memory>
#include <vector>

class ScaleController {
public:
    struct Key {
        float time;
        Vector3 scale;
    };

    // A key at a time that already has one is ignored: the first one stays.
    void AddKey(float time, const Vector3& scale);
    // The scale at the time; `size` is left as it is when there are no keys.
    void GetScale(float time, Vector3& size) const;
    std::size_t GetKeyCount() const { return mKeys ? mKeys->size() : 0; }

private:
    // Shared by copies, as every copy of a shot grows its rings the same way.
    std::shared_ptr<std::vector<Key>> mKeys;
};
