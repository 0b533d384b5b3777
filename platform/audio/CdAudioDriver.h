#pragma once
// The compact-disc audio device, as the music code drives it: open the "cdaudio" device, ask
// for its track count, set track-based positions, play a range of tracks with a notice when it
// ends, stop and close. Every command answers a result code, 0 for success.

#include "platform/audio/MediaNotify.h"

#include <cstdint>
#include <memory>

namespace platform::audio {

using MediaResult = uint32_t;
constexpr MediaResult kMediaOk = 0;
constexpr MediaResult kMediaErrNoDevice = 263;
constexpr MediaResult kMediaErrInvalidDevice = 257;
constexpr MediaResult kMediaErrOutOfRange = 265;

// A position counted in tracks, minutes, seconds and frames.
struct TrackPosition {
    uint8_t track = 0;
    uint8_t minutes = 0;
    uint8_t seconds = 0;
    uint8_t frames = 0;
};

struct PlayRange {
    TrackPosition from;
    bool hasTo = false; // without an end the play runs to the end of the disc
    TrackPosition to;
};

class CdAudioDriver {
public:
    virtual ~CdAudioDriver() = default;
    // deviceType is "cdaudio"; on success deviceId is non-zero.
    virtual MediaResult Open(const char* deviceType, uint32_t& deviceId) = 0;
    virtual MediaResult GetTrackCount(uint32_t deviceId, int32_t& trackCount) = 0;
    virtual MediaResult SetTrackTimeFormat(uint32_t deviceId) = 0;
    // When the range has played through, `notify` hears kMediaNotifySuccessful.
    virtual MediaResult Play(uint32_t deviceId, const PlayRange& range,
                             const MediaNotifyTarget& notify) = 0;
    virtual MediaResult Stop(uint32_t deviceId) = 0;
    virtual MediaResult Close(uint32_t deviceId) = 0;
};

// The machine's CD-audio device. There is none on the systems we run on, so every command
// fails and the game plays no music.
std::unique_ptr<CdAudioDriver> CreateCdAudioDriver();

} // namespace platform::audio
