/*
 * Serves ticks from the steady clock, or from a stopped counter while a test steps the time, and
 * adds the test offset to either.
 */
#include "platform/Ticks.h"

#include <atomic>
#include <chrono>
#include <thread>

namespace platform {
namespace {

using Clock = std::chrono::steady_clock;

// The local static is set on first use, so a call from another file's static initialiser still
// finds a valid origin.
Clock::time_point ProcessStart() {
    static const Clock::time_point start = Clock::now();
    return start;
}

// Fix the origin during static initialisation rather than at the first query.
const Clock::time_point gStartAnchor = ProcessStart();

std::atomic<uint32_t> gTestOffset{0};
std::atomic<bool> gStepped{false};
std::atomic<uint32_t> gSteppedNow{0};

uint32_t RealTicks() {
    const auto elapsed =
        std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - ProcessStart());
    // The cast keeps the low 32 bits, so 4294967296 ms reads as 0 again.
    return static_cast<uint32_t>(static_cast<uint64_t>(elapsed.count()));
}

} // namespace

uint32_t TimeGetTime() {
    const uint32_t now = gStepped.load(std::memory_order_relaxed)
                             ? gSteppedNow.load(std::memory_order_relaxed)
                             : RealTicks();
    return now + gTestOffset.load(std::memory_order_relaxed);
}

void SleepMilliseconds(uint32_t milliseconds) {
    std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
}

void SetTickOffsetForTesting(uint32_t offset) {
    gTestOffset.store(offset, std::memory_order_relaxed);
}

void SetSteppedTicksForTesting(bool stepped) {
    // Copies the real time only when stepping begins; a repeated call with true keeps the ticks
    // already advanced.
    if (stepped && !gStepped.load(std::memory_order_relaxed))
        gSteppedNow.store(RealTicks(), std::memory_order_relaxed);
    gStepped.store(stepped, std::memory_order_relaxed);
}

void AdvanceTicksForTesting(uint32_t milliseconds) {
    gSteppedNow.fetch_add(milliseconds, std::memory_order_relaxed);
}

} // namespace platform
