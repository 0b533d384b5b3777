#pragma once
// The vocabulary of the sound layer: sample formats, buffer capabilities, result codes and the
// sound layer's own 3-vector. Vectors here are in the mixer's axes: x to the right, y up, z
// ahead of a listener that has not been turned.

#include <cstdint>

namespace platform::audio {

// Negative values are failures; the start-up log prints them as integers.
using AudioResult = int32_t;
constexpr AudioResult kAudioOk = 0;
constexpr AudioResult kAudioErrGeneric = -1;
constexpr AudioResult kAudioErrNoDriver = -2;
constexpr AudioResult kAudioErrInvalidParam = -3;
constexpr AudioResult kAudioErrOutOfMemory = -4;
constexpr AudioResult kAudioErrBadFormat = -5;
constexpr AudioResult kAudioErrUnsupported = -6; // the buffer lacks the capability asked for
constexpr AudioResult kAudioErrInvalidCall = -7; // not allowed in the buffer's current state

constexpr bool AudioSucceeded(AudioResult r) {
    return r >= 0;
}
constexpr bool AudioFailed(AudioResult r) {
    return r < 0;
}

constexpr uint16_t kWaveFormatPcm = 1;

// The 16 bytes of a WAV file's format chunk, plus the size of any extra format bytes.
struct WaveFormat {
    uint16_t formatTag = 0;
    uint16_t channels = 0;
    uint32_t samplesPerSecond = 0;
    uint32_t averageBytesPerSecond = 0;
    uint16_t blockAlign = 0;
    uint16_t bitsPerSample = 0;
    uint16_t extraSize = 0;
};
constexpr uint32_t kWaveFormatChunkSize = 16;

// Plain PCM with the block alignment and byte rate that follow from the rest.
WaveFormat PcmFormat(uint32_t samplesPerSecond, uint16_t channels, uint16_t bitsPerSample);

// A format the mixer can play: PCM, 8 or 16 bits, one or two channels, a sensible rate and a
// block alignment that matches the rest.
bool IsPlayableFormat(const WaveFormat& format);

// Buffer capabilities.
constexpr uint32_t kBufferPrimary = 0x1;
constexpr uint32_t kBufferStatic = 0x2;
constexpr uint32_t kBufferCtrl3D = 0x10;
constexpr uint32_t kBufferCtrlFrequency = 0x20;
constexpr uint32_t kBufferCtrlPan = 0x40;
constexpr uint32_t kBufferCtrlVolume = 0x80;
constexpr uint32_t kBufferCtrlPositionNotify = 0x100;
constexpr uint32_t kBufferGetCurrentPosition2 = 0x10000;
constexpr uint32_t kBufferMute3DAtMaxDistance = 0x20000;

struct BufferDescription {
    uint32_t flags = 0;
    uint32_t bufferBytes = 0;           // 0 for the primary buffer
    const WaveFormat* format = nullptr; // null for the primary buffer
};

// Status bits.
constexpr uint32_t kStatusPlaying = 0x1;
constexpr uint32_t kStatusLooping = 0x4;

// Play flags.
constexpr uint32_t kPlayLooping = 0x1;

// Lock flags.
constexpr uint32_t kLockEntireBuffer = 0x2;

// Volume in hundredths of a decibel, pan in hundredths of a decibel of the far side's cut.
constexpr int32_t kVolumeMin = -10000;
constexpr int32_t kVolumeMax = 0;
constexpr int32_t kPanLeft = -10000;
constexpr int32_t kPanRight = 10000;

constexpr uint32_t kFrequencyMin = 100;
constexpr uint32_t kFrequencyMax = 100000;

// 3D settings take effect at once, or at the listener's next commit.
enum class Apply { Immediate, Deferred };

enum class Mode3D { Normal, HeadRelative, Disabled };

enum class CooperativeLevel { Normal, Priority, Exclusive };

// A position notification at this offset fires whenever the buffer stops.
constexpr uint32_t kNotifyOffsetStop = 0xFFFFFFFFu;

struct AudioVector {
    float x = 0.0f;
    float y = 0.0f;
    float z = 0.0f;
};

} // namespace platform::audio
