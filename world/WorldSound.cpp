/*
 * Forwards the world's sound calls to the global sound manager, and keeps the two replaceable
 * globals behind the free functions: the current sound service and the current millisecond clock.
 * The manager pointer is tested anew on every call, so the default service can be used before a
 * manager exists and picks it up once it is set. Queries about a single sound go through one
 * buffer lookup, where null covers both a missing manager and a missing buffer.
 */
#include "world/WorldSound.h"

#include "sound/Sound3DBuffer.h"
#include "sound/SoundBuffer.h"
#include "sound/SoundManager.h"

#include <chrono>

namespace {

// Answers through the game's sound manager; silent while there is none.
class ManagerWorldSound : public WorldSound {
public:
    uint16_t RegisterSound(const char* spec) override {
        return gSoundManager ? gSoundManager->RegisterSound(spec) : 0;
    }
    void LoadSound(uint16_t id) override {
        if (gSoundManager)
            gSoundManager->LoadSound(id);
    }
    void UnloadSound(uint16_t id) override {
        if (gSoundManager)
            gSoundManager->UnloadSound(id);
    }
    const char* GetSoundName(uint16_t id) const override {
        const char* name = gSoundManager ? gSoundManager->GetSoundName(id) : nullptr;
        // Keeps the never-null promise both without a manager and when the manager has no name for
        // the id.
        return name ? name : "";
    }
    bool HasBuffer(uint16_t id) const override { return Buffer(id) != nullptr; }
    bool IsPlaying(uint16_t id) const override {
        const SoundBuffer* buffer = Buffer(id);
        return buffer && buffer->IsPlaying();
    }
    bool GetPlayingPosition(uint16_t id, Vector3& position) const override {
        // The cast gives null for a null buffer as well as for one that is not 3D, so both report
        // no position.
        const auto* buffer = dynamic_cast<const Sound3DBuffer*>(Buffer(id));
        return buffer && buffer->GetPosition(position);
    }
    Vector3 GetListenerPosition() const override {
        Vector3 position = Vector3::Zero();
        if (gSoundManager)
            gSoundManager->GetListenerPosition(position);
        return position;
    }
    void PlaySoundAt(uint16_t id, const Vector3& position) override {
        if (gSoundManager)
            gSoundManager->PlaySoundAt(id, position);
    }
    void PlayObjectSound(uint16_t id, int32_t objectId) override {
        // Id 0 means no sound, so it stops here. The cast wraps negative object ids: -1 is passed
        // on as 4294967295.
        if (gSoundManager && id)
            gSoundManager->PlayObjectSound(id, uint32_t(objectId));
    }
    void StopObjectSound(uint16_t id, int32_t objectId) override {
        if (gSoundManager && id)
            gSoundManager->StopObjectSound(id, uint32_t(objectId));
    }

private:
    static SoundBuffer* Buffer(uint16_t id) {
        return gSoundManager ? gSoundManager->GetSoundBuffer(id) : nullptr;
    }
};

ManagerWorldSound gManagerSound;
WorldSound* gWorldSound = &gManagerSound;

const auto gProgramStart = std::chrono::steady_clock::now();

uint32_t SteadyMilliseconds() {
    // The 32-bit count wraps to 0 after 4294967296 ms, about 49.7 days; unsigned subtraction of
    // two readings still gives the right interval across one wrap.
    return uint32_t(std::chrono::duration_cast<std::chrono::milliseconds>(
                        std::chrono::steady_clock::now() - gProgramStart)
                        .count());
}

MillisecondClock gClock = SteadyMilliseconds;

} // namespace

WorldSound& GetWorldSound() {
    return *gWorldSound;
}

void SetWorldSound(WorldSound* sound) {
    // Only the pointer is kept, so the caller still owns the service and must keep it alive until
    // another is installed.
    gWorldSound = sound ? sound : &gManagerSound;
}

uint32_t GetProgramMilliseconds() {
    return gClock();
}

void SetMillisecondClock(MillisecondClock clock) {
    gClock = clock ? clock : SteadyMilliseconds;
}
