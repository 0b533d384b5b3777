#pragma once
// A count that one thread raises and another can wait on, with a time limit: frames the mixer
// has rendered, refills a stream's worker has done.

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <mutex>

namespace platform::audio {

class ProgressCounter {
public:
    void Add(uint64_t amount) {
        {
            std::lock_guard lock(mMutex);
            mCount += amount;
        }
        mChanged.notify_all();
    }

    uint64_t Get() const {
        std::lock_guard lock(mMutex);
        return mCount;
    }

    // True once the count has reached target; false when the time ran out first.
    bool WaitFor(uint64_t target, std::chrono::milliseconds timeout) const {
        std::unique_lock lock(mMutex);
        return mChanged.wait_for(lock, timeout, [&] { return mCount >= target; });
    }

private:
    mutable std::mutex mMutex;
    mutable std::condition_variable mChanged;
    uint64_t mCount = 0;
};

} // namespace platform::audio
