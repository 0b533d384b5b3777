#pragma once

#include <cstddef>
#include <cstdint>

namespace platform {

// Total physical memory of the machine in bytes; 0 when the system does not say.
uint64_t GetTotalPhysicalMemory();

// Asks the system to back a range with large pages; only a hint, ignored where unsupported.
void AdviseLargePages(void* start, std::size_t bytes);

} // namespace platform
