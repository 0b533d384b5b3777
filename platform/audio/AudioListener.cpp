/*
 * Checks listener settings and stores them in the mixer, so several AudioListener objects on one
 * mixer see the same state. Each setter refuses bad values before taking the lock, then passes Set
 * a small function that writes its field. Set lets ApplyOrDefer direct the write to the state in
 * effect or to the pending one. The position and orientation getters read back the latest values,
 * pending ones included, while GetState gives the state in effect.
 */
#include "platform/audio/AudioListener.h"

#include "platform/audio/DeferredSettings.h"
#include "platform/audio/Mixer.h"

#include <cmath>

namespace platform::audio {

namespace {

bool IsFinite(const AudioVector& v) {
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}

// Compares the squared length of the cross product with a small limit. Front (0,0,1) and top
// (0,1,0) give 1 and pass; front (0,0,1) and top (0,0,2) give 0 and count as parallel. A zero
// vector counts as parallel to everything, and since the limit is absolute, so do very short
// vectors.
bool AreParallel(const AudioVector& a, const AudioVector& b) {
    const float x = a.y * b.z - a.z * b.y;
    const float y = a.z * b.x - a.x * b.z;
    const float z = a.x * b.y - a.y * b.x;
    return x * x + y * y + z * z <= 1.0e-12f;
}

} // namespace

// The caller must hold the mixer's mutex for as long as it uses the returned reference.
const ListenerState& AudioListener::Latest() const {
    return mMixer->mPendingListenerFields ? mMixer->mPendingListener : mMixer->mListener;
}

template <typename Setter>
AudioResult AudioListener::Set(uint32_t field, Apply apply, Setter setter) {
    Mixer& m = *mMixer;
    std::lock_guard lock(m.mMutex);
    // The gains are recomputed under the same lock, so no other holder of the mutex sees new
    // settings with old gains.
    if (ApplyOrDefer(m.mListener, m.mPendingListener, m.mPendingListenerFields, field, apply,
                     setter))
        m.UpdateAllGains();
    return kAudioOk;
}

AudioResult AudioListener::SetPosition(const AudioVector& position, Apply apply) {
    if (!IsFinite(position))
        return kAudioErrInvalidParam;
    return Set(Mixer::kPosition, apply, [&](ListenerState& s) { s.position = position; });
}

AudioResult AudioListener::GetPosition(AudioVector& position) const {
    std::lock_guard lock(mMixer->mMutex);
    position = Latest().position;
    return kAudioOk;
}

AudioResult AudioListener::SetOrientation(const AudioVector& front, const AudioVector& top,
                                          Apply apply) {
    if (!IsFinite(front) || !IsFinite(top) || AreParallel(front, top))
        return kAudioErrInvalidParam;
    return Set(Mixer::kOrientation, apply, [&](ListenerState& s) {
        s.front = front;
        s.top = top;
    });
}

AudioResult AudioListener::GetOrientation(AudioVector& front, AudioVector& top) const {
    std::lock_guard lock(mMixer->mMutex);
    // One lock covers both reads, so front and top belong to the same setting.
    front = Latest().front;
    top = Latest().top;
    return kAudioOk;
}

AudioResult AudioListener::SetVelocity(const AudioVector& velocity, Apply apply) {
    if (!IsFinite(velocity))
        return kAudioErrInvalidParam;
    return Set(Mixer::kVelocity, apply, [&](ListenerState& s) { s.velocity = velocity; });
}

AudioResult AudioListener::SetDistanceFactor(float factor, Apply apply) {
    // Written as a negated comparison so that NaN, which fails every comparison, is refused;
    // infinity needs the second test.
    if (!(factor > 0.0f) || !std::isfinite(factor))
        return kAudioErrInvalidParam;
    return Set(Mixer::kDistanceFactor, apply,
               [factor](ListenerState& s) { s.distanceFactor = factor; });
}

AudioResult AudioListener::SetDopplerFactor(float factor, Apply apply) {
    // Both ends of the range are allowed, and the negated form refuses NaN as well.
    if (!(factor >= 0.0f && factor <= 10.0f))
        return kAudioErrInvalidParam;
    return Set(Mixer::kDopplerFactor, apply,
               [factor](ListenerState& s) { s.dopplerFactor = factor; });
}

AudioResult AudioListener::SetRolloffFactor(float factor, Apply apply) {
    if (!(factor >= 0.0f && factor <= 10.0f))
        return kAudioErrInvalidParam;
    return Set(Mixer::kRolloffFactor, apply,
               [factor](ListenerState& s) { s.rolloffFactor = factor; });
}

AudioResult AudioListener::CommitDeferredSettings() {
    mMixer->CommitDeferredSettings();
    return kAudioOk;
}

ListenerState AudioListener::GetState() const {
    std::lock_guard lock(mMixer->mMutex);
    return mMixer->mListener;
}

} // namespace platform::audio
