#pragma once
// The game's sound device: the mixer with a 22050 Hz 16-bit stereo output and a 3D listener,
// the CD-audio player, the sound buffers made from WAV files (kept in a table by lower-cased
// file name) and up to five streamed sounds. Every half second, buffers that have stayed idle
// long enough have their data moved out of the mixer into temporary files.

#include "common/math/Quat.h"
#include "common/math/Vector3.h"
#include "foundation/HashTable.h"
#include "foundation/String.h"
#include "platform/audio/AudioDevice.h"
#include "platform/audio/MediaNotify.h"
#include "sound/CdAudio.h"
#include "sound/Sound3DBuffer.h"
#include "sound/SoundBuffer.h"
#include "sound/SoundListener.h"
#include "sound/StreamedSound.h"

#include <memory>

namespace platform {
class Window;
}

class SoundDevice {
public:
    static constexpr int kDefaultTableSlots = 257;
    static constexpr int kStreamSlots = 5;
    static constexpr int kPathSize = 260;
    static constexpr float kEvictionInterval = 0.5f;
    static constexpr float kDefaultIdleLimit = 15.0f;
    static constexpr const char* kTempPattern = "ZKW*.TMP";

    SoundDevice();
    virtual ~SoundDevice();
    SoundDevice(const SoundDevice&) = delete;
    SoundDevice& operator=(const SoundDevice&) = delete;

    // Opens the output, sets the primary format, makes the listener (when 3D is wanted) and the
    // CD player, and deletes temporary copies an earlier run left behind. False, with the
    // device left unusable, when the output cannot be opened.
    bool Init(platform::Window* window, bool want3D);

    virtual void Update(float elapsedSeconds, bool runEviction);
    virtual Sound3DBuffer* CreateSound3D(const char* name, bool streamed, bool lazy,
                                         uint32_t creationFlags);
    // An idle buffer of the same kind and name from the table (with one more reference), or a
    // new one.
    virtual SoundBuffer* FindOrCreateSound(const char* name, bool want3D, bool streamed, bool lazy,
                                           uint32_t creationFlags);
    // Drops one reference and deletes the buffer at zero. False for a playing buffer (the
    // caller keeps it) and for one the device does not hold.
    virtual bool ReleaseSound(SoundBuffer* buffer);
    virtual void Shutdown();

    // A 3D buffer (Sound3DBuffer) when want3D, else a streamed sound when streamed, else a plain
    // buffer; null when the name is empty, the device is not started or the file cannot be
    // used.
    SoundBuffer* CreateSound(const char* name, bool want3D, bool streamed, bool lazy,
                             uint32_t creationFlags);
    void CreateBufferTable(int slots);
    // Copied up to 259 characters.
    void SetSoundPath(const char* directory);
    const char* GetSoundPath() const { return mSoundDirectory; }

    // Listener, in world axes; each is false unless the 3D listener is active.
    bool SetListenerPosition(const Vector3& position);
    bool SetListenerOrientation(const Quat& rotation);
    bool SetListenerVelocity(const Vector3& velocity);
    bool GetListenerPosition(Vector3& position) const;
    bool SetDistanceFactor(float factor);
    bool SetDopplerFactor(float factor);
    bool CommitListener();

    bool IsInitialized() const { return mInitialized; }
    bool Is3DActive() const { return m3DActive; }
    CDAudio* GetCDAudio() const { return mCDAudio.get(); }
    int32_t GetFirstCdTrack() const { return mFirstCdTrack; }
    int GetBufferCount() const { return mBufferCount; }
    const HashTable<String, SoundBuffer*>* GetBufferTable() const { return mBufferTable.get(); }
    StreamedSound* GetStreamSlot(int slot) const;
    float GetIdleLimit() const { return mIdleLimit; }
    void SetIdleLimit(float seconds) { mIdleLimit = seconds; }
    void SetSaveOnEvict(bool save) { mSaveOnEvict = save; }
    platform::audio::AudioDevice* GetAudioDevice() const { return mAudio.get(); }

    // Set before Init. The output (the offline one plays only when rendered, for tests and
    // measurements); a CD player to use instead of the machine's; where CD track-end notices
    // go; the directory of temporary copies (".\Temp\" by default).
    void SetOutput(platform::audio::AudioOutput output) { mOutput = output; }
    void SetCDAudio(std::unique_ptr<CDAudio> player);
    void SetMusicNotifyTarget(const platform::audio::MediaNotifyTarget& target);
    void SetTempPath(const char* directory);
    const char* GetTempPath() const { return mTempDirectory; }

private:
    bool EnterInTable(const String& key, SoundBuffer* buffer);
    int FindTableSlot(const SoundBuffer* buffer) const;
    void RunEvictionPass(float elapsedSeconds);
    void ReleaseOutput();

    bool mInitialized = false;
    std::unique_ptr<platform::audio::AudioDevice> mAudio;
    std::shared_ptr<platform::audio::AudioBuffer> mPrimary;
    std::unique_ptr<SoundListener> mListener;
    char mSoundDirectory[kPathSize] = {};
    bool m3DActive = false;
    bool mSaveOnEvict = true;
    std::unique_ptr<HashTable<String, SoundBuffer*>> mBufferTable;
    int mBufferCount = 0;
    float mEvictionCountdown = kEvictionInterval;
    float mIdleLimit = kDefaultIdleLimit;
    bool mAxisSwap = true;
    std::unique_ptr<CDAudio> mCDAudio;
    StreamedSound* mStreams[kStreamSlots] = {};
    int32_t mFirstCdTrack = 0;
    bool mUseDirectory = true;

    platform::audio::AudioOutput mOutput = platform::audio::AudioOutput::System;
    platform::audio::MediaNotifyTarget mMusicNotify;
    char mTempDirectory[kPathSize] = ".\\Temp\\";
};
