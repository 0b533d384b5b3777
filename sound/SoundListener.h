#pragma once
// The game's ears: the mixer's listener, set in world axes. Every setting is deferred and takes
// effect at the next commit, once per frame.

#include "common/math/Quat.h"
#include "common/math/Vector3.h"
#include "platform/audio/AudioListener.h"

#include <memory>

class SoundListener {
public:
    SoundListener(std::shared_ptr<platform::audio::AudioListener> listener, bool axisSwap);
    virtual ~SoundListener();

    bool SetPosition(const Vector3& position);
    bool GetPosition(Vector3& position) const;
    // Turns the reference front and top vectors by the rotation.
    bool SetOrientation(const Quat& rotation);
    bool SetVelocity(const Vector3& velocity);
    bool SetDistanceFactor(float factor);
    bool SetDopplerFactor(float factor);
    bool Commit();

    // In world axes: with the swap, front (1, 0, 0) and top (0, 0, 1); without it, front
    // (0, 0, 1) and top (0, 1, 0).
    const Vector3& GetFrontReference() const { return mFrontReference; }
    const Vector3& GetTopReference() const { return mTopReference; }

private:
    std::shared_ptr<platform::audio::AudioListener> mListener;
    platform::audio::Apply mApplyMode = platform::audio::Apply::Deferred;
    Vector3 mTopReference;
    Vector3 mFrontReference;
    bool mAxisSwap;
};
