/*
 * Opens the mixer output, creates sound buffers and keeps track of them until they are released or
 * the device shuts down. Plain and 3D buffers go into a hash table under their lower-cased name,
 * while streams go into a small slot array, so eviction and reference counting work on the table
 * alone. Init has to succeed before CreateSound will make anything. After that, Update ages and
 * evicts table buffers, commits the listener settings gathered since the last call and stops
 * finished streams.
 */
#include "sound/SoundDevice.h"

#include "foundation/Debugger.h"
#include "platform/audio/TempFiles.h"

#include <cstring>

using namespace platform::audio;

namespace {

// Null counts as an empty path. Longer text is cut so that the terminator still fits: of 300
// characters the first 259 are kept and the zero goes to index 259.
void CopyBounded(char (&target)[SoundDevice::kPathSize], const char* text) {
    const char* source = text ? text : "";
    const size_t length = strnlen(source, SoundDevice::kPathSize - 1);
    std::memcpy(target, source, length);
    target[length] = '\0';
}

String LowerCased(const char* text) {
    String key(text);
    key.ToLower();
    return key;
}

} // namespace

SoundDevice::SoundDevice() = default;

SoundDevice::~SoundDevice() {
    SoundDevice::Shutdown();
}

void SoundDevice::SetSoundPath(const char* directory) {
    CopyBounded(mSoundDirectory, directory);
}

void SoundDevice::SetTempPath(const char* directory) {
    CopyBounded(mTempDirectory, directory);
}

void SoundDevice::SetCDAudio(std::unique_ptr<CDAudio> player) {
    mCDAudio = std::move(player);
}

// The target is stored as well as passed on, because the player may not exist until Init creates
// one; Init then hands it the stored target.
void SoundDevice::SetMusicNotifyTarget(const MediaNotifyTarget& target) {
    mMusicNotify = target;
    if (mCDAudio)
        mCDAudio->SetWindow(target);
}

// The listener and the primary buffer come from the audio device, so they are dropped before it.
void SoundDevice::ReleaseOutput() {
    mListener.reset();
    mPrimary.reset();
    mAudio.reset();
}

bool SoundDevice::Init(platform::Window*, bool want3D) {
    EnumerateAudioDrivers([](const char*, void*) { return true; }, nullptr);
    AudioDeviceOptions options;
    options.output = mOutput;
    const AudioResult created = AudioDevice::Create(options, mAudio);
    if (AudioFailed(created)) {
        gDebugger << "ERROR creating primary DirectSound device: error code is " << created << '\n'
                  << std::flush;
        gDebugger.Flush();
        return false;
    }
    // DirectSound lets a program set the primary buffer's format only from the priority level
    // upwards, so this must come before the SetFormat call below.
    if (AudioFailed(mAudio->SetCooperativeLevel(CooperativeLevel::Exclusive))) {
        ReleaseOutput();
        return false;
    }
    BufferDescription primary;
    primary.flags = kBufferPrimary | (want3D ? kBufferCtrl3D : 0);
    if (AudioFailed(mAudio->CreateBuffer(primary, mPrimary))) {
        ReleaseOutput();
        return false;
    }
    if (want3D) {
        std::shared_ptr<AudioListener> listener;
        if (AudioFailed(mAudio->QueryListener(*mPrimary, listener))) {
            Shutdown();
            return false;
        }
        mListener = std::make_unique<SoundListener>(std::move(listener), mAxisSwap);
        // A factor of zero turns Doppler shift off, even though listener velocities are still
        // passed on. The setting is deferred and waits for the first commit.
        mListener->SetDopplerFactor(0.0f);
        // The listener methods test this flag and then use mListener unchecked, so it is raised
        // only once the listener exists and must be lowered when ReleaseOutput frees it.
        m3DActive = true;
    }
    if (AudioFailed(mPrimary->SetFormat(PcmFormat(22050, 2, 16)))) {
        ReleaseOutput();
        m3DActive = false;
        return false;
    }
    mPrimary->Play(kPlayLooping);
    if (!mCDAudio)
        mCDAudio = std::make_unique<CDAudio>();
    mCDAudio->SetWindow(mMusicNotify);
    // Sounds cannot be created until mInitialized is set below, so the copies deleted here are not
    // ones made by sounds of this start.
    DeleteMatchingFiles(mTempDirectory, kTempPattern);
    mInitialized = true;
    return true;
}

