/*
 * Holds a motion's key tracks, gives positions and rotations at a frame time, and saves and
 * restores the whole as a binary stream. A track is sized by an Init call, filled key by key and
 * then evaluated; Read fills the tracks straight from the stream instead. Setters and Read forget
 * the cached whole-frame count, which GetWholeFrames works out when next asked. Write and Read
 * must keep the same field order.
 */
#include "models/MotionData.h"

#include "foundation/Debugger.h"
#include "models/BinaryStream.h"
#include "models/VectorBinary.h"

#include <algorithm>
#include <cmath>
#include <istream>
#include <ostream>

namespace {

template <class Value>
void WriteTrack(std::ostream& stream, const KeyTrack<Value>& track) {
    binary::Put(stream, track.mFrameCount);
    // One key index per frame comes before the keys themselves; ReadTrack takes the fields back in
    // this order.
    for (std::uint16_t key : track.mFrameKeys)
        binary::Put(stream, key);
    binary::Put(stream, track.mKeyCount);
    for (const TrackKey<Value>& key : track.mKeys) {
        binary::Put(stream, key.frame);
        binary::PutValue(stream, key.value);
    }
}

bool IsFinite(const Vector3& v) {
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}
bool IsFinite(const Quat& q) {
    return std::isfinite(q.x) && std::isfinite(q.y) && std::isfinite(q.z) && std::isfinite(q.w);
}

// A track must cover the motion's frames; its counts must fit in what is left of the stream,
// its keys lie on its frames and hold finite values.
template <class Value>
bool ReadTrack(std::istream& stream, KeyTrack<Value>& track, int frameCount) {
    std::int32_t frames = 0, keys = 0;
    // A key index takes two bytes, so the frame count is checked against the stream before Init
    // sizes the table from it.
    if (!binary::GetCount(stream, frames, 2) || frames != frameCount)
        return false;
    track.Init(frames, 0);
    for (std::uint16_t& key : track.mFrameKeys) {
        if (!binary::Get(stream, key))
            return false;
    }
    if (!binary::GetCount(stream, keys, 4 + std::int64_t(sizeof(Value))))
        return false;
    track.mKeyCount = keys;
    track.mKeys.assign(std::size_t(keys), TrackKey<Value>{});
    for (TrackKey<Value>& key : track.mKeys) {
        if (!binary::Get(stream, key.frame) || !binary::GetValue(stream, key.value) ||
            key.frame < 0 || key.frame >= frameCount || !IsFinite(key.value))
            return false;
    }
    return true;
}

// The frames from 0 at which the track gives a value.
template <class Value>
int FramesWithValues(const KeyTrack<Value>& track) {
    if (track.mKeyCount <= 0)
        return 0;
    const int frames = std::min<int>(track.mFrameCount, int(track.mFrameKeys.size()));
    for (int f = 0; f < frames; ++f) {
        // An index past the last key means the frame has no value: with 3 keys, an index of 3 at
        // frame 4 gives 4.
        if (track.mFrameKeys[std::size_t(f)] >= track.mKeyCount)
            return f;
    }
    return frames;
}

} // namespace

int MotionData::GetWholeFrames() const {
    if (mWholeFrames >= 0)
        return mWholeFrames;
    int frames = std::min(mFrameCount, FramesWithValues(mRootTrack));
    // The tracks are public, so a list shorter than the count yields 0 rather than an index past
    // its end.
    if (int(mTracks.size()) < mTrackCount)
        frames = 0;
    for (int t = 0; t < mTrackCount && frames > 0; ++t)
        frames = std::min(frames, FramesWithValues(mTracks[std::size_t(t)]));
    // Kept at 0 or more, since a negative value means not yet worked out.
    mWholeFrames = std::max(frames, 0);
    return mWholeFrames;
}

// Negative counts become 0. The track list is sized from the clamped member, which is declared,
// and so initialised, before it.
MotionData::MotionData(int trackCount, int frameCount)
    : mTrackCount(trackCount < 0 ? 0 : trackCount), mFrameCount(frameCount < 0 ? 0 : frameCount),
      mTracks(std::size_t(mTrackCount)) {}

bool MotionData::InitRootTrack(int keys) {
    mWholeFrames = -1;
    // A track takes at most one key per frame: 10 frames accept 10 keys and refuse 11.
    if (keys < 0 || keys > mFrameCount)
        return false;
    mRootTrack.Init(mFrameCount, keys);
    return true;
}

bool MotionData::InitTrack(int track, int keys) {
    mWholeFrames = -1;
    if (track < 0 || track >= mTrackCount || keys < 0 || keys > mFrameCount)
        return false;
    mTracks[std::size_t(track)].Init(mFrameCount, keys);
    return true;
}

bool MotionData::SetRootKey(int frame, int key, const Vector3& value) {
    mWholeFrames = -1;
    if (key < 0 || key >= mFrameCount)
        return false;
    return mRootTrack.SetKey(value, key, frame);
}

bool MotionData::SetTrackKey(int track, int frame, int key, const Quat& value) {
    mWholeFrames = -1;
    if (track < 0 || track >= mTrackCount || key < 0 || key >= mFrameCount)
        return false;
    return mTracks[std::size_t(track)].SetKey(value, key, frame);
}

bool MotionData::EvaluateRoot(float t, Vector3& out) const {
    // The negated test refuses a NaN time as well. With 10 frames, 9.5 is accepted and 10.0 is
    // not.
    if (!(t >= 0.0f) || t >= float(mFrameCount))
        return false;
    return mRootTrack.Evaluate(t, out);
}

bool MotionData::EvaluateTrack(int track, float t, Quat& out) const {
    if (track < 0 || track >= mTrackCount || !(t >= 0.0f) || t >= float(mFrameCount))
        return false;
    return mTracks[std::size_t(track)].Evaluate(t, out);
}

void MotionData::Write(std::ostream& stream) const {
    binary::Put(stream, mTrackCount);
    binary::Put(stream, mFrameCount);
    WriteTrack(stream, mRootTrack);
    for (const RotationKeyTrack& track : mTracks)
        WriteTrack(stream, track);
    String::WriteBinary(stream, mName);
    binary::PutValue(stream, mUnused0);
    binary::PutValue(stream, mUnused1);
}

bool MotionData::Read(std::istream& stream) {
    // The added track is the root's, and 8 bytes hold a track's two counts: 20 tracks need 168
    // bytes left. Both counts are checked before anything is sized from them.
    std::int32_t tracks = 0, frames = 0;
    // Each track holds at least its two counts.
    bool ok = binary::Get(stream, tracks) && tracks >= 0 && tracks <= kMaxTracks &&
              binary::GetCount(stream, frames, 2) &&
              int64_t(tracks + 1) * 8 <= binary::BytesLeft(stream);
    if (ok) {
        *this = MotionData(tracks, frames);
        ok = ReadTrack(stream, mRootTrack, frames);
        // After the first failure the remaining tracks are skipped, as the stream no longer stands
        // at the start of a track.
        for (RotationKeyTrack& track : mTracks)
            ok = ok && ReadTrack(stream, track, frames);
        ok = ok && binary::GetString(stream, mName) && binary::GetValue(stream, mUnused0) &&
             binary::GetValue(stream, mUnused1);
    }
    // Partly read tracks are thrown away, so the caller sees a complete motion or an empty one.
    if (!ok) {
        LogLine("*** motion cache is cut short or its counts are out of range");
        *this = MotionData();
    }
    return ok;
}
