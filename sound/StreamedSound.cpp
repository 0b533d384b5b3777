/*
 * Plays a WAV file through a ring of four quarters, refilled behind the play cursor. Load only
 * records where the file is; the first Play opens it, fills the whole ring and starts a worker
 * that handles one quarter per notification. Once the file runs dry the worker writes silence
 * until the play cursor has passed the last data, then sets mFinished but keeps running until told
 * to stop. Stop does not wait for the worker, so Play and Release join it before they take mLock.
 */
#include "sound/StreamedSound.h"

#include "platform/audio/AudioDevice.h"
#include "platform/audio/TempFiles.h"

#include <cmath>
#include <cstring>
#include <system_error>

using namespace platform::audio;

namespace {

// Long enough never to matter while sound plays; short enough that a worker whose stop was
// lost still ends soon after Release asks for it.
constexpr std::chrono::milliseconds kWorkerWaitLimit{250};

constexpr uint32_t kStreamBufferFlags = kBufferGetCurrentPosition2 | kBufferCtrlPositionNotify |
                                        kBufferCtrlVolume | kBufferCtrlPan | kBufferCtrlFrequency;

} // namespace

StreamedSound::~StreamedSound() {
    StreamedSound::Release();
    // Release returns early for a stream that is not loaded, and destroying a joinable std::thread
    // ends the program, so the join is repeated here.
    JoinWorker();
}

// Rounding up keeps each quarter on a sample-block boundary: 11025 samples a second, 2 bytes a
// block and 2 seconds give 44100 bytes, a quarter of 11025, raised to 11026, so Open makes a ring
// of 44104 bytes.
uint32_t StreamedSound::QuarterSizeFor(const WaveFormat& format, float bufferSeconds) {
    if (format.blockAlign == 0)
        return 0;
    const double bytes =
        std::trunc(double(format.samplesPerSecond) * bufferSeconds * double(format.blockAlign));
    if (!(bytes >= 0.0) || bytes > 4.0 * double(INT32_MAX))
        return 0;
    uint32_t quarter = uint32_t(bytes) / 4;
    if (quarter % format.blockAlign != 0)
        quarter += format.blockAlign - quarter % format.blockAlign;
    return quarter;
}

bool StreamedSound::Load(const char* name, const char* directory, AudioDevice* device, bool,
                         uint32_t creationFlags) {
    if (!name || !*name || !device)
        return false;
    std::lock_guard lock(mLock);
    mDevice = device;
    mCreationFlags = creationFlags;
    mName = name;
    mFullPath = directory ? Filename(JoinGamePath(directory, name).c_str()) : Filename(name);
    mLoaded = true;
    return true;
}

// 8-bit WAV samples are unsigned with their midpoint at 0x80; wider integer samples are signed, so
// zero is their silence.
void StreamedSound::FillSilence(uint8_t* destination, uint32_t bytes) const {
    std::memset(destination, mFormat.bitsPerSample == 8 ? 0x80 : 0x00, bytes);
}

uint32_t StreamedSound::FillFromFile(uint8_t* destination, uint32_t bytes, bool looping) {
    uint32_t filled = 0;
    bool rewound = false;
    while (filled < bytes) {
        const int32_t read = mWave.Read(destination + filled, int32_t(bytes - filled));
        if (read > 0) {
            filled += uint32_t(read);
            rewound = false;
            continue;
        }
        // A looping stream goes back to the first sample; twice in a row means there is no data
        // to be had, and the refill must not spin while it holds the lock.
        if (!looping || read < 0 || rewound || !mWave.RewindData())
            break;
        rewound = true;
    }
    return filled;
}

