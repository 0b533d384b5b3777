/*
 * Grants a backdrop frame on new input or 83 ms after the last granted one; refusals change
 * nothing.
 */
#include "app/BackdropPacer.h"

#include "platform/Ticks.h"

bool BackdropPacer::Due(uint32_t nowMs, uint32_t inputMessages) {
    if (mStarted && inputMessages == mInputMessages &&
        platform::TickDifference(nowMs, mLastMs) < kIntervalMs)
        return false;
    mStarted = true;
    mLastMs = nowMs;
    mInputMessages = inputMessages;
    return true;
}
