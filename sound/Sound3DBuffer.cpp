/*
 * Adds position and distance control to SoundBuffer. The setters store their value first and then
 * pass it to the mixer buffer if that has 3D control, so a sound without a buffer still collects
 * its settings. Restore sends the stored values to the newly made buffer.
 */
#include "sound/Sound3DBuffer.h"

#include "sound/SoundAxes.h"

using namespace platform::audio;

namespace {
Apply ApplyMode(bool immediate) {
    return immediate ? Apply::Immediate : Apply::Deferred;
}
} // namespace

void Sound3DBuffer::Acquire3D() {
    m3DAcquired = mBuffer && mBuffer->Has3D();
}

bool Sound3DBuffer::Load(const char* name, const char* directory, AudioDevice* device, bool lazy,
                         uint32_t creationFlags) {
    if (!SoundBuffer::Load(name, directory, device, lazy, creationFlags))
        return false;
    // A lazy sound has no buffer yet; its 3D control is acquired in Restore, which the first Play
    // triggers.
    if (!lazy) {
        Acquire3D();
        if (Can3D())
            mBuffer->SetMode(Mode3D::Normal, Apply::Immediate);
    }
    return true;
}

// The base refuses while the sound plays, and the 3D flag must then stay set because the buffer is
// kept.
bool Sound3DBuffer::Evict(bool save) {
    if (!SoundBuffer::Evict(save))
        return false;
    m3DAcquired = false;
    return true;
}

bool Sound3DBuffer::Restore() {
    if (!SoundBuffer::Restore())
        return false;
    // Has to precede the setters, which skip the mixer while the 3D flag is clear.
    Acquire3D();
    SetMinDistance(mMinDistance, true);
    SetMaxDistance(mMaxDistance, true);
    SetPosition(mPosition, true);
    return true;
}

// False does not mean the value was lost: it is stored and reaches the mixer with the next
// Restore.
bool Sound3DBuffer::SetMinDistance(float distance, bool immediate) {
    mMinDistance = distance;
    return Can3D() && AudioSucceeded(mBuffer->SetMinDistance(distance, ApplyMode(immediate)));
}

bool Sound3DBuffer::SetMaxDistance(float distance, bool immediate) {
    mMaxDistance = distance;
    return Can3D() && AudioSucceeded(mBuffer->SetMaxDistance(distance, ApplyMode(immediate)));
}

// The stored position stays in world axes; only the mixer's copy is converted. With the swap, (1,
// 2, 3) is sent as (-2, 3, 1), and GetPosition turns that back into (1, 2, 3).
bool Sound3DBuffer::SetPosition(const Vector3& position, bool immediate) {
    mPosition = position;
    return Can3D() && AudioSucceeded(mBuffer->SetPosition(ToMixerAxes(position, mAxisSwap),
                                                          ApplyMode(immediate)));
}

bool Sound3DBuffer::GetPosition(Vector3& position) const {
    AudioVector mixerPosition;
    if (!Can3D() || AudioFailed(mBuffer->GetPosition(mixerPosition)))
        return false;
    position = FromMixerAxes(mixerPosition, mAxisSwap);
    return true;
}
