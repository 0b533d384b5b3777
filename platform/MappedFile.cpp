/*
 * Maps a regular file whole and hands out its address and size. Open closes any earlier mapping
 * first, and Close resets every field, so one object can be reused and closed twice.
 */
#include "platform/MappedFile.h"

#include "platform/FileSystem.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {

bool MappedFile::Open(std::string_view gamePath) {
    Close();
    const int descriptor = ::open(ResolvePath(gamePath).c_str(), O_RDONLY | O_CLOEXEC);
    if (descriptor < 0)
        return false;
    struct stat info {};
    bool ok = ::fstat(descriptor, &info) == 0 && S_ISREG(info.st_mode);
    // mmap refuses a length of zero, so an empty file skips it and still counts as open.
    if (ok && info.st_size > 0) {
        void* view =
            ::mmap(nullptr, std::size_t(info.st_size), PROT_READ, MAP_PRIVATE, descriptor, 0);
        ok = view != MAP_FAILED;
        if (ok) {
            ::madvise(view, std::size_t(info.st_size), MADV_RANDOM);
            mData = static_cast<const std::uint8_t*>(view);
            mSize = std::size_t(info.st_size);
        }
    }
    ::close(descriptor); // the mapping keeps the file alive
    mOpen = ok;
    return ok;
}

void MappedFile::Close() {
    if (mData)
        ::munmap(const_cast<std::uint8_t*>(mData), mSize);
    mData = nullptr;
    mSize = 0;
    mOpen = false;
}

} // namespace platform