// The table holds plain pointers and does not replace ReleaseSound or Shutdown as the place where
// buffers are deleted. Call this before the first sound is created, or the entries of the old
// table are lost.
void SoundDevice::CreateBufferTable(int slots) {
    mBufferTable = std::make_unique<HashTable<String, SoundBuffer*>>(String(), nullptr, slots);
    mBufferCount = 0;
}

StreamedSound* SoundDevice::GetStreamSlot(int slot) const {
    return slot >= 0 && slot < kStreamSlots ? mStreams[slot] : nullptr;
}

bool SoundDevice::EnterInTable(const String& key, SoundBuffer* buffer) {
    if (!mBufferTable->Insert(key, buffer))
        return false;
    ++mBufferCount;
    return true;
}

// A unique_ptr holds the new buffer until it has been loaded and entered, so each early return
// deletes it. The key is lower-cased first, which makes names that differ only in case share one
// hash.
SoundBuffer* SoundDevice::CreateSound(const char* name, bool want3D, bool streamed, bool lazy,
                                      uint32_t creationFlags) {
    if (!name || !*name || !mInitialized)
        return nullptr;
    if (!mBufferTable)
        CreateBufferTable(kDefaultTableSlots);
    const String key = LowerCased(name);

    std::unique_ptr<SoundBuffer> buffer;
    StreamedSound* stream = nullptr;
    if (want3D) {
        buffer = std::make_unique<Sound3DBuffer>(mAxisSwap);
    } else if (streamed) {
        auto made = std::make_unique<StreamedSound>();
        stream = made.get();
        buffer = std::move(made);
    } else {
        buffer = std::make_unique<SoundBuffer>();
    }
    buffer->SetTempDirectory(mTempDirectory);
    if (!buffer->Load(key.GetText(), mUseDirectory ? mSoundDirectory : nullptr, mAudio.get(), lazy,
                      creationFlags))
        return nullptr;

    if (stream) {
        for (StreamedSound*& slot : mStreams) {
            if (!slot) {
                slot = stream;
                break;
            }
        }
        // With every slot taken the caller owns the stream alone.
        return buffer.release();
    }
    // A full table refuses the entry (and logs it); the buffer is not handed out untracked.
    if (!EnterInTable(key, buffer.get()))
        return nullptr;
    return buffer.release();
}

Sound3DBuffer* SoundDevice::CreateSound3D(const char* name, bool streamed, bool lazy,
                                          uint32_t creationFlags) {
    return static_cast<Sound3DBuffer*>(CreateSound(name, true, streamed, lazy, creationFlags));
}

// A buffer plays one instance at a time, so one that is playing is passed over and a second buffer
// is made under the same name. The streamed, lazy and creationFlags arguments matter only when a
// new buffer is made.
SoundBuffer* SoundDevice::FindOrCreateSound(const char* name, bool want3D, bool streamed, bool lazy,
                                            uint32_t creationFlags) {
    if (!name || !*name || !mInitialized)
        return nullptr;
    if (mBufferTable) {
        const String key = LowerCased(name);
        const int slots = mBufferTable->GetSlotCount();
        const int start = mBufferTable->Hash(key);
        for (int i = 0; i < slots; ++i) {
            // The probe wraps around and does not stop at empty slots: with 257 slots and a start
            // of 255 it visits 255, 256, 0, 1 and so on.
            const int slot = (start + i) % slots;
            SoundBuffer* existing = mBufferTable->GetValue(slot);
            if (existing && mBufferTable->GetKey(slot) == key && existing->Is3D() == want3D &&
                !existing->IsPlaying() && existing->GetName() == key) {
                existing->AddReference();
                return existing;
            }
        }
    }
    return CreateSound(name, want3D, streamed, lazy, creationFlags);
}

int SoundDevice::FindTableSlot(const SoundBuffer* buffer) const {
    if (!mBufferTable)
        return -1;
    // Names may repeat, so the slot is the one that holds this very buffer, found along the
    // same probe that entered it.
    const int slots = mBufferTable->GetSlotCount();
    // This finds the right starting point only while the buffer's name is still the key that
    // CreateSound hashed.
    const int start = mBufferTable->Hash(buffer->GetName());
    for (int i = 0; i < slots; ++i) {
        const int slot = (start + i) % slots;
        if (mBufferTable->GetValue(slot) == buffer)
            return slot;
    }
    return -1;
}

