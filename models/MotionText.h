#pragma once
// The MOT text form of a motion: an "AnimationSequence" with the number of its last frame and
// one "TransformController" block per bone, each with position, rotation and scale keys. Every
// rotation key is relative to the bone's previous key, in the opposite sense; the reader turns
// them into the absolute rotations the tracks hold.

#include "common/math/Vector3.h"

#include <functional>
#include <iosfwd>

class MotionData;

// The skeleton as the reader sees it: a bone's track number and whether it is the root.
struct MotionBone {
    int track = -1;
    bool root = false;
};
using MotionBoneLookup = std::function<bool(const char* name, MotionBone& bone)>;

struct MotionTextSettings {
    unsigned axisMode = 1; // 0: (-x, z, -y); 1: (x, -y, z); others keep (x, y, z)
    Vector3 importScale{1.0f, 1.0f, 1.0f};
};

// The longest frame number a motion may give; its frames are indexed by 16 bits.
constexpr int kMaxMotionLastFrame = 0xFFFE;

// Parses the whole motion into motion (track count boneCount). False, with a log line, for a
// malformed file: a missing keyword or brace, a number that is not one, a last frame out of
// range, a name longer than 255 characters, or the end inside a block; motion is then left as
// it was.
bool ReadMotionText(std::istream& stream, int boneCount, const MotionBoneLookup& lookup,
                    const MotionTextSettings& settings, MotionData& motion);

// The reader's axis conversion, shared with the writer of the demo motions.
Vector3 ConvertMotionAxes(unsigned axisMode, const Vector3& v);
