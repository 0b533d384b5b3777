#pragma once
// The sound device: one mixer and the output it plays into. The system output is SDL audio
// (with SDL's dummy driver when there is no sound hardware); the offline output plays into
// nothing until the owner calls Render, which tests and benchmarks use to see exact samples.
// Output None never opens, as on a machine where no sound output can start.

#include "platform/audio/AudioBuffer.h"
#include "platform/audio/AudioListener.h"

#include <memory>

namespace platform::audio {

class Mixer;

enum class AudioOutput { System, Offline, None };

struct AudioDeviceOptions {
    AudioOutput output = AudioOutput::System;
    uint32_t samplesPerSecond = 22050;
    uint16_t channels = 2;
};

// Calls back with each output driver's name until the callback answers false.
using DriverCallback = bool (*)(const char* name, void* context);
void EnumerateAudioDrivers(DriverCallback callback, void* context);

class AudioDevice {
public:
    // Fails with kAudioErrNoDriver when no output can be opened.
    static AudioResult Create(const AudioDeviceOptions& options,
                              std::unique_ptr<AudioDevice>& device);
    ~AudioDevice();
    AudioDevice(const AudioDevice&) = delete;
    AudioDevice& operator=(const AudioDevice&) = delete;

    AudioResult SetCooperativeLevel(CooperativeLevel level);
    CooperativeLevel GetCooperativeLevel() const { return mLevel; }

    // A primary buffer takes no size or format; a secondary one needs both, and a playable
    // format (IsPlayableFormat) at least one frame long.
    AudioResult CreateBuffer(const BufferDescription& description,
                             std::shared_ptr<AudioBuffer>& buffer);

    // The listener lives on a primary buffer made with kBufferCtrl3D.
    AudioResult QueryListener(const AudioBuffer& primary, std::shared_ptr<AudioListener>& listener);

    // Offline output only: mixes the next `frames` frames into `output`.
    AudioResult Render(int16_t* output, uint32_t frames);

    bool IsOffline() const { return mOutput == AudioOutput::Offline; }
    Mixer& GetMixer() { return *mMixer; }
    // The SDL driver in use, "offline" for the offline output.
    const char* GetDriverName() const;

private:
    AudioDevice(AudioOutput output, std::shared_ptr<Mixer> mixer);
    AudioResult OpenSystemOutput(uint32_t rate, uint16_t channels);
    void CloseSystemOutput();
    static AudioResult ReopenSystemOutput(void* context, uint32_t rate, uint16_t channels);

    AudioOutput mOutput;
    std::shared_ptr<Mixer> mMixer;
    CooperativeLevel mLevel = CooperativeLevel::Normal;
    uint32_t mSystemDevice = 0; // SDL's device id, 0 while closed
};

} // namespace platform::audio
