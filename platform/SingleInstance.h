#pragma once
// A named, process-wide lock that tells whether another instance of the program is running.
// It is an advisory lock on a file: the system drops it when the holding process ends in any
// way, so a crashed or killed run never blocks the next start.

namespace platform {

using InstanceLockHandle = int;
constexpr InstanceLockHandle kNoInstanceLock = -1;

// Takes the lock called `name`. Sets `alreadyHeld` when another holder (another process, or
// another handle of this one) has it; the handle is then kNoInstanceLock. A lock file that
// cannot be created never blocks the start: no handle, and `alreadyHeld` false.
InstanceLockHandle AcquireInstanceLock(const char* name, bool& alreadyHeld);

// Drops the lock; a missing handle is ignored.
void ReleaseInstanceLock(InstanceLockHandle handle);

// Where the lock files live: $XDG_RUNTIME_DIR, else /tmp (with the user id in the file name).
// Tests point it at a directory of their own; null restores the default.
void SetInstanceLockDirectory(const char* directory);

} // namespace platform
