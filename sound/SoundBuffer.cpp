/*
 * Holds one sound's samples in a mixer buffer and can drop and reload them to save memory. Load
 * either fills the buffer at once or, when lazy, only marks the sound as evicted; Play and
 * GetFrequency call Restore for an evicted sound before using the buffer. Evict frees the buffer
 * but keeps path, volume and pan, from which Restore rebuilds it. Volume and pan are stored even
 * while there is no buffer to take them.
 */
#include "sound/SoundBuffer.h"

#include "platform/FileSystem.h"
#include "platform/audio/AudioDevice.h"
#include "platform/audio/TempFiles.h"

#include <algorithm>
#include <cmath>
#include <cstring>

using namespace platform::audio;

SoundBuffer::~SoundBuffer() {
    SoundBuffer::Release();
}

// Maps 0 to 100 onto a logarithmic attenuation: 100 gives 0, 50 gives 5000 x log10(0.5) = -1505.1,
// truncated to -1505, and 10 gives -5000. Values above 100 count as 100, and results never fall
// below kSilence. The negated test also sends NaN to silence.
int32_t SoundBuffer::VolumeToAttenuation(float volume) {
    if (!(volume > 0.0f))
        return kSilence;
    const double level = 5000.0 * std::log10(std::min(double(volume), 100.0) / 100.0);
    // Whole values computed a hair off (10 gives -4999.99...) still truncate to themselves.
    const double nearest = std::round(level);
    const double snapped = std::fabs(level - nearest) < 1e-6 ? nearest : level;
    return std::max(kSilence, int32_t(std::trunc(snapped)));
}

bool SoundBuffer::Load(const char* name, const char* directory, AudioDevice* device, bool lazy,
                       uint32_t creationFlags) {
    if (!name || !*name || !device)
        return false;
    mDevice = device;
    mCreationFlags = creationFlags;
    const Filename fullPath =
        directory ? Filename(JoinGamePath(directory, name).c_str()) : Filename(name);
    // Lazy loading checks only that the path exists and is no directory; a file that is not a
    // readable wave is noticed later, when Restore fails.
    if (lazy) {
        if (!platform::PathExists(fullPath.GetText()) || platform::IsDirectory(fullPath.GetText()))
            return false;
        mEvicted = true;
    } else if (!LoadFromWav(fullPath.GetText())) {
        return false;
    }
    // Name and path change only after success, but the device and creation flags above have been
    // replaced even if the load failed.
    mName = name;
    mFullPath = fullPath;
    mLoaded = true;
    return true;
}

uint32_t SoundBuffer::BufferFlags() const {
    uint32_t flags = kBufferStatic | kBufferCtrlVolume | mCreationFlags;
    if (Is3D())
        flags |= kBufferCtrl3D | kBufferMute3DAtMaxDistance;
    return flags;
}

// Samples come from the wave file if one is given, otherwise from memory. The work is done on a
// local buffer that replaces mBuffer only once it is filled, so a failure leaves the previous
// buffer, rate, size and duration untouched.
bool SoundBuffer::CreateFilledBuffer(const WaveFormat& format, uint32_t bytes, WaveFile* source,
                                     const void* data) {
    BufferDescription description;
    description.flags = BufferFlags();
    description.bufferBytes = bytes;
    description.format = &format;
    std::shared_ptr<AudioBuffer> buffer;
    if (AudioFailed(mDevice->CreateBuffer(description, buffer)))
        return false;
    void* region = nullptr;
    uint32_t regionBytes = 0;
    if (AudioFailed(buffer->Lock(0, 0, &region, &regionBytes, nullptr, nullptr, kLockEntireBuffer)))
        return false;
    bool filled = true;
    // A short read counts as failure, but the region is still unlocked before returning.
    if (source)
        filled = source->Read(region, int32_t(regionBytes)) == int32_t(regionBytes);
    else
        std::memcpy(region, data, regionBytes);
    buffer->Unlock(region, regionBytes, nullptr, 0);
    if (!filled)
        return false;
    mBuffer = std::move(buffer);
    mSampleRate = format.samplesPerSecond;
    mDataSize = bytes;
    // Seconds of sound: 352800 bytes at 176400 bytes per second last 2.0.
    mDuration = float(bytes) / float(format.averageBytesPerSecond);
    return true;
}

bool SoundBuffer::LoadFromWav(const char* fileName) {
    if (!mDevice)
        return false;
    WaveFile file;
    WaveFormat format;
    const int32_t size = file.OpenRead(fileName, format);
    if (size <= 0 || !CreateFilledBuffer(format, uint32_t(size), &file, nullptr)) {
        file.CloseHandle();
        return false;
    }
    file.Close();
    return true;
}

