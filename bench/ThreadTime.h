#pragma once
// The thread's own processor time: unlike the wall clock, it leaves out the time the machine
// gave to others, so a frame during which something else held the core shows in the wall clock
// alone.

#include <ctime>

inline double ThreadMilliseconds() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) * 1e3 + double(t.tv_nsec) * 1e-6;
}
