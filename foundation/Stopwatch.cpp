/*
 * Binds the default clock to the platform tick and logs the time between Start and Stop.
 */
#include "foundation/Stopwatch.h"

#include "foundation/Debugger.h"
#include "platform/Ticks.h"

Stopwatch::Stopwatch() : mClock(&platform::TimeGetTime) {}

void Stopwatch::Log(const char* label) const {
    gDebugger << (label ? label : "") << " took " << GetElapsed() << " msec." << '\n' << std::flush;
    gDebugger.Flush();
}
