#pragma once
// Times a loading step in milliseconds and writes the result to the log.

#include <cstdint>

class Stopwatch {
public:
    using Clock = uint32_t (*)();

    Stopwatch(); // the millisecond tick
    explicit Stopwatch(Clock clock) : mClock(clock) {}

    void Start() { mStart = mStop = mClock(); }
    void Stop() { mStop = mClock(); }
    // Milliseconds from start to stop, correct across a wrap of the tick.
    uint32_t GetElapsed() const { return mStop - mStart; }
    // Logs "<label> took <ms> msec." as one record.
    void Log(const char* label) const;

private:
    Clock mClock;
    uint32_t mStart = 0;
    uint32_t mStop = 0;
};
