#pragma once
// What the demo's authored motions share: a kind of motion with its action number, file suffix
// and length, and the easing their parts move with.

#include <algorithm>

namespace mkdemo {

// One motion of a model: the motion list's action number, the file's suffix and its frames.
template <typename Kind>
struct MotionKindOf {
    Kind motion;
    int id;
    const char* suffix;
    int frames;
};

// Eases 0..1 in and out; outside that range it holds at the end.
inline float Smooth(float u) {
    u = std::clamp(u, 0.0f, 1.0f);
    return u * u * (3.0f - 2.0f * u);
}

} // namespace mkdemo
