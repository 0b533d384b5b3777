/*
 * Plays a shared ambient sound from a scenario object, driven by the ticks that HandleMessage
 * receives. The scenario record or a state buffer names the sound, the visuals messages load it,
 * and each tick counts down to the next TryPlay. TryPlay then decides from the listener's distance
 * and the length of the silence whether this object starts the sound. A sound id of 0 means no
 * sound, and such an object stays silent.
 */
#include "world/RandomSound.h"

#include "common/renderer/ImageStream.h"
#include "foundation/Buffer.h"
#include "foundation/Random.h"
#include "foundation/String.h"
#include "world/ObjectMessages.h"
#include "world/ObjectTypeBits.h"
#include "world/WorldSound.h"

#include <bit>
#include <istream>

namespace {

// Ambience draws from the presentation's generator: when it plays depends on the real clock, and
// the shared generator must give the game the same sequence however the sounds fell.
float AmbienceUnit() {
    return gPresentationRandom.Unit();
}

} // namespace

RandomSound::RandomSound() {
    mTypeBits2 |= type_bits::kRandomSound;
}

RandomSound::RandomSound(const RandomSound& other)
    : GameThing(other), mSound(other.mSound), mMeanGap(other.mMeanGap) {
    mTypeBits2 |= type_bits::kRandomSound;
}

RandomSound::~RandomSound() {
    if (mSound)
        GetWorldSound().UnloadSound(mSound);
}

int RandomSound::HandleMessage(int id, intptr_t arg1, intptr_t arg2) {
    WorldSound& sound = GetWorldSound();
    switch (id) {
    case MsgWriteNetworkState:
    case MsgWriteState:
        if (auto* buffer = reinterpret_cast<Buffer*>(arg1)) {
            buffer->WriteF32(mMeanGap);
            buffer->WriteText(sound.GetSoundName(mSound));
        }
        break;
    case MsgReadNetworkState:
    case MsgReadState:
        // The gap comes before the name, in the order the write case puts them. Only the name
        // travels, so the id is registered again on this side.
        if (auto* buffer = reinterpret_cast<Buffer*>(arg1)) {
            String name;
            if (buffer->ReadF32(mMeanGap) && buffer->ReadText(name))
                mSound = sound.RegisterSound(name.GetText());
        }
        break;
    case MsgInitVisualsOnCreate:
    case MsgInitVisualsAfterLoad:
    case MsgInitVisuals:
        if (mSound)
            sound.LoadSound(mSound);
        break;
    case MsgTick:
    case MsgClientTick:
        if (arg1) {
            mCheckTimer -= *reinterpret_cast<const float*>(arg1);
            // The timer starts at 0, so the first tick that takes time already checks. Setting it
            // back to the full two seconds drops any overshoot, so one long frame gives one check
            // and not several.
            if (mCheckTimer < 0.0f) {
                TryPlay();
                mCheckTimer = kCheckSeconds;
            }
        }
        break;
    case MsgRead: {
        // The base record comes first in the stream. This case returns by itself, because falling
        // through to the call at the end would read the base part twice.
        if (!arg1 || !GameThing::HandleMessage(id, arg1, arg2))
            return 0;
        auto& file = *reinterpret_cast<std::istream*>(arg1);
        // One byte more than the field, so a name that fills all 32 bytes still ends in a zero.
        char spec[33] = {};
        std::uint32_t gapBits = 0;
        if (!ReadBytes(file, spec, 32) || !ReadU32(file, gapBits))
            return 0;
        mSound = sound.RegisterSound(spec);
        mMeanGap = std::bit_cast<float>(gapBits);
        return 1;
    }
    default:
        break;
    }
    return GameThing::HandleMessage(id, arg1, arg2);
}

void RandomSound::TryPlay() {
    WorldSound& sound = GetWorldSound();
    if (!mSound || !sound.HasBuffer(mSound))
        return;
    const uint32_t now = GetProgramMilliseconds();
    if (sound.IsPlaying(mSound)) {
        const Vector3 listener = sound.GetListenerPosition();
        Vector3 playing;
        if (sound.GetPlayingPosition(mSound, playing) &&
            DistanceSquared(listener, playing) < DistanceSquared(listener, s.mPosition))
            return; // a nearer object has it
        if (mPlaying)
            return; // still our own
    } else if (mPlaying) {
        // The silence is counted from the check that notices it, so elapsed is 0 on this pass.
        mPlaying = 0;
        mLastTime = now;
    }
    const uint32_t elapsed = now - mLastTime;
    // The chance grows with the silence. With a mean gap of 30 s and 15 s elapsed, a draw of 0.4
    // gives 12000, below 15000, and plays; 0.6 gives 18000 and waits.
    if (AmbienceUnit() * mMeanGap * 1000.0f >= float(elapsed))
        return;
    const float r = GetCollisionRadius();
    const float u1 = AmbienceUnit();
    const float u2 = AmbienceUnit();
    // Each axis is shifted by r * (u - 0.5): a draw of 0 gives -r/2, 0.5 the centre. The height
    // stays the object's own.
    const Vector3 spot(s.mPosition.x + r * u1 - 0.5f * r, s.mPosition.y + r * u2 - 0.5f * r,
                       s.mPosition.z);
    sound.PlaySoundAt(mSound, spot);
    mPlaying = 1;
}