bool StreamedSound::Open() {
    WaveFormat format;
    const int32_t size = mWave.OpenRead(mFullPath.GetText(), format);
    if (size < 1) {
        mWave.CloseHandle();
        return false;
    }
    mFormat = format;
    mQuarterSize = QuarterSizeFor(format, mBufferSeconds);
    mBufferSize = 4 * mQuarterSize;
    BufferDescription description;
    description.flags = kStreamBufferFlags;
    description.bufferBytes = mBufferSize;
    description.format = &mFormat;
    std::shared_ptr<AudioBuffer> buffer;
    if (mQuarterSize == 0 || AudioFailed(mDevice->CreateBuffer(description, buffer))) {
        mWave.CloseHandle();
        return false;
    }
    mEndOfData = false;
    mWriteCursor = 0;

    void* region = nullptr;
    uint32_t regionBytes = 0;
    if (AudioFailed(
            buffer->Lock(0, 0, &region, &regionBytes, nullptr, nullptr, kLockEntireBuffer))) {
        mWave.CloseHandle();
        return false;
    }
    auto* bytes = static_cast<uint8_t*>(region);
    const uint32_t read = FillFromFile(bytes, regionBytes, mLooping);
    if (read < regionBytes) {
        // Only data shorter than a quarter marks the end here. With quarters of 11026 bytes, an
        // unlooped sound of 5000 bytes stops at 5000; one of 30000 leaves the flag clear, and the
        // first RefillQuarter then finds no data and sets the stop position to 0, which the cursor
        // reaches on wrapping.
        if (read < mQuarterSize)
            mEndOfData = true;
        FillSilence(bytes + read, regionBytes - read);
        if (mEndOfData)
            mStopPosition = read;
    }
    buffer->Unlock(region, regionBytes, nullptr, 0);
    // Filling the whole ring brings the cursor back to 0, so the first notification, at the end of
    // quarter 0, refills the quarter just played.
    mWriteCursor = (mWriteCursor + regionBytes) % mBufferSize;
    mBytesRead = read;
    mLastPlayPosition = 0;
    mBuffer = std::move(buffer);
    mSampleRate = format.samplesPerSecond;
    mDataSize = uint32_t(size);
    mDuration = float(size) / float(format.averageBytesPerSecond);
    mFinished = false;
    mOpened = true;
    return true;
}

void StreamedSound::CloseFile() {
    if (mOpened)
        mWave.CloseHandle();
    mOpened = false;
}

bool StreamedSound::Play(float volume, bool loop) {
    if (mPlaying)
        return true;
    // A worker from an earlier Play may still be ending; it must let go of the lock first.
    JoinWorker();
    std::unique_lock lock(mLock);
    mStopping = false;
    mPlaying = true;
    // Cleared only after the join, which may set it; left set, it would end the new worker at its
    // first timeout.
    mStopRequested = false;
    // The loop flag decides how the first fill treats a short file.
    mLooping = loop;
    if (!mOpened && !Open()) {
        mPlaying = false;
        return false;
    }

    auto events = std::make_shared<AutoResetEvents>();
    NotifyPosition positions[kNotifyCount];
    const uint32_t offsets[kNotifyCount] = {mQuarterSize, 2 * mQuarterSize, 3 * mQuarterSize,
                                            4 * mQuarterSize - 1, kNotifyOffsetStop};
    for (int i = 0; i < kNotifyCount; ++i)
        positions[i] = {offsets[i], events, i == kNotifyCount - 1 ? kStopEvent : kQuarterEvent};
    if (AudioFailed(mBuffer->SetNotificationPositions(kNotifyCount, positions))) {
        mPlaying = false;
        return false;
    }
    try {
        // The worker blocks on mLock until Play unlocks it, so it starts only after the setup
        // below is complete. It holds its own references to the buffer and the events.
        mWorker = std::thread(&StreamedSound::Worker, this, mBuffer, events);
    } catch (const std::system_error&) {
        mBuffer->SetNotificationPositions(0, nullptr);
        mPlaying = false;
        return false;
    }
    mEvents = events;

    mBuffer->SetCurrentPosition(0);
    mFinished = false;
    SetVolume(volume);
    mLooping = loop;
    // The ring loops whatever the loop argument says; mLooping decides only whether the file is
    // rewound.
    mBuffer->Play(kPlayLooping);
    lock.unlock();
    mIdleTime = 0.0f;
    return true;
}

// A repeated call returns true without touching the buffer until Play clears mStopping.
// mStopRequested is set before the signal, so a worker that misses the event still leaves at its
// next timeout.
bool StreamedSound::Stop() {
    if (mStopping)
        return true;
    mStopping = true;
    const bool stopped = mBuffer && AudioSucceeded(mBuffer->Stop());
    mPlaying = false;
    mStopRequested = true;
    if (mEvents)
        mEvents->Set(kStopEvent);
    return stopped;
}

