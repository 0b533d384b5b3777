/*
 * Gives the game sounds by numeric id and connects them to the sound device, the user's settings
 * and the CD playlist. Registering a spec creates a record, loading attaches a buffer to it, and
 * the play calls then work through that record. Sounds placed at a point compete for a fixed set
 * of slots, while looping object sounds are listed in mActive and follow the nearest object they
 * are attached to. Without a device the play calls do nothing, so a failed Init simply leaves the
 * game silent.
 */
#include "sound/SoundManager.h"

#include "foundation/Debugger.h"
#include "platform/Ticks.h"
#include "sound/SoundEffects.h"
#include "sound/SoundSettings.h"
#include "sound/SoundSpec.h"

#include <algorithm>
#include <cstring>
#include <strings.h>

SoundManager* gSoundManager = nullptr;

namespace {

// Converts the volume setting to the buffers' 0..100 scale: a setting of 7 plays at 70, and 10 is
// full volume.
constexpr float kVolumeScale = 10.0f;
constexpr uint32_t kPositionUpdateSkip = 10; // one update in ten skips the object positions
// Ids have 16 bits and 0 means no sound, so 65535 records is the limit; one more would wrap round
// to id 0.
constexpr uint16_t kMaxSoundId = 0xFFFF;

// The static_cast checks nothing itself, so Is3D has to be asked first. Null and plain buffers
// both give null.
Sound3DBuffer* As3D(SoundBuffer* buffer) {
    return buffer && buffer->Is3D() ? static_cast<Sound3DBuffer*>(buffer) : nullptr;
}

} // namespace

SoundManager::SoundManager(SoundSettings* settings)
    : mSettings(settings), mTicks(&platform::GetTickCount) {
    std::fill(std::begin(mPlaylist), std::end(mPlaylist), kNoTrack);
    // The first manager becomes the global one and a later one leaves it in place; the destructor
    // clears the pointer only if it refers to itself.
    if (!gSoundManager)
        gSoundManager = this;
}

SoundManager::~SoundManager() {
    // This deletes the buffers that the records point to, so from here on the records may only be
    // discarded, not used.
    mDevice.reset();
    mSounds.clear();
    mActive.clear();
    if (gSoundManager == this)
        gSoundManager = nullptr;
}

bool SoundManager::Init(platform::Window* window, std::unique_ptr<SoundDevice> device) {
    if (!mSettings) {
        LogLine("SoundManager: no settings to read; sound stays off");
        return false;
    }
    mDevice = device ? std::move(device) : std::make_unique<SoundDevice>();
    // The device's Init clears leftover copies from this directory, so the path has to be set
    // before it runs.
    mDevice->SetTempPath(mSettings->TempPath);
    mDevice->SetMusicNotifyTarget(mMusicNotify);
    if (!mDevice->Init(window, true)) {
        mDevice.reset();
        return false;
    }
    // The table and the sound path must be in place before RegisterEffects starts loading;
    // otherwise the first sound would create a table of the default size and be looked for in an
    // empty directory.
    mDevice->CreateBufferTable(kBufferTableSlots);
    mDevice->SetSoundPath(mSettings->SoundPath);
    mDevice->SetDistanceFactor(1.0f);
    RegisterEffects();
    // Taken after the effects are loaded, so the first Update does not count the loading time as
    // idle time.
    mLastUpdateTime = mTicks();
    return true;
}

// With no earlier registrations, list order decides the ids, starting at 1. A spec that cannot be
// parsed gives id 0, which the load calls ignore. Interface sounds are read at once, positional
// ones at their first Play.
void SoundManager::RegisterEffects() {
    for (const SoundEffect& effect : kSoundEffects) {
        *effect.id = RegisterSound(effect.spec);
        if (effect.kind == SoundEffectKind::Interface)
            LoadInterfaceSound(*effect.id);
        else
            LoadSound(*effect.id);
    }
}

void SoundManager::SetMusicNotifyTarget(const platform::audio::MediaNotifyTarget& target) {
    mMusicNotify = target;
    if (mDevice)
        mDevice->SetMusicNotifyTarget(target);
}

