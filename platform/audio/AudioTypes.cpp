/*
 * Builds plain PCM formats and decides which formats are playable; PcmFormat does not check its
 * arguments, so its result can still fail IsPlayableFormat.
 */
#include "platform/audio/AudioTypes.h"

namespace platform::audio {

WaveFormat PcmFormat(uint32_t samplesPerSecond, uint16_t channels, uint16_t bitsPerSample) {
    WaveFormat format;
    format.formatTag = kWaveFormatPcm;
    format.channels = channels;
    format.samplesPerSecond = samplesPerSecond;
    format.bitsPerSample = bitsPerSample;
    // For 16-bit stereo, 2 * 16 / 8 = 4 bytes a frame.
    format.blockAlign = uint16_t(channels * bitsPerSample / 8);
    format.averageBytesPerSecond = samplesPerSecond * format.blockAlign;
    return format;
}

bool IsPlayableFormat(const WaveFormat& format) {
    if (format.formatTag != kWaveFormatPcm)
        return false;
    if (format.channels != 1 && format.channels != 2)
        return false;
    if (format.bitsPerSample != 8 && format.bitsPerSample != 16)
        return false;
    if (format.samplesPerSecond < kFrequencyMin || format.samplesPerSecond > kFrequencyMax)
        return false;
    // averageBytesPerSecond is not compared, so a wrong byte rate alone does not fail the format.
    return format.blockAlign == format.channels * format.bitsPerSample / 8;
}

} // namespace platform::audio
