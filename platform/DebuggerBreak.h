#pragma once

namespace platform {

// Stops in the debugger when one is attached to the process; does nothing otherwise.
void BreakIntoDebuggerIfAttached();

} // namespace platform
