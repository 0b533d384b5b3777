#pragma once
// Plays the music tracks of the game's compact disc, one at a time, with a notice to the
// notification target when a track ends. Without a CD device every operation answers false.

#include "platform/audio/CdAudioDriver.h"

#include <cstdint>
#include <memory>

class CDAudio {
public:
    static constexpr int32_t kModeStopped = 0;
    static constexpr int32_t kModeOnce = 1;
    static constexpr int32_t kModeLoop = 2;

    // Opens the device and asks for its track count; the machine's device unless one is given.
    explicit CDAudio(std::unique_ptr<platform::audio::CdAudioDriver> driver =
                         platform::audio::CreateCdAudioDriver());
    virtual ~CDAudio();
    CDAudio(const CDAudio&) = delete;
    CDAudio& operator=(const CDAudio&) = delete;

    bool Open();
    bool QueryTrackCount();
    bool SetTimeFormat();
    // Where track-end notices go. Always true.
    bool SetWindow(const platform::audio::MediaNotifyTarget& target);
    // Plays one track (1..track count) once or looping; false, with nothing sent to the device,
    // for a track outside that range.
    bool Play(int32_t track, int32_t mode);
    // Exactly this track: up to the start of the next one, or to the end of the disc for the
    // last.
    bool PlayTrack(int32_t track);
    bool Stop();
    // A track ended: a looping one starts again (its result is returned); otherwise playing is
    // cleared and the mode minus 2 returned.
    int32_t OnNotify();

    // 0 when the device did not open.
    uint32_t GetDeviceId() const { return mDeviceId; }
    int32_t GetTrackCount() const { return mTrackCount; }
    int32_t GetCurrentTrack() const { return mCurrentTrack; }
    int32_t GetPlayMode() const { return mPlayMode; }
    bool IsPlaying() const { return mPlaying; }

private:
    std::unique_ptr<platform::audio::CdAudioDriver> mDriver;
    int32_t mCurrentTrack = 0;
    int32_t mPlayMode = kModeStopped;
    int32_t mTrackCount = 0;
    platform::audio::MediaNotifyTarget mWindow;
    uint32_t mDeviceId = 0;
    bool mPlaying = false;
};
