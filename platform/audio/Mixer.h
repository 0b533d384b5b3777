#pragma once
// Mixes every playing buffer into the output: resampling to the output rate, volume, pan and 3D
// gains, looping, the stop at the end and position notifications. The output thread and the
// threads that change buffers share one short mutex; Render allocates nothing.

#include "platform/audio/Gains.h"
#include "platform/audio/ProgressCounter.h"

#include <chrono>
#include <cstdint>
#include <mutex>
#include <vector>

namespace platform::audio {

class AudioBuffer;

class Mixer {
public:
    static constexpr uint32_t kChunkFrames = 1024;
    static constexpr uint16_t kMaxOutputChannels = 2;

    Mixer(uint32_t outputRate, uint16_t outputChannels);
    Mixer(const Mixer&) = delete;
    Mixer& operator=(const Mixer&) = delete;

    // Fills `frames` frames of interleaved signed 16-bit output.
    void Render(int16_t* output, uint32_t frames);

    uint32_t GetOutputRate() const;
    uint16_t GetOutputChannels() const;
    // Rate and channels of the output from now on (channels 1 or 2), through the output's hook
    // when one is installed, since a running output must be reopened for it.
    AudioResult ChangeOutputFormat(uint32_t rate, uint16_t channels);
    void SetOutputFormat(uint32_t rate, uint16_t channels);

    using FormatHook = AudioResult (*)(void* context, uint32_t rate, uint16_t channels);
    void SetFormatHook(FormatHook hook, void* context);

    // Applies every deferred 3D setting of the listener and of the buffers.
    void CommitDeferredSettings();

    // Frames rendered so far; lets a caller wait until the output has moved on.
    uint64_t GetFramesRendered() const;
    bool WaitForFramesRendered(uint64_t frames, std::chrono::milliseconds timeout) const;

private:
    friend class AudioBuffer;
    friend class AudioListener;

    // Field bits of deferred settings.
    static constexpr uint32_t kPosition = 0x1;
    static constexpr uint32_t kOrientation = 0x2;
    static constexpr uint32_t kVelocity = 0x4;
    static constexpr uint32_t kMinDistance = 0x8;
    static constexpr uint32_t kMaxDistance = 0x10;
    static constexpr uint32_t kMode = 0x20;
    static constexpr uint32_t kDistanceFactor = 0x40;
    static constexpr uint32_t kDopplerFactor = 0x80;
    static constexpr uint32_t kRolloffFactor = 0x100;

    // Callers hold mMutex for everything below.
    void Register(AudioBuffer* buffer);
    void Unregister(AudioBuffer* buffer);
    void UpdateGains(AudioBuffer& buffer) const;
    void UpdateAllGains();
    void MixBuffer(AudioBuffer& buffer, float* accumulator, uint32_t frames);

    mutable std::mutex mMutex;
    uint32_t mOutputRate;
    uint16_t mOutputChannels;
    std::vector<AudioBuffer*> mBuffers;
    ListenerState mListener;
    ListenerState mPendingListener;
    uint32_t mPendingListenerFields = 0;
    float mAccumulator[kChunkFrames * kMaxOutputChannels];

    std::mutex mHookMutex; // held while the hook runs, so it cannot be removed under it
    FormatHook mFormatHook = nullptr;
    void* mFormatHookContext = nullptr;

    ProgressCounter mFramesRendered;
};

} // namespace platform::audio
