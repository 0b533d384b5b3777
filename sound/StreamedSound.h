#pragma once
// A long sound that is not loaded whole: a looping mixer buffer of about two seconds is refilled
// from the WAV file a quarter at a time by a worker thread, woken by position notifications at
// each quarter and told to end by the buffer's stop notification.
//
// The worker holds the stream's lock for its whole life. Stop takes no lock; it stops the mixer
// buffer and also signals the stop event itself, so the worker always hears it, and the worker's
// waits are bounded, so Release (which joins the worker before taking the lock) cannot hang.

#include "platform/audio/AutoResetEvents.h"
#include "platform/audio/ProgressCounter.h"
#include "sound/SoundBuffer.h"
#include "sound/WavFile.h"

#include <atomic>
#include <chrono>
#include <mutex>
#include <thread>

class StreamedSound : public SoundBuffer {
public:
    static constexpr float kBufferSeconds = 2.0f;
    static constexpr int kQuarterEvent = 0;
    static constexpr int kStopEvent = 1;
    static constexpr int kNotifyCount = 5;

    StreamedSound() = default;
    ~StreamedSound() override;

    // Stores the name and full path; the file is opened by the first Play.
    bool Load(const char* name, const char* directory, platform::audio::AudioDevice* device,
              bool lazy, uint32_t creationFlags) override;
    void Release() override;
    bool Play(float volume, bool loop) override;
    bool Stop() override;
    bool Is3D() const override { return false; }

    // Set by the worker once the last data has been heard; the device then stops the stream.
    bool IsFinished() const { return mFinished.load(); }
    bool IsStreamPlaying() const { return mPlaying; }
    bool IsOpened() const { return mOpened; }
    bool IsEndOfData() const { return mEndOfData.load(); }
    uint32_t GetQuarterSize() const { return mQuarterSize; }
    uint32_t GetStreamBufferSize() const { return mBufferSize; }
    uint32_t GetBytesRead() const { return mBytesRead.load(); }

    // A quarter of trunc(rate x seconds x block align) bytes, raised to whole blocks; 0 for a
    // format without a block alignment.
    static uint32_t QuarterSizeFor(const WaveFormat& format, float bufferSeconds);

    // Quarter notifications the worker has handled since the stream was made; lets a caller wait
    // for a refill without guessing at timing.
    uint32_t GetQuarterEventsHandled() const;
    bool WaitForQuarterEvents(uint32_t count, std::chrono::milliseconds timeout) const;

private:
    // What the worker touches is guarded by mLock; the flags others read while it runs are
    // atomic.
    bool Open();
    void CloseFile();
    uint32_t FillFromFile(uint8_t* destination, uint32_t bytes, bool looping);
    void FillSilence(uint8_t* destination, uint32_t bytes) const;
    // The quarter at the write cursor, or null when the buffer will not lock.
    uint8_t* LockQuarter(platform::audio::AudioBuffer& buffer, uint32_t& bytes) const;
    bool RefillQuarter(platform::audio::AudioBuffer& buffer);
    bool SilenceAfterEnd(platform::audio::AudioBuffer& buffer);
    void Worker(std::shared_ptr<platform::audio::AudioBuffer> buffer,
                std::shared_ptr<platform::audio::AutoResetEvents> events);
    void JoinWorker();

    mutable std::recursive_mutex mLock;
    WaveFile mWave;
    WaveFormat mFormat;
    std::shared_ptr<platform::audio::AutoResetEvents> mEvents; // main thread only
    std::thread mWorker;
    std::atomic<bool> mStopRequested{false};
    bool mPlaying = false;
    std::atomic<bool> mFinished{false};
    bool mOpened = false;
    std::atomic<bool> mEndOfData{false};
    uint32_t mBufferSize = 0;
    uint32_t mQuarterSize = 0;
    uint32_t mWriteCursor = 0;
    float mBufferSeconds = kBufferSeconds;
    std::atomic<uint32_t> mBytesRead{0};
    uint32_t mStopPosition = 0;
    uint32_t mLastPlayPosition = 0;
    bool mStopping = false;

    platform::audio::ProgressCounter mQuarterEvents;
};
