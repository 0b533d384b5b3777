#pragma once
// One motion of one skeleton: the root bone's position track and a rotation track per bone,
// indexed by the bones' track numbers, and its binary cache form (DAM).

#include "common/math/Vector3.h"
#include "foundation/String.h"
#include "models/KeyTrack.h"

#include <iosfwd>
#include <vector>

class MotionData {
public:
    MotionData() = default;
    MotionData(int trackCount, int frameCount);

    bool InitRootTrack(int keys);
    bool InitTrack(int track, int keys);
    bool SetRootKey(int frame, int key, const Vector3& value);
    bool SetTrackKey(int track, int frame, int key, const Quat& value);
    // False when t lies outside 0..frame count or the track index is invalid.
    bool EvaluateRoot(float t, Vector3& out) const;
    bool EvaluateTrack(int track, float t, Quat& out) const;

    // DAM form. Read refuses, with a log line, a file whose counts do not fit in what is left,
    // whose track count is over the skeleton limit, or whose tracks cover other frame counts
    // than the motion's; the motion is then left empty.
    bool Read(std::istream& stream);
    void Write(std::ostream& stream) const;

    int GetTrackCount() const { return mTrackCount; }
    int GetFrameCount() const { return mFrameCount; }
    // The frames from 0 below which the root and every track give a value, so that posing any
    // bone whose track the motion has never keeps the bone's last pose. Worked out once; the
    // setters above forget it, and tracks written directly must be complete before it is asked.
    int GetWholeFrames() const;

    static constexpr int kMaxTracks = 255; // the bone table's size

    std::int32_t mTrackCount = 0;
    std::int32_t mFrameCount = 0;
    PositionKeyTrack mRootTrack;
    std::vector<RotationKeyTrack> mTracks;
    String mName;
    Vector3 mUnused0{0.0f, 0.0f, 0.0f};
    Vector3 mUnused1{0.0f, 0.0f, 0.0f};

private:
    mutable std::int32_t mWholeFrames = -1; // not yet worked out
};
