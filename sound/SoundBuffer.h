#pragma once
// One sound loaded from a WAV file into a mixer buffer. A sound that has stayed idle can be
// evicted: its mixer buffer is freed and its data kept on disk (a temporary copy, or the WAV
// file itself), to be read again by the next Play.

#include "foundation/Filename.h"
#include "platform/audio/AudioBuffer.h"
#include "sound/WavFile.h"

#include <cstdint>
#include <memory>

namespace platform::audio {
class AudioDevice;
}

class SoundBuffer {
public:
    static constexpr float kDefaultVolume = 1.0f;
    static constexpr int32_t kSilence = platform::audio::kVolumeMin;

    SoundBuffer() = default;
    virtual ~SoundBuffer();
    SoundBuffer(const SoundBuffer&) = delete;
    SoundBuffer& operator=(const SoundBuffer&) = delete;

    // The full path is the directory (when given) joined with the name. Lazy only checks that
    // the file exists and leaves the data for the first Play.
    virtual bool Load(const char* name, const char* directory, platform::audio::AudioDevice* device,
                      bool lazy, uint32_t creationFlags);
    // Fills a buffer from samples already in memory.
    virtual bool LoadFromMemory(const WaveFormat& format, const void* data, uint32_t bytes);
    virtual void Release();
    // Volume on the 0..100 scale.
    virtual bool Play(float volume, bool loop);
    virtual bool Stop();
    // Frees the mixer buffer of a sound that is not playing; with save, its data is first
    // copied to a temporary file. A playing sound only has its idle time reset (false).
    virtual bool Evict(bool save);
    virtual bool Restore();
    virtual bool Is3D() const { return false; }

    // 0..100; 0 or less is silence. Skipped (true) when the volume is already the stored one.
    bool SetVolume(float volume);
    bool SetPan(int32_t pan);
    bool GetFrequency(uint32_t& samplesPerSecond);
    bool IsPlaying() const;

    // The attenuation a volume on the 0..100 scale gets: trunc(5000 x log10(volume / 100))
    // hundredths of a decibel, capped at 0, and kSilence for 0 or less.
    static int32_t VolumeToAttenuation(float volume);

    // Where Evict puts its temporary copies ("ZKWxxxx.TMP").
    void SetTempDirectory(const char* directory) { mTempDirectory = directory; }
    static constexpr const char* kTempPrefix = "ZKW";

    const Filename& GetName() const { return mName; }
    const Filename& GetFullPath() const { return mFullPath; }
    const String& GetTempFileName() const { return mTempFileName; }
    bool IsLoaded() const { return mLoaded; }
    bool IsEvicted() const { return mEvicted; }
    bool IsEvictable() const { return mEvictable; }
    void SetEvictable(bool evictable) { mEvictable = evictable; }
    bool HasMixerBuffer() const { return mBuffer != nullptr; }
    float GetIdleTime() const { return mIdleTime; }
    void AddIdleTime(float seconds) { mIdleTime += seconds; }
    void ResetIdleTime() { mIdleTime = 0.0f; }
    bool IsLooping() const { return mLooping; }
    void SetLooping(bool looping) { mLooping = looping; }
    float GetVolume() const { return mVolume; }
    int32_t GetPan() const { return mPan; }
    float GetDuration() const { return mDuration; }
    uint32_t GetDataSize() const { return mDataSize; }
    uint32_t GetSampleRate() const { return mSampleRate; }
    int32_t GetReferenceCount() const { return mReferenceCount; }
    void AddReference() { ++mReferenceCount; }
    int32_t DropReference() { return --mReferenceCount; }
    platform::audio::AudioBuffer* GetMixerBuffer() const { return mBuffer.get(); }

protected:
    // Reads the whole file into a new static buffer.
    bool LoadFromWav(const char* fileName);
    uint32_t BufferFlags() const;
    bool CreateFilledBuffer(const WaveFormat& format, uint32_t bytes, WaveFile* source,
                            const void* data);

    platform::audio::AudioDevice* mDevice = nullptr;
    std::shared_ptr<platform::audio::AudioBuffer> mBuffer;
    bool mLoaded = false;
    Filename mName;
    Filename mFullPath;
    String mTempFileName;
    String mTempDirectory = ".\\Temp\\";
    uint32_t mSampleRate = 0;
    bool mLooping = false;
    bool mEvicted = false;
    bool mEvictable = true;
    float mIdleTime = 0.0f;
    int32_t mReferenceCount = 1;
    float mDuration = 0.0f;
    uint32_t mDataSize = 0;
    int32_t mPan = 0;
    float mVolume = kDefaultVolume;
    uint32_t mCreationFlags = 0;
};