SoundRecord* SoundManager::Find(uint16_t id) {
    if (id == 0)
        return nullptr;
    const auto found = mSounds.find(id);
    return found == mSounds.end() ? nullptr : &found->second;
}

const SoundRecord* SoundManager::FindRecord(uint16_t id) const {
    return const_cast<SoundManager*>(this)->Find(id);
}

bool SoundManager::IsActive(uint16_t id) const {
    return std::any_of(mActive.begin(), mActive.end(),
                       [id](const SoundRecord* record) { return record->id == id; });
}

int SoundManager::FindPositionalSlot(const SoundBuffer* buffer) const {
    for (int i = 0; i < kPositionalSlots; ++i)
        if (mSlots[i].inUse && mSlots[i].buffer == buffer)
            return i;
    return -1;
}

// Reads the settings unchecked. Callers test mDevice first, and Init creates a device only when
// there are settings.
float SoundManager::BufferVolume() const {
    return float(mSettings->SoundVolume) * kVolumeScale;
}

Vector3 SoundManager::ListenerPosition() const {
    Vector3 position = Vector3::Zero();
    GetListenerPosition(position);
    return position;
}

uint16_t SoundManager::RegisterSound(const char* spec) {
    if (!mDevice)
        return 0;
    SoundSpec parsed;
    if (!ParseSoundSpec(spec, parsed))
        return 0;
    // Registering a known name again, in any letter case, keeps its id and buffer but takes the
    // new distances, which PlaySoundAt applies the next time it plays the sound.
    for (auto& [id, record] : mSounds) {
        if (strcasecmp(record.name, parsed.name.c_str()) == 0) {
            record.minDistance = parsed.minDistance;
            record.maxDistance = parsed.maxDistance;
            return id;
        }
    }
    if (mSounds.size() >= kMaxSoundId) {
        LogLine("SoundManager: no sound ids left");
        return 0;
    }
    // Using the size plus one works only while records are not erased singly. After removing one
    // of five records, the next id would be 5 again, which is still taken.
    const uint16_t id = uint16_t(mSounds.size() + 1);
    SoundRecord& record = mSounds[id];
    std::strncpy(record.name, parsed.name.c_str(), SoundRecord::kNameSize - 1);
    record.id = id;
    record.minDistance = parsed.minDistance;
    record.maxDistance = parsed.maxDistance;
    return id;
}

void SoundManager::LoadBuffer(uint16_t id, bool positional) {
    SoundRecord* record = Find(id);
    if (!record)
        return;
    // The load is counted even when the buffer already exists or cannot be created, so each load
    // can be paired with one UnloadSound. A later load can change the positional flag but does not
    // replace the existing buffer.
    ++record->referenceCount;
    record->positional = positional ? 1 : 0;
    if (!mDevice || record->buffer)
        return;
    if (positional) {
        if (Sound3DBuffer* buffer = mDevice->CreateSound3D(record->name, false, true, 0)) {
            buffer->SetMinDistance(float(record->minDistance), false);
            buffer->SetMaxDistance(float(record->maxDistance), false);
            record->buffer = buffer;
        }
    } else {
        record->buffer = mDevice->CreateSound(record->name, false, false, false, 0);
    }
}

void SoundManager::LoadSound(uint16_t id) {
    LoadBuffer(id, true);
}

void SoundManager::LoadInterfaceSound(uint16_t id) {
    LoadBuffer(id, false);
}

void SoundManager::UnloadSound(uint16_t id) {
    SoundRecord* record = mDevice ? Find(id) : nullptr;
    if (!record)
        return;
    // An unload without a matching load must not leave the count below zero.
    if (record->referenceCount > 0)
        --record->referenceCount;
    if (record->referenceCount > 0 || !record->buffer)
        return;
    // ReleaseSound refuses a playing buffer, so it has to be stopped first.
    record->buffer->Stop();
    // The slots hold the same plain pointer, which would dangle once the buffer is deleted.
    for (PositionalSlot& slot : mSlots) {
        if (slot.buffer == record->buffer) {
            slot.inUse = 0;
            slot.buffer = nullptr;
        }
    }
    // After a refusal the record keeps its pointer, so the buffer can still be reached.
    if (mDevice->ReleaseSound(record->buffer))
        record->buffer = nullptr;
}

