#pragma once
// The clock of stream keep-alive and time-out: whole seconds, as the C runtime's time() gives
// them. Tests install their own source so that minutes pass without waiting.

#include <cstdint>

namespace platform::net {

using SecondsSource = uint32_t (*)();

uint32_t NowSeconds();
// Null restores the system clock.
void SetSecondsSource(SecondsSource source);

} // namespace platform::net
