/*
 * Keeps the events as bits of one word under a mutex; Set raises a bit and wakes the waiters, and
 * WaitAny takes one bit per call.
 */
#include "platform/audio/AutoResetEvents.h"

#include <bit>

namespace platform::audio {

namespace {
bool IsIndex(int index) {
    return index >= 0 && index < AutoResetEvents::kMaxEvents;
}
} // namespace

void AutoResetEvents::Set(int index) {
    if (!IsIndex(index))
        return;
    {
        std::lock_guard lock(mMutex);
        mSignalled |= 1u << index;
    }
    mChanged.notify_all();
}

void AutoResetEvents::Reset(int index) {
    if (!IsIndex(index))
        return;
    std::lock_guard lock(mMutex);
    mSignalled &= ~(1u << index);
}

bool AutoResetEvents::IsSet(int index) const {
    if (!IsIndex(index))
        return false;
    std::lock_guard lock(mMutex);
    return (mSignalled & (1u << index)) != 0;
}

int AutoResetEvents::WaitAny(std::chrono::milliseconds timeout) {
    std::unique_lock lock(mMutex);
    // The condition is tested before sleeping, so an event set earlier ends the wait at once.
    if (!mChanged.wait_for(lock, timeout, [this] { return mSignalled != 0; }))
        return kTimedOut;
    // With events 1 and 3 set, this returns 1 and leaves 3 for the next wait.
    const int index = std::countr_zero(mSignalled);
    mSignalled &= ~(1u << index);
    return index;
}

} // namespace platform::audio