const char* SoundManager::GetSoundName(uint16_t id) const {
    const SoundRecord* record = FindRecord(id);
    return record ? record->name : "";
}

SoundBuffer* SoundManager::GetSoundBuffer(uint16_t id) const {
    const SoundRecord* record = mDevice ? FindRecord(id) : nullptr;
    return record ? record->buffer : nullptr;
}

void SoundManager::PlaySound(uint16_t id) {
    if (!mDevice || id == 0 || mSettings->SoundVolume == 0)
        return;
    SoundRecord* record = Find(id);
    if (record && record->buffer)
        record->buffer->Play(BufferVolume(), false);
}

// Takes the first slot that is unused, whose sound has ended, or whose sound lies farther from the
// listener than the new sound's maximum distance. Distances are compared squared: with a maximum
// of 30 the reach is 900, so a sound playing at (20, 25, 0) from the listener, at 1025, is stopped
// and its slot reused. False means that every slot is busy within reach.
bool SoundManager::ReservePositionalSlot(SoundRecord& record, const Vector3& position) {
    const Vector3 listener = ListenerPosition();
    const float reach = float(record.maxDistance) * float(record.maxDistance);
    for (PositionalSlot& slot : mSlots) {
        bool free = !slot.inUse;
        if (!free && (!slot.buffer || !slot.buffer->IsPlaying())) {
            free = true;
        } else if (!free && DistanceSquared(listener, slot.position) > reach) {
            slot.buffer->Stop();
            free = true;
        }
        if (free) {
            slot.inUse = 1;
            slot.soundId = record.id;
            slot.buffer = record.buffer;
            slot.position = position;
            return true;
        }
    }
    return false;
}

void SoundManager::PlaySoundAt(uint16_t id, const Vector3& position) {
    if (!mDevice || id == 0 || mSettings->SoundVolume == 0)
        return;
    SoundRecord* record = Find(id);
    if (!record || !record->positional)
        return;
    // Only a 3D buffer can be placed, whatever the record was last loaded as.
    Sound3DBuffer* buffer = As3D(record->buffer);
    if (!buffer)
        return;
    const Vector3 listener = ListenerPosition();
    // A record has a single buffer, so it can be heard in one place at a time. While it plays, a
    // request from farther away is dropped and a nearer or equally near one moves the sound,
    // without needing a new slot.
    if (buffer->IsPlaying()) {
        Vector3 current;
        if (buffer->GetPosition(current) &&
            DistanceSquared(listener, position) > DistanceSquared(listener, current))
            return;
    } else if (!ReservePositionalSlot(*record, position)) {
        return;
    }
    buffer->SetPosition(position, true);
    buffer->SetMinDistance(float(record->minDistance), true);
    buffer->SetMaxDistance(float(record->maxDistance), true);
    buffer->Play(BufferVolume(), false);
}

void SoundManager::PlayObjectSound(uint16_t id, uint32_t objectId) {
    Vector3 objectPosition;
    if (!mDevice || !mObjects || !mObjects->FindObjectPosition(objectId, objectPosition))
        return;
    SoundRecord* record = Find(id);
    if (!record)
        return;
    // The record and object are noted before the volume and ambient checks, so a loop requested
    // while sound is muted can be started later by RestartObjectSounds.
    if (std::find(mActive.begin(), mActive.end(), record) == mActive.end())
        mActive.push_back(record);
    std::vector<uint32_t>& objects = record->attachedObjects;
    if (std::find(objects.begin(), objects.end(), objectId) == objects.end())
        objects.push_back(objectId);
    SoundBuffer* buffer = record->buffer;
    if (!buffer)
        return;
    buffer->SetLooping(true);
    if (buffer->IsPlaying() || mSettings->SoundVolume == 0 || !mSettings->AmbientSound)
        return;
    if (Sound3DBuffer* placed = As3D(buffer)) {
        placed->SetPosition(objectPosition, true);
        placed->SetMinDistance(float(record->minDistance), true);
        placed->SetMaxDistance(float(record->maxDistance), true);
    }
    buffer->Play(BufferVolume(), true);
}

