/*
 * Passes listener settings to the mixer, converting world axes to mixer axes on the way in and
 * back again when reading. Setters only queue their values, so a change is not heard until Commit.
 * Without a mixer listener the calls return false.
 */
#include "sound/SoundListener.h"

#include "sound/SoundAxes.h"

using namespace platform::audio;

SoundListener::SoundListener(std::shared_ptr<AudioListener> listener, bool axisSwap)
    : mListener(std::move(listener)), mAxisSwap(axisSwap) {
    mFrontReference = axisSwap ? UnitX : UnitZ;
    mTopReference = axisSwap ? UnitZ : UnitY;
    // Applied at once, so the listener faces the reference direction before any commit.
    if (mListener)
        mListener->SetOrientation(ToMixerAxes(mFrontReference, mAxisSwap),
                                  ToMixerAxes(mTopReference, mAxisSwap), Apply::Immediate);
}

SoundListener::~SoundListener() = default;

bool SoundListener::SetPosition(const Vector3& position) {
    return mListener &&
           AudioSucceeded(mListener->SetPosition(ToMixerAxes(position, mAxisSwap), mApplyMode));
}

bool SoundListener::GetPosition(Vector3& position) const {
    AudioVector mixerPosition;
    if (!mListener || AudioFailed(mListener->GetPosition(mixerPosition)))
        return false;
    position = FromMixerAxes(mixerPosition, mAxisSwap);
    return true;
}

bool SoundListener::SetOrientation(const Quat& rotation) {
    if (!mListener)
        return false;
    // The references are turned in world axes and converted afterwards. With the swap, a quarter
    // turn about Z moves front (1, 0, 0) onto the Y axis and leaves top (0, 0, 1) alone.
    Vector3 front, top;
    rotation.Rotate(mFrontReference, front);
    rotation.Rotate(mTopReference, top);
    return AudioSucceeded(mListener->SetOrientation(ToMixerAxes(front, mAxisSwap),
                                                    ToMixerAxes(top, mAxisSwap), mApplyMode));
}

bool SoundListener::SetVelocity(const Vector3& velocity) {
    return mListener &&
           AudioSucceeded(mListener->SetVelocity(ToMixerAxes(velocity, mAxisSwap), mApplyMode));
}

bool SoundListener::SetDistanceFactor(float factor) {
    return mListener && AudioSucceeded(mListener->SetDistanceFactor(factor, mApplyMode));
}

bool SoundListener::SetDopplerFactor(float factor) {
    return mListener && AudioSucceeded(mListener->SetDopplerFactor(factor, mApplyMode));
}

bool SoundListener::Commit() {
    if (!mListener)
        return false;
    // Outside deferred mode the settings have already taken effect, so having nothing to commit
    // counts as success.
    if (mApplyMode != Apply::Deferred)
        return true;
    return AudioSucceeded(mListener->CommitDeferredSettings());
}
