/*
 * Opens the output that a mixer plays into and hands out the buffers and listeners that share this
 * mixer. With the system output, SDL pulls sound by calling OutputCallback from its own thread;
 * offline, the owner pulls it through Render. Format changes travel the other way: the mixer calls
 * the hook ReopenSystemOutput, which closes the SDL device and opens it again at the new rate and
 * channel count. Both the hook and the callback hold raw pointers, so they must be taken down
 * before the device object goes.
 */
#include "platform/audio/AudioDevice.h"

#include "platform/AudioDriver.h"
#include "platform/audio/Mixer.h"

#include <SDL.h>

#include <new>

namespace platform::audio {

namespace {

// Short enough to keep positional sounds in step with the picture, long enough for a busy frame.
constexpr Uint16 kOutputFrames = 512;

void SDLCALL OutputCallback(void* context, Uint8* stream, int bytes) {
    auto* mixer = static_cast<Mixer*>(context);
    // A frame is one 16-bit sample per channel: 2048 bytes of stereo are 2048 / 4 = 512 frames.
    const int frameBytes = 2 * mixer->GetOutputChannels();
    mixer->Render(reinterpret_cast<int16_t*>(stream), uint32_t(bytes / frameBytes));
}

} // namespace

void EnumerateAudioDrivers(DriverCallback callback, void* context) {
    if (!callback)
        return;
    const int count = SDL_GetNumAudioDrivers();
    for (int i = 0; i < count; ++i)
        if (!callback(SDL_GetAudioDriver(i), context))
            return;
}

AudioDevice::AudioDevice(AudioOutput output, std::shared_ptr<Mixer> mixer)
    : mOutput(output), mMixer(std::move(mixer)) {}

AudioResult AudioDevice::Create(const AudioDeviceOptions& options,
                                std::unique_ptr<AudioDevice>& device) {
    device.reset();
    if (options.channels < 1 || options.channels > Mixer::kMaxOutputChannels ||
        options.samplesPerSecond < kFrequencyMin || options.samplesPerSecond > kFrequencyMax)
        return kAudioErrInvalidParam;
    if (options.output == AudioOutput::None)
        return kAudioErrNoDriver;
    auto mixer = std::make_shared<Mixer>(options.samplesPerSecond, options.channels);
    // The constructor is private, so make_unique cannot be used here.
    std::unique_ptr<AudioDevice> made(new AudioDevice(options.output, mixer));
    if (options.output == AudioOutput::System) {
        const AudioResult result =
            made->OpenSystemOutput(options.samplesPerSecond, options.channels);
        if (AudioFailed(result))
            return result;
        // Hooked up only once the output is open. The raw pointer stays good after the move below,
        // which passes on ownership without moving the object.
        mixer->SetFormatHook(&AudioDevice::ReopenSystemOutput, made.get());
    }
    device = std::move(made);
    return kAudioOk;
}

// Buffers and listeners share the mixer and can outlive the device, so the hook goes first: a
// later format change would otherwise call into a destroyed object. Closing the output then ends
// the callbacks while mMixer still keeps their mixer alive.
AudioDevice::~AudioDevice() {
    mMixer->SetFormatHook(nullptr, nullptr);
    CloseSystemOutput();
}

AudioResult AudioDevice::OpenSystemOutput(uint32_t rate, uint16_t channels) {
    if (!StartAudio())
        return kAudioErrNoDriver;
    // The mixer takes the new format before the callback can run, because OutputCallback sizes its
    // frames by the mixer's channel count.
    mMixer->SetOutputFormat(rate, channels);
    SDL_AudioSpec wanted{};
    wanted.freq = int(rate);
    wanted.format = AUDIO_S16SYS;
    wanted.channels = Uint8(channels);
    wanted.samples = kOutputFrames;
    wanted.callback = OutputCallback;
    wanted.userdata = mMixer.get();
    SDL_AudioSpec obtained{};
    // No changes allowed: SDL converts our format to the hardware's when they differ.
    mSystemDevice = SDL_OpenAudioDevice(nullptr, 0, &wanted, &obtained, 0);
    // The second attempt is made only if the first failed and the dummy driver started.
    if (mSystemDevice == 0 && StartDummyAudio())
        mSystemDevice = SDL_OpenAudioDevice(nullptr, 0, &wanted, &obtained, 0);
    if (mSystemDevice == 0)
        return kAudioErrNoDriver;
    // SDL opens a device paused; callbacks begin with this call.
    SDL_PauseAudioDevice(mSystemDevice, 0);
    return kAudioOk;
}

void AudioDevice::CloseSystemOutput() {
    if (mSystemDevice != 0) {
        // Waits for a running callback to finish.
        SDL_CloseAudioDevice(mSystemDevice);
        mSystemDevice = 0;
    }
}

AudioResult AudioDevice::ReopenSystemOutput(void* context, uint32_t rate, uint16_t channels) {
    auto* device = static_cast<AudioDevice*>(context);
    // An unchanged format returns early, so the sound is not interrupted.
    if (device->mMixer->GetOutputRate() == rate && device->mMixer->GetOutputChannels() == channels)
        return kAudioOk;
    // The old device must be closed before the mixer's format changes. A running stereo callback
    // of 2048 bytes would otherwise be taken for 1024 mono frames.
    device->CloseSystemOutput();
    return device->OpenSystemOutput(rate, channels);
}

AudioResult AudioDevice::SetCooperativeLevel(CooperativeLevel level) {
    mLevel = level;
    return kAudioOk;
}

AudioResult AudioDevice::CreateBuffer(const BufferDescription& description,
                                      std::shared_ptr<AudioBuffer>& buffer) {
    buffer.reset();
    const bool primary = (description.flags & kBufferPrimary) != 0;
    WaveFormat format;
    if (primary) {
        if (description.bufferBytes != 0 || description.format)
            return kAudioErrInvalidParam;
        // The primary buffer reports the mixer's own output: 22050 Hz stereo gives a block of 4
        // bytes and 88200 bytes a second.
        format.formatTag = kWaveFormatPcm;
        format.channels = mMixer->GetOutputChannels();
        format.samplesPerSecond = mMixer->GetOutputRate();
        format.bitsPerSample = 16;
        format.blockAlign = uint16_t(2 * format.channels);
        format.averageBytesPerSecond = format.samplesPerSecond * format.blockAlign;
    } else {
        if (!description.format)
            return kAudioErrInvalidParam;
        format = *description.format;
        if (!IsPlayableFormat(format))
            return kAudioErrBadFormat;
        // At least one whole frame is needed, so 16-bit stereo takes no fewer than 4 bytes.
        if (description.bufferBytes < format.blockAlign)
            return kAudioErrInvalidParam;
    }
    try {
        buffer.reset(new AudioBuffer(mMixer, description.flags, format,
                                     primary ? 0 : description.bufferBytes));
    } catch (const std::bad_alloc&) {
        return kAudioErrOutOfMemory;
    }
    return kAudioOk;
}

AudioResult AudioDevice::QueryListener(const AudioBuffer& primary,
                                       std::shared_ptr<AudioListener>& listener) {
    listener.reset();
    if (!primary.IsPrimary() || !primary.Has3D())
        return kAudioErrUnsupported;
    // Each call makes a new object, but all of them work on the one listener state kept in the
    // mixer.
    listener = std::make_shared<AudioListener>(mMixer);
    return kAudioOk;
}

AudioResult AudioDevice::Render(int16_t* output, uint32_t frames) {
    // A null output is accepted only together with zero frames.
    if (!IsOffline() || (!output && frames))
        return kAudioErrInvalidCall;
    mMixer->Render(output, frames);
    return kAudioOk;
}

const char* AudioDevice::GetDriverName() const {
    return IsOffline() ? "offline" : GetAudioDriverName();
}

} // namespace platform::audio