void SoundManager::StopObjectSound(uint16_t id, uint32_t objectId) {
    SoundRecord* record = mDevice ? Find(id) : nullptr;
    if (!record)
        return;
    std::vector<uint32_t>& objects = record->attachedObjects;
    objects.erase(std::remove(objects.begin(), objects.end(), objectId), objects.end());
    // Other objects still share this one loop, so it plays on until the last of them is detached.
    if (!objects.empty())
        return;
    if (record->buffer && record->buffer->IsPlaying())
        record->buffer->Stop();
    mActive.erase(std::remove(mActive.begin(), mActive.end(), record), mActive.end());
}

// Several objects may share one loop, which is placed at the nearest of them: squared distances of
// 25 and 16 pick the second. Records that are not playing are skipped, so their object lists are
// left as they are.
void SoundManager::UpdateObjectSoundPositions() {
    const Vector3 listener = ListenerPosition();
    for (SoundRecord* record : mActive) {
        SoundBuffer* buffer = record->buffer;
        if (!buffer || !buffer->IsPlaying())
            continue;
        std::vector<uint32_t>& objects = record->attachedObjects;
        bool found = false;
        Vector3 nearest = Vector3::Zero();
        float nearestDistance = 0.0f;
        for (auto it = objects.begin(); it != objects.end();) {
            Vector3 position;
            // An object that can no longer be found is dropped from the list. Once none is left,
            // the loop stops.
            if (!mObjects || !mObjects->FindObjectPosition(*it, position)) {
                it = objects.erase(it);
                continue;
            }
            const float distance = DistanceSquared(listener, position);
            if (!found || distance < nearestDistance) {
                found = true;
                nearest = position;
                nearestDistance = distance;
            }
            ++it;
        }
        if (!found)
            buffer->Stop();
        else if (Sound3DBuffer* placed = As3D(buffer))
            placed->SetPosition(nearest, false);
    }
}

// Covers positional slots and object loops. Sounds started by PlaySound hold no slot and are not
// stopped here.
void SoundManager::StopAllSounds() {
    for (PositionalSlot& slot : mSlots) {
        if (slot.inUse && slot.buffer)
            slot.buffer->Stop();
        slot = PositionalSlot{};
    }
    StopAllObjectSounds();
}

void SoundManager::StopAllObjectSounds() {
    if (!mDevice)
        return;
    for (SoundRecord* record : mActive)
        if (record->buffer)
            record->buffer->Stop();
    mActive.clear();
}

void SoundManager::SetListener(const Vector3& position, const Quat& orientation,
                               const Vector3& velocity) {
    if (!mDevice)
        return;
    // The device only queues these three; its next Update commits them together.
    mDevice->SetListenerPosition(position);
    mDevice->SetListenerOrientation(orientation);
    mDevice->SetListenerVelocity(velocity);
}

void SoundManager::GetListenerPosition(Vector3& position) const {
    if (!mDevice || !mDevice->GetListenerPosition(position))
        position = Vector3::Zero();
}

void SoundManager::Update() {
    const uint32_t now = mTicks();
    // Ticks are milliseconds and the device expects seconds: 20 ticks become 0.02.
    const float elapsed = float(platform::TickDifference(now, mLastUpdateTime)) * 0.001f;
    mLastUpdateTime = now;
    if (!mDevice)
        return;
    // The counter is tested before it is raised, so updates 0, 10 and 20 skip the positions and 1
    // to 9 refresh them.
    if (mFrameCounter++ % kPositionUpdateSkip != 0)
        UpdateObjectSoundPositions();
    mDevice->Update(elapsed, true);
}

void SoundManager::RestartObjectSounds() {
    for (SoundRecord* record : mActive) {
        SoundBuffer* buffer = record->buffer;
        if (!buffer)
            continue;
        if (Sound3DBuffer* placed = As3D(buffer)) {
            placed->SetMinDistance(float(record->minDistance), true);
            placed->SetMaxDistance(float(record->maxDistance), true);
        }
        buffer->Restore();
        buffer->Play(BufferVolume(), true);
    }
    // Has to follow the Play calls, since it ignores sounds that are not playing. It also stops
    // loops whose objects have vanished in the meantime.
    UpdateObjectSoundPositions();
}

