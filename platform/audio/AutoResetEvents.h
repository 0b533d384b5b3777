#pragma once
// A small set of auto-reset events that one thread can wait on together: the refill and stop
// signals of a streamed sound. Setting an event is cheap enough for the mixer's callback; a
// wait hands out the lowest-numbered set event and clears it.

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <mutex>

namespace platform::audio {

class AutoResetEvents {
public:
    static constexpr int kMaxEvents = 32;
    static constexpr int kTimedOut = -1;

    void Set(int index);
    void Reset(int index);
    bool IsSet(int index) const;

    // The index of the event that ended the wait (and is now clear), or kTimedOut.
    int WaitAny(std::chrono::milliseconds timeout);

private:
    mutable std::mutex mMutex;
    std::condition_variable mChanged;
    uint32_t mSignalled = 0;
};

} // namespace platform::audio
