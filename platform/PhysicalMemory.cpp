/*
 * Multiplies the system's page count by its page size for the memory total, and passes large-page
 * hints to madvise without reporting the outcome.
 */
#include "platform/PhysicalMemory.h"

#include <sys/mman.h>
#include <unistd.h>

namespace platform {

uint64_t GetTotalPhysicalMemory() {
    const long pages = ::sysconf(_SC_PHYS_PAGES);
    const long pageSize = ::sysconf(_SC_PAGESIZE);
    if (pages <= 0 || pageSize <= 0)
        return 0;
    return static_cast<uint64_t>(pages) * static_cast<uint64_t>(pageSize);
}

void AdviseLargePages(void* start, std::size_t bytes) {
    ::madvise(start, bytes, MADV_HUGEPAGE);
}

} // namespace platform
