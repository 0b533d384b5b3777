#pragma once
// The game's one sound service. Sounds are registered under 16-bit ids (1 upwards; 0 is no
// sound), loaded as interface sounds (no position) or 3D sounds, played once without position,
// once at a world position (ten positional slots) or looping at the game objects they are
// attached to. It applies the volume and ambient-sound settings, feeds the listener and steps
// the CD-audio playlist. When the device failed to start every operation does nothing and
// every query answers 0, null, an empty text or the zero vector.

#include "common/math/Quat.h"
#include "common/math/Vector3.h"
#include "platform/audio/MediaNotify.h"
#include "sound/SoundDevice.h"

#include <cstdint>
#include <map>
#include <memory>
#include <vector>

namespace platform {
class Window;
}
struct SoundSettings;

// Where the game objects that sounds follow are; the object database answers in the game.
class SoundObjectLocator {
public:
    virtual ~SoundObjectLocator() = default;
    // False when no object with that id exists.
    virtual bool FindObjectPosition(uint32_t objectId, Vector3& position) const = 0;
};

struct SoundRecord {
    static constexpr int kNameSize = 32;

    int32_t referenceCount = 0;
    char name[kNameSize] = {};
    uint16_t id = 0;
    SoundBuffer* buffer = nullptr;
    uint8_t positional = 0;
    std::vector<uint32_t> attachedObjects;
    int32_t minDistance = 0;
    int32_t maxDistance = 0;
};

class SoundManager {
public:
    static constexpr int kPositionalSlots = 10;
    static constexpr int kPlaylistSize = 16;
    static constexpr int kBufferTableSlots = 731;
    static constexpr int32_t kNoTrack = -1;

    // Reads and writes the given settings; without them the sound stays off.
    explicit SoundManager(SoundSettings* settings);
    ~SoundManager();
    SoundManager(const SoundManager&) = delete;
    SoundManager& operator=(const SoundManager&) = delete;

    // Starts the device (the one given, else a new one on the system output) and registers and
    // loads the effects. False when the device did not start: the game then plays silently.
    bool Init(platform::Window* window, std::unique_ptr<SoundDevice> device = nullptr);

    uint16_t RegisterSound(const char* spec);
    void LoadSound(uint16_t id);
    void LoadInterfaceSound(uint16_t id);
    void UnloadSound(uint16_t id);
    const char* GetSoundName(uint16_t id) const;
    SoundBuffer* GetSoundBuffer(uint16_t id) const;

    void PlaySound(uint16_t id);
    void PlaySoundAt(uint16_t id, const Vector3& position);
    void PlayObjectSound(uint16_t id, uint32_t objectId);
    void StopObjectSound(uint16_t id, uint32_t objectId);
    void StopAllSounds();
    void StopAllObjectSounds();

    void SetListener(const Vector3& position, const Quat& orientation,
                     const Vector3& velocity = Vector3::Zero());
    void GetListenerPosition(Vector3& position) const;
    // Once per game frame.
    void Update();

    void SetSoundVolume(int32_t volume);
    void SetAmbientSound(bool on);
    void SetMusicOn(bool on);

    void PlayMusic();
    void StopMusic();
    void NextTrack();
    // A CD track ended (the device's notice, whose device id matched GetMusicDeviceId).
    void OnMusicNotify();
    uint32_t GetMusicDeviceId() const;
    // The scenario's 16 CD-track entries; -1 marks an empty one.
    void SetPlaylist(const int32_t (&tracks)[kPlaylistSize]);
    const int32_t* GetPlaylist() const { return mPlaylist; }
    int32_t GetPlaylistIndex() const { return mPlaylistIndex; }

    // Set before Init: where CD track-end notices go (the main window in the game).
    void SetMusicNotifyTarget(const platform::audio::MediaNotifyTarget& target);
    void SetObjectLocator(const SoundObjectLocator* locator) { mObjects = locator; }
    // The millisecond clock Update measures with; the platform's tick count unless replaced.
    using TickSource = uint32_t (*)();
    void SetTickSource(TickSource ticks) { mTicks = ticks; }

    SoundDevice* GetDevice() const { return mDevice.get(); }
    const SoundRecord* FindRecord(uint16_t id) const;
    size_t GetSoundCount() const { return mSounds.size(); }
    bool IsActive(uint16_t id) const;
    // The slot holding the buffer, or -1.
    int FindPositionalSlot(const SoundBuffer* buffer) const;

private:
    struct PositionalSlot {
        uint8_t inUse = 0;
        uint16_t soundId = 0;
        SoundBuffer* buffer = nullptr;
        Vector3 position = Vector3::Zero();
    };

    SoundRecord* Find(uint16_t id);
    void RegisterEffects();
    void LoadBuffer(uint16_t id, bool positional);
    bool ReservePositionalSlot(SoundRecord& record, const Vector3& position);
    void UpdateObjectSoundPositions();
    void RestartObjectSounds();
    Vector3 ListenerPosition() const;
    float BufferVolume() const;
    CDAudio* GetCd() const;
    void PlayTrack(int32_t entry);

    PositionalSlot mSlots[kPositionalSlots];
    std::vector<SoundRecord*> mActive;
    std::map<uint16_t, SoundRecord> mSounds;
    std::unique_ptr<SoundDevice> mDevice;
    uint32_t mLastUpdateTime = 0;
    int32_t mPlaylistIndex = 0;
    int32_t mPlaylist[kPlaylistSize];

    SoundSettings* mSettings;
    const SoundObjectLocator* mObjects = nullptr;
    platform::audio::MediaNotifyTarget mMusicNotify;
    TickSource mTicks;
    uint32_t mFrameCounter = 0;
};

// The game's sound manager while one exists.
extern SoundManager* gSoundManager;