bool SoundDevice::ReleaseSound(SoundBuffer* buffer) {
    if (!mInitialized || !buffer || buffer->IsPlaying())
        return false;
    // CreateSound refuses empty names, so a nameless buffer is treated as untracked and deleted at
    // once, without a slot or a count.
    if (buffer->GetName().Length() == 0) {
        delete buffer;
        return true;
    }
    for (StreamedSound*& slot : mStreams) {
        if (slot && slot == buffer) {
            delete slot;
            slot = nullptr;
            return true;
        }
    }
    const int slot = FindTableSlot(buffer);
    if (slot < 0)
        return false;
    // Buffers start with one reference and FindOrCreateSound adds one per reuse, so a sound handed
    // out twice goes from 2 to 1 to 0 and is deleted on the second release.
    if (buffer->DropReference() <= 0) {
        delete buffer;
        mBufferTable->Remove(slot);
        --mBufferCount;
    }
    return true;
}

// Passes come about half a second apart, but each adds only the current update's time. With
// updates of 0.02 s, passing the default limit of 15 takes about 750 passes, or more than six
// minutes. A playing sound that reaches the limit is not evicted; Evict just resets its idle time.
void SoundDevice::RunEvictionPass(float elapsedSeconds) {
    mEvictionCountdown -= elapsedSeconds;
    if (mEvictionCountdown > 0.0f)
        return;
    mEvictionCountdown = kEvictionInterval;
    if (!mBufferTable)
        return;
    for (int slot = 0; slot < mBufferTable->GetSlotCount(); ++slot) {
        SoundBuffer* buffer = mBufferTable->GetValue(slot);
        if (!mBufferTable->IsOccupied(slot) || !buffer)
            continue;
        if (buffer->IsEvicted() || !buffer->HasMixerBuffer() || !buffer->IsEvictable())
            continue;
        // As the game has always done: this update's time, not the time since the last pass.
        buffer->AddIdleTime(elapsedSeconds);
        if (buffer->GetIdleTime() > mIdleLimit)
            buffer->Evict(mSaveOnEvict);
    }
}

void SoundDevice::Update(float elapsedSeconds, bool runEviction) {
    if (!mInitialized)
        return;
    if (runEviction)
        RunEvictionPass(elapsedSeconds);
    if (m3DActive)
        CommitListener();
    for (StreamedSound* stream : mStreams)
        if (stream && stream->IsFinished())
            stream->Stop();
}

// Buffers and streams are deleted before the output they play on, whatever their reference counts,
// so pointers held by callers are invalid afterwards. The pointers and the flag are cleared, which
// lets the destructor run this again after an explicit call.
void SoundDevice::Shutdown() {
    if (mBufferTable) {
        for (int slot = 0; slot < mBufferTable->GetSlotCount(); ++slot) {
            if (mBufferTable->IsOccupied(slot)) {
                delete mBufferTable->GetValue(slot);
                mBufferTable->Remove(slot);
            }
        }
        mBufferCount = 0;
        mBufferTable.reset();
    }
    for (StreamedSound*& stream : mStreams) {
        if (stream) {
            stream->Stop();
            delete stream;
            stream = nullptr;
        }
    }
    ReleaseOutput();
    m3DActive = false;
    mCDAudio.reset();
    mInitialized = false;
}

bool SoundDevice::SetListenerPosition(const Vector3& position) {
    return m3DActive && mListener->SetPosition(position);
}

bool SoundDevice::SetListenerOrientation(const Quat& rotation) {
    return m3DActive && mListener->SetOrientation(rotation);
}

bool SoundDevice::SetListenerVelocity(const Vector3& velocity) {
    return m3DActive && mListener->SetVelocity(velocity);
}

bool SoundDevice::GetListenerPosition(Vector3& position) const {
    return m3DActive && mListener->GetPosition(position);
}

bool SoundDevice::SetDistanceFactor(float factor) {
    return m3DActive && mListener->SetDistanceFactor(factor);
}

bool SoundDevice::SetDopplerFactor(float factor) {
    return m3DActive && mListener->SetDopplerFactor(factor);
}

bool SoundDevice::CommitListener() {
    return m3DActive && mListener->Commit();
}
