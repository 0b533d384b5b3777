/*
 * Holds the sample bytes and playback state of one sound and registers it with a shared Mixer.
 * Setters check flags and arguments first, then change state under the mixer's mutex; volume, pan
 * and applied 3D changes also make the mixer update this buffer's gains. Lock and Unlock work on
 * the sample bytes without that mutex. A primary buffer stands for the mixer's output instead: it
 * reports the mixer's rate and channels, and has no lockable data or cursor.
 */
#include "platform/audio/AudioBuffer.h"

#include "platform/audio/DeferredSettings.h"
#include "platform/audio/Mixer.h"

#include <algorithm>
#include <cmath>

namespace platform::audio {

// Fresh data is silence: 8-bit samples are unsigned with their midpoint at 0x80, wider ones rest
// at 0. Bytes beyond the last whole frame are not counted, so 10 bytes of 4-byte frames give 2
// frames. A zero blockAlign gives 0 frames, which Play refuses.
AudioBuffer::AudioBuffer(std::shared_ptr<Mixer> mixer, uint32_t flags, const WaveFormat& format,
                         uint32_t bytes)
    : mMixer(std::move(mixer)), mFlags(flags), mFormat(format),
      mData(bytes, format.bitsPerSample == 8 ? uint8_t(0x80) : uint8_t(0)),
      mFrameCount(format.blockAlign ? bytes / format.blockAlign : 0),
      mFrequency(format.samplesPerSecond) {
    std::lock_guard lock(mMixer->mMutex);
    mMixer->Register(this);
    mMixer->UpdateGains(*this);
}

// The lock ends with this body, before the members go, so the shared pointer still keeps the mixer
// and its mutex alive when it is released.
AudioBuffer::~AudioBuffer() {
    std::lock_guard lock(mMixer->mMutex);
    mMixer->Unregister(this);
}

// Hands out direct pointers into the data, in two parts when the range wraps past the end. With
// 1000 bytes, offset 900 and 300 bytes wanted, the first part is 100 bytes at 900 and the second
// 200 bytes at 0.
AudioResult AudioBuffer::Lock(uint32_t offset, uint32_t bytes, void** first, uint32_t* firstBytes,
                              void** second, uint32_t* secondBytes, uint32_t flags) {
    if (!first || !firstBytes || IsPrimary())
        return kAudioErrInvalidParam;
    const uint32_t size = GetSize();
    if (flags & kLockEntireBuffer) {
        offset = 0;
        bytes = size;
    }
    if (offset >= size || bytes == 0 || bytes > size)
        return kAudioErrInvalidParam;
    const uint32_t untilEnd = size - offset;
    *first = mData.data() + offset;
    *firstBytes = std::min(bytes, untilEnd);
    const uint32_t rest = bytes - *firstBytes;
    if (second)
        *second = rest ? mData.data() : nullptr;
    // A caller that passes no second size can only lock a range that does not wrap.
    if (secondBytes)
        *secondBytes = rest;
    else if (rest)
        return kAudioErrInvalidParam;
    return kAudioOk;
}

// The caller wrote straight into the data, so there is nothing to copy back; this only checks that
// both parts lie inside the buffer. A null part must have size 0.
AudioResult AudioBuffer::Unlock(void* first, uint32_t firstBytes, void* second,
                                uint32_t secondBytes) {
    const uint8_t* begin = mData.data();
    const uint8_t* end = begin + mData.size();
    auto inside = [&](void* p, uint32_t n) {
        const auto* bytes = static_cast<const uint8_t*>(p);
        // Comparing n with the space left avoids forming a pointer past the end of the data.
        return !p ? n == 0 : bytes >= begin && bytes <= end && n <= size_t(end - bytes);
    };
    return inside(first, firstBytes) && inside(second, secondBytes) ? kAudioOk
                                                                    : kAudioErrInvalidParam;
}

AudioResult AudioBuffer::Play(uint32_t flags) {
    std::lock_guard lock(mMixer->mMutex);
    if (IsPrimary())
        return kAudioOk; // the output always runs
    if (mFrameCount == 0)
        return kAudioErrInvalidCall;
    // The cursor is left alone, so a stopped sound resumes where it was; on a playing one this
    // only changes the looping flag.
    mLooping = (flags & kPlayLooping) != 0;
    mPlaying = true;
    return kAudioOk;
}

AudioResult AudioBuffer::Stop() {
    std::lock_guard lock(mMixer->mMutex);
    // Stopping an idle buffer raises no stop events.
    if (mPlaying)
        StopLocked();
    return kAudioOk;
}

// The caller must already hold the mixer's mutex, which also guards the notification list read by
// SignalStop.
void AudioBuffer::StopLocked() {
    mPlaying = false;
    SignalStop();
}

void AudioBuffer::SignalStop() {
    for (const NotifyPosition& n : mNotifications)
        if (n.offset == kNotifyOffsetStop && n.events)
            n.events->Set(n.eventIndex);
}

AudioResult AudioBuffer::GetStatus(uint32_t& status) const {
    std::lock_guard lock(mMixer->mMutex);
    status = 0;
    // Looping is reported only together with playing, though mLooping keeps its value after a
    // stop.
    if (mPlaying)
        status = kStatusPlaying | (mLooping ? kStatusLooping : 0);
    return kAudioOk;
}

AudioResult AudioBuffer::SetVolume(int32_t hundredthsOfDecibel) {
    // The primary buffer takes a volume even without the control flag.
    if (!(mFlags & (kBufferCtrlVolume | kBufferPrimary)))
        return kAudioErrUnsupported;
    if (hundredthsOfDecibel < kVolumeMin || hundredthsOfDecibel > kVolumeMax)
        return kAudioErrInvalidParam;
    std::lock_guard lock(mMixer->mMutex);
    mVolume = hundredthsOfDecibel;
    mMixer->UpdateGains(*this);
    return kAudioOk;
}

AudioResult AudioBuffer::GetVolume(int32_t& hundredthsOfDecibel) const {
    std::lock_guard lock(mMixer->mMutex);
    hundredthsOfDecibel = mVolume;
    return kAudioOk;
}

AudioResult AudioBuffer::SetPan(int32_t pan) {
    if (!(mFlags & kBufferCtrlPan))
        return kAudioErrUnsupported;
    if (pan < kPanLeft || pan > kPanRight)
        return kAudioErrInvalidParam;
    std::lock_guard lock(mMixer->mMutex);
    mPan = pan;
    mMixer->UpdateGains(*this);
    return kAudioOk;
}

AudioResult AudioBuffer::GetPan(int32_t& pan) const {
    std::lock_guard lock(mMixer->mMutex);
    pan = mPan;
    return kAudioOk;
}

AudioResult AudioBuffer::SetFrequency(uint32_t samplesPerSecond) {
    if (!(mFlags & kBufferCtrlFrequency))
        return kAudioErrUnsupported;
    // Zero means the format's own rate, and that rate must pass the range check too.
    if (samplesPerSecond == 0)
        samplesPerSecond = mFormat.samplesPerSecond;
    if (samplesPerSecond < kFrequencyMin || samplesPerSecond > kFrequencyMax)
        return kAudioErrInvalidParam;
    std::lock_guard lock(mMixer->mMutex);
    mFrequency = samplesPerSecond;
    return kAudioOk;
}

AudioResult AudioBuffer::GetFrequency(uint32_t& samplesPerSecond) const {
    std::lock_guard lock(mMixer->mMutex);
    samplesPerSecond = IsPrimary() ? mMixer->mOutputRate : mFrequency;
    return kAudioOk;
}

AudioResult AudioBuffer::SetCurrentPosition(uint32_t byteOffset) {
    if (IsPrimary() || byteOffset >= GetSize())
        return kAudioErrInvalidParam;
    std::lock_guard lock(mMixer->mMutex);
    // The cursor is 32.32 fixed point with the frame number in the upper half. The offset is
    // rounded down to a whole frame: byte 10 with 4-byte frames is frame 2, which reads back as
    // byte 8.
    mCursor = uint64_t(byteOffset / mFormat.blockAlign) << 32;
    return kAudioOk;
}

AudioResult AudioBuffer::GetCurrentPosition(uint32_t* playCursor, uint32_t* writeCursor) const {
    if (IsPrimary())
        return kAudioErrInvalidCall;
    std::lock_guard lock(mMixer->mMutex);
    const uint32_t play = uint32_t(mCursor >> 32) * mFormat.blockAlign;
    if (playCursor)
        *playCursor = play;
    // One output chunk uses source frames in the ratio of the two rates: at 22050 Hz into 44100
    // Hz, half a chunk. The 64-bit product cannot overflow, and the remainder wraps the result
    // into the buffer.
    if (writeCursor) {
        // Data one mixing chunk ahead of the cursor is already being mixed.
        const uint64_t ahead =
            uint64_t(Mixer::kChunkFrames) * mFrequency / std::max(1u, mMixer->mOutputRate);
        *writeCursor = uint32_t((play + ahead * mFormat.blockAlign) % GetSize());
    }
    return kAudioOk;
}

AudioResult AudioBuffer::GetFormat(WaveFormat& format) const {
    std::lock_guard lock(mMixer->mMutex);
    format = mFormat;
    // The output's real rate and channels replace the stored ones. Samples are 2 bytes, so stereo
    // at 44100 Hz gives 4-byte frames and 176400 bytes per second.
    if (IsPrimary()) {
        format.samplesPerSecond = mMixer->mOutputRate;
        format.channels = mMixer->mOutputChannels;
        format.blockAlign = uint16_t(2 * format.channels);
        format.averageBytesPerSecond = format.samplesPerSecond * format.blockAlign;
    }
    return kAudioOk;
}

AudioResult AudioBuffer::SetFormat(const WaveFormat& format) {
    if (!IsPrimary())
        return kAudioErrInvalidCall;
    if (!IsPlayableFormat(format) || format.bitsPerSample != 16)
        return kAudioErrBadFormat;
    // Called before this method takes the mutex; if the mixer refuses the format, mFormat keeps
    // its old value.
    const AudioResult result = mMixer->ChangeOutputFormat(format.samplesPerSecond, format.channels);
    if (AudioFailed(result))
        return result;
    std::lock_guard lock(mMixer->mMutex);
    mFormat = format;
    return kAudioOk;
}

AudioResult AudioBuffer::SetNotificationPositions(uint32_t count, const NotifyPosition* positions) {
    if (!(mFlags & kBufferCtrlPositionNotify))
        return kAudioErrUnsupported;
    if (count && !positions)
        return kAudioErrInvalidParam;
    // The whole list is checked before anything changes, so one bad entry leaves the old
    // notifications in force.
    for (uint32_t i = 0; i < count; ++i) {
        const NotifyPosition& n = positions[i];
        if (!n.events || (n.offset != kNotifyOffsetStop && n.offset >= GetSize()))
            return kAudioErrInvalidParam;
    }
    // Declared before the lock, so it is destroyed after the mutex is released. A count of 0 makes
    // an empty list, which clears the notifications.
    std::vector<NotifyPosition> list(positions, positions + count);
    std::lock_guard lock(mMixer->mMutex);
    if (mPlaying)
        return kAudioErrInvalidCall;
    // The old list is freed here, on this thread, never in the mixer.
    mNotifications.swap(list);
    return kAudioOk;
}

// Shared path of the 3D setters: field names the setting as a Mixer constant, and setter writes it
// into a Source3DState. The gains are updated only when ApplyOrDefer returns true.
template <typename Setter>
AudioResult AudioBuffer::Set3D(uint32_t field, Apply apply, Setter setter) {
    if (!Has3D())
        return kAudioErrUnsupported;
    std::lock_guard lock(mMixer->mMutex);
    if (ApplyOrDefer(mCurrent3D, mPending3D, mPendingFields, field, apply, setter))
        mMixer->UpdateGains(*this);
    return kAudioOk;
}

AudioResult AudioBuffer::SetMode(Mode3D mode, Apply apply) {
    return Set3D(Mixer::kMode, apply, [mode](Source3DState& s) { s.mode = mode; });
}

AudioResult AudioBuffer::SetPosition(const AudioVector& position, Apply apply) {
    if (!std::isfinite(position.x) || !std::isfinite(position.y) || !std::isfinite(position.z))
        return kAudioErrInvalidParam;
    return Set3D(Mixer::kPosition, apply, [&](Source3DState& s) { s.position = position; });
}

AudioResult AudioBuffer::GetPosition(AudioVector& position) const {
    if (!Has3D())
        return kAudioErrUnsupported;
    std::lock_guard lock(mMixer->mMutex);
    // Read through Latest3D rather than from mCurrent3D, as the distance getters do, because a
    // setting may still be deferred.
    position = Latest3D().position;
    return kAudioOk;
}

AudioResult AudioBuffer::SetVelocity(const AudioVector& velocity, Apply apply) {
    return Set3D(Mixer::kVelocity, apply, [&](Source3DState& s) { s.velocity = velocity; });
}

AudioResult AudioBuffer::SetMinDistance(float distance, Apply apply) {
    // The negated comparison also turns away NaN, for which every ordering test is false; isfinite
    // then rejects infinity.
    if (!(distance > 0.0f) || !std::isfinite(distance))
        return kAudioErrInvalidParam;
    return Set3D(Mixer::kMinDistance, apply,
                 [distance](Source3DState& s) { s.minDistance = distance; });
}

AudioResult AudioBuffer::GetMinDistance(float& distance) const {
    if (!Has3D())
        return kAudioErrUnsupported;
    std::lock_guard lock(mMixer->mMutex);
    distance = Latest3D().minDistance;
    return kAudioOk;
}

AudioResult AudioBuffer::SetMaxDistance(float distance, Apply apply) {
    if (!(distance > 0.0f) || !std::isfinite(distance))
        return kAudioErrInvalidParam;
    return Set3D(Mixer::kMaxDistance, apply,
                 [distance](Source3DState& s) { s.maxDistance = distance; });
}

AudioResult AudioBuffer::GetMaxDistance(float& distance) const {
    if (!Has3D())
        return kAudioErrUnsupported;
    std::lock_guard lock(mMixer->mMutex);
    distance = Latest3D().maxDistance;
    return kAudioOk;
}

// Returns a copy made under the mutex, so both channels come from the same update.
StereoGains AudioBuffer::GetGains() const {
    std::lock_guard lock(mMixer->mMutex);
    return mGains;
}

} // namespace platform::audio
