#pragma once
// A sound placed in the world: position and the minimum and maximum distances of its
// attenuation. The values stay stored so that a reload (after eviction, or the first play of a
// lazily made sound) applies them again.

#include "common/math/Vector3.h"
#include "sound/SoundBuffer.h"

class Sound3DBuffer : public SoundBuffer {
public:
    static constexpr float kDefaultMinDistance = 500.0f;
    static constexpr float kDefaultMaxDistance = 2000.0f;

    explicit Sound3DBuffer(bool axisSwap) : mAxisSwap(axisSwap) {}

    bool Load(const char* name, const char* directory, platform::audio::AudioDevice* device,
              bool lazy, uint32_t creationFlags) override;
    bool Evict(bool save) override;
    bool Restore() override;
    bool Is3D() const override { return true; }

    // Immediate settings take effect at once, the others at the listener's next commit.
    bool SetMinDistance(float distance, bool immediate);
    bool SetMaxDistance(float distance, bool immediate);
    bool SetPosition(const Vector3& position, bool immediate);
    // The position the mixer has; false while the sound holds no mixer buffer.
    bool GetPosition(Vector3& position) const;

    float GetMinDistance() const { return mMinDistance; }
    float GetMaxDistance() const { return mMaxDistance; }
    const Vector3& GetStoredPosition() const { return mPosition; }
    bool Has3DControl() const { return m3DAcquired; }

private:
    void Acquire3D();
    bool Can3D() const { return mBuffer && m3DAcquired; }

    bool m3DAcquired = false;
    bool mAxisSwap;
    float mMinDistance = kDefaultMinDistance;
    float mMaxDistance = kDefaultMaxDistance;
    Vector3 mPosition = Vector3::Zero();
};
