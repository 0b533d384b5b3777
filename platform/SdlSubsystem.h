#pragma once
// Starts one of SDL's subsystems, falling back to a driver that needs no hardware.

#include <cstdint>

namespace platform {

// Idempotent. When the usual drivers fail, retries with `fallbackDriver` forced through the
// hint `driverHint`; false only when that fails too.
bool StartSdlSubsystem(uint32_t subsystem, const char* driverHint, const char* fallbackDriver);

} // namespace platform
