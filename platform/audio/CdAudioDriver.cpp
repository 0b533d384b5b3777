/*
 * Stands in for a CD drive on a system without one: opening reports that there is no device, and
 * the other calls answer that the device id is invalid.
 */
#include "platform/audio/CdAudioDriver.h"

namespace platform::audio {

namespace {

class NoCdAudioDriver final : public CdAudioDriver {
public:
    MediaResult Open(const char*, uint32_t& deviceId) override {
        // Cleared even though the call fails, so the caller is not left with an old id.
        deviceId = 0;
        return kMediaErrNoDevice;
    }
    MediaResult GetTrackCount(uint32_t, int32_t&) override { return kMediaErrInvalidDevice; }
    MediaResult SetTrackTimeFormat(uint32_t) override { return kMediaErrInvalidDevice; }
    MediaResult Play(uint32_t, const PlayRange&, const MediaNotifyTarget&) override {
        return kMediaErrInvalidDevice;
    }
    MediaResult Stop(uint32_t) override { return kMediaErrInvalidDevice; }
    MediaResult Close(uint32_t) override { return kMediaErrInvalidDevice; }
};

} // namespace

std::unique_ptr<CdAudioDriver> CreateCdAudioDriver() {
    return std::make_unique<NoCdAudioDriver>();
}

} // namespace platform::audio
