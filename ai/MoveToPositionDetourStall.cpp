// A detour whose unit the crowd carries round and round its point: the walks it serves would
// go round with it for as long as the jam lasts, the unit's way to its end no shorter.

#include "ai/MoveToPosition.h"

#include "world/Actor.h"

bool MoveToPosition::DetourGetsNearer(const Actor& actor, uint32_t now) {
    const float left = WayLeft(actor);
    if (mLeastWayLeft < 0.0f || left < mLeastWayLeft - kProgressSlack) {
        mLeastWayLeft = left;
        mLeastWayLeftTime = now ? now : 1;
        return true;
    }
    // Held still, its blocking steps it round, and its stall ends it.
    const bool movedSince = mProgressTime != 0 && int32_t(mProgressTime - mLeastWayLeftTime) > 0;
    return !movedSince || now - mLeastWayLeftTime <= kDetourNoNearerMs;
}
