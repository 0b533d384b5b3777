/*
 * Reads seconds from an installed function or the system clock.
 */
#include "platform/net/NetClock.h"

#include <atomic>
#include <ctime>

namespace platform::net {
namespace {

uint32_t SystemSeconds() {
    return static_cast<uint32_t>(std::time(nullptr));
}

std::atomic<SecondsSource> gSource{nullptr};

} // namespace

uint32_t NowSeconds() {
    // Loaded once, so a concurrent reset to null cannot fall between the test and the call.
    SecondsSource source = gSource.load(std::memory_order_relaxed);
    return source ? source() : SystemSeconds();
}

void SetSecondsSource(SecondsSource source) {
    gSource.store(source, std::memory_order_relaxed);
}

} // namespace platform::net