void StreamedSound::JoinWorker() {
    if (!mWorker.joinable())
        return;
    mStopRequested = true;
    if (mEvents)
        mEvents->Set(kStopEvent);
    mWorker.join();
}

void StreamedSound::Release() {
    if (!mLoaded)
        return;
    if (mPlaying)
        Stop();
    JoinWorker();
    std::lock_guard lock(mLock);
    CloseFile();
    mEvents.reset();
    SoundBuffer::Release();
    mFinished = false;
    mEndOfData = false;
    mPlaying = false;
}

// The cursor moves in whole quarters, so the region never straddles the ring's end and no second
// part is asked for.
uint8_t* StreamedSound::LockQuarter(AudioBuffer& buffer, uint32_t& bytes) const {
    void* region = nullptr;
    bytes = 0;
    if (AudioFailed(buffer.Lock(mWriteCursor, mQuarterSize, &region, &bytes, nullptr, nullptr, 0)))
        return nullptr;
    return static_cast<uint8_t*>(region);
}

bool StreamedSound::RefillQuarter(AudioBuffer& buffer) {
    uint32_t regionBytes = 0;
    uint8_t* bytes = LockQuarter(buffer, regionBytes);
    if (!bytes)
        return false;
    const uint32_t read = FillFromFile(bytes, regionBytes, mLooping);
    if (read < regionBytes) {
        mEndOfData = true;
        FillSilence(bytes + read, regionBytes - read);
        // With quarters of 11026, a write cursor of 22052 and 4000 bytes read, the sound ends at
        // 26052. The play position taken next is where SilenceAfterEnd starts comparing.
        mStopPosition = mWriteCursor + read;
        buffer.GetCurrentPosition(&mLastPlayPosition, nullptr);
    }
    mBytesRead += read;
    buffer.Unlock(bytes, regionBytes, nullptr, 0);
    mWriteCursor = (mWriteCursor + mQuarterSize) % mBufferSize;
    return true;
}

// The write cursor stays put, so this silences the quarter following the last refilled one, where
// the play cursor goes once the data is out; otherwise older sound would be heard there.
bool StreamedSound::SilenceAfterEnd(AudioBuffer& buffer) {
    uint32_t regionBytes = 0;
    uint8_t* bytes = LockQuarter(buffer, regionBytes);
    if (!bytes)
        return false;
    FillSilence(bytes, regionBytes);
    buffer.Unlock(bytes, regionBytes, nullptr, 0);
    // With a stop at 26052, a move from 11026 to 22052 does not finish, and one from 22052 to
    // 33078 does. With a stop at 5000, moving from 33078 to 44103 does not, since the cursor has
    // not wrapped yet; reaching 11026 next does.
    uint32_t current = 0;
    buffer.GetCurrentPosition(&current, nullptr);
    // Finished once the play cursor has passed the stop position, wrapping included.
    const bool passed = mLastPlayPosition < mStopPosition
                            ? current > mStopPosition || current < mLastPlayPosition
                            : current > mStopPosition && current < mLastPlayPosition;
    if (passed)
        mFinished = true;
    mLastPlayPosition = current;
    return true;
}

void StreamedSound::Worker(std::shared_ptr<AudioBuffer> buffer,
                           std::shared_ptr<AutoResetEvents> events) {
    std::lock_guard lock(mLock);
    for (;;) {
        const int signalled = events->WaitAny(kWorkerWaitLimit);
        if (signalled == AutoResetEvents::kTimedOut) {
            if (mStopRequested)
                break;
            continue;
        }
        if (signalled == kStopEvent)
            break;
        const bool handled = mEndOfData ? SilenceAfterEnd(*buffer) : RefillQuarter(*buffer);
        // Counted even when the lock failed, so a caller waiting on the count sees that attempt
        // too.
        mQuarterEvents.Add(1);
        // A failed lock ends the worker; the buffer keeps looping what it has until stopped.
        if (!handled)
            return;
    }
    buffer->Stop();
}

uint32_t StreamedSound::GetQuarterEventsHandled() const {
    return uint32_t(mQuarterEvents.Get());
}

bool StreamedSound::WaitForQuarterEvents(uint32_t count, std::chrono::milliseconds timeout) const {
    return mQuarterEvents.WaitFor(count, timeout);
}
