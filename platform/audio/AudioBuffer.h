#pragma once
// One sound buffer of the mixer: sample memory that callers lock and fill, and the playing state
// the mixer reads (cursor, loop, volume, pan, frequency, 3D placement, notifications). Shared
// ownership stands for reference counting: whoever keeps a shared_ptr keeps the buffer alive.
//
// The sample memory is handed out by Lock without copying, as the streaming code expects: a
// caller writes only the part of the buffer the mixer is not playing.

#include "platform/audio/AutoResetEvents.h"
#include "platform/audio/Gains.h"

#include <memory>
#include <vector>

namespace platform::audio {

class Mixer;

// Signals events[eventIndex] when the play cursor reaches `offset` (a byte offset in the
// buffer), or, for kNotifyOffsetStop, whenever the buffer stops.
struct NotifyPosition {
    uint32_t offset = 0;
    std::shared_ptr<AutoResetEvents> events;
    int eventIndex = 0;
};

class AudioBuffer {
public:
    ~AudioBuffer();
    AudioBuffer(const AudioBuffer&) = delete;
    AudioBuffer& operator=(const AudioBuffer&) = delete;

    uint32_t GetFlags() const { return mFlags; }
    uint32_t GetSize() const { return static_cast<uint32_t>(mData.size()); }
    bool IsPrimary() const { return (mFlags & kBufferPrimary) != 0; }
    bool Has3D() const { return (mFlags & kBufferCtrl3D) != 0; }

    // Lock hands out one or two regions (the second when the range wraps past the end).
    AudioResult Lock(uint32_t offset, uint32_t bytes, void** first, uint32_t* firstBytes,
                     void** second, uint32_t* secondBytes, uint32_t flags);
    AudioResult Unlock(void* first, uint32_t firstBytes, void* second, uint32_t secondBytes);

    AudioResult Play(uint32_t flags);
    // Stopping a playing buffer fires its stop notifications.
    AudioResult Stop();
    AudioResult GetStatus(uint32_t& status) const;

    AudioResult SetVolume(int32_t hundredthsOfDecibel);
    AudioResult GetVolume(int32_t& hundredthsOfDecibel) const;
    AudioResult SetPan(int32_t pan);
    AudioResult GetPan(int32_t& pan) const;
    AudioResult SetFrequency(uint32_t samplesPerSecond); // 0 restores the format's rate
    AudioResult GetFrequency(uint32_t& samplesPerSecond) const;
    AudioResult SetCurrentPosition(uint32_t byteOffset);
    AudioResult GetCurrentPosition(uint32_t* playCursor, uint32_t* writeCursor) const;

    AudioResult GetFormat(WaveFormat& format) const;
    // Primary buffer only: the output format of the whole mixer.
    AudioResult SetFormat(const WaveFormat& format);

    // Only while stopped, and only with kBufferCtrlPositionNotify.
    AudioResult SetNotificationPositions(uint32_t count, const NotifyPosition* positions);

    // 3D placement (kBufferCtrl3D).
    AudioResult SetMode(Mode3D mode, Apply apply);
    AudioResult SetPosition(const AudioVector& position, Apply apply);
    AudioResult GetPosition(AudioVector& position) const; // the value last set
    AudioResult SetVelocity(const AudioVector& velocity, Apply apply);
    AudioResult SetMinDistance(float distance, Apply apply);
    AudioResult GetMinDistance(float& distance) const;
    AudioResult SetMaxDistance(float distance, Apply apply);
    AudioResult GetMaxDistance(float& distance) const;

    // The two channel gains the mixer currently applies; for tests and diagnostics.
    StereoGains GetGains() const;

private:
    friend class Mixer;
    friend class AudioDevice;

    AudioBuffer(std::shared_ptr<Mixer> mixer, uint32_t flags, const WaveFormat& format,
                uint32_t bytes);

    // Under the mixer's mutex.
    void StopLocked();
    void SignalStop();
    template <typename Setter>
    AudioResult Set3D(uint32_t field, Apply apply, Setter setter);
    const Source3DState& Latest3D() const { return mPendingFields ? mPending3D : mCurrent3D; }

    const std::shared_ptr<Mixer> mMixer;
    const uint32_t mFlags;
    WaveFormat mFormat;
    std::vector<uint8_t> mData;
    uint32_t mFrameCount = 0;

    // Guarded by the mixer's mutex.
    bool mPlaying = false;
    bool mLooping = false;
    uint64_t mCursor = 0; // frames, 32.32 fixed point
    uint32_t mFrequency = 0;
    int32_t mVolume = 0;
    int32_t mPan = 0;
    Source3DState mCurrent3D;
    Source3DState mPending3D;
    uint32_t mPendingFields = 0;
    StereoGains mGains;
    std::vector<NotifyPosition> mNotifications;
};

} // namespace platform::audio