void SoundManager::SetSoundVolume(int32_t volume) {
    if (!mDevice)
        return;
    // The old value must be read before it is overwritten, because the restart below depends on
    // leaving zero. Volume 0 stops the buffers, so object loops need starting again, whereas going
    // from 2 to 5 only sets them to 50. One-shot sounds that were stopped do not come back.
    const int32_t old = mSettings->SoundVolume;
    mSettings->SoundVolume = volume;
    for (auto& [id, record] : mSounds) {
        if (!record.buffer)
            continue;
        if (volume == 0)
            record.buffer->Stop();
        else
            record.buffer->SetVolume(BufferVolume());
    }
    if (old == 0 && volume != 0 && mSettings->AmbientSound)
        RestartObjectSounds();
}

void SoundManager::SetAmbientSound(bool on) {
    if (!mSettings || (mSettings->AmbientSound != 0) == on)
        return;
    mSettings->AmbientSound = on ? 1 : 0;
    if (!mDevice)
        return;
    if (on) {
        // At volume 0 only the setting changes; SetSoundVolume starts the loops once the volume is
        // raised.
        if (mSettings->SoundVolume != 0)
            RestartObjectSounds();
        return;
    }
    // Unlike StopAllObjectSounds, this keeps mActive, so switching ambient sound back on can
    // restart the same loops.
    for (SoundRecord* record : mActive)
        if (record->buffer)
            record->buffer->Stop();
}

CDAudio* SoundManager::GetCd() const {
    return mDevice ? mDevice->GetCDAudio() : nullptr;
}

// Entries below 1 are ignored. The others are added to the device's first track, so with a first
// track of 0, entry 3 plays track 3. It plays once, and OnMusicNotify then moves on to the next
// entry.
void SoundManager::PlayTrack(int32_t entry) {
    if (CDAudio* cd = GetCd(); cd && entry >= 1)
        cd->Play(mDevice->GetFirstCdTrack() + entry, CDAudio::kModeOnce);
}

void SoundManager::PlayMusic() {
    if (!mSettings || !mSettings->MusicOn)
        return;
    mPlaylistIndex = 0;
    PlayTrack(mPlaylist[0]);
}

void SoundManager::NextTrack() {
    const int32_t start = mPlaylistIndex;
    // Empty entries are skipped with wrap-around: from index 0, with index 1 empty and index 2
    // set, it stops at 2. The start check ends the search when no other entry is set, so a single
    // track repeats.
    do {
        mPlaylistIndex = (mPlaylistIndex + 1) % kPlaylistSize;
    } while (mPlaylist[mPlaylistIndex] == kNoTrack && mPlaylistIndex != start);
    PlayTrack(mPlaylist[mPlaylistIndex]);
}

void SoundManager::OnMusicNotify() {
    if (!mDevice)
        return;
    // The player handles the notice for the old track before NextTrack starts another on it.
    if (CDAudio* cd = GetCd())
        cd->OnNotify();
    NextTrack();
}

void SoundManager::SetMusicOn(bool on) {
    if (!mSettings)
        return;
    if (!on) {
        mSettings->MusicOn = 0;
        if (CDAudio* cd = GetCd())
            cd->Stop();
    } else if (!mSettings->MusicOn) {
        // PlayMusic tests this flag, so it must be set first. Music that is already on is left
        // alone rather than restarted.
        mSettings->MusicOn = 1;
        PlayMusic();
    }
}

// Leaves MusicOn set, unlike SetMusicOn(false), so a later PlayMusic still works.
void SoundManager::StopMusic() {
    if (!mSettings || !mSettings->MusicOn)
        return;
    if (CDAudio* cd = GetCd())
        cd->Stop();
}

uint32_t SoundManager::GetMusicDeviceId() const {
    const CDAudio* cd = GetCd();
    return cd ? cd->GetDeviceId() : 0;
}

// Only stores the list and rewinds it; a track already playing is not touched.
void SoundManager::SetPlaylist(const int32_t (&tracks)[kPlaylistSize]) {
    std::copy(std::begin(tracks), std::end(tracks), mPlaylist);
    mPlaylistIndex = 0;
}
