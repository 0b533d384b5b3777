/*
 * Uses flock on a per-name file to detect a second holder. The handle is the open descriptor
 * itself, so the lock lasts as long as the descriptor; the file stays on disk after release and
 * its presence alone means nothing.
 */
#include "platform/SingleInstance.h"

#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <string>
#include <sys/file.h>
#include <unistd.h>

namespace platform {
namespace {

std::string gLockDirectory;

std::string LockFilePath(const char* name) {
    if (!gLockDirectory.empty())
        return gLockDirectory + "/" + name + ".lock";
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    if (runtime && *runtime && ::access(runtime, W_OK) == 0)
        return std::string(runtime) + "/" + name + ".lock";
    // /tmp is shared between users, so the user id keeps their locks apart.
    return "/tmp/" + std::string(name) + "-" + std::to_string(::getuid()) + ".lock";
}

} // namespace

InstanceLockHandle AcquireInstanceLock(const char* name, bool& alreadyHeld) {
    alreadyHeld = false;
    const std::string path = LockFilePath(name);
    const int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (fd < 0)
        return kNoInstanceLock;
    int result;
    do {
        result = ::flock(fd, LOCK_EX | LOCK_NB);
    } while (result != 0 && errno == EINTR);
    if (result == 0)
        return fd;
    // errno is read before close, which may change it; other flock errors do not count as held.
    alreadyHeld = errno == EWOULDBLOCK;
    ::close(fd);
    return kNoInstanceLock;
}

void ReleaseInstanceLock(InstanceLockHandle handle) {
    if (handle != kNoInstanceLock)
        ::close(handle); // closing the only descriptor drops the lock
}

void SetInstanceLockDirectory(const char* directory) {
    gLockDirectory = directory ? directory : "";
}

} // namespace platform
