#pragma once
// The sound service as the world's objects use it: registered sounds by id, references, plays
// at a spot, and where a sound plays and the listener stands. The game's sound manager answers
// by default; tests install their own.

#include "common/math/Vector3.h"

#include <cstdint>

class WorldSound {
public:
    virtual ~WorldSound() = default;
    virtual uint16_t RegisterSound(const char* spec) = 0; // 0: no sound
    virtual void LoadSound(uint16_t id) = 0;
    virtual void UnloadSound(uint16_t id) = 0;
    virtual const char* GetSoundName(uint16_t id) const = 0; // never null
    virtual bool HasBuffer(uint16_t id) const = 0;
    virtual bool IsPlaying(uint16_t id) const = 0;
    // Where the sound plays now; false when it has no position.
    virtual bool GetPlayingPosition(uint16_t id, Vector3& position) const = 0;
    virtual Vector3 GetListenerPosition() const = 0;
    virtual void PlaySoundAt(uint16_t id, const Vector3& position) = 0;
    // A looping sound that follows the object, and its end.
    virtual void PlayObjectSound(uint16_t id, int32_t objectId) { (void)id, (void)objectId; }
    virtual void StopObjectSound(uint16_t id, int32_t objectId) { (void)id, (void)objectId; }
};

// The current service; installing null puts the sound manager's back.
WorldSound& GetWorldSound();
void SetWorldSound(WorldSound* sound);

// Milliseconds since the program started; a test may install its own clock (null restores).
using MillisecondClock = uint32_t (*)();
uint32_t GetProgramMilliseconds();
void SetMillisecondClock(MillisecondClock clock);
