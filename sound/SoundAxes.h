#pragma once
// The game's world axes and the mixer's are not the same: a world vector (x, y, z) reaches the
// mixer as (-y, z, x), and a mixer vector (x, y, z) reads back as the world vector (z, -x, y).
// Without the swap both use the same axes.

#include "common/math/Vector3.h"
#include "platform/audio/AudioTypes.h"

inline platform::audio::AudioVector ToMixerAxes(const Vector3& v, bool swap) {
    if (swap)
        return {-v.y, v.z, v.x};
    return {v.x, v.y, v.z};
}

inline Vector3 FromMixerAxes(const platform::audio::AudioVector& v, bool swap) {
    if (swap)
        return {v.z, -v.x, v.y};
    return {v.x, v.y, v.z};
}
