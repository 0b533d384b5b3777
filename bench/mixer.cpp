// The mixer under a busy battle: 10 positional sounds and 20 looping object sounds, all placed
// in 3D, rendered in the output's 512-frame pieces with the listener moved and committed once a
// frame at 30 frames a second. CorePercent is the share of one core, in percent, that mixing in
// real time takes.

#include "platform/audio/Mixer.h"
#include "platform/audio/AudioDevice.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <cstring>
#include <vector>

using namespace platform::audio;

namespace {

constexpr uint32_t kOutputRate = 22050;
constexpr uint32_t kPieceFrames = 512;
// 22050 / 30 is 735 output frames for each game frame, more than one 512-frame piece.
constexpr uint32_t kFramesPerGameFrame = kOutputRate / 30;
constexpr int kPositional = 10;
constexpr int kLooping = 20;

WaveFormat Pcm(uint32_t rate, uint16_t bits) {
    return PcmFormat(rate, 1, bits);
}

// Creates a buffer and fills it with a sine whose pitch rises with the seed: the phase step is
// 0.01 radians a sample for seed 0 and 0.3 for seed 29.
std::shared_ptr<AudioBuffer> MakeSound(AudioDevice& device, const WaveFormat& format, float seconds,
                                       int seed) {
    BufferDescription description;
    description.flags =
        kBufferStatic | kBufferCtrlVolume | kBufferCtrl3D | kBufferMute3DAtMaxDistance;
    // 1.5 seconds at 22050 Hz and 16 bits is 66150 bytes. At 11025 Hz and 8 bits the product is
    // 16537.5 and the cast drops the half.
    description.bufferBytes = uint32_t(seconds * float(format.averageBytesPerSecond));
    description.format = &format;
    std::shared_ptr<AudioBuffer> buffer;
    device.CreateBuffer(description, buffer);
    void* region = nullptr;
    uint32_t bytes = 0;
    // The flag asks for the whole buffer, hence the zero size and the null pointers for a second
    // region.
    buffer->Lock(0, 0, &region, &bytes, nullptr, nullptr, kLockEntireBuffer);
    auto* data = static_cast<uint8_t*>(region);
    for (uint32_t i = 0; i < bytes / format.blockAlign; ++i) {
        const double value = std::sin(double(i) * 0.01 * (seed + 1)) * 0.5;
        if (format.bitsPerSample == 8) {
            // 8-bit PCM is unsigned with silence at 128, so at half amplitude the samples run from
            // 65 to 191.
            data[i] = uint8_t(128 + int(value * 127));
        } else {
            // 16-bit PCM is signed around 0. The copy through memcpy avoids writing an int16_t
            // through a byte pointer.
            const int16_t sample = int16_t(value * 32767);
            std::memcpy(data + 2 * i, &sample, 2);
        }
    }
    buffer->Unlock(region, bytes, nullptr, 0);
    return buffer;
}

void BM_MixBattle(benchmark::State& state) {
    AudioDeviceOptions options;
    // With offline output the loop below pulls the mix by calling Render, at whatever speed it
    // can.
    options.output = AudioOutput::Offline;
    std::unique_ptr<AudioDevice> device;
    AudioDevice::Create(options, device);
    BufferDescription primaryDescription;
    primaryDescription.flags = kBufferPrimary | kBufferCtrl3D;
    std::shared_ptr<AudioBuffer> primary;
    device->CreateBuffer(primaryDescription, primary);
    std::shared_ptr<AudioListener> listener;
    // The listener is obtained through the primary buffer, which is why that buffer is created
    // with 3D control.
    device->QueryListener(*primary, listener);

    std::vector<std::shared_ptr<AudioBuffer>> sounds;
    // Every fifth sound takes the 8-bit format: 0 and 5 among the positional ones, and 10, 15, 20
    // and 25 among the looping ones.
    for (int i = 0; i < kPositional + kLooping; ++i) {
        // A few effects at half rate and 8 bits, as older sound files are, to be resampled.
        const WaveFormat format = i % 5 == 0 ? Pcm(11025, 8) : Pcm(kOutputRate, 16);
        auto sound = MakeSound(*device, format, i < kPositional ? 1.5f : 2.0f, i);
        sound->SetMinDistance(100.0f, Apply::Immediate);
        sound->SetMaxDistance(1500.0f, Apply::Immediate);
        // The farthest starting place, (560, 725), is about 916 from the origin, and the listener
        // circles within 200 of it. No sound therefore starts beyond the maximum distance of 1500,
        // where the mute flag would silence it.
        sound->SetPosition({float(i * 40 - 600), 0.0f, float(i * 25)}, Apply::Immediate);
        sound->SetVolume(-600);
        // The positional sounds loop as well, so all 30 keep playing however long the run lasts.
        sound->Play(kPlayLooping);
        sounds.push_back(std::move(sound));
    }

    // Two samples per frame, for left and right.
    std::vector<int16_t> out(kPieceFrames * 2);
    uint64_t frames = 0;
    uint64_t sinceFrame = 0;
    float angle = 0.0f;
    const auto start = std::chrono::steady_clock::now();
    for (auto _ : state) {
        device->Render(out.data(), kPieceFrames);
        benchmark::DoNotOptimize(out.data());
        frames += kPieceFrames;
        sinceFrame += kPieceFrames;
        if (sinceFrame >= kFramesPerGameFrame) {
            // Subtracting instead of clearing keeps the remainder, so game frames average 735
            // output frames. The counter goes 512, then 1024, which triggers a move and leaves
            // 289, then 801, which triggers the next and leaves 66.
            sinceFrame -= kFramesPerGameFrame;
            angle += 0.01f;
            // Deferred changes wait for the commit below, so the listener and the 20 looping
            // sounds take their new places together, once a game frame.
            listener->SetPosition({std::sin(angle) * 200.0f, 0.0f, std::cos(angle) * 200.0f},
                                  Apply::Deferred);
            listener->SetOrientation({std::sin(angle), 0.0f, std::cos(angle)}, {0, 1, 0},
                                     Apply::Deferred);
            for (int i = 0; i < kLooping; ++i)
                sounds[size_t(kPositional + i)]->SetPosition(
                    {float(i * 40 - 600) + angle, 0.0f, float(i * 25)}, Apply::Deferred);
            listener->CommitDeferredSettings();
        }
    }
    state.SetItemsProcessed(int64_t(frames));
    const double workSeconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    const double audioSeconds = double(frames) / kOutputRate;
    // Work time over the length of audio produced: 0.05 seconds of work for 2 seconds of audio
    // gives 2.5. The work time includes moving the sounds as well as mixing.
    state.counters["CorePercent"] = benchmark::Counter(100.0 * workSeconds / audioSeconds);
}
BENCHMARK(BM_MixBattle)->Unit(benchmark::kMicrosecond);

} // namespace
