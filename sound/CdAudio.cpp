/*
 * Drives one CD audio device through a CdAudioDriver and remembers track, mode and playing state.
 * Construction opens the device and reads the track count; Play then validates a track and starts
 * it, and OnNotify decides at its end whether to start it again. The device id from Open is passed
 * to the later driver calls, so Open comes first.
 */
#include "sound/CdAudio.h"

using namespace platform::audio;

namespace {
constexpr const char* kDeviceType = "cdaudio";

// The cast keeps only the low byte, so 256 would turn into 0; Play refuses tracks above 255 for
// this reason.
TrackPosition TrackStart(int32_t track) {
    TrackPosition position;
    position.track = uint8_t(track);
    return position;
}
} // namespace

CDAudio::CDAudio(std::unique_ptr<CdAudioDriver> driver) : mDriver(std::move(driver)) {
    Open();
    QueryTrackCount();
}

CDAudio::~CDAudio() {
    Stop();
    if (mDriver)
        mDriver->Close(mDeviceId);
}

bool CDAudio::Open() {
    uint32_t id = 0;
    if (!mDriver || mDriver->Open(kDeviceType, id) != kMediaOk)
        return false;
    mDeviceId = id;
    return true;
}

bool CDAudio::QueryTrackCount() {
    int32_t count = 0;
    if (!mDriver || mDriver->GetTrackCount(mDeviceId, count) != kMediaOk)
        return false;
    mTrackCount = count;
    return true;
}

bool CDAudio::SetTimeFormat() {
    return mDriver && mDriver->SetTrackTimeFormat(mDeviceId) == kMediaOk;
}

bool CDAudio::SetWindow(const MediaNotifyTarget& target) {
    mWindow = target;
    return true;
}

// The track count is read anew before the range check, so the check uses the disc now in the
// device. The mode is stored only after a successful start, whereas the current track already
// changes before it.
bool CDAudio::Play(int32_t track, int32_t mode) {
    if (!SetTimeFormat() || !QueryTrackCount())
        return false;
    // Track positions are one byte on the device.
    if (track < 1 || track > mTrackCount || track > 255)
        return false;
    mCurrentTrack = track;
    if (!PlayTrack(track))
        return false;
    mPlayMode = mode;
    return true;
}

// With 12 tracks, track 5 plays from the start of 5 to the start of 6; track 12 gets no end and
// runs to the end of the disc.
bool CDAudio::PlayTrack(int32_t track) {
    PlayRange range;
    range.from = TrackStart(track);
    if (track < mTrackCount) {
        range.hasTo = true;
        range.to = TrackStart(track + 1);
    }
    if (!mDriver || mDriver->Play(mDeviceId, range, mWindow) != kMediaOk) {
        mPlaying = false;
        return false;
    }
    mCurrentTrack = track;
    mPlaying = true;
    return true;
}

bool CDAudio::Stop() {
    if (!mDriver || mDriver->Stop(mDeviceId) != kMediaOk)
        return false;
    mPlayMode = kModeStopped;
    mPlaying = false;
    return true;
}

// A track played once gives 1 - 2 = -1 and leaves the mode at kModeOnce; a notice after Stop gives
// 0 - 2 = -2.
int32_t CDAudio::OnNotify() {
    if (mPlayMode == kModeLoop)
        return Play(mCurrentTrack, kModeLoop) ? 1 : 0;
    mPlaying = false;
    return mPlayMode - 2;
}
