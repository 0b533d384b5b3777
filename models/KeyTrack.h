#pragma once
// One animated value of a motion: keys at whole frames with linear interpolation between them,
// and for every frame the index of the key in force there, so that a lookup costs O(1).

#include "common/math/Quat.h"
#include "common/math/Vector3.h"

#include <cmath>
#include <cstdint>
#include <vector>

template <class Value>
struct TrackKey {
    std::int32_t frame = 0;
    Value value{};
};

inline Vector3 InterpolateKeys(const Vector3& a, const Vector3& b, float u) {
    return a + (b - a) * u;
}
// Component-wise along the shorter arc, not renormalised.
inline Quat InterpolateKeys(const Quat& a, const Quat& b, float u) {
    return Lerp(a, b, u);
}

template <class Value>
class KeyTrack {
public:
    // Replaces the arrays: every frame points at key 0, every key is at frame 0.
    void Init(int frames, int keys) {
        mFrameCount = frames < 0 ? 0 : frames;
        mKeyCount = keys < 0 ? 0 : keys;
        mFrameKeys.assign(std::size_t(mFrameCount), 0);
        mKeys.assign(std::size_t(mKeyCount), TrackKey<Value>{});
    }

    // Keys are set in ascending frame order: each one is in force from its frame to the end.
    bool SetKey(const Value& value, int key, int frame) {
        if (frame < 0 || frame >= mFrameCount || key < 0 || key >= mKeyCount || key > 0xFFFF)
            return false;
        mKeys[std::size_t(key)] = {frame, value};
        for (int f = frame; f < mFrameCount; ++f)
            mFrameKeys[std::size_t(f)] = std::uint16_t(key);
        return true;
    }

    // False outside 0..frame count or when the frame's key is missing; the last key holds to
    // the end.
    bool Evaluate(float t, Value& out) const {
        if (!(t >= 0.0f) || t >= float(mFrameCount))
            return false;
        const int k = mFrameKeys[std::size_t(t)];
        if (k >= mKeyCount)
            return false;
        const TrackKey<Value>& key = mKeys[std::size_t(k)];
        if (k + 1 < mKeyCount && mKeys[std::size_t(k + 1)].frame != 0 &&
            mKeys[std::size_t(k + 1)].frame != key.frame) {
            const TrackKey<Value>& next = mKeys[std::size_t(k + 1)];
            const float span = float(std::int64_t(next.frame) - std::int64_t(key.frame));
            const float u = (t - float(key.frame)) / span;
            out = InterpolateKeys(key.value, next.value, u);
            return true;
        }
        out = key.value;
        return true;
    }

    std::int32_t mFrameCount = 0;
    std::vector<std::uint16_t> mFrameKeys;
    std::int32_t mKeyCount = 0;
    std::vector<TrackKey<Value>> mKeys;
};

using PositionKeyTrack = KeyTrack<Vector3>;
using RotationKeyTrack = KeyTrack<Quat>;
