/*
 * Produces the output chunk by chunk: each playing buffer is resampled along a 32.32 fixed-point
 * cursor, scaled by its stored gains and added to a float accumulator, which is then cut to 16
 * bits. Mixing only reads the gains, so a change of volume, pan or placement is heard after
 * UpdateGains has run for the buffer. One mutex guards the buffers, the listener and the output
 * format; the format hook has its own.
 */
#include "platform/audio/Mixer.h"

#include "platform/audio/AudioBuffer.h"

#include <algorithm>
#include <cstring>

namespace platform::audio {

namespace {

constexpr uint64_t kOne = uint64_t(1) << 32;
// Maps the low 32 bits of a cursor to a fraction of a frame: 0x80000000 becomes 0.5.
constexpr float kFractionScale = 1.0f / 4294967296.0f;

// 8-bit samples are unsigned with silence at 128. The result is on the 16-bit scale, so 0 gives
// -32768 and 255 gives 32512.
float ReadSample8(const uint8_t* p) {
    return float(int(p[0]) - 128) * 256.0f;
}

float ReadSample16(const uint8_t* p) {
    int16_t value;
    // Copying the bytes avoids a misaligned 16-bit access.
    std::memcpy(&value, p, sizeof value);
    return float(value);
}

// Reads channel `c` of frame `frame`.
template <int Bits>
float ReadSample(const uint8_t* data, uint32_t frame, int channels, int c) {
    if constexpr (Bits == 8)
        return ReadSample8(data + size_t(frame) * channels + c);
    else
        return ReadSample16(data + (size_t(frame) * channels + c) * 2);
}

// The result of mixing one buffer for one chunk.
struct Advance {
    uint64_t sourceFrames = 0; // whole source frames the cursor moved, wraps included
    bool ended = false;        // a one-shot buffer ran out
};

// Adds to `out` and moves the cursor, interpolating linearly between neighbouring frames. The
// sample format is a template argument, so it is not tested again for each sample. The caller
// passes a non-zero frameCount and a cursor below the end.
template <int Bits, int Channels>
Advance MixFrames(const uint8_t* data, uint32_t frameCount, uint64_t& cursor, uint64_t step,
                  bool looping, StereoGains gains, float* out, uint32_t frames, int outChannels) {
    Advance advance;
    const uint64_t end = uint64_t(frameCount) << 32;
    const uint32_t startFrame = uint32_t(cursor >> 32);
    uint64_t wraps = 0;
    for (uint32_t i = 0; i < frames; ++i) {
        const uint32_t frame = uint32_t(cursor >> 32);
        uint32_t next = frame + 1;
        // The last frame blends into the first when looping; a one-shot blends it with itself, so
        // nothing past the data is read.
        if (next >= frameCount)
            next = looping ? 0 : frame;
        const float t = float(uint32_t(cursor)) * kFractionScale;
        float left, right;
        if constexpr (Channels == 1) {
            const float a = ReadSample<Bits>(data, frame, 1, 0);
            left = right = a + (ReadSample<Bits>(data, next, 1, 0) - a) * t;
        } else {
            const float a = ReadSample<Bits>(data, frame, 2, 0);
            const float b = ReadSample<Bits>(data, frame, 2, 1);
            left = a + (ReadSample<Bits>(data, next, 2, 0) - a) * t;
            right = b + (ReadSample<Bits>(data, next, 2, 1) - b) * t;
        }
        if (outChannels == 2) {
            out[2 * i] += left * gains.left;
            out[2 * i + 1] += right * gains.right;
        } else {
            out[i] += 0.5f * (left * gains.left + right * gains.right);
        }
        cursor += step;
        if (cursor >= end) {
            if (!looping) {
                advance.ended = true;
                break;
            }
            // A step can exceed the length of a short buffer, hence a loop. Subtracting keeps the
            // fraction, which a reset to 0 would lose at every wrap.
            while (cursor >= end) {
                cursor -= end;
                ++wraps;
            }
        }
    }
    // A one-shot counts only up to its last frame, not the overshoot. For a loop of 100 frames
    // going from 90 to 5 with one wrap, the sum is 100 + 5 - 90 = 15.
    const uint64_t stopFrame = advance.ended ? frameCount : (cursor >> 32);
    advance.sourceFrames = wraps * frameCount + stopFrame - startFrame;
    return advance;
}

using MixFunction = Advance (*)(const uint8_t*, uint32_t, uint64_t&, uint64_t, bool, StereoGains,
                                float*, uint32_t, int);

// Whatever is not 8-bit is read as 16-bit, and whatever is not mono as stereo.
MixFunction SelectMix(const WaveFormat& format) {
    if (format.bitsPerSample == 8)
        return format.channels == 1 ? MixFrames<8, 1> : MixFrames<8, 2>;
    return format.channels == 1 ? MixFrames<16, 1> : MixFrames<16, 2>;
}

// True when the cursor, moving `advanced` bytes forward from `start` in a ring of `size` bytes,
// reaches `offset`.
bool Crosses(uint32_t start, uint64_t advanced, uint32_t offset, uint32_t size) {
    // In a ring of 1000 bytes, from 900 to offset 100 is (100 + 1000 - 900) % 1000 = 200 bytes. An
    // offset equal to the start gives 0 and counts only after a full lap.
    const uint64_t distance = (uint64_t(offset) + size - start) % size;
    return distance > 0 ? distance <= advanced : advanced >= size;
}

} // namespace

Mixer::Mixer(uint32_t outputRate, uint16_t outputChannels)
    : mOutputRate(std::max(outputRate, 1u)),
      mOutputChannels(std::clamp<uint16_t>(outputChannels, 1, kMaxOutputChannels)) {
    mBuffers.reserve(64);
}

uint32_t Mixer::GetOutputRate() const {
    std::lock_guard lock(mMutex);
    return mOutputRate;
}

uint16_t Mixer::GetOutputChannels() const {
    std::lock_guard lock(mMutex);
    return mOutputChannels;
}

void Mixer::SetOutputFormat(uint32_t rate, uint16_t channels) {
    std::lock_guard lock(mMutex);
    // MixBuffer divides by the rate, so it must not be 0.
    mOutputRate = std::max(rate, 1u);
    mOutputChannels = std::clamp<uint16_t>(channels, 1, kMaxOutputChannels);
}

// Does not hold mMutex while the hook runs, so a hook can call SetOutputFormat. It must not call
// this method or SetFormatHook, because mHookMutex is not recursive.
AudioResult Mixer::ChangeOutputFormat(uint32_t rate, uint16_t channels) {
    std::lock_guard hookLock(mHookMutex);
    if (mFormatHook)
        return mFormatHook(mFormatHookContext, rate, channels);
    SetOutputFormat(rate, channels);
    return kAudioOk;
}

void Mixer::SetFormatHook(FormatHook hook, void* context) {
    std::lock_guard hookLock(mHookMutex);
    mFormatHook = hook;
    mFormatHookContext = context;
}

void Mixer::Register(AudioBuffer* buffer) {
    mBuffers.push_back(buffer);
}

void Mixer::Unregister(AudioBuffer* buffer) {
    mBuffers.erase(std::remove(mBuffers.begin(), mBuffers.end(), buffer), mBuffers.end());
}

// Without 3D, `placed` keeps its default gains of 1 and drops out of the product.
void Mixer::UpdateGains(AudioBuffer& buffer) const {
    const float volume = AttenuationToGain(buffer.mVolume);
    const StereoGains pan = PanToGains(buffer.mPan);
    StereoGains placed;
    if (buffer.Has3D())
        placed = Compute3DGains(mListener, buffer.mCurrent3D,
                                (buffer.mFlags & kBufferMute3DAtMaxDistance) != 0);
    buffer.mGains = {volume * pan.left * placed.left, volume * pan.right * placed.right};
}

void Mixer::UpdateAllGains() {
    for (AudioBuffer* buffer : mBuffers)
        if (buffer->Has3D())
            UpdateGains(*buffer);
}

// Listener and buffers are all updated before the gains are recomputed, and under one lock, so no
// chunk is mixed from a half-applied set. Clearing the field bits makes the next deferred setting
// start from a new copy of the state in effect.
void Mixer::CommitDeferredSettings() {
    std::lock_guard lock(mMutex);
    if (mPendingListenerFields) {
        mListener = mPendingListener;
        mPendingListenerFields = 0;
    }
    for (AudioBuffer* buffer : mBuffers) {
        if (buffer->mPendingFields) {
            buffer->mCurrent3D = buffer->mPending3D;
            buffer->mPendingFields = 0;
        }
    }
    UpdateAllGains();
}

void Mixer::MixBuffer(AudioBuffer& buffer, float* accumulator, uint32_t frames) {
    // Taken before mixing, which moves the cursor.
    const uint32_t startByte = uint32_t(buffer.mCursor >> 32) * buffer.mFormat.blockAlign;
    // Source frames per output frame: 22050 Hz into 44100 Hz gives 0x80000000, half a frame.
    const uint64_t step = (uint64_t(buffer.mFrequency) << 32) / mOutputRate;
    const Advance advance = SelectMix(buffer.mFormat)(
        buffer.mData.data(), buffer.mFrameCount, buffer.mCursor, step, buffer.mLooping,
        buffer.mGains, accumulator, frames, mOutputChannels);

    if (!buffer.mNotifications.empty()) {
        const uint64_t advancedBytes = advance.sourceFrames * buffer.mFormat.blockAlign;
        const uint32_t size = buffer.GetSize();
        for (const NotifyPosition& n : buffer.mNotifications)
            if (n.offset != kNotifyOffsetStop && Crosses(startByte, advancedBytes, n.offset, size))
                n.events->Set(n.eventIndex);
    }
    // A one-shot leaves its cursor at or past the end, where another mix would read beyond the
    // data, so it is rewound.
    if (advance.ended) {
        buffer.mCursor = 0;
        buffer.StopLocked();
    }
}

void Mixer::Render(int16_t* output, uint32_t frames) {
    const uint32_t total = frames;
    while (frames > 0) {
        // Locked per chunk, which lets other threads change buffers between chunks of a long
        // request.
        std::lock_guard lock(mMutex);
        const uint32_t chunk = std::min(frames, kChunkFrames);
        const uint32_t samples = chunk * mOutputChannels;
        std::fill(mAccumulator, mAccumulator + samples, 0.0f);
        for (AudioBuffer* buffer : mBuffers)
            if (buffer->mPlaying)
                MixBuffer(*buffer, mAccumulator, chunk);
        // Sums may pass the 16-bit range until here: 20000 + 20000 comes out as 32767.
        for (uint32_t i = 0; i < samples; ++i)
            output[i] = int16_t(std::clamp(mAccumulator[i], -32768.0f, 32767.0f));
        output += samples;
        frames -= chunk;
    }
    // Added once the whole request is written, so waiters do not wake for single chunks.
    mFramesRendered.Add(total);
}

uint64_t Mixer::GetFramesRendered() const {
    return mFramesRendered.Get();
}

bool Mixer::WaitForFramesRendered(uint64_t frames, std::chrono::milliseconds timeout) const {
    return mFramesRendered.WaitFor(frames, timeout);
}

} // namespace platform::audio
