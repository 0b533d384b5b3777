#pragma once
// The one listener of a mixer: where the ears are and which way they face. Each setting takes
// effect at once or waits for CommitDeferredSettings, which also applies the buffers' deferred
// 3D settings.

#include "platform/audio/Gains.h"

#include <memory>

namespace platform::audio {

class Mixer;

class AudioListener {
public:
    explicit AudioListener(std::shared_ptr<Mixer> mixer) : mMixer(std::move(mixer)) {}

    AudioResult SetPosition(const AudioVector& position, Apply apply);
    AudioResult GetPosition(AudioVector& position) const; // the value last set
    // Front and top need not be unit length but must not be parallel.
    AudioResult SetOrientation(const AudioVector& front, const AudioVector& top, Apply apply);
    AudioResult GetOrientation(AudioVector& front, AudioVector& top) const;
    AudioResult SetVelocity(const AudioVector& velocity, Apply apply);
    AudioResult SetDistanceFactor(float factor, Apply apply);
    AudioResult SetDopplerFactor(float factor, Apply apply);
    AudioResult SetRolloffFactor(float factor, Apply apply);
    AudioResult CommitDeferredSettings();

    ListenerState GetState() const; // the state in effect

private:
    template <typename Setter>
    AudioResult Set(uint32_t field, Apply apply, Setter setter);
    const ListenerState& Latest() const;

    std::shared_ptr<Mixer> mMixer;
};

} // namespace platform::audio
