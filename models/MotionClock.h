#pragma once
// The clock of a motion playing alone on a skeleton's root, with nothing queued behind it and
// no bone below playing its own: all an unposed update of such a skeleton changes. An object
// out of view keeps it beside its own state and hands it back before the skeleton is used again,
// so a frame out of view costs no visit to the animated model.

#include <algorithm>
#include <cmath>

class MotionData;

struct MotionClock {
    static constexpr float kLongestPause = 600.0f; // seconds of clock counted at most at once
    // Whole numbers up to 2^24 are exact in a float.
    static constexpr float kExactCount = 16777216.0f;

    const MotionData* motion = nullptr; // the motion it runs
    float frame = 0.0f;                 // the root's motion time, in frames
    float lastTime = 0.0f;              // the owner's clock at the last update
    float frames = 0.0f;                // the motion's frame count
    float fps = 0.0f;
    bool loops = false;

    // The root's update at the owner's clock `time` (seconds), step for step as the skeleton's
    // own, so that the same clocks give the same frames; returns the frame reached.
    float Advance(float time) {
        const float dt = std::min(time - lastTime, kLongestPause) * fps;
        lastTime = time;
        // Nearly every update stays within the motion: the loop's first pass, without the
        // truncation (a whole frame from 0 to the last is a frame above -1 and below the count,
        // while the count is a whole number a float holds exactly).
        const float next = frame + dt;
        if (next > -1.0f && next < frames && frames > 0.0f && frames <= kExactCount) {
            frame = next;
            return frame;
        }
        const int passes = 2 + int(std::min(std::fabs(dt), 1e6f)) + 2 * int(kLongestPause);
        for (int pass = 0; pass < passes; ++pass) {
            const float last = frames - 1.0f;
            const float f = frame + dt;
            const float whole = std::trunc(f);
            if (frames > 0.0f && whole >= 0.0f && whole <= last) {
                frame = f;
                break;
            }
            if (loops && frames > 0.0f) {
                frame += -frames;
                continue;
            }
            frame = std::max(last, 0.0f);
            break;
        }
        return frame;
    }
};