// A zero byte rate is refused because the duration is divided by it. Unlike a load from file, this
// drops the old buffer first, so a failed creation leaves the sound without one.
bool SoundBuffer::LoadFromMemory(const WaveFormat& format, const void* data, uint32_t bytes) {
    if (!mDevice || !data || bytes == 0 || format.averageBytesPerSecond == 0)
        return false;
    mBuffer.reset();
    if (!CreateFilledBuffer(format, bytes, nullptr, data))
        return false;
    mEvicted = false;
    mLoaded = true;
    return true;
}

// Also deletes the temporary copy made by Evict, if there is one. Device, volume and pan are kept.
void SoundBuffer::Release() {
    mBuffer.reset();
    mName = "";
    mFullPath = "";
    if (mTempFileName.Length() > 0)
        platform::DeleteFile(mTempFileName.GetText());
    mTempFileName = "";
    mLoaded = false;
    mLooping = false;
    mEvicted = false;
    mEvictable = true;
    mIdleTime = 0.0f;
}

// Restore is called before the buffer test because an evicted sound has no buffer until then. Each
// call starts from the beginning, and the idle time is reset even if the mixer fails to start.
bool SoundBuffer::Play(float volume, bool loop) {
    if (mEvicted && !Restore())
        return false;
    if (!mBuffer)
        return false;
    mBuffer->SetCurrentPosition(0);
    mLooping = loop;
    SetVolume(volume);
    const bool played = AudioSucceeded(mBuffer->Play(loop ? kPlayLooping : 0));
    mIdleTime = 0.0f;
    return played;
}

bool SoundBuffer::Stop() {
    return mBuffer && AudioSucceeded(mBuffer->Stop());
}

// An unchanged volume returns true without reaching the mixer, so mVolume has to match what the
// buffer really has; Restore relies on this. Without a buffer the new value is stored and false
// returned.
bool SoundBuffer::SetVolume(float volume) {
    if (volume == mVolume)
        return true;
    mVolume = volume;
    if (mEvicted || !mBuffer)
        return false;
    return AudioSucceeded(mBuffer->SetVolume(VolumeToAttenuation(volume)));
}

bool SoundBuffer::SetPan(int32_t pan) {
    mPan = pan;
    if (!mLoaded || mEvicted || !mBuffer)
        return false;
    return AudioSucceeded(mBuffer->SetPan(pan));
}

bool SoundBuffer::GetFrequency(uint32_t& samplesPerSecond) {
    if (mEvicted && !Restore())
        return false;
    return mBuffer && AudioSucceeded(mBuffer->GetFrequency(samplesPerSecond));
}

bool SoundBuffer::IsPlaying() const {
    uint32_t status = 0;
    return mBuffer && AudioSucceeded(mBuffer->GetStatus(status)) && (status & kStatusPlaying) != 0;
}

// A playing sound is never evicted; the attempt only resets its idle time. With save, the wave
// file is copied to a temporary file the first time and that copy is reused by later evictions. If
// the copy cannot be made, the buffer stays in memory.
bool SoundBuffer::Evict(bool save) {
    if (IsPlaying()) {
        mIdleTime = 0.0f;
        return false;
    }
    if (save && mTempFileName.Length() == 0) {
        const std::string temp = MakeTempFile(mTempDirectory.GetText(), kTempPrefix);
        if (temp.empty())
            return false;
        if (!CopyWaveFile(temp.c_str(), mFullPath.GetText())) {
            platform::DeleteFile(temp);
            return false;
        }
        mTempFileName = temp.c_str();
    }
    mBuffer.reset();
    mEvicted = true;
    return true;
}

bool SoundBuffer::Restore() {
    if (!mEvicted)
        return true;
    // The temporary copy takes precedence, so a sound saved by Evict no longer needs its original
    // file.
    const String& source = mTempFileName.Length() > 0 ? mTempFileName : mFullPath;
    if (!LoadFromWav(source.GetText()))
        return false;
    mIdleTime = 0.0f;
    // Must be cleared before pan and volume are applied, since both setters leave the mixer alone
    // while the sound is evicted.
    mEvicted = false;
    SetPan(mPan);
    const float volume = mVolume;
    // A new buffer is taken to start at full volume, so mVolume is set to match it. Otherwise
    // SetVolume would see its own stored value and return early: a sound at 40 would come back at
    // full volume instead of being sent -1989.
    mVolume = 100.0f;
    SetVolume(volume);
    return true;
}
